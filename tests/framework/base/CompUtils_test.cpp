// Component helpers: suspending and restoring data-set and data-source events exactly, and
// colouring and enabling controls by the fields they show.
#include <gtest/gtest.h>

#include "framework/base/CompUtils.h"
#include "framework/controls/FDbChkBox.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/CodePage.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"

using namespace xkv;
using namespace vorn;

namespace {

// A plain component that publishes events under a data set's names, so handlers can be set and
// compared without opening any data.
class TEventSet : public TComponent {
  XKV_CLASS(TEventSet, TComponent)
public:
  using TComponent::TComponent;
  // The order matters to the reader of the tests: saved events are looked up by position, and
  // BeforePost, the eighth here, is entry 7. BeforeClose is the one that is not saved.
  TNotifyEvent AfterEdit, AfterInsert, AfterOpen, AfterPost, BeforeEdit, BeforeInsert, BeforeOpen, BeforePost,
      BeforeScroll, AfterScroll, BeforeClose;
  // Two handlers that do nothing: since they differ, a restore that mixes up two events fails the
  // comparison.
  void Handler(TObject*) {}
  void Other(TObject*) {}
};

class TEventSource : public TComponent {
  XKV_CLASS(TEventSource, TComponent)
public:
  using TComponent::TComponent;
  // Null by default, which serves as the data source without a data set.
  TEventSet* DataSet = nullptr;
  TNotifyEvent OnDataChange, OnStateChange;
};

// A control shown by a field.
class TFieldControl : public TComponent {
  XKV_CLASS(TFieldControl, TComponent)
public:
  using TComponent::TComponent;
  // The names of these three fields are published below, and that is how the control's field,
  // colour and state are reached.
  AnsiString DataField;
  TColor Color = clWindow;
  bool Enabled = false;
};


}  // namespace

XKV_DEFINE_CLASS(TEventSet, TComponent,
                 meta.Event("AfterEdit", &TEventSet::AfterEdit)
                     .Event("AfterInsert", &TEventSet::AfterInsert)
                     .Event("AfterOpen", &TEventSet::AfterOpen)
                     .Event("AfterPost", &TEventSet::AfterPost)
                     .Event("BeforeEdit", &TEventSet::BeforeEdit)
                     .Event("BeforeInsert", &TEventSet::BeforeInsert)
                     .Event("BeforeOpen", &TEventSet::BeforeOpen)
                     .Event("BeforePost", &TEventSet::BeforePost)
                     .Event("BeforeScroll", &TEventSet::BeforeScroll)
                     .Event("AfterScroll", &TEventSet::AfterScroll)
                     .Event("BeforeClose", &TEventSet::BeforeClose))
XKV_DEFINE_CLASS(TEventSource, TComponent,
                 meta.Field("DataSet", &TEventSource::DataSet)
                     .Event("OnDataChange", &TEventSource::OnDataChange)
                     .Event("OnStateChange", &TEventSource::OnStateChange))
XKV_DEFINE_CLASS(TFieldControl, TComponent,
                 meta.Field("DataField", &TFieldControl::DataField)
                     .Field("Color", &TFieldControl::Color)
                     .Field("Enabled", &TFieldControl::Enabled))

TEST(CompUtils, DataSourceEventsComeBackExactlyIncludingNil) {
  TEventSet ds(nullptr);
  TEventSource src(nullptr);
  src.DataSet = &ds;
  ds.AfterScroll = Bind(&ds, &TEventSet::Handler);
  ds.BeforeClose = Bind(&ds, &TEventSet::Other);
  src.OnStateChange = Bind(&ds, &TEventSet::Other);
  // One call suspends both the source's own events and those of the data set behind it.
  TSavedDataSourceEvents saved = SuspendDataSourceEvents(&src);
  EXPECT_FALSE(ds.AfterScroll.Assigned());
  EXPECT_FALSE(src.OnStateChange.Assigned());
  EXPECT_TRUE(ds.BeforeClose.Assigned());   // not one of the saved events
  // Handlers set while suspended are overwritten by the saved ones, nil included.
  ds.AfterOpen = Bind(&ds, &TEventSet::Other);
  ResumeDataSourceEvents(&src, saved);
  EXPECT_TRUE(ds.AfterScroll == Bind(&ds, &TEventSet::Handler));
  EXPECT_FALSE(ds.AfterOpen.Assigned());
  EXPECT_FALSE(ds.AfterEdit.Assigned());
  EXPECT_TRUE(src.OnStateChange == Bind(&ds, &TEventSet::Other));
  EXPECT_FALSE(src.OnDataChange.Assigned());
}

