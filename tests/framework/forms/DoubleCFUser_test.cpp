// User-defined fields and colour conditions of the master-detail form's body over the demo company's
// definitions (the lines' UDF01 is the name of the line's debit account, UDF02 the name of the
// setting's inventory account) and colour settings (a line without a credit account is drawn red):
// labels and in-place editors of gdBody1, F2 on a line's user field, recomputation from a line's field
// and, after the master is posted, from a header field, colour cells of the lines, the colour filter
// followed by the lines and colour management switched off in the user options.
#if XKV_EDITION >= 9
#include <gtest/gtest.h>

#include "framework/base/CompUtils.h"
#include "framework/dialogs/Options.h"
#include "framework/forms/DoubleCF.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/dbctrls/wwDBComboDlg.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "suite/host/UserDefineStore.h"
#include "tests/suite/host/DemoInstallation.h"
#include "tests/support/DemoDoubleForm.h"

namespace {

using demodouble::TfrmDemoDouble;
using xkv::AnsiString;
using xkv::Variant;

// The setting most tests open; it has three lines, for the departments D01, D02 and D04.
constexpr const char* k5101 = "VORMB.MB002 = '5101'";

// Starts the demo form over the test's own database. Tests drive the form directly, answer its
// dialogs through a queue filled beforehand, and compare what the data sets hold with what the
// database stores.
class BodyUserFieldTest : public hosttest::DemoServerTest {
protected:
  void TearDown() override {
    while (xkv::Screen()->FormCount() > 0) xkv::Screen()->Forms(xkv::Screen()->FormCount() - 1)->Free();
    // Runs after the forms are freed and before the base class ends its own set-up, so messages
    // still waiting are handled while the installation exists.
    xkv::Application()->ProcessMessages();
    xkv::Application()->ClearModalDrivers();
    // An answer left unused would otherwise be taken by a dialog of the next test.
    xkv::DialogService().ClearAnswers();
    DemoServerTest::TearDown();
  }
  // The form has no owner and TearDown frees it. A test that opens a second one frees the first
  // itself, because the pointer kept here is overwritten.
  TfrmDemoDouble* Open(vorn::THostOpenMode mode, const AnsiString& condition = k5101, const AnsiString& user = "U01") {
    form = xkv::New<TfrmDemoDouble>(nullptr);
    form->Start(user, mode, condition);
    return form;
  }
  // A statement on the test's demo database (before the form starts).
  void Execute(const AnsiString& sql) {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadWrite);
    db.Execute(sql);
  }
  // The value of a column of the demo database's first row of the query.
  AnsiString Stored(const AnsiString& sql) {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadOnly);
    suite::appserver::TSqlStatement st = db.Prepare(sql);
    return st.Step() ? st.Text(0) : AnsiString("<none>");
  }
  // Takes the texts of the boxes shown so far and forgets them, so the next call reports newer
  // ones only. Trimming keeps padding around a message out of the comparison.
  std::vector<AnsiString> TakeBoxes() {
    std::vector<AnsiString> out;
    for (const xkv::TDialogRecord& r : xkv::DialogService().Records()) out.push_back(xkv::Trim(r.Text));
    xkv::DialogService().ClearRecords();
    return out;
  }
  // The lines' texts of a field, in line order.
  std::vector<AnsiString> Lines(const char* field) {
    std::vector<AnsiString> out;
    xkv::TDataSet* lines = form->Module->cdsBody1;
    // The walk moves the current line of the data set the grid is bound to. The position is put
    // back by number, because tests also check which line is current after a save.
    const int at = lines->RecNo();
    for (lines->First(); !lines->Eof(); lines->Next()) out.push_back(form->Line(field)->AsString());
    lines->SetRecNo(at);
    return out;
  }
  // F2 works on the selected column, so the field has to be turned into a column index first. A
  // field that is no column fails the test without ending it.
  void SelectLineColumn(const char* field) {
    for (int i = 0; i < form->gdBody1->FieldCount(); ++i)
      if (form->gdBody1->Fields(i)->FieldName() == field) return form->gdBody1->SetSelectedIndex(i);
    ADD_FAILURE() << field << " is no column of gdBody1";
  }

  TfrmDemoDouble* form = nullptr;
};

