// The find-in-grid dialog: the scan over the grid's data set (case, whole values, direction, origin),
// the dialog's field list, Next with its messages and the switch of origin, keys, texts replaced by
// TXkUserIntl, the refusal without an open data set, and the data grid's shown texts (display formats,
// text handlers, mapping combo boxes) searched instead of the stored values.
#include <gtest/gtest.h>

#include "framework/dialogs/XkSearchDialog.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldClasses.h"
#include "platform/db/wwClientDataSet.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/dbctrls/wwDBGrid.h"
#include "platform/ui/UiFixture.h"

using namespace xkv;
using namespace vorn;

namespace {

// A data grid as the forms have it: a grid that publishes its DataSource.
class TTestDBGrid : public TDrawGrid {
  XKV_CLASS(TTestDBGrid, TDrawGrid)
public:
  using TDrawGrid::TDrawGrid;
  TDataSource* DataSource() const { return source_; }
  void SetDataSource(TDataSource* v) { source_ = v; }

private:
  // A plain pointer that the grid never frees; in the fixture the owner form owns the data source.
  TDataSource* source_ = nullptr;
};

}  // namespace

// Registers the property by name in the class's metadata. The grid class is declared only in this
// test, so the search component has no compile-time view of its accessors.
XKV_DEFINE_CLASS(TTestDBGrid, TDrawGrid,
                 meta.Property("DataSource", &TTestDBGrid::DataSource, &TTestDBGrid::SetDataSource))

namespace {

// Handlers of the component's events.
struct Probe {
  int afterSearchCalls = 0;
  bool forceFound = false;
  TfrmSearchDlg* initialised = nullptr;
  std::vector<AnsiString> chosen;
  // The flag is passed by reference, so a handler can turn a failed search into a found one. With
  // forceFound left false, this one only counts.
  void AfterSearch(TfrmSearchDlg*, bool& found) {
    ++afterSearchCalls;
    if (forceFound) found = true;
  }
  void InitDialog(TfrmSearchDlg* d) { initialised = d; }
  void SelectField(TfrmSearchDlg*, const AnsiString& name, const AnsiString& label) {
    chosen.push_back(name + "=" + label);
  }
};

class SearchDialogTest : public xkv::testing::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    owner = New<TForm>(Application());
    data = New<TClientDataSet>(owner);
    data->FieldDefs().Add("CODE", ftString, 10);
    data->FieldDefs().Add("NAME", ftString, 10);
    data->FieldDefs().Add("HIDDEN", ftString, 10);
    data->CreateDataSet();
    // The labels sort opposite to the field order: CODE comes first but is labelled "Zeta code".
    // Sorting by label and sorting by field number therefore give different lists.
    data->FieldByName("CODE")->SetDisplayLabel("Zeta code");
    data->FieldByName("NAME")->SetDisplayLabel("Alpha name");
    data->FieldByName("HIDDEN")->SetVisible(false);
    // Rows 1 to 5 in NAME are xab, AB, zz, cab and ab, so a text can match inside a value, in
    // another case or as a whole. The expected row numbers in the tests depend on this order. The
    // cursor is left on row 5, which is why tests that check rows first go to one.
    for (const char* name : {"xab", "AB", "zz", "cab", "ab"}) {
      data->Append();
      data->FieldByName("CODE")->SetAsString(AnsiString("C") + name);
      data->FieldByName("NAME")->SetAsString(name);
      data->Post();
    }
    source = New<TDataSource>(owner);
    source->SetDataSet(data);
    grid = New<TTestDBGrid>(owner);
    grid->SetDataSource(source);
    search = New<TxkSearchDialog>(owner);
    search->SetSearchGrid(grid);
  }
  void TearDown() override {
    // Frees the data set, source, grid and search component too, since all were created with this
    // form as owner. It must come before the base class takes down the user interface.
    owner->Free();
    UiTest::TearDown();
  }
  int RowNo() const { return data->RecNo(); }
  // Rows count from 1, so GoTo(3) moves two rows on from the first.
  void GoTo(int row) {
    data->First();
    data->MoveBy(row - 1);
  }
  // Opens the dialog; Drive acts on it once, then it is closed with its Close button.
  bool Run(const std::function<void(TfrmSearchDlg*)>& drive) {
    // The driver can be called again while the dialog is still open, and this flag keeps the
    // test's action from being repeated. Both it and drive are captured by reference, so they have
    // to outlive the ExecuteSearch call below.
    bool driven = false;
    Application()->RegisterModalDriver(TfrmSearchDlg::StaticClass(), [&](TCustomForm* f) {
      auto* dlg = static_cast<TfrmSearchDlg*>(f);
      if (!driven) drive(dlg);
      driven = true;
      // Skipped when the action has already ended the dialog, which shows in a modal result other
      // than mrNone.
      if (dlg->ModalResult() == mrNone) Application()->Input().Click(dlg->btnClose);
    });
    return search->ExecuteSearch();
  }
  // Chooses no field. The list is sorted by label unless a test changes that, and its first entry,
  // "Alpha name", is selected, so the search runs over NAME.
  void Next(TfrmSearchDlg* dlg, const AnsiString& text) {
    dlg->cbbText->SetText(text);
    Application()->Input().Click(dlg->btnNext);
  }

  TForm* owner = nullptr;
  TClientDataSet* data = nullptr;
  TDataSource* source = nullptr;
  TTestDBGrid* grid = nullptr;
  TxkSearchDialog* search = nullptr;
  Probe probe;
};