TEST(CompUtils, DataSetEventsAndASourceWithoutDataSet) {
  TEventSet ds(nullptr);
  ds.BeforePost = Bind(&ds, &TEventSet::Handler);
  TSavedDataSetEvents saved = SuspendDataSetEvents(&ds);
  // Position 7 is BeforePost, counted from 0 in the order in which TEventSet declares its events.
  EXPECT_TRUE(saved[7].Assigned());
  EXPECT_FALSE(ds.BeforePost.Assigned());
  ResumeDataSetEvents(&ds, saved);
  EXPECT_TRUE(ds.BeforePost == Bind(&ds, &TEventSet::Handler));

  TEventSource lonely(nullptr);
  lonely.OnDataChange = Bind(&ds, &TEventSet::Handler);
  // With no data set to visit, the source's own events must still be saved, cleared and put back.
  TSavedDataSourceEvents s = SuspendDataSourceEvents(&lonely);
  EXPECT_FALSE(lonely.OnDataChange.Assigned());
  ResumeDataSourceEvents(&lonely, s);
  EXPECT_TRUE(lonely.OnDataChange.Assigned());
}

TEST(CompUtils, EventsByName) {
  TEventSet ds(nullptr);
  ds.AfterOpen = Bind(&ds, &TEventSet::Handler);
  ds.AfterPost = Bind(&ds, &TEventSet::Other);
  // The result has one entry for each name asked for, in the same order. A name that is unknown or
  // empty gives an entry with no name and no method, which the resume passes over.
  TSavedEvents saved = SuspendEventsByName(&ds, {"AfterOpen", "NoSuchEvent", ""});
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].Name, "AfterOpen");
  EXPECT_TRUE(saved[1].Name.empty());
  EXPECT_FALSE(saved[1].Method.Assigned());
  EXPECT_TRUE(saved[2].Name.empty());
  EXPECT_FALSE(ds.AfterOpen.Assigned());
  EXPECT_TRUE(ds.AfterPost.Assigned());
  ResumeEventsByName(&ds, saved);
  EXPECT_TRUE(ds.AfterOpen == Bind(&ds, &TEventSet::Handler));
}

TEST(CompUtils, ColorAndEnableByFields) {
  TComponent owner(nullptr);
  auto* edit1 = new TFieldControl(&owner);
  // Written in lower case to show that field names are compared without regard to case.
  edit1->DataField = "mb001";
  auto* edit2 = new TFieldControl(&owner);
  edit2->DataField = "MB002";
  auto* edit3 = new TFieldControl(&owner);
  edit3->DataField = "MB003";
  auto* check = new TFDbCheckBox(&owner);
  check->SetDataField("MB001");
  check->SetColor(clWindow);

  const TColor light = RGB(255, 255, 175);
  ColorControlsByFields(&owner, "MB001;MB002", ";", light);
  EXPECT_EQ(edit1->Color, light);
  EXPECT_EQ(edit2->Color, light);
  // The check box shows MB001 too but ignores this colour; it changes with kKeyFieldColor in the
  // next call.
  EXPECT_EQ(check->Color(), clWindow);
  ColorControlsByFields(&owner, "MB001", ";", kKeyFieldColor);
  EXPECT_EQ(check->Color(), kKeyFieldColor);
  ColorControlsByFields(&owner, "MB002;;MB003", ";", clRed);   // an empty name ends the list
  EXPECT_EQ(edit2->Color, clRed);
  EXPECT_EQ(edit3->Color, clWindow);

  // Unlike in the colouring above, an empty name is skipped here and the list goes on, and what
  // follows the blank in "MB002 DESC" is not part of the name.
  EnableControlsByFields(&owner, "MB001,,MB002 DESC", ",", true);
  EXPECT_TRUE(edit1->Enabled);
  EXPECT_TRUE(check->Enabled());
  EXPECT_TRUE(edit2->Enabled);
  EXPECT_FALSE(edit3->Enabled);
}

namespace {

// An open client data set of a text field of size 5, an integer, a float and a memo, with no rows.
struct FieldFixture {
  // Each test gets a data set of its own, freed by the destructor. It is open but has no row, so a
  // test has to append before it assigns.
  FieldFixture() {
    ds = New<TClientDataSet>(nullptr);
    ds->FieldDefs().Add("NAME", ftString, 5);
    ds->FieldDefs().Add("QTY", ftInteger);
    ds->FieldDefs().Add("AMT", ftFloat);
    ds->FieldDefs().Add("NOTE", ftMemo);
    ds->CreateDataSet();
  }
  ~FieldFixture() { ds->Free(); }
  TField* Field(const char* name) const { return ds->FieldByName(name); }
  TClientDataSet* ds;
};

}  // namespace

