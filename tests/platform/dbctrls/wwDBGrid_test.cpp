// The pack's data grid over a small data set: columns from the visible fields or from Selected, the
// current row following the data set both ways, editing through the in-place editor and check boxes,
// inserting and deleting by key options, the colour event with the data set on the painted row.
#include "platform/dbctrls/wwDBGrid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/db/wwClientDataSet.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UiFixture.h"

namespace xkv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Sets up three records A, B and C with a hidden third field, and a focused grid at the form's
// origin. Column 0 is the indicator and row 0 the titles, so the first record's CODE is cell (1,
// 1).
class wwDBGridTest : public testing::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    form = New<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    data = New<TwwClientDataSet>(form);
    data->FieldDefs().Add("CODE", ftString, 6);
    data->FieldDefs().Add("DONE", ftString, 1);
    data->FieldDefs().Add("HIDDEN", ftString, 4);
    data->CreateDataSet();
    data->FieldByName("CODE")->SetDisplayLabel("Code");
    data->FieldByName("HIDDEN")->SetVisible(false);
    // Makes DONE a check box that stores Y when checked and N when not.
    data->ControlType()->Add("DONE;CheckBox;Y;N");
    for (const char* code : {"A", "B", "C"}) {
      data->Append();
      data->FieldByName("CODE")->SetAsString(code);
      data->FieldByName("DONE")->SetAsString("N");
      data->Post();
    }
    // Appending leaves the data set on C, while the tests start from the first record.
    data->First();
    source = New<TDataSource>(form);
    source->SetDataSet(data);
    grid = new TwwDBGrid(form);
    grid->SetName("grid");
    grid->SetParent(form);
    grid->SetBounds(0, 0, 300, 200);
    grid->SetDataSource(source);
    form->Show();
    Input().Focus(grid);
  }
  TInput& Input() { return Application()->Input(); }
  void ClickCell(int col, int row) {
    TRect r = grid->CellRect(col, row);
    // Clicks three pixels inside the cell's corner, clear of the lines between cells.
    Input().Click(grid, r.Left + 3, r.Top + 3);
  }

  TForm* form = nullptr;
  TwwClientDataSet* data = nullptr;
  TDataSource* source = nullptr;
  TwwDBGrid* grid = nullptr;
};

TEST_F(wwDBGridTest, ColumnsComeFromTheVisibleFieldsOrFromSelected) {
  ASSERT_EQ(grid->FieldCount(), 2);
  EXPECT_EQ(grid->Fields(0)->FieldName(), "CODE");
  EXPECT_EQ(grid->ColCount(), 3) << "the indicator and two fields";
  EXPECT_EQ(grid->RowCount(), 4) << "the title and three records";
  grid->Repaint();
  std::vector<AnsiString> titles;
  // Titles are read from what was painted: text drawn at the very top of the grid.
  for (const TDrawOp& op : grid->Canvas()->Ops())
    if (op.Kind == dkTextRect && op.Rect.Top == 0) titles.push_back(op.Text);
  EXPECT_THAT(titles, ElementsAre("Code", "DONE"));

  TStringList* selected = New<TStringList>();
  // A line holds the field name, the width and the title, separated by tabs; the name alone is
  // enough, as the next line shows. Listing a field overrides its Visible setting, so HIDDEN gets
  // a column.
  selected->Add("HIDDEN\t4\tHidden one");
  selected->Add("CODE");
  grid->SetSelected(selected);
  // The list is freed while the grid goes on using the selection, so the grid must not depend on
  // the caller's list.
  selected->Free();
  ASSERT_EQ(grid->FieldCount(), 2);
  EXPECT_EQ(grid->Fields(0)->FieldName(), "HIDDEN");
  // Without the indicator and the titles the counts drop by one each, from 3 columns to 2 and from
  // 4 rows to 3.
  grid->SetOptions(grid->Options() - TwwDBGridOptions{dgIndicator, dgTitles});
  EXPECT_EQ(grid->ColCount(), 2);
  EXPECT_EQ(grid->RowCount(), 3);
}

TEST_F(wwDBGridTest, TheCurrentRowAndTheDataSetFollowEachOther) {
  // Grid rows include the title, so record 1 is in row 1 as long as the first record is at the
  // top.
  EXPECT_EQ(grid->Row(), 1);
  data->Next();
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->ActiveRow(), 2);
  // From here on the grid leads: a click or key moves the data set, where Next above moved the
  // grid.
  ClickCell(1, 3);
  EXPECT_EQ(data->FieldByName("CODE")->AsString(), "C");
  Input().KeyDown(VK_UP);
  EXPECT_EQ(data->RecNo(), 2);
  Input().KeyDown(VK_HOME, TShiftState{ssCtrl});
  EXPECT_EQ(data->RecNo(), 1);
  grid->Repaint();
  EXPECT_THAT(grid->Describe(), HasSubstr("3 rows focused\n    Code  DONE\n  > A "));
}