// UDF01 and UDF02 take their labels from the definitions. UDF03 has none and is named by its rank,
// 3; UDF51 follows the twelve text fields and gets 12 + 1 = 13.
TEST_F(BodyUserFieldTest, LineUserFieldsAreLabelledFromTheDetailDefinitionsOrByTheirRank) {
  Open(vorn::homNormal);
  const std::pair<const char*, AnsiString> labels[] = {
      {"UDF01", "借方科目名称"},
      {"UDF02", "存货科目名称"},
      {"UDF03", "自定义项3"},
      {"UDF51", "自定义项13"},  // the first number field ranks after the twelve text fields
  };
  for (const auto& [name, label] : labels) {
    SCOPED_TRACE(name);
    EXPECT_EQ(form->Line(name)->DisplayLabel(), label);
  }
  EXPECT_FALSE(form->Line("UDF51")->Visible()) << "hidden unless the format document shows it";
  // The qualified name with its table leads to the same field object as the short name, not to a
  // copy.
  EXPECT_EQ(form->FieldOfQualifiedName("VORMC.MC004"), form->Line("MC004"));
  ASSERT_NE(form->BodyUserFields, nullptr);
  EXPECT_EQ(form->BodyUserFields->Count(), 2) << "the lines' definitions with related fields";
}

// Which editor a field gets depends on its definition: a phrase picker, a look-up or a drop-down
// list. The grid finds each by name, so the component name and the control registered for the
// field must agree.
TEST_F(BodyUserFieldTest, LineUserFieldsTheFormatDocumentShowsGetTheirInPlaceEditorsOnce) {
  Open(vorn::homView);
  EXPECT_EQ(form->FindComponent("cboUDF01G_UDF"), nullptr) << "no editors to view a setting";
  // Freed before the second Open, so the components searched below belong to the form in normal
  // mode alone.
  form->Free();
  Open(vorn::homNormal);
  // The cast checks the class as well as the name: a component of another class gives null and
  // fails the assertion below.
  auto* phrase = dynamic_cast<xkv::TwwDBComboDlg*>(form->FindComponent("cboUDF01G_UDF"));
  auto* lookup = dynamic_cast<xkv::TwwDBComboDlg*>(form->FindComponent("cboUDF02G_UDF"));
  auto* combo = dynamic_cast<xkv::TwwDBComboBox*>(form->FindComponent("cboUDF03G_UDF"));
  ASSERT_NE(phrase, nullptr);
  ASSERT_NE(lookup, nullptr);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(phrase->Hint(), "[F2]常用语查询");
  EXPECT_EQ(lookup->Hint(), "[F2]存货科目名称查询");
  EXPECT_TRUE(lookup->OnCustomDlg.Assigned());
  // The editor waits hidden; the later click test sees it appear over its cell.
  EXPECT_FALSE(lookup->Visible());
  EXPECT_EQ(combo->Style(), xkv::csDropDownList);
  EXPECT_EQ(combo->Items()->Count(), 2);
  EXPECT_EQ(combo->Items()->Strings(1), "加急\t加急");
  EXPECT_EQ(form->FindComponent("cboUDF51G_UDF"), nullptr) << "a hidden field has no editor";
  for (const char* field : {"UDF01", "UDF02", "UDF03"}) {
    AnsiString type, parameters;
    EXPECT_TRUE(xkv::wwDataSet_GetControl(form->Module->cdsBody1, field, type, parameters));
    EXPECT_EQ(type, "CustomEdit");
    // Registered text for UDF01: "cboUDF01G_UDF;F", the editor's name before the semicolon.
    EXPECT_EQ(parameters, AnsiString("cbo") + field + "G_UDF;F");
  }
  // Calling the set-up again must not add components; the total for the whole form shows a
  // duplicate whatever its name.
  const int components = form->ComponentCount();
  form->SetupBodyUserFieldEditors();
  EXPECT_EQ(form->ComponentCount(), components) << "made once";
}