TEST_F(SearchDialogTest, TheScanFollowsCaseWholeValuesDirectionAndOrigin) {
  // From row 3, "ab" going forward stops at cab in row 4, or at ab in row 5 when only whole values
  // count. Going backward it stops at AB in row 2 if case is ignored. From the beginning, a
  // forward scan starts at row 1 and a backward one at the last row. "zz" stands only in row 3
  // itself and is not found: a scan from the cursor skips the current row and does not wrap round.
  struct Case {
    const char* text;
    bool fromBeginning;
    TSearchDirection direction;
    bool wholeWords;
    bool caseSensitive;
    bool found;
    int row;  // where the cursor ends, starting on row 3
  } cases[] = {
      {"ab", false, sdForward, false, false, true, 4},
      {"ab", false, sdForward, true, false, true, 5},
      {"AB", false, sdForward, true, true, false, 3},
      {"ab", false, sdBackward, false, false, true, 2},
      {"AB", false, sdBackward, false, true, true, 2},
      {"ab", true, sdForward, false, false, true, 1},
      {"ab", true, sdBackward, true, false, true, 5},
      {"zz", false, sdForward, false, false, false, 3},
      {"", false, sdForward, false, false, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::string(c.fromBeginning ? " from the beginning" : " from the cursor"));
    // Repeated for each case, because a successful search leaves the cursor on the row it found.
    GoTo(3);
    EXPECT_EQ(search->FindInDataSet(grid, "NAME", c.text, c.fromBeginning, c.direction, c.wholeWords, c.caseSensitive),
              c.found);
    EXPECT_EQ(RowNo(), c.row);
  }
}

TEST_F(SearchDialogTest, AnEmptyTextMatchesOnlyEmptyCellsAndOnlyAsAWholeValue) {
  GoTo(5);
  data->Edit();
  // Makes row 5 the only one with an empty NAME. Searched as part of a value, the empty text finds
  // nothing; as a whole value it moves the cursor from row 1 to row 5.
  data->FieldByName("NAME")->Clear();
  data->Post();
  GoTo(1);
  EXPECT_FALSE(search->FindInDataSet(grid, "NAME", "", false, sdForward, false, false));
  EXPECT_EQ(RowNo(), 1);
  EXPECT_TRUE(search->FindInDataSet(grid, "NAME", "", false, sdForward, true, false));
  EXPECT_EQ(RowNo(), 5);
}

TEST_F(SearchDialogTest, AFieldTheDataSetLacksIsAnError) {
  // Not the first row, so that a scan which had moved the cursor before the error would show.
  GoTo(2);
  EXPECT_THROW(search->FindInDataSet(grid, "NOPE", "ab", false, sdForward, false, false), Exception);
  EXPECT_EQ(RowNo(), 2);
}