TEST(CompUtils, AssignFieldTextCutsWithoutSplittingACharacter) {
  FieldFixture f;
  f.ds->Append();
  TField* name = f.Field("NAME");
  // Read-only on purpose: the helper must lift this for the assignment and then set it again.
  name->SetReadOnly(true);
  // The field holds 5 bytes and a GBK character takes two, so a cut at byte 5 would leave half of
  // 中; the text ends after "abcd" instead.
  const std::string text = "abcd" + WideToAnsi(u"中文", CP_GBK) + "xy";   // the fifth byte starts 中
  EXPECT_TRUE(AssignFieldText(name, text, false));
  EXPECT_EQ(name->AsString(), "abcd");
  EXPECT_TRUE(name->ReadOnly());
  // Six bytes for five places: "ab" and 中 take four, the fifth would be half of 文, so four bytes
  // remain.
  EXPECT_TRUE(AssignFieldText(name, "ab" + WideToAnsi(u"中文", CP_GBK), false));
  EXPECT_EQ(name->AsString(), "ab" + WideToAnsi(u"中", CP_GBK));   // a whole character fits: cut by the field
  // A memo has no size limit to cut to, so all 40 characters must arrive.
  const std::string memo(40, 'm');
  EXPECT_TRUE(AssignFieldText(f.Field("NOTE"), memo, false));
  EXPECT_EQ(f.Field("NOTE")->AsString(), memo);
  EXPECT_FALSE(AssignFieldText(nullptr, "x", false));
}

TEST(CompUtils, AssignFieldTextAsTypedTextAndReadOnlyOnErrors) {
  FieldFixture f;
  f.ds->Append();
  TField* qty = f.Field("QTY");
  qty->SetReadOnly(true);
  // With true the text is converted as if typed: "42" becomes the number 42, while "4x" raises an
  // error. The field must be read-only again even then.
  EXPECT_TRUE(AssignFieldText(qty, "42", true));
  EXPECT_EQ(qty->AsInteger(), 42);
  EXPECT_THROW(AssignFieldText(qty, "4x", true), EConvertError);
  EXPECT_TRUE(qty->ReadOnly());
  // Ends the append, so the data set is no longer in an editing state for the next assignment.
  f.ds->Cancel();
  EXPECT_THROW(AssignFieldText(qty, "1", true), Exception);   // not editing: the field raises
  EXPECT_TRUE(qty->ReadOnly());
}

TEST(CompUtils, IsBrowsing) {
  FieldFixture f;
  EXPECT_FALSE(IsBrowsing(nullptr));
  EXPECT_FALSE(IsBrowsing(f.ds));   // empty
  f.ds->Append();
  f.Field("NAME")->SetAsString("a");
  EXPECT_FALSE(IsBrowsing(f.ds));   // inserting
  // Posting leaves the insert state and provides a row. Both are needed: an open data set without
  // rows does not count as browsing.
  f.ds->Post();
  EXPECT_TRUE(IsBrowsing(f.ds));
  f.ds->Close();
  EXPECT_FALSE(IsBrowsing(f.ds));
}

TEST(CompUtils, CopySelectedItemsSkipsWhatTheDestinationHolds) {
  TComponent owner(nullptr);
  auto* source = new TListBox(&owner);
  auto* dest = new TListBox(&owner);
  source->SetMultiSelect(true);
  for (const char* s : {"One", "Two", "Three"}) source->Items()->Add(s);
  dest->Items()->Add("TWO");
  // "Two" and "Three" are selected. "Two" is already there as "TWO", compared without regard to
  // case, and "One" is not selected, so "Three" alone is added.
  source->SetSelected(1, true);
  source->SetSelected(2, true);
  CopySelectedItems(source, dest);
  EXPECT_EQ(dest->Items()->ToVector(), (std::vector<AnsiString>{"TWO", "Three"}));
}

namespace {

// A form with the pages Main, Other, an empty page, TbsUDF and TbsBrowse.
struct PagesFixture {
  PagesFixture() {
    form = New<TForm>(nullptr);
    pages = new TPageControl(form);
    pages->SetName("pgHead");
    pages->SetParent(form);
    // The order gives the page numbers used by Edit: 0 Main, 1 Other, 2 Empty, 3 TbsUDF, 4
    // TbsBrowse.
    for (const char* name : {"Main", "Other", "Empty", "TbsUDF", "TbsBrowse"}) {
      auto* sheet = new TTabSheet(form);
      sheet->SetName(name);
      sheet->SetPageControl(pages);
    }
  }
  ~PagesFixture() { form->Free(); }
  TEdit* Edit(const char* name, int page, int tabOrder) {
    auto* e = new TEdit(form);
    e->SetName(name);
    e->SetParent(pages->Pages(page));
    // Set after the parent, since the tab order counts among the controls of one page.
    e->SetTabOrder(tabOrder);
    return e;
  }
  TForm* form;
  TPageControl* pages;
};

}  // namespace