TEST_F(BodyUserFieldTest, F2OnALineUserFieldOpensItsLookupOrThePhrasePicker) {
  Open(vorn::homModify);
  struct Row {
    const char* Name;
    const char* Field;
    const char* Choice;
    const char* Value;
  };
  // The look-up writes code and name joined by a comma, the phrase picker the chosen phrase as it
  // is. The null choice stands for a picker closed without choosing.
  const Row rows[] = {
      {"the look-up of the column's source", "UDF02", "1405", "1405,库存商品"},
      {"the phrase picker without a source", "UDF01", "按单据汇总", "按单据汇总"},
      {"a cancelled picker leaves the field", "UDF01", nullptr, "保留"},
  };
  form->gdBody1->SetFocus();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    SelectLineColumn(row.Field);
    // The first turn opens the line for editing; the next ones find it still being edited and must
    // not start again.
    if (form->Module->cdsBody1->State() == xkv::dsBrowse) form->Module->cdsBody1->Edit();
    // Each turn begins with the same text, so a choice has to replace it and a cancelled picker
    // has to leave it.
    vorn::AssignFieldText(form->Line(row.Field), "保留", true);
    if (row.Choice) xkv::DialogService().QueueChoice(row.Choice);
    xkv::Word key = xkv::VK_F2;
    form->OpenF2Lookup(key, form->gdBody1);
    EXPECT_EQ(form->Line(row.Field)->AsString(), row.Value);
    // Nothing may remain queued: a leftover would show that the picker never opened, and it would
    // answer the next one.
    EXPECT_EQ(xkv::DialogService().PendingChoices(), 0u);
  }
  // The button of the editor the grid puts over the cell goes the same way.
  form->gdBody1->SetAlign(xkv::alNone);  // a grid with room for its cells
  form->gdBody1->SetBounds(0, 0, 800, 300);
  // Moves the column to the front, where its cell lies within the 800 by 300 grid and can be
  // clicked.
  form->Line("UDF01")->SetIndex(0);
  SelectLineColumn("UDF01");
  const xkv::TRect cell = form->gdBody1->CellRect(form->gdBody1->Col(), form->gdBody1->Row());
  // Both clicks land three pixels inside the same cell, and the assertion below requires the
  // editor to be showing before its button is used.
  for (int i = 0; i < 2; ++i) xkv::Application()->Input().Click(form->gdBody1, cell.Left + 3, cell.Top + 3);
  auto* editor = static_cast<xkv::TwwDBComboDlg*>(form->FindComponent("cboUDF01G_UDF"));
  ASSERT_TRUE(editor->Visible());
  xkv::DialogService().QueueChoice("月末结转");
  editor->ButtonClick();
  EXPECT_EQ(form->Line("UDF01")->AsString(), "月末结转");
}

// UDF04 and UDF05 are each computed from the other. Typing "a" into UDF04 makes UDF05 "a>", and
// there it must stop: one step further UDF04 would become "a><", and the two would go on feeding
// each other.
TEST_F(BodyUserFieldTest, ALineFieldRecomputesTheUserFieldsOfItsLineAndFieldsThatNameEachOtherStop) {
  Execute("INSERT INTO ADMTL (TL001, TL002, TL003, TL005, TL006, TL010, TL011, TL012, TL013) VALUES "
          "('VOR74UDF', '0101', 'VORN74', 'Z01D', 'UDF04', 'Y', 4, 'VORMC.UDF05', 'SELECT ?1 || ''<'''), "
          "('VOR74UDF', '0102', 'VORN74', 'Z01D', 'UDF05', 'Y', 5, 'VORMC.UDF04', 'SELECT ?1 || ''>''')");
  Open(vorn::homModify);
  form->Module->cdsBody1->First();
  form->Module->cdsBody1->Edit();
  // Changing the debit account alone recomputes UDF01, which holds that account's name, at once
  // and without a question.
  form->Line("MC004")->SetAsString("6602");  // an account of the line's department D01
  EXPECT_EQ(form->Line("UDF01")->AsString(), "管理费用");
  EXPECT_FALSE(form->BodyUdfPending) << "a line's own field marks nothing";
  form->Line("UDF04")->SetAsString("a");
  EXPECT_EQ(form->Line("UDF05")->AsString(), "a>");
  EXPECT_EQ(form->Line("UDF04")->AsString(), "a") << "the typed value is not computed over";
}