TEST_F(wwDBGridTest, ItsDescriptionCountsTheRowsItListsUnderTheTitlesWithColoursOnlyWhenAsked) {
  data->Next();
  // The description lists rows as last painted, so the move to B has to be painted first.
  grid->Repaint();
  EXPECT_EQ(grid->Describe(),
            "TwwDBGrid grid 3 rows focused\n"
            "    Code  DONE\n"
            "    A     N\n"
            "  > B     N\n"
            "    C     N");
  {
    // The object switches colours on for as long as it lives, hence the block of its own.
    const TDescribeColours colours;
    EXPECT_THAT(grid->Describe(), HasSubstr("\n  > B{clWindow/clWindowText}  N{clWindow/clWindowText}\n"));
  }
  EXPECT_EQ(grid->Describe().find('{'), AnsiString::npos) << "no colours once the asking scope ended";
  // Nothing repaints after this, so the description still lists three rows and states the data
  // set's four records separately.
  data->Append();
  data->FieldByName("CODE")->SetAsString("D");
  data->Post();
  EXPECT_THAT(grid->Describe(), ::testing::StartsWith("TwwDBGrid grid 3 rows as last painted, 4 records now focused\n"))
      << "the rows listed are those painted before the new record";
}

TEST_F(wwDBGridTest, TypedTextGoesIntoTheFieldAndCheckBoxesToggle) {
  Input().TypeText("Z9");  // typing on the current cell replaces its text
  Input().KeyDown(VK_DOWN);  // leaving the row writes and posts it
  data->First();
  EXPECT_EQ(data->FieldByName("CODE")->AsString(), "Z9");
  EXPECT_EQ(data->State(), dsBrowse);

  // Column 2 is DONE. A space toggles the box, and the field changes from N to Y without any text
  // being typed.
  ClickCell(2, 1);
  Input().KeyPress(' ');
  EXPECT_EQ(data->FieldByName("DONE")->AsString(), "Y");
  grid->SetReadOnly(true);
  Input().KeyPress(' ');
  EXPECT_EQ(data->FieldByName("DONE")->AsString(), "Y") << "a read-only grid changes nothing";
}

TEST_F(wwDBGridTest, TheInPlaceEditorHoldsATextFieldsSizeInWholeCharacters) {
  // Each Chinese character takes two bytes: A and two of them make 5, and a third does not fit
  // into 6.
  Input().TypeText("A汉汉汉");  // CODE holds six bytes
  EXPECT_EQ(grid->EditorText(), "A汉汉");
  // The backspace removes a whole two-byte character and leaves "A汉" with 3 bytes, so there is
  // room for the B.
  Input().KeyPress('\b');
  Input().TypeText("B");
  EXPECT_EQ(grid->EditorText(), "A汉B");
  Input().KeyDown(VK_DOWN);
  data->First();
  EXPECT_EQ(data->FieldByName("CODE")->AsString(), "A汉B");
}

TEST_F(wwDBGridTest, KeyOptionsAllowInsertingAndDeleting) {
  Input().KeyDown(VK_INSERT);
  EXPECT_EQ(data->State(), dsBrowse) << "inserting is off by default";
  data->Last();
  // Down on the last record must not append either while inserting is off.
  Input().KeyDown(VK_DOWN);
  EXPECT_EQ(data->State(), dsBrowse);

  grid->SetKeyOptions(TwwDBGridKeyOptions{dgAllowInsert, dgAllowDelete});
  Input().KeyDown(VK_DOWN);
  EXPECT_EQ(data->State(), dsInsert) << "down on the last record appends";
  Input().KeyDown(VK_UP);
  EXPECT_EQ(data->State(), dsBrowse) << "leaving an untouched new record drops it";
  EXPECT_EQ(data->RecordCount(), 3);
  data->Last();
  Input().KeyDown(VK_DOWN);
  Input().TypeText("D");
  Input().KeyDown(VK_DOWN);
  EXPECT_EQ(data->State(), dsInsert) << "down from a typed new record posts it and appends the next";
  EXPECT_EQ(data->RecordCount(), 4);
  // Escape drops the record just appended, which leaves the data set on D, the last posted one.
  Input().KeyDown(VK_ESCAPE);
  EXPECT_EQ(data->FieldByName("CODE")->AsString(), "D");

  // Deleting asks first; the answer OK takes D away again and brings the count from 4 back to 3.
  DialogService().SetAnswerer([](const TDialogRecord&) { return mrOk; });
  Input().KeyDown(VK_DELETE, TShiftState{ssCtrl});
  EXPECT_EQ(data->RecordCount(), 3);
  EXPECT_THAT(Boxes(), ElementsAre(HasSubstr("Delete record?")));
}