TEST(CompUtils, PageLastControlsOfTheDataPages) {
  PagesFixture f;
  f.Edit("edA", 0, 0);
  TEdit* last0 = f.Edit("edB", 0, 1);
  // Last in the tab order but disabled, so edB before it is the one to be found.
  f.Edit("edDisabled", 0, 2)->SetEnabled(false);
  f.Edit("edC", 1, 0);
  TEdit* last1 = f.Edit("edD", 1, 1);
  f.Edit("edUdf", 3, 0);
  f.Edit("edBrowse", 4, 0);
  TStringList list;
  // The names are added to what the list holds; it is not cleared first.
  list.Add("kept");
  TWinControl* last = nullptr;
  GetPageLastControls(f.pages, &list, last);
  EXPECT_EQ(list.ToVector(), (std::vector<AnsiString>{"kept", last0->Name(), last1->Name()}));
  // The last control comes from page 1: page 2 is empty, and pages 3 and 4 are left out although
  // they hold edits.
  EXPECT_EQ(last, last1);
}

TEST(CompUtils, PageLastControlsWithoutSpecialPages) {
  PagesFixture f;
  f.pages->Pages(4)->SetName("Browse");   // no longer special: the pages before it stay special-free
  // Page 3 is still named TbsUDF, yet it counts now that no page is named TbsBrowse.
  f.Edit("edUdf", 3, 0);
  TEdit* browse = f.Edit("edBrowse", 4, 0);
  TStringList list;
  TWinControl* last = nullptr;
  GetPageLastControls(f.pages, &list, last);
  EXPECT_EQ(list.ToVector(), (std::vector<AnsiString>{"edUdf", "edBrowse"}));
  EXPECT_EQ(last, browse);
  // Starts out non-null, so the check proves that pages without controls set the result to null.
  TWinControl* none = f.form;
  PagesFixture empty;
  GetPageLastControls(empty.pages, &list, none);
  EXPECT_EQ(none, nullptr);
}

namespace {

// Stands for the component pack's data grid: a grid that publishes its data source.
class TDataGrid : public TDrawGrid {
  XKV_CLASS(TDataGrid, TDrawGrid)
public:
  using TDrawGrid::TDrawGrid;
  // Null until a test sets it, which is the first case of the grid test.
  TDataSource* DataSource = nullptr;
};

}  // namespace

XKV_DEFINE_CLASS(TDataGrid, TDrawGrid, meta.Field("DataSource", &TDataGrid::DataSource))

TEST(CompUtils, FitGridColumnsFillsTheGridOrWidensItsParent) {
  FieldFixture f;
  TForm* form = New<TForm>(nullptr);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  auto* grid = new TDataGrid(form);
  grid->SetParent(panel);
  grid->SetColCount(4);
  // Column 0 is narrower than the rest and keeps its 20 pixels; the spare width goes to the other
  // three.
  grid->SetColWidths(0, 20);
  for (int c = 1; c < 4; ++c) grid->SetColWidths(c, 50);
  grid->SetClientWidth(400);
  FitGridColumns(grid);   // no data source: nothing
  EXPECT_EQ(grid->ColWidths(1), 50);
  auto* source = New<TDataSource>(form);
  source->SetDataSet(f.ds);
  grid->DataSource = source;
  // The 174 are 20 + 3 * 50 for the columns and 4 for the lines between them; each of the three
  // columns then grows from 50 to 50 + 69 = 119.
  FitGridColumns(grid);   // total 174 + 2 + 17 = 193; (400 - 193) div 3 = 69
  EXPECT_EQ(grid->ColWidths(0), 20);
  EXPECT_EQ(grid->ColWidths(1), 119);
  EXPECT_EQ(grid->ColWidths(3), 119);
  EXPECT_TRUE(grid->Enabled());
  grid->SetClientWidth(100);
  FitGridColumns(grid);   // wider than the grid: the parent takes the columns' width
  // The sum is 400: 20 + 357 for the columns and 23 for lines, border and scroll bar. The columns
  // are not narrowed to fit.
  EXPECT_EQ(panel->ClientWidth(), 20 + 3 * 119 + 4 + 2 + 17);
  EXPECT_EQ(grid->ColWidths(1), 119);
  // With the data set closed nothing is fitted, even though a width of 900 leaves plenty to share
  // out.
  f.ds->Close();
  grid->SetClientWidth(900);
  FitGridColumns(grid);
  EXPECT_EQ(grid->ColWidths(1), 119);
  // Frees the panel, grid and source with it; the data set belongs to the fixture and is freed
  // after them.
  form->Free();
}
