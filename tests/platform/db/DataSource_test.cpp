// Data sources and data links: state and data events, a field link editing its field through the
// data source, a grid-sized window whose active record can be moved to read other rows, and focusing
// the control of a field.
#include <gtest/gtest.h>

#include "DbFixture.h"
#include "platform/rtl/Exceptions.h"

namespace xkv::dbtest {
namespace {

// Stands in for a data-aware edit: shows the field's text and writes what was typed back.
struct Edit {
  // The link has no field while it is inactive, so the shown text is blanked then instead of
  // reading through a null pointer.
  void DataChange(TObject*) { shown = link.Field() ? link.Field()->DisplayText() : AnsiString(); ++changes; }
  // Called when the data set wants the pending text; it moves the typed text into the field.
  void UpdateData(TObject*) { link.Field()->SetText(typed); }
  TFieldDataLink link;
  AnsiString shown;
  AnsiString typed;
  int changes = 0;
};

TEST(FieldDataLinkTest, FollowsTheFieldAndWritesTypedTextOnPost) {
  DbFixture f;
  TDataSource* source = New<TDataSource>(f.owner);
  source->SetDataSet(f.master);
  Edit edit;
  edit.link.OnDataChange = Bind(&edit, &Edit::DataChange);
  edit.link.OnUpdateData = Bind(&edit, &Edit::UpdateData);
  edit.link.SetDataSource(source);
  edit.link.SetFieldName("NAME");
  // Source and field name are set, but the link becomes active only when the data set opens.
  EXPECT_FALSE(edit.link.Active());
  f.master->Open();
  EXPECT_TRUE(edit.link.Active());
  EXPECT_EQ(edit.shown, "M1");
  f.master->Next();
  EXPECT_EQ(edit.shown, "M2");

  EXPECT_TRUE(edit.link.Edit());
  EXPECT_EQ(f.master->State(), dsEdit);
  edit.typed = "Typed";
  // Marks the typed text as pending. Post then collects it through OnUpdateData before storing the
  // row, so the test does not write to the field itself.
  edit.link.Modified();
  f.master->Post();
  EXPECT_EQ(f.master->FieldByName("NAME")->AsString(), "Typed");
  EXPECT_EQ(edit.shown, "Typed");

  // The row is back in browse state after Post, so with AutoEdit off the link may not start an
  // edit and returns false.
  source->AutoEdit = false;
  EXPECT_FALSE(edit.link.Edit());
  // Disabling the source cuts the link off from its field although the data set stays open.
  source->SetEnabled(false);
  EXPECT_FALSE(edit.link.Active());
  EXPECT_EQ(edit.link.Field(), nullptr);
}

TEST(DataLinkWindowTest, AGridMovesTheActiveRecordToReadTheRowsItPaints) {
  DbFixture f(5, 0);
  TDataSource* source = New<TDataSource>(f.owner);
  source->SetDataSet(f.master);
  TDataLink grid;
  grid.SetDataSource(source);
  // The window holds three of the five rows.
  grid.SetBufferCount(3);
  f.master->Open();
  EXPECT_EQ(grid.RecordCount(), 3);
  EXPECT_EQ(grid.ActiveRecord(), 0);
  std::vector<AnsiString> painted;
  std::vector<int> numbers;
  int current = grid.ActiveRecord();
  for (int i = 0; i < grid.RecordCount(); ++i) {
    // Moving the active record makes field reads and RecNo refer to that row of the window,
    // without navigating the data set.
    grid.SetActiveRecord(i);
    painted.push_back(f.master->FieldByName("NAME")->AsString());
    numbers.push_back(f.master->RecNo());
  }
  // The saved index must be put back, or reads would go on coming from the last painted row.
  grid.SetActiveRecord(current);
  EXPECT_EQ(painted, (std::vector<AnsiString>{"M1", "M2", "M3"}));
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(f.master->FieldByName("NAME")->AsString(), "M1");

  // The window now covers rows 3 to 5 with the current row at index 2, so index 0 reads M3.
  f.master->Last();
  EXPECT_EQ(grid.ActiveRecord(), 2) << "the window follows the current row";
  grid.SetActiveRecord(0);
  EXPECT_EQ(f.master->FieldByName("NAME")->AsString(), "M3");
  // Navigation realigns the active record with the current row, even though it was left on another
  // one.
  f.master->First();
  EXPECT_EQ(grid.ActiveRecord(), 0);
  EXPECT_EQ(f.master->FieldByName("NAME")->AsString(), "M1");
  EXPECT_THROW(grid.SetActiveRecord(7), EListError);
}

TComponent* focused = nullptr;
// The handler is a plain function pointer, so the control it receives is kept in a global.
bool FocusRecorder(TComponent* control) {
  focused = control;
  return true;
}

TEST(FieldDataLinkTest, FocusControlReachesTheControlOfTheField) {
  DbFixture f;
  TDataSource* source = New<TDataSource>(f.owner);
  source->SetDataSet(f.master);
  TComponent* control = New<TComponent>(f.owner);
  TFieldDataLink link;
  link.Control = control;
  link.SetDataSource(source);
  link.SetFieldName("ID");
  // The handler is shared by the whole program, so it is removed again at the end of the test.
  SetFocusControlHandler(&FocusRecorder);
  f.master->Open();
  f.master->Append();
  // The failed Post asks for focus on the field that lacks a value, which reaches the control
  // through the link bound to ID.
  EXPECT_THROW(f.master->Post(), EDatabaseError) << "ID is required";
  EXPECT_EQ(focused, control);
  // Cleared so that the next check cannot pass or fail on the earlier result; NAME has no link
  // with a control here.
  focused = nullptr;
  f.master->FieldByName("NAME")->FocusControl();
  EXPECT_EQ(focused, nullptr) << "another field's control";
  SetFocusControlHandler(nullptr);
}

}  // namespace
}  // namespace xkv::dbtest