// A header change touches every line, so the form only notes the affected fields and does the work
// when the master is posted, after asking the user.
TEST_F(BodyUserFieldTest, AHeaderChangeMarksItsLineFieldsOnceAndThePostRecomputesEveryLine) {
  // UDF03 depends on a header field and a line field. They fill ?1 and ?2 in the order listed, so
  // account 1405 on line D01 gives "1405/D01".
  Execute("INSERT INTO ADMTL (TL001, TL002, TL003, TL005, TL006, TL010, TL011, TL012, TL013) VALUES "
          "('VOR74UDF', '0101', 'VORN74', 'Z01D', 'UDF03', 'Y', 3, 'VORMB.MB006;VORMC.MC003', "
          "'SELECT ?1 || ''/'' || ?2')");
  Open(vorn::homModify);
  // Three changes in a row, yet each dependent field is listed once, with a semicolon after every
  // name, and the save asks a single question.
  form->Head("MB006")->SetAsString("1405");
  form->Head("MB006")->SetAsString("1403");
  form->Head("MB006")->SetAsString("1405");
  EXPECT_TRUE(form->BodyUdfPending);
  EXPECT_EQ(form->PendingBodyUdfNames, "UDF02;UDF03;");
  EXPECT_EQ(Lines("UDF02"), (std::vector<AnsiString>{"", "", ""})) << "the lines wait for the post";

  xkv::DialogService().ClearRecords();
  xkv::DialogService().QueueAnswer("OK");
  // The recomputation has to visit all three lines; starting on the second shows that it returns
  // there.
  form->Module->cdsBody1->SetRecNo(2);
  EXPECT_TRUE(form->DoSave());
  EXPECT_EQ(TakeBoxes(), std::vector<AnsiString>{"单头资料已变更, 是否重算单身自定义栏位?"}) << "asked once";
  EXPECT_EQ(Lines("UDF02"), (std::vector<AnsiString>{"库存商品", "库存商品", "库存商品"}));
  EXPECT_EQ(Lines("UDF03"), (std::vector<AnsiString>{"1405/D01", "1405/D02", "1405/D04"}));
  EXPECT_EQ(form->Module->cdsBody1->RecNo(), 2) << "the current line stays";
  EXPECT_FALSE(form->BodyUdfPending);
  EXPECT_EQ(form->PendingBodyUdfNames, "");
  // The value is read from the database for D04, the last line, so the recomputed fields were part
  // of the same save.
  EXPECT_EQ(Stored("SELECT UDF02 FROM VORMC WHERE MC002 = '5101' AND MC003 = 'D04'"), "库存商品") << "saved";
}

// The answer stops the save before anything is written. State, typed account and marks all stay,
// so the pending recomputation isn't lost.
TEST_F(BodyUserFieldTest, RefusingTheRecomputationStopsThePostAndKeepsTheMarks) {
  Open(vorn::homModify);
  form->Head("MB006")->SetAsString("1405");
  xkv::DialogService().ClearRecords();
  xkv::DialogService().QueueAnswer("Cancel");
  xkv::Application()->Input().KeyDown(xkv::VK_F12);  // save: the refusal is the silent abort
  EXPECT_EQ(TakeBoxes(), std::vector<AnsiString>{"单头资料已变更, 是否重算单身自定义栏位?"});
  EXPECT_EQ(form->EditState, vorn::esModify) << "the setting is still being changed";
  EXPECT_EQ(Stored("SELECT MB006 FROM VORMB WHERE MB002 = '5101'"), "1403") << "nothing saved";
  EXPECT_EQ(Lines("UDF02"), (std::vector<AnsiString>{"", "", ""}));
  EXPECT_TRUE(form->BodyUdfPending);
  // UDF02 alone is marked: without the extra definition of the test before, no other line field
  // depends on the account.
  EXPECT_EQ(form->PendingBodyUdfNames, "UDF02;");
}

// The definition yields "abc" for the number field UDF51, which fails on each of the three lines.
// Two boxes are expected in all: the question first, then one error naming the field.
TEST_F(BodyUserFieldTest, AValueALineFieldCannotTakeIsToldOnceForAllLines) {
  Execute("INSERT INTO ADMTL (TL001, TL002, TL003, TL005, TL006, TL010, TL011, TL012, TL013) VALUES "
          "('VOR74UDF', '0101', 'VORN74', 'Z01D', 'UDF51', 'Y', 0, 'VORMB.MB006', 'SELECT ''abc''')");
  Open(vorn::homModify);
  form->Head("MB006")->SetAsString("1405");
  xkv::DialogService().ClearRecords();
  xkv::DialogService().QueueAnswer("OK");
  // Posting the master is enough to start the recomputation; no save is needed.
  form->Module->cdsMain->Post();
  const std::vector<AnsiString> boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "自定义栏位(自定义项13)赋值错误，可能是类型不匹配！！");
  EXPECT_EQ(Lines("UDF02"), (std::vector<AnsiString>{"库存商品", "库存商品", "库存商品"})) << "the others go on";
}

// ------------------------------------------------------------------ colours of the lines