TEST_F(SearchDialogTest, TheFieldListHoldsTheVisibleFieldsByLabelOrByFieldOrder) {
  std::vector<AnsiString> byName, byNo, names;
  Run([&](TfrmSearchDlg* d) {
    for (int i = 0; i < d->cbbFields->Items()->Count(); ++i) byName.push_back(d->cbbFields->Items()->Get(i));
    names.push_back(d->SelectedFieldName());
  });
  // Changes the order for the second run only; the first used the default order by label. The
  // selected entry is mapped back from its label to the field name, giving NAME and then CODE.
  search->SortFields = sfSortByFieldNo;
  Run([&](TfrmSearchDlg* d) {
    for (int i = 0; i < d->cbbFields->Items()->Count(); ++i) byNo.push_back(d->cbbFields->Items()->Get(i));
    names.push_back(d->SelectedFieldName());
  });
  EXPECT_EQ(byName, (std::vector<AnsiString>{"Alpha name", "Zeta code"}));
  EXPECT_EQ(byNo, (std::vector<AnsiString>{"Zeta code", "Alpha name"}));
  EXPECT_EQ(names, (std::vector<AnsiString>{"NAME", "CODE"}));
}

TEST_F(SearchDialogTest, NextFromTheBeginningSwitchesToTheCursorAndContinuesAfterTheFoundRow) {
  search->Origin = soFromBeginning;
  // From here a search from the cursor would find row 4 first. Ending on row 1 proves that the
  // scan began at the top, and the second Next then goes on from row 1 to AB in row 2.
  GoTo(3);
  std::vector<int> rows;
  bool cursorAfterFirst = false;
  search->AfterSearch = Bind(&probe, &Probe::AfterSearch);
  // The result is false even though both searches found a row, because the dialog is left by its
  // Close button.
  EXPECT_FALSE(Run([&](TfrmSearchDlg* d) {
    Next(d, "ab");
    rows.push_back(RowNo());
    cursorAfterFirst = d->rbCursor->Checked() && !d->rbBeginning->Checked();
    Next(d, "ab");
    rows.push_back(RowNo());
  }));
  EXPECT_EQ(rows, (std::vector<int>{1, 2}));
  EXPECT_TRUE(cursorAfterFirst);
  EXPECT_EQ(probe.afterSearchCalls, 1);  // not after the search from the beginning that found a row
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(search->LastSearchText, "ab");
}

TEST_F(SearchDialogTest, NothingFoundKeepsTheCursorAndSaysSoUnlessAfterSearchFindsIt) {
  GoTo(2);
  Run([&](TfrmSearchDlg* d) { Next(d, "qq"); });
  EXPECT_EQ(RowNo(), 2);
  EXPECT_EQ(Boxes(), (std::vector<AnsiString>{"MessageDlg mtInformation \"Information\": Search string \"qq\" not found [OK*] -> OK"}));
  // Empties the log of boxes, so that the check after the second run sees only what that run
  // showed.
  DialogService().ClearRecords();
  // No row holds "qq" this time either; the handler's changed flag alone suppresses the message.
  probe.forceFound = true;
  search->AfterSearch = Bind(&probe, &Probe::AfterSearch);
  Run([&](TfrmSearchDlg* d) { Next(d, "qq"); });
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SearchDialogTest, ABlankTextIsRefusedWithMessagesAndSearchedWithout) {
  GoTo(1);
  Run([&](TfrmSearchDlg* d) { Next(d, ""); });
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("The search string cannot be blank."), AnsiString::npos);
  EXPECT_NE(Boxes()[0].find("mtError"), AnsiString::npos);
  DialogService().ClearRecords();
  search->ShowMessages = false;
  // With messages off, the blank text is searched for as a whole value. No row has an empty NAME,
  // so the cursor stays on row 1.
  search->WholeWordsOnly = true;
  Run([&](TfrmSearchDlg* d) { Next(d, ""); });
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(RowNo(), 1);
}

