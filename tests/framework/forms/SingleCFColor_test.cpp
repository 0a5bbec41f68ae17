// Colour conditions of the single-table form over the demo company's colour settings (the browse
// grid's conditions "区分部门" VORMB.MB005 = 'Y' and "汇总开立" VORMB.MB048 = '2'): the colour menu and
// its drawing, the colour filter within the user's last query, a filter the server refuses, the
// database prefix, the colour filter dialog, cell colours, the hint of the hovered row and the colour
// data of the current document.
#if XKV_EDITION >= 9
#include "suite/host/UserDefineStore.h"
#include "tests/framework/forms/UserFieldForm.h"

namespace udftest {
namespace {

using vorn::homNormal;

// Tests here need colour management switched on before the form is built, so the fixture stores
// that option and leaves it to each test to call Open. The helpers give two independent views of
// one result: Count asks the database itself, Rows asks the form's data set.
class ColourFormTest : public UserFieldFormTest {
protected:
  void SetUp() override {
    UserFieldFormTest::SetUp();
    // The base set-up has to come first, because the store is opened on the fixture's database.
    // The option is kept per company, user and scope, so it reaches the form only when the session
    // runs as DEMO and U01.
    suite::TUserDefineStore(database).Set(
        VarArrayOf({"DEMO", "U01", suite::kAllProgramsScope, "InputSettings003/IsColorManage", "True"}));
  }
  // The number of demo settings the condition selects.
  int Count(const AnsiString& where) {
    // A read-only connection of its own keeps the expected number independent of the form's query.
    // The condition is pasted in as plain SQL, so both VORMB.MB001 and a bare MB001 work.
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadOnly);
    suite::appserver::TSqlStatement st = db.Prepare("SELECT count(*) FROM VORMB WHERE " + where);
    st.Step();
    return static_cast<int>(st.Integer(0));
  }
  int Rows() const { return form->Module->cdsMain->RecordCount(); }
  xkv::TMenuItem* ColourItem(int index) const { return form->pmColorCondition->Items()->Items(index); }
  vorn::TColorConditions* Conditions() const { return form->HeadGridConditions(); }
  // Ticks go to the conditions in order from index 0, and a shorter list leaves the remaining ones
  // as they are. Nothing is queried here; the caller has to run ApplyColorFilter afterwards.
  void Tick(std::initializer_list<bool> ticks) {
    int i = 0;
    for (bool tick : ticks) Conditions()->Items(i++)->FilterChecked = tick;
  }
};

// The same text is passed to Open and later compared with LastWhere character by character, so a
// different spelling of the same condition would fail the tests.
constexpr const char* kY4 = "VORMB.MB001 = 'Y4'";

TEST_F(ColourFormTest, TheColourMenuOffersTheBrowseGridsConditionsDrawnInTheirColours) {
  Open(homNormal);
  ASSERT_TRUE(form->IsColorManage);
  EXPECT_TRUE(form->ColorQueryButton->Visible());
  ASSERT_NE(form->ColorFilterForm, nullptr);
  ASSERT_EQ(form->pmColorCondition->Items()->Count(), 2);
  EXPECT_TRUE(form->pmColorCondition->OwnerDraw());
  EXPECT_EQ(ColourItem(0)->Name(), "mnuColor0");
  EXPECT_EQ(ColourItem(0)->Caption(), "区分部门");
  EXPECT_EQ(ColourItem(1)->Caption(), "汇总开立");

  // Colorx and Bkcolor are the texts held by the condition, while Font and Brush are the colours
  // that drawing must leave on the canvas.
  struct Row {
    const char* Name;
    const char* Colorx;
    const char* Bkcolor;
    bool Selected;
    xkv::TColor Font;
    xkv::TColor Brush;
  };
  // The two texts fall back separately: "255" with an empty background still gives font 255, but
  // the brush becomes clMenu. Selection replaces the brush alone, so the text keeps the
  // condition's colour on the highlight.
  const Row rows[] = {
      {"the condition's colours", "8388608", "15794175", false, 8388608, 15794175},
      {"selected", "8388608", "15794175", true, 8388608, xkv::clHighlight},
      {"colours that are no numbers", "red", "blue", false, xkv::clBlack, xkv::clMenu},
      {"no background", "255", "", false, 255, xkv::clMenu},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Conditions()->Items(0)->Colorx = row.Colorx;
    Conditions()->Items(0)->Bkcolor = row.Bkcolor;
    // A new canvas for each case ensures that no colour is left over from the one before.
    xkv::TCanvas canvas;
    ColourItem(0)->DrawItem(&canvas, xkv::TRect{0, 0, 120, 20}, row.Selected);
    EXPECT_EQ(canvas.Font()->Color(), row.Font);
    EXPECT_EQ(canvas.Brush()->Color(), row.Brush);
    // The menu is owner-drawn, so the handler has to write the caption itself; right colours with
    // no text would be an empty entry.
    EXPECT_NE(canvas.DescribeOps().find("区分部门"), AnsiString::npos) << canvas.DescribeOps();
  }
}

TEST_F(ColourFormTest, AColourConditionNarrowsTheBrowseGridWithinTheUsersLastQuery) {
  Open(homNormal, kY4);
  ASSERT_EQ(Rows(), Count(kY4));
  // A click on a menu entry both ticks its condition and runs the filter, so ApplyColorFilter is
  // not needed here.
  xkv::Application()->Input().Click(ColourItem(0));
  EXPECT_EQ(Rows(), Count("MB001 = 'Y4' AND MB005 = 'Y'"));
  EXPECT_FALSE(Conditions()->Items(1)->FilterChecked);
  EXPECT_EQ(form->LastWhere, kY4) << "the filter never becomes the remembered query";
  EXPECT_EQ(form->pgHead->ActivePage(), form->tbsBrowse);

  // The second entry replaces the first instead of adding to it: the expected count has MB048 =
  // '2' alone, without MB005.
  xkv::Application()->Input().Click(ColourItem(1));
  EXPECT_EQ(Rows(), Count("MB001 = 'Y4' AND MB048 = '2'"));
  // Ticked conditions are joined by OR, and the whole group is joined to the last query by AND.
  // Without the parentheses, rows of other natures with MB048 = '2' would get in.
  Tick({true, true});
  form->ApplyColorFilter();
  EXPECT_EQ(Rows(), Count("MB001 = 'Y4' AND (MB005 = 'Y' OR MB048 = '2')"));
  Tick({false, false});
  form->ApplyColorFilter();
  EXPECT_EQ(Rows(), Count(kY4)) << "no ticked condition runs the last query";
}

TEST_F(ColourFormTest, AColourFilterTheServerRefusesLeavesTheLastQuery) {
  Open(homNormal, kY4);
  const int before = Rows();
  Conditions()->Items(0)->Value = "NOSUCHCOLUMN = 1";
  // Older boxes are dropped so that the first one taken below belongs to this click.
  xkv::DialogService().ClearRecords();
  xkv::Application()->Input().Click(ColourItem(0));
  const std::vector<AnsiString> boxes = TakeBoxes();
  // This has to be an ASSERT, since front() and back() on an empty vector are undefined.
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_NE(boxes.front().find("NOSUCHCOLUMN"), AnsiString::npos) << "the server's reason first";
  EXPECT_EQ(boxes.back(), "颜色筛选出错！！");
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(form->LastWhere, kY4);
}

TEST_F(ColourFormTest, TheDatabasePrefixIsResolvedOutsideQuotedTextsOnly) {
  Open(homNormal, kY4);
  // The condition holds two $$ marks. The one before CMSMQ must become the database prefix, while
  // the quoted one must stay as it is, for length('$$') = 2 is true only of the unchanged two
  // characters. The filter then keeps all the Y4 rows.
  Conditions()->Items(0)->Value = "VORMB.MB003 IN (SELECT MQ001 FROM $$CMSMQ WHERE length('$$') = 2)";
  xkv::Application()->Input().Click(ColourItem(0));
  EXPECT_EQ(TakeBoxes(), std::vector<AnsiString>{});
  EXPECT_EQ(Rows(), Count(kY4));
}

TEST_F(ColourFormTest, TheColourFilterDialogFiltersAndEndsColourManagementWhenItIsOff) {
  Open(homNormal, kY4);
  // The driver is registered before the button is clicked, because btnColorQueryClick does not
  // return until the modal dialog closes. The clicks are queued in order, the tick first and then
  // OK.
  xkv::Application()->RegisterModalDriver(vorn::TColorQBEForm::StaticClass(), [](xkv::TCustomForm* f) {
    auto* dialog = static_cast<vorn::TColorQBEForm*>(f);
    xkv::Application()->Input().QueueClick(dialog->ColorCheckBox(1));
    xkv::Application()->Input().QueueClick(dialog->BBOK);
  });
  form->btnColorQueryClick(form->ColorQueryButton);
  EXPECT_EQ(Rows(), Count("MB001 = 'Y4' AND MB048 = '2'"));
  EXPECT_TRUE(form->IsColorManage);

  // Switched off in the options meanwhile: the dialog hands the switch back off, and the colours end.
  form->IsColorManage = false;
  xkv::Application()->RegisterModalDriver(vorn::TColorQBEForm::StaticClass(), [](xkv::TCustomForm* f) {
    xkv::Application()->Input().QueueClick(static_cast<vorn::TColorQBEForm*>(f)->BBOK);
  });
  form->btnColorQueryClick(form->ColorQueryButton);
  EXPECT_FALSE(form->IsColorManage);
  EXPECT_FALSE(form->ColorQueryButton->Visible());
}

TEST_F(ColourFormTest, CellColoursAndTheHintFollowTheRowsColourData) {
  Open(homNormal, kY4);
  xkv::TwwClientDataSet* main = form->Module->cdsMain;
  // The handler judges the current record, so the row is located first. The brush is reset to
  // white so that a colour from the previous call cannot pass for a new one.
  auto cellBrush = [&](const char* key) {
    EXPECT_TRUE(main->Locate("MB002", Variant(key)));
    xkv::TBrush* brush = form->gdHead->Canvas()->Brush();
    brush->SetColor(xkv::clWhite);
    form->gdHeadCalcCellColors(form->gdHead, form->Field("MB002"), {}, false, form->gdHead->Canvas()->Font(), brush);
    return brush->Color();
  };
  EXPECT_EQ(cellBrush("5101"), 15794175);
  EXPECT_EQ(cellBrush("5801"), 16777215);
  EXPECT_EQ(cellBrush("5102"), xkv::clWhite) << "no condition holds";

  // The hint of a row comes from that row, wherever the current record is.
  form->pgHead->SetActivePage(form->tbsBrowse);
  // Moving to the last record, 5802, puts the current row away from the rows hovered below, so a
  // hint taken from the current record would be noticed.
  main->Last();
  xkv::TDataLink* link = form->gdHead->DataLink();
  // Field() reads whichever buffered record the link has active, so the loop steps ActiveRecord
  // through the buffer to find the key. A grid row is the buffer index plus the title offset: with
  // an offset of 1, record 0 lies in row 1.
  auto hoverOn = [&](const char* key) {
    int row = -1;
    const int saved = link->ActiveRecord();
    for (int r = 0; r < link->RecordCount(); ++r) {
      link->SetActiveRecord(r);
      if (form->Field("MB002")->AsString() == key) row = r + form->gdHead->TitleOffset();
    }
    // The active record is put back before the mouse moves; otherwise the handler would start from
    // the last row searched.
    link->SetActiveRecord(saved);
    EXPECT_GE(row, 0) << key;
    const xkv::TRect cell = form->gdHead->CellRect(1, row);
    form->gdHeadMouseMove(form->gdHead, {}, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    return form->gdHead->Hint();
  };
  EXPECT_EQ(hoverOn("5101"), "区分部门");
  // This row comes between two that have hints, which shows that the earlier text is cleared.
  EXPECT_EQ(hoverOn("5102"), "");
  EXPECT_EQ(hoverOn("5801"), "汇总开立");
  EXPECT_EQ(form->Field("MB002")->AsString(), "5802") << "the current record stays";
}

TEST_F(ColourFormTest, TheCurrentDocumentsColourDataLeavesTheUsersQuery) {
  Open(homNormal, kY4);
  ASSERT_TRUE(form->Module->cdsMain->Locate("MB002", Variant("5801")));
  // Colour data for the current document goes into a data set of its own, so the browse rows and
  // the remembered query are not replaced by this one-row result.
  EXPECT_TRUE(form->OpenColorDataForCurrent());
  EXPECT_EQ(form->Module->cdsMainColor->RecordCount(), 1);
  EXPECT_EQ(form->Module->cdsMainColor->FieldByName("MB002")->AsString(), "5801");
  EXPECT_EQ(form->LastWhere, kY4);
}

}  // namespace
}  // namespace udftest
#endif