class BodyColourTest : public BodyUserFieldTest {
protected:
  // U02 of the demo works with colour management on.
  TfrmDemoDouble* OpenColoured(const AnsiString& condition = k5101) {
    return Open(vorn::homNormal, condition, "U02");
  }
  // The font and background a line's cell is drawn in.
  std::pair<xkv::TColor, xkv::TColor> Cell(const char* department, const char* field = "MC005") {
    // Moves the current line to the department, because the colours are worked out for the current
    // record. Later checks rely on the line left here.
    EXPECT_TRUE(form->Module->cdsBody1->Locate("MC003", Variant(department)));
    xkv::TBrush* brush = form->gdBody1->Canvas()->Brush();
    xkv::TFont* font = form->gdBody1->Canvas()->Font();
    // Yellow marks a background the handler left alone, so a line without a matching condition
    // comes back as kPlain.
    brush->SetColor(xkv::clYellow);
    form->gdBody1CalcCellColors(form->gdBody1, form->Line(field), {}, false, font, brush);
    return {font->Color(), brush->Color()};
  }
  const std::pair<xkv::TColor, xkv::TColor> kPlain{xkv::clBlack, xkv::clYellow};
  // A TColor keeps red in its lowest byte, so 255 is pure red; 16777215 is FFFFFF in hexadecimal,
  // white.
  const std::pair<xkv::TColor, xkv::TColor> kNoCreditAccount{255, 16777215};
};

TEST_F(BodyColourTest, ALineWithoutACreditAccountIsDrawnInItsConditionsColours) {
  OpenColoured();
  ASSERT_TRUE(form->IsColorManage);
  ASSERT_NE(form->BodyColorComponents, nullptr);
  EXPECT_EQ(Cell("D04"), kNoCreditAccount);
  EXPECT_EQ(Cell("D01"), kPlain);
  // These are the keys of line D01, the one the last Cell call made current.
  EXPECT_EQ(form->GetBodyKeyValues(), xkv::VarArrayOf({"Y4", "5101", "D01"}));

  // The switch is looked at for each cell: turning it off takes effect in the open form without
  // reloading anything.
  form->IsColorManage = false;
  EXPECT_EQ(Cell("D04"), kPlain) << "colour management off";
  form->Free();
  Open(vorn::homNormal);
  EXPECT_EQ(Cell("D04"), kPlain) << "a user without colour management";
}

// The filter reduces four settings to the one that matches. Starting from 5802, which is filtered
// out, makes the form move to another master, reload its lines and fetch their colour data again.
TEST_F(BodyColourTest, TheColourFilterNarrowsTheMastersAndTheLinesFollow) {
  OpenColoured("VORMB.MB001 = 'Y4'");
  xkv::TDataSet* main = form->Module->cdsMain;
  ASSERT_EQ(main->RecordCount(), 4);
  ASSERT_TRUE(main->Locate("MB002", Variant("5802")));
  xkv::Application()->Input().Click(form->pmColorCondition->Items()->Items(0));  // 区分部门: MB005 = 'Y'
  EXPECT_EQ(main->RecordCount(), 1);
  EXPECT_EQ(form->Head("MB002")->AsString(), "5101");
  // The filter is applied on top of the user's query and doesn't replace the text remembered from
  // it.
  EXPECT_EQ(form->LastWhere, "VORMB.MB001 = 'Y4'") << "the user's query stays the remembered one";
  EXPECT_EQ(form->pgHead->ActivePage(), form->tbsBrowse);
  EXPECT_FALSE(form->pgBody->Visible());
  EXPECT_EQ(form->Status->Panels()->Items(3)->Text(), "1/1");
  EXPECT_EQ(form->Module->cdsBody1->RecordCount(), 3) << "the lines of the one setting left";
  EXPECT_TRUE(form->Module->cdsBodyColor->Active()) << "the lines' colours of the new colour data";
  EXPECT_EQ(Cell("D04"), kNoCreditAccount);
}

TEST_F(BodyColourTest, SwitchingColourManagementOffInTheOptionsEndsTheColours) {
  OpenColoured();
  // The options window is modal and would hold up the click handler, so the driver is registered
  // beforehand and queues its clicks once the window is open.
  xkv::Application()->RegisterModalDriver(vorn::TfrmOptions::StaticClass(), [](xkv::TCustomForm* f) {
    auto* options = static_cast<vorn::TfrmOptions*>(f);
    // This user starts with colour management on, so one click clears the box.
    xkv::Application()->Input().QueueClick(options->chkColorManage);
    xkv::Application()->Input().QueueClick(options->btnOK);
  });
  form->miOptionsClick(form->miOptions);
  EXPECT_FALSE(form->IsColorManage);
  EXPECT_FALSE(form->ColorQueryButton->Visible());
  EXPECT_EQ(Cell("D04"), kPlain);
}

}  // namespace
#endif