TEST_F(SearchDialogTest, EnterInTheTextSearchesAndEscapeCloses) {
  GoTo(1);
  search->LastSearchText = "zz";
  bool closed = false;
  // Run is not used here because it would end the dialog with the Close button, while this test
  // needs Escape to do it.
  Application()->RegisterModalDriver(TfrmSearchDlg::StaticClass(), [&](TCustomForm* f) {
    auto* d = static_cast<TfrmSearchDlg*>(f);
    ASSERT_FALSE(closed);
    EXPECT_EQ(d->cbbText->Text(), "zz");
    Application()->Input().Focus(d->cbbText);
    Application()->Input().KeyDown(VK_RETURN);
    EXPECT_EQ(RowNo(), 3);
    // Set before Escape is sent, so that a further call of the driver fails at the assertion
    // above.
    closed = true;
    Application()->Input().KeyDown(VK_ESCAPE);
  });
  EXPECT_FALSE(search->ExecuteSearch());
  EXPECT_TRUE(closed);
}

TEST_F(SearchDialogTest, SettingsAndUserTextsReachTheDialog) {
  auto* intl = New<TXkUserIntl>(owner);
  intl->UserDialogInfo()->BtnNext = "&Suivant";
  intl->UserDialogInfo()->RbFromCursor = "Du curseur";
  // The placeholder takes the text searched for, so looking for "qq" shows: Pas de "qq".
  intl->UserMessages()->SearchedTextNotFound = "Pas de \"%s\"";
  search->SetUserIntl(intl);
  search->Caption = "Chercher";
  search->CaseSensitive = true;
  search->Direction = sdBackward;
  search->OnInitDialog = Bind(&probe, &Probe::InitDialog);
  Run([&](TfrmSearchDlg* d) {
    // The handler has already run when the driver gets the dialog, and it was given the same one.
    EXPECT_EQ(probe.initialised, d);
    EXPECT_EQ(search->Dialog, d);
    EXPECT_EQ(d->Caption(), "Chercher");
    EXPECT_EQ(d->btnNext->Caption(), "&Suivant");
    EXPECT_EQ(d->rbCursor->Caption(), "Du curseur");
    // Not replaced above, so the built-in text has to remain.
    EXPECT_EQ(d->grpOptions->Caption(), "Options");
    EXPECT_EQ(d->Font()->Name(), "MS Sans Serif");
    EXPECT_TRUE(d->chkCase->Checked());
    EXPECT_TRUE(d->rbBackward->Checked());
    EXPECT_TRUE(d->rbCursor->Checked());
    Next(d, "qq");
  });
  // The component's pointer is valid only while the dialog is open and is reset once it closes.
  EXPECT_EQ(search->Dialog, nullptr);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("Pas de \"qq\""), AnsiString::npos);
}

TEST_F(SearchDialogTest, ChoosingAFieldTellsOnSelectField) {
  search->OnSelectField = Bind(&probe, &Probe::SelectField);
  Run([&](TfrmSearchDlg* d) {
    d->cbbFields->SetItemIndex(1);
    // Called directly, as a user's choice would do. The single recorded entry shows that setting
    // the index has not reported the choice as well. Index 1 in label order is "Zeta code", that
    // is CODE.
    d->cbbFieldsChange(d->cbbFields);
  });
  EXPECT_EQ(probe.chosen, (std::vector<AnsiString>{"CODE=Zeta code"}));
}

TEST_F(SearchDialogTest, WithoutAnOpenDataSetNothingOpens) {
  data->Close();
  EXPECT_THROW(search->ExecuteSearch(), ESearchError);
  // A missing grid is refused with the same exception type as a closed data set. The try block is
  // used here to check the message too.
  search->SetSearchGrid(nullptr);
  try {
    search->ExecuteSearch();
    FAIL();
  } catch (const ESearchError& e) {
    EXPECT_EQ(e.Message(), "DataSource does not reference an active DataSet");
  }
}

}  // namespace