TEST_F(wwDBGridTest, CellColoursAreComputedWithTheDataSetOnThePaintedRow) {
  std::vector<AnsiString> seen;
  struct Handler {
    std::vector<AnsiString>* seen;
    // Records the field's value at the moment the grid asks for colours, and changes only the
    // background of cells that hold B.
    void Calc(TObject*, TField* field, TGridDrawState, bool, TFont*, TBrush* brush) {
      seen->push_back(field->FieldName() + "=" + field->AsString());
      if (field->AsString() == "B") brush->SetColor(clYellow);
    }
  } handler{&seen};
  grid->OnCalcCellColors = Bind(&handler, &Handler::Calc);
  grid->Repaint();
  // Each row's cells come in order with that row's values, although the data set stands on A
  // before and, as the last check shows, after painting.
  EXPECT_THAT(seen, ElementsAre("CODE=A", "DONE=N", "CODE=B", "DONE=N", "CODE=C", "DONE=N"));
  const TDescribeColours colours;
  EXPECT_THAT(grid->Describe(), HasSubstr(" B{clYellow/"));
  EXPECT_EQ(data->RecNo(), 1);
}

TEST_F(wwDBGridTest, ACustomEditorIsPutOverTheCell) {
  TEdit* editor = new TEdit(form);
  editor->SetName("edCode");
  editor->SetParent(form);
  editor->Hide();
  // The control type refers to the editor by its component name, edCode.
  data->ControlType()->Add("CODE;CustomEdit;edCode");
  ClickCell(1, 2);
  // The first click moves to the cell; the second hits the cell that is already current, and the
  // editor is over it afterwards.
  ClickCell(1, 2);
  EXPECT_TRUE(editor->Visible());
  TRect cell = grid->CellRect(1, 2);
  // The editor lies on the form and the cell position is relative to the grid. The two can be
  // compared directly only because the fixture puts the grid at the form's origin.
  EXPECT_EQ(editor->Left(), cell.Left);
  EXPECT_EQ(editor->Top(), cell.Top);
  data->Next();
  EXPECT_FALSE(editor->Visible()) << "moving on hides it";
}

TEST_F(wwDBGridTest, AComboThatMapsValuesShowsItsTextsInTheCells) {
  auto* combo = new TwwDBComboBox(form);
  combo->SetName("cboCode");
  combo->SetParent(form);
  combo->Hide();
  // Each line holds the shown text and the stored value, separated by a tab. C has no tab and
  // therefore shows as itself.
  combo->Items()->SetText("Apple\tA\r\nBanana\tB\r\nC");
  data->ControlType()->Add("CODE;CustomEdit;cboCode");
  std::vector<AnsiString> shown;
  // ShownText works on the data set's current record, so the loop moves through the records to
  // collect all three.
  for (data->First(); !data->Eof(); data->Next()) shown.push_back(grid->ShownText(data->FieldByName("CODE")));
  EXPECT_THAT(shown, ElementsAre("Apple", "Banana", "C")) << "an item without a stored value maps nothing";
  // DONE has no combo assigned, so its stored value is shown.
  EXPECT_EQ(grid->ShownText(data->FieldByName("DONE")), "N");
  grid->Repaint();
  const TDescribeColours colours;
  EXPECT_THAT(grid->Describe(), HasSubstr(" Apple{"));
  EXPECT_THAT(grid->Describe(), HasSubstr(" Banana{"));
}

TEST_F(wwDBGridTest, TitleButtonsReportTheField) {
  AnsiString clicked;
  struct Handler {
    AnsiString* clicked;
    void Click(TObject*, AnsiString field) { *clicked = field; }
  } handler{&clicked};
  grid->OnTitleButtonClick = Bind(&handler, &Handler::Click);
  // Row 0 is the title row; column 1 is CODE and column 2, clicked below, is DONE.
  ClickCell(1, 0);
  EXPECT_EQ(clicked, "") << "title buttons are off";
  grid->SetTitleButtons(true);
  ClickCell(2, 0);
  EXPECT_EQ(clicked, "DONE");
}

}  // namespace
}  // namespace xkv