namespace {

// A grid of the component pack over amounts with a display format, days shown in a date layout by a
// text handler and states shown through a combo box that maps texts to stored values.
class ShownTextSearchTest : public xkv::testing::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    owner = New<TForm>(Application());
    data = New<TwwClientDataSet>(owner);
    data->FieldDefs().Add("AMOUNT", ftFloat, 0);
    data->FieldDefs().Add("DAY", ftString, 8);
    data->FieldDefs().Add("STATE", ftString, 1);
    data->CreateDataSet();
    static_cast<TFloatField*>(data->FieldByName("AMOUNT"))->DisplayFormat = "#,##0.00";
    data->FieldByName("DAY")->OnGetText = Bind(this, &ShownTextSearchTest::DayText);
    // Ties the STATE field to its combo box by name, so this entry and the name set on the combo
    // box below must agree.
    data->ControlType()->Add("STATE;CustomEdit;cboState");
    auto* combo = New<TwwDBComboBox>(owner);
    combo->SetName("cboState");
    // In each item a tab separates the shown text from the stored value: Y shows as 已审核 and N as
    // 未审核.
    combo->Items()->SetText("已审核\tY\r\n未审核\tN");
    struct Row {
      double amount;
      const char* day;
      const char* state;
    };
    // The third state, X, has no item in the combo box, so it is shown and found as stored.
    for (const Row& r : {Row{1234.5, "20261217", "Y"}, Row{99, "20250102", "N"}, Row{1234567.25, "20260304", "X"}}) {
      data->Append();
      data->FieldByName("AMOUNT")->SetAsFloat(r.amount);
      data->FieldByName("DAY")->SetAsString(r.day);
      data->FieldByName("STATE")->SetAsString(r.state);
      data->Post();
    }
    auto* source = New<TDataSource>(owner);
    source->SetDataSet(data);
    grid = New<TwwDBGrid>(owner);
    grid->SetDataSource(source);
    search = New<TxkSearchDialog>(owner);
    search->SetSearchGrid(grid);
  }
  void TearDown() override {
    owner->Free();
    UiTest::TearDown();
  }
  // The day kept as YYYYMMDD shows as YYYY/MM/DD, as the forms' date handlers show it.
  void DayText(TField* field, AnsiString& text, bool) {
    const AnsiString v = field->AsString();
    // 20261217 becomes 2026/12/17. A value of another length, such as an empty one, is passed on
    // unchanged, which also keeps substr within the text.
    text = v.size() == 8 ? v.substr(0, 4) + "/" + v.substr(4, 2) + "/" + v.substr(6, 2) : v;
  }

  TForm* owner = nullptr;
  TwwClientDataSet* data = nullptr;
  TwwDBGrid* grid = nullptr;
  TxkSearchDialog* search = nullptr;
};

}  // namespace

TEST_F(ShownTextSearchTest, TheGridsShownTextIsSearchedNotTheStoredValue) {
  // 1234.5 shows as "1,234.50", so "234.50" is found in row 1, while "1234567.25" without its
  // commas is not found at all. "审核" is part of both mapped texts and stops at row 1, the first of
  // them. A stored N is hidden behind its shown text and cannot be found.
  struct Case {
    const char* field;
    const char* text;
    bool wholeWords;
    int row;  // 0: not found
  } cases[] = {
      {"AMOUNT", "1,234,567.25", true, 3}, {"AMOUNT", "234.50", false, 1}, {"AMOUNT", "1234567.25", false, 0},
      {"DAY", "2025/01", false, 2},        {"DAY", "20250102", false, 0},  {"STATE", "未审核", true, 2},
      {"STATE", "审核", false, 1},          {"STATE", "N", true, 0},        {"STATE", "X", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    data->First();
    // Starts on row 2, so a failed search must leave the cursor there and not on the first row.
    data->Next();
    const bool found = search->FindInDataSet(grid, c.field, c.text, true, sdForward, c.wholeWords, false);
    EXPECT_EQ(found, c.row > 0);
    EXPECT_EQ(data->RecNo(), c.row > 0 ? c.row : 2);
  }
}
