// The journal-entry settings form over the demo company through the in-process application server:
// its window, the summary-source input and pick, the look-ups with the account tree of the suite's
// code window and its cancel, Enter in the remark, the checks on save, the department switch and the
// import of the demo's import file.
#include "program/Vorn74CF.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "framework/dialogs/FArray.h"
#include "framework/host/DLLMTCtrller.h"
#include "program/Units.h"
#include "platform/com/ComObj.h"
#include "platform/rtl/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "suite/servers/codewell/CodeWindow.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;
using xkv::VarArrayOf;
using xkv::Variant;

namespace {

// A constant rather than a preprocessor switch, so the expectations of both editions compile in
// each build. Only the test that applies below edition 9 as a whole sits behind #if.
constexpr bool kEdition9 = XKV_EDITION >= 9;

TEST(SummarySources, NamesAndCountOfTheEdition) {
  // begin and end come from two separate calls, so both calls must look at the same storage. The
  // copy gives EXPECT_EQ one vector type on both sides.
  const std::vector<AnsiString> names(vorn::SummarySourceNames().begin(), vorn::SummarySourceNames().end());
  // Below edition 9 the sixth name is still in the list but empty, while the count says 5. Code
  // that walks the names must therefore stop at SummarySourceCount and not at the end of the list.
  EXPECT_EQ(names, (std::vector<AnsiString>{"单别单号", "异动日期", "工厂名称", "备    注", "部门名称",
                                            kEdition9 ? "项目名称" : ""}));
  EXPECT_EQ(vorn::SummarySourceCount(), kEdition9 ? 6 : 5);
}

// The text is a set of source digits, each allowed once. With "13" in the edit a second '1' is
// refused; '0' and '7' lie outside the sources in either edition; after "12345" a '6' is taken
// only where the sixth source exists. Backspace must pass, or a digit could not be removed by
// typing, while Return is not a key for the text.
TEST(SummarySources, KeysTakenAreBackspaceAndDigitsNotYetThere) {
  const struct {
    const char* text;
    char key;
    bool accepted;
  } cases[] = {
      {"", '1', true},  {"1", '3', true},  {"13", '1', false}, {"", '7', false},  {"", '0', false},
      {"", 'a', false}, {"13", '\b', true}, {"", '\r', false}, {"12345", '6', kEdition9},
      {"", '5', true},
  };
  // The key is printed as a number because backspace and Return would be unreadable in the failure
  // message.
  for (const auto& c : cases)
    EXPECT_EQ(vorn::SummarySourceKeyAccepted(c.text, c.key), c.accepted) << c.text << " + " << int(c.key);
}

// A code already in the text and an empty code, as in "13" with "", both leave the text as it was.
TEST(SummarySources, AChosenCodeIsAppendedOnce) {
  const struct {
    const char* text;
    const char* code;
    const char* after;
  } cases[] = {{"", "1", "1"}, {"13", "4", "134"}, {"134", "4", "134"}, {"13", "", "13"}};
  for (const auto& c : cases) {
    AnsiString text = c.text;
    // The function changes the text in place and answers whether it did, so the expected answer is
    // derived from the row: "13" to "134" gives true, "134" to "134" gives false. The AnsiString
    // around c.text makes this a comparison of characters instead of two pointers.
    EXPECT_EQ(vorn::AppendSummarySource(text, c.code), AnsiString(c.text) != c.after) << c.text << " + " << c.code;
    EXPECT_EQ(text, c.after);
  }
}

// Registers the suite's code window as an in-process COM server over the test database, so that
// look-ups find it by its program ID. The brokers object serves tests that call ShowAccountTree
// directly; the form tests below use the brokers of their own form.
class AccountTree : public hosttest::DemoServerTest {
protected:
  void SetUp() override {
    DemoServerTest::SetUp();
    // The factory captures this fixture and reads its database member when a window is created, so
    // the base SetUp must have run before and the registration must not outlive the fixture.
    xkv::RegisterComServer(suite::codewell::kCodeWindowProgId, [this] {
      return std::make_shared<suite::codewell::TCodeWindow>(std::make_shared<suite::THostDatabase>(database));
    });
    // Created without an owner, so nothing else frees it and TearDown has to.
    brokers = xkv::New<vorn::TBrokers>(nullptr);
    brokers->UserID = "U01";
    brokers->CompanyID = "DEMO";
    brokers->DatabaseName = "DEMO";
  }
  void TearDown() override {
    brokers->Free();
    // Replaces the factory by a null one before the base class takes the database down; otherwise
    // a later test could reach this fixture through the captured pointer.
    xkv::RegisterComServer(suite::codewell::kCodeWindowProgId, nullptr);
    DemoServerTest::TearDown();
  }
  vorn::TBrokers* brokers = nullptr;
};

// A queued choice answers the next dialog, and a dialog that finds none queued counts as
// cancelled. The first call therefore returns 6601 although it was opened at 6602, and the second
// returns the 1403 it was given.
TEST_F(AccountTree, AnswersTheChosenAccountOfTheFilterAndOnCancelTheCurrentText) {
  xkv::DialogService().QueueChoice("6601");
  EXPECT_EQ(vorn::ShowAccountTree(*brokers, "6602", VarArrayOf({"ACTMA", "10", "D04"})), "6601");
  EXPECT_EQ(xkv::DialogService().Records().back().Text, "6602");
  EXPECT_EQ(vorn::ShowAccountTree(*brokers, "1403", VarArrayOf({"ACTMA", "09", ""})), "1403");
}

// ------------------------------------------------------------------ the form

class SettingsForm : public AccountTree {
protected:
  void SetUp() override {
    AccountTree::SetUp();
    vorn::InitializeFArray();
  }
  // Undoes SetUp in reverse. Drivers go first so that none acts on a form being destroyed; forms
  // are freed from the last to the first until the screen lists none, which includes forms a test
  // opened and then replaced. The queue is emptied while the code window and the database are
  // still there.
  void TearDown() override {
    xkv::Application()->ClearModalDrivers();
    while (xkv::Screen()->FormCount() > 0) xkv::Screen()->Forms(xkv::Screen()->FormCount() - 1)->Free();
    xkv::Application()->ProcessMessages();
    vorn::FinalizeFArray();
    AccountTree::TearDown();
  }
  // The form of User started as the host starts it, shown on the settings of the demo company.
  vorn::TfrmVorn74* Open(const char* User = "U01") {
    // A second Open in one test only replaces the pointer. The earlier form stays on the screen
    // list until TearDown frees it.
    form = xkv::New<vorn::TfrmVorn74>(nullptr);
    form->SetModuleFileName("/opt/host/VORN74C.so");
    // The manager is set before the start call and Show comes last. The import test repeats these
    // steps by hand because it has to set its open mode and condition in between.
    form->Brokers->Manager = Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000)));
    form->StartFromHost(VarArrayOf({User, "DEMO", "DEMO", 0, VarArrayOf({})}));
    form->Show();
    return form;
  }
  xkv::TInput& Input() { return xkv::Application()->Input(); }
  // Master and Line read the record their data set stands on at the moment of the call, so a test
  // has to locate the setting or line first.
  xkv::TField* Master(const char* name) const { return form->Module->cdsMain->FieldByName(name); }
  xkv::TField* Line(const char* name) const { return form->Module->cdsBody1->FieldByName(name); }
  // A fatal assertion in a helper returns from the helper only. The test body goes on after a
  // failed Locate, so later failures may merely follow from this one.
  void Locate(const char* type) { ASSERT_TRUE(form->Module->cdsMain->Locate("MB002", Variant(type))); }
  // Reads through a separate read-only database object, so it shows what was stored and not what
  // the form holds unsaved. Only the first column of each row is taken, with '|' between rows,
  // which is why the tests join their columns in SQL. No rows give an empty text.
  AnsiString Query(const AnsiString& sql) const {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadOnly);
    suite::appserver::TSqlStatement st = db.Prepare(sql);
    AnsiString rows;
    while (st.Step()) {
      if (!rows.empty()) rows += '|';
      rows += st.Text(0);
    }
    return rows;
  }
  // Walks the lines with the form's own cursor and leaves it at the end. A test that needs a
  // certain line afterwards has to locate it again.
  std::vector<AnsiString> Departments() const {
    std::vector<AnsiString> values;
    for (form->Module->cdsBody1->First(); !form->Module->cdsBody1->Eof(); form->Module->cdsBody1->Next())
      values.push_back(Line("MC003")->AsString());
    return values;
  }
  // The text of the last message box, without the blanks dialogs append.
  static AnsiString LastBox() {
    // Reads the last record of the dialog service whatever kind of dialog made it, so it also
    // gives the start text of an account tree.
    const auto& records = xkv::DialogService().Records();
    return records.empty() ? AnsiString() : xkv::TrimRight(records.back().Text);
  }
  // Every message box shown so far, for the failure messages.
  static AnsiString Boxes() {
    AnsiString all;
    for (const xkv::TDialogRecord& r : xkv::DialogService().Records()) all += "\n  box: " + xkv::TrimRight(r.Text);
    return all;
  }
  // A new setting for 5901 with its voucher type and inventory account typed in.
  void AddSetting() {
    ASSERT_TRUE(form->DoAdd(true));
    // The first element fixes the pair type and the other braces are converted to it, so the edits
    // in such a list must share one class. Typed text reaches its field when the focus moves on,
    // hence 1405 is still only in its editor when this helper returns.
    for (const auto& [edit, text] : {std::pair{form->edMB002, "5901"}, {form->edMB003, "9101"}, {form->edMB006, "1405"}}) {
      Input().Focus(edit);
      Input().TypeText(text);
    }
  }
  // Puts the detail grid's cursor into the field's column.
  void SelectColumn(const char* name) {
    // Moves the selection column by column and compares the selected field with the wanted one, so
    // the test does not depend on the column order. If the field has no column the selection stays
    // in the last one.
    for (int i = 0; i < form->gdBody1->FieldCount(); ++i) {
      form->gdBody1->SetSelectedIndex(i);
      if (form->gdBody1->SelectedField() == Line(name)) return;
    }
    FAIL() << "no column " << name;
  }
  // Picks the row of the pick list at the next F2.
  void PickRow(int Row) {
    // Has to be called before F2 is pressed: the key press returns only after the modal list is
    // closed, so the driver must already be waiting. The input is queued for the list's own
    // message loop. Rows count from 0, so PickRow(3) takes the fourth source and PickRow(1) the
    // second.
    xkv::Application()->RegisterModalDriver(vorn::TfrmFArray::StaticClass(), [Row](xkv::TCustomForm* f) {
      auto* list = static_cast<vorn::TfrmFArray*>(f);
      xkv::Application()->Input().QueueChoose(list->StringGrid1, "1," + xkv::IntToStr(Row));
      xkv::Application()->Input().QueueClick(list->btnOK);
    });
  }

  vorn::TfrmVorn74* form = nullptr;
};

TEST_F(SettingsForm, TheHeaderPageCarriesItsFieldsCaptionsHintsAndGlyphs) {
  Open();
  const struct {
    vorn::TXkBtnDBEdit* edit;
    const char* field;
    const char* caption;
    const char* hint;
  } edits[] = {
      {form->edMB002, "MB002", "单别", "[F2]单别信息查询"},
      {form->edMB003, "MB003", "凭证单别", "[F2]单别信息查询"},
      {form->edMB006, "MB006", "存货会计科目", "[F2]会计科目信息查询"},
      {form->edMB007, "MB007", "对方会计科目(借方)", "[F2] 会计科目信息查询"},
      {form->edMB012, "MB012", "对方会计科目(贷方)", "[F2] 会计科目信息查询"},
      {form->edMB018, "MB018", "借方摘要来源", "[F2]摘要来源查询"},
      {form->edMB022, "MB022", "贷方摘要来源", "[F2]摘要来源查询"},
      {form->edMB019, "MB019", "备注说明", "[F2]常用语查询"},  // the label of the company's screen format
  };
  // Binding and texts are checked together, because the captions and hints belong to the field
  // shown: an edit tied to the wrong field could otherwise carry the right label.
  for (const auto& e : edits) {
    EXPECT_EQ(e.edit->Parent(), form->tbsHead1) << e.field;
    EXPECT_EQ(e.edit->DataSource(), form->Module->dsMain) << e.field;
    EXPECT_EQ(e.edit->DataField(), e.field);
    EXPECT_EQ(e.edit->Caption(), e.caption);
    EXPECT_EQ(e.edit->Hint(), e.hint);
  }
  EXPECT_EQ(form->edMB002->ButtonHint(), "单别信息查询");
  for (auto* edit : {form->edMB006, form->edMB007, form->edMB012}) EXPECT_EQ(edit->GlyphIndex(), 84);
  EXPECT_EQ(form->edMB019->GlyphIndex(), 11);
  // The account names are looked up and not typed, so these edits are read-only, are passed over
  // by Tab and have the colour of the form's face.
  for (xkv::TDBEdit* name : {form->edMB006C, form->edMB007C, form->edMB012C}) {
    EXPECT_TRUE(name->ReadOnly());
    EXPECT_FALSE(name->TabStop());
    EXPECT_EQ(name->Color(), xkv::clBtnFace);
  }
  // The captions below show names belonging to the current setting, so a known one has to be
  // current first.
  Locate("5101");
  EXPECT_EQ(form->txtMB002C->Caption(), "领料单");
  EXPECT_EQ(form->txtMB003C->Caption(), "记账凭证");
  EXPECT_EQ(form->rdgMB048->Caption(), "凭证开立方式");
  EXPECT_EQ(form->rdgMB048->Columns(), 2);
  EXPECT_EQ(form->chkMB005->Caption(), "区分部门");
  EXPECT_TRUE(form->chkMB005->Checked());
  EXPECT_EQ(form->chkMB021->Caption(), "同单号科目汇总");
  EXPECT_FALSE(form->memolng->Visible());
  // The hidden memo has six lines in either edition, like the list of source names; index 3 is
  // therefore the fourth source.
  EXPECT_EQ(form->memolng->Lines()->Count(), 6);
  EXPECT_EQ(form->memolng->Lines()->Strings(3), "备    注");
  EXPECT_EQ(form->cboMB048G->Items()->Strings(1), "2:汇总\t2");
  EXPECT_EQ(form->gdBody1->FixedCols(), 0);
  const std::pair<xkv::TwwDBComboDlg*, const char*> editors[] = {
      {form->cboMC003G, "[F2]部门信息查询"}, {form->cboMC004G, "[F2]会计科目信息查询"}, {form->cboMC005G, "[F2]常用语查询"}};
  for (const auto& [editor, hint] : editors) {
    EXPECT_EQ(editor->DataSource(), form->Module->dsBody1);
    EXPECT_EQ(editor->Hint(), hint);
    EXPECT_TRUE(editor->OnCustomDlg);
  }
}

#if XKV_EDITION < 9
// Whatever the demo company defines for the program (user fields of the head and the lines, their
// editors in the screen format, colour conditions that U02's colour management would show), an
// edition-8 form makes no component for them and has no calculator and no body exports; F2 always
// opens the look-up.
TEST_F(SettingsForm, EditionEightBuildsNoUserFieldOrColourComponentsAndF2OpensTheLookup) {
  // Makes sure the demo company really defines two user fields and a colour condition. Without
  // them the search for unwanted components would succeed on any form and prove nothing.
  ASSERT_EQ(Query("SELECT COUNT(*) FROM ADMTL WHERE TL003 = 'VORN74' AND TL005 = 'Z01D'"), "2");
  ASSERT_EQ(Query("SELECT COUNT(*) FROM ADMNH WHERE NH001 = 'VORN74'"), "1");
  Open("U02");
  Locate("5101");
  ASSERT_TRUE(form->DoModify());
  // Collects each offending name instead of stopping at the first, so one failure lists them all.
  // The page tbsUDF is left out because it belongs to the form itself and is checked separately
  // for being empty and hidden.
  std::vector<AnsiString> made;
  for (const xkv::TComponent* c : form->ComponentList())
    for (const char* part : {"UDF", "Color", "BodyToExcel", "Cacl"})
      if (c->Name().find(part) != AnsiString::npos && c != form->tbsUDF) made.push_back(c->Name());
  for (int i = 0; i < form->ToolBar1->ButtonCount(); ++i)
    for (const char* hint : {"颜色筛选", "计算器"})
      if (form->ToolBar1->Buttons(i)->Hint() == hint) made.push_back(hint);
  EXPECT_TRUE(made.empty()) << testing::PrintToString(made);
  EXPECT_EQ(form->tbsUDF->ControlCount(), 0) << "the user-field page stays empty";
  EXPECT_FALSE(form->tbsUDF->TabVisible());
  const xkv::TStrings* editors = form->Module->cdsBody1->ControlType();
  for (int i = 0; i < editors->Count(); ++i) EXPECT_EQ(editors->Get(i).find("UDF"), AnsiString::npos) << editors->Get(i);
  // Nor are user fields given values: not in a new line (the inventory account's name, the format's
  // default "常规") nor in a new setting (the name of account 1403).
  form->Module->cdsBody1->Append();
  for (const char* name : {"UDF01", "UDF02", "UDF03"}) EXPECT_EQ(Line(name)->AsString(), "") << name;
  // Drops the appended line again, since it has neither department nor accounts and could not be
  // posted.
  form->Module->cdsBody1->Cancel();

  // The form has to leave the modify state before a new setting can be begun.
  ASSERT_TRUE(form->DoCancel(false));
  ASSERT_TRUE(form->DoAdd(true));
  EXPECT_EQ(Master("UDF01")->AsString(), "");
  for (const auto& [edit, code] : {std::pair{form->edMB002, "5901"}, {form->edMB003, "9101"}}) {
    Input().Focus(edit);
    xkv::DialogService().QueueChoice(code);
    Input().KeyDown(xkv::VK_F2);
    // The record proves that F2 opened a dialog which took the queued code; the next check proves
    // that the code arrived in the edit's field.
    EXPECT_EQ(xkv::DialogService().Records().back().Choice, code);
    EXPECT_EQ(edit->Field()->AsString(), code);
  }
}
#endif

TEST_F(SettingsForm, SummarySourcesTakeEachSourceDigitOnce) {
  Open();
  AddSetting();
  Input().Focus(form->edMB018);
  // Of "1317" the 1 and the 3 are taken, the second 1 is refused as already there and the 7 as no
  // source, which leaves "13".
  Input().TypeText("1317");
  EXPECT_EQ(form->edMB018->Text(), "13");
  Input().KeyPress('\b');
  EXPECT_EQ(form->edMB018->Text(), "1");
  Input().Focus(form->edMB022);
  // The 6 is a source only in edition 9. Below it the key is dropped and the 4 alone remains.
  Input().TypeText("64");
  EXPECT_EQ(form->edMB022->Text(), kEdition9 ? "64" : "4");
}

TEST_F(SettingsForm, DocumentTypesOfTheNatureAreCheckedByTheEditionsLookup) {
  // A stock document type that makes no stock movement: edition 9's check ("70") wants kind 2, edition
  // 8's ("08") only the nature.
  suite::appserver::TSqlDatabase(database, suite::appserver::TSqlDatabase::dmReadWrite)
      .Execute("INSERT INTO CMSMQ (MQ001, MQ002, MQ003, MQ004) VALUES ('5990', '盘点单', 'Y4', '1')");
  Open();
  ASSERT_TRUE(form->DoAdd(true));
  Input().Focus(form->edMB002);
  Input().TypeText("5990");
  // Leaving edMB002 is what writes and checks the typed code. A refused code leaves both the field
  // and its name empty, an accepted one fills the name from the new row.
  Input().Focus(form->edMB003);
  EXPECT_EQ(Master("MB002")->AsString(), kEdition9 ? "" : "5990") << Boxes();
  EXPECT_EQ(Master("MB002C")->AsString(), kEdition9 ? "" : "盘点单");
}

TEST_F(SettingsForm, APickedSummarySourceIsAppendedUnlessThere) {
  Open();
  AddSetting();
  Input().Focus(form->edMB022);
  Input().TypeText("4");
  PickRow(3);  // the fourth source, already there
  Input().KeyDown(xkv::VK_F2);
  // The edit shows the typed 4, yet the field is still empty: a pick that adds nothing does not
  // write the typed text either.
  EXPECT_EQ(form->edMB022->Text(), "4");
  EXPECT_EQ(Master("MB022")->AsString(), "") << "nothing written";
  // Row 1 is the source with code 2. Appended to the typed 4 it gives "42", in the order of
  // picking and not sorted, and this time the field is written without the focus leaving the edit.
  PickRow(1);
  Input().KeyDown(xkv::VK_F2);
  EXPECT_EQ(Master("MB022")->AsString(), "42");
  EXPECT_EQ(form->edMB022->Text(), "42");
}

TEST_F(SettingsForm, AccountLookupsWriteTheChosenAccountAndACancelChangesNothing) {
  Open();
  AddSetting();
  Input().Focus(form->edMB007);
  xkv::DialogService().QueueChoice("6401");
  Input().KeyDown(xkv::VK_F2);
  EXPECT_EQ(Master("MB007")->AsString(), "6401");
  EXPECT_EQ(Master("MB007C")->AsString(), "主营业务成本");
  Input().KeyDown(xkv::VK_F2);  // nothing chosen: the tree answers the current text
  EXPECT_EQ(Master("MB007")->AsString(), "6401");
  EXPECT_EQ(LastBox(), "6401") << "the tree starts at the field's account";
}

TEST_F(SettingsForm, EnterInTheRemarkSavesWithoutTheSplit) {
  Open();
  AddSetting();
  // A setting without the split needs both counter accounts, so they are filled in before the
  // remark; otherwise Enter would run into the check for blank accounts. The remark comes last and
  // keeps the focus for the key.
  for (const auto& [edit, text] : {std::pair{form->edMB007, "6401"}, {form->edMB012, "1405"}, {form->edMB019, "备注"}}) {
    Input().Focus(edit);
    Input().TypeText(text);
  }
  Input().KeyPress('\r');
  EXPECT_EQ(Query("SELECT MB007 || MB012 || MB019 FROM VORMB WHERE MB002 = '5901'"), "64011405备注") << Boxes();

}

TEST_F(SettingsForm, EnterInTheRemarkMovesOnWithTheSplit) {
  Open();
  Locate("5102");
  ASSERT_TRUE(form->DoModify());
  // 5102 is kept without the split, so this click turns it on.
  Input().Click(form->chkMB005);
  Input().Focus(form->edMB019);
  Input().KeyPress('\r');
  EXPECT_EQ(form->EditState, vorn::esModify) << "with the split, Enter moves on";
  EXPECT_NE(form->ActiveControl(), form->edMB019);
}

TEST_F(SettingsForm, HeaderCounterAccountsAreNeededOnlyWithoutTheSplit) {
  Open();
  AddSetting();
  // The save shows its message and then aborts with EAbort. The form stays in its add state, which
  // lets the test go on with the same setting below.
  EXPECT_THROW(form->DoSave(), xkv::EAbort);
  EXPECT_EQ(LastBox(), "对方会计科目(借方) 不可空白!") << Boxes();  // E 000003 with the field's label
  EXPECT_EQ(Query("SELECT count(*) FROM VORMB WHERE MB002 = '5901'"), "0");

  Input().Click(form->chkMB005);
  EXPECT_FALSE(form->edMB007->Enabled());
  EXPECT_TRUE(form->gdBody1->Enabled());
  EXPECT_TRUE(form->DoSave());
  // Both counter accounts are stored empty and the setting is saved although it has no department
  // line yet.
  EXPECT_EQ(Query("SELECT MB005 || '/' || MB007 || '/' || MB012 FROM VORMB WHERE MB002 = '5901'"), "Y//");
}

TEST_F(SettingsForm, LineAccountsAreCheckedWithTheLinesDepartmentOnSave) {
  Open();
  Locate("5101");
  ASSERT_TRUE(form->DoModify());
  form->Module->cdsBody1->Locate("MC003", Variant("D02"));
  form->Module->cdsBody1->Edit();
  Line("MC006")->SetAsString("1405");  // another valid account beside the debit account 5001 of D02
  form->Module->cdsBody1->Post();
  EXPECT_TRUE(form->DoSave());
  EXPECT_EQ(Query("SELECT MC004 || '/' || MC006 FROM VORMC WHERE MC002 = '5101' AND MC003 = 'D02'"), "5001/1405");

  ASSERT_TRUE(form->DoModify());
  // The save ended the editing, so the modify state and the position on D02 are both set up again.
  form->Module->cdsBody1->Locate("MC003", Variant("D02"));
  form->Module->cdsBody1->Edit();
  Line("MC003")->SetAsString("D05");  // 5001 is kept for D02 and D03 only
  // The accounts are checked against the department at the moment the line is posted. Changing
  // only the department is enough to make the unchanged 5001 invalid.
  EXPECT_THROW(form->Module->cdsBody1->Post(), xkv::EAbort);
  EXPECT_EQ(LastBox(), "会计科目不存在或不可用于该部门!") << Boxes();  // E 100009
}

TEST_F(SettingsForm, SwitchingTheSplitOffDeletesTheDepartmentLinesUntilCancelled) {
  Open();
  Locate("5101");
  ASSERT_TRUE(form->DoModify());
  form->Module->cdsBody1->Append();  // while split, every line names its department
  // Both accounts are filled in so that the missing department is the reason left for the refusal.
  for (const char* account : {"MC004", "MC006"}) Line(account)->SetAsString("1405");
  EXPECT_THROW(form->Module->cdsBody1->Post(), xkv::EAbort);
  form->Module->cdsBody1->Cancel();
  // 5101 has the split on, so this click turns it off. The lines disappear from the form's data
  // set only, which is why cancelling brings back the three departments.
  Input().Click(form->chkMB005);
  EXPECT_FALSE(form->chkMB005->Checked());
  EXPECT_TRUE(Departments().empty());
  EXPECT_FALSE(form->gdBody1->Enabled());
  EXPECT_TRUE(form->edMB007->Enabled());
  form->DoCancel(false);
  EXPECT_EQ(Departments(), (std::vector<AnsiString>{"D01", "D02", "D04"}));
}

TEST_F(SettingsForm, ADepartmentOutsideTheUsersLimitsIsNeitherOfferedNorTaken) {
  Open("DS");  // DS belongs to G02, whose lines may name D01 and D02 only
  AddSetting();
  Input().Click(form->chkMB005);
  ASSERT_TRUE(form->chkMB005->Checked());
  Input().Focus(form->gdBody1);
  form->Module->cdsBody1->Append();
  SelectColumn("MC003");
  // OpenF2Lookup takes the key by reference and may clear it, so it needs a variable.
  xkv::Word key = xkv::VK_F2;
  form->OpenF2Lookup(key, form->gdBody1);  // nothing chosen
  // Buttons records what the dialog offered. The user's limits show here as a shorter list, before
  // anything is chosen.
  EXPECT_EQ(xkv::DialogService().Records().back().Buttons, (std::vector<AnsiString>{"D01", "D02"}));

  // The limit is checked as soon as the field is assigned and not at Post. The refused value is
  // not kept, so the line can still be given D02.
  EXPECT_THROW(Line("MC003")->SetAsString("D04"), xkv::EAbort);
  EXPECT_EQ(LastBox(), "您没有以下单身资料的基础资料权限:\r\n\r\nY4-5901-D04") << Boxes();  // E 200573
  EXPECT_EQ(Line("MC003")->AsString(), "");
  Line("MC003")->SetAsString("D02");
  for (const char* account : {"MC004", "MC006"}) Line(account)->SetAsString("1405");
  // The line was never posted by the test; the save posts it along with the setting.
  EXPECT_TRUE(form->DoSave()) << Boxes();
  EXPECT_EQ(Query("SELECT MC003 FROM VORMC WHERE MC002 = '5901'"), "D02");
  form->DoCancel(false);  // the form went on to a new setting
  Open("DS");              // and the settings are read afresh
  Locate("5901");
  EXPECT_TRUE(form->DoModify()) << "the setting stays the user's to change" << Boxes();
}

// A user without the right to change gets false from DoModify instead of an exception. The attempt
// must leave the lines loaded and the master data set browsing.
TEST_F(SettingsForm, ARefusedModifyKeepsTheLines) {
  Open("U03");  // U03 only queries
  Locate("5101");
  EXPECT_FALSE(form->DoModify());
  EXPECT_EQ(Departments(), (std::vector<AnsiString>{"D01", "D02", "D04"}));
  EXPECT_EQ(form->Module->cdsMain->State(), xkv::dsBrowse);
}

TEST_F(SettingsForm, TheDemoImportFileAddsBothSettingsWithTheirLines) {
  std::ifstream in(XKV_SOURCE_DIR "/suite/demo/import-vorn74.xml", std::ios::binary);
  std::ostringstream xml;
  xml << in.rdbuf();
  form = xkv::New<vorn::TfrmVorn74>(nullptr);
  form->SetModuleFileName("/opt/host/VORN74C.so");
  form->Brokers->Manager = Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000)));
  form->StartFromHost(VarArrayOf({"U01", "DEMO", "DEMO", 0, VarArrayOf({})}));
  form->OpenMode = vorn::homImport;
  // The file is read as raw bytes and converted from UTF-8, because the start condition takes ANSI
  // text. Mode and condition are both set before Show.
  form->StartCondition = xkv::Utf8ToAnsi(xml.str());
  form->Show();
  // Lets work still waiting in the message queue finish before the database is read.
  xkv::Application()->ProcessMessages();
  // 5901 uses the split and has no counter account in the header, 5902 does not use it and has
  // 6401. The creator is the user from the start arguments.
  EXPECT_EQ(Query("SELECT MB002 || ' ' || MB005 || ' ' || MB007 || ' ' || CREATOR FROM VORMB "
                  "WHERE MB002 IN ('5901', '5902') ORDER BY MB002"),
            "5901 Y  U01|5902 N 6401 U01")
      << Boxes();
  EXPECT_EQ(Query("SELECT MC003 || ' ' || MC004 || ' ' || MC005 FROM VORMC WHERE MC002 = '5901' ORDER BY MC003"),
            "D01 6602 管理部外协|D02 5001 一车间外协");
}

TEST_F(SettingsForm, F2InTheDetailGridNeverEditsABrowsedSettingAndSwallowsReadOnlyColumns) {
  Open();
  Locate("5101");
  // F2 can arrive from the grid or from the editor of one of its columns. In both cases the key
  // comes back as 0, which marks it as handled, and neither data set enters the edit state.
  for (xkv::TWinControl* control : std::vector<xkv::TWinControl*>{form->gdBody1, form->cboMC004G}) {
    xkv::Word key = xkv::VK_F2;
    form->OpenF2Lookup(key, control);
    EXPECT_EQ(key, 0) << control->Name();
  }
  EXPECT_EQ(form->Module->cdsBody1->State(), xkv::dsBrowse);
  EXPECT_EQ(form->Module->cdsMain->State(), xkv::dsBrowse);

  ASSERT_TRUE(form->DoModify());
  Input().Focus(form->gdBody1);
  // MC003C is the department's name, a read-only column: F2 is swallowed there too and the value
  // stays.
  SelectColumn("MC003C");
  xkv::Word key = xkv::VK_F2;
  form->OpenF2Lookup(key, form->gdBody1);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Line("MC003C")->AsString(), "管理部");

  SelectColumn("MC004");
  xkv::DialogService().QueueChoice("6602");
  // The call before set the key to 0, so it has to be filled again or the form would see no F2.
  key = xkv::VK_F2;
  form->OpenF2Lookup(key, form->gdBody1);
  EXPECT_EQ(Line("MC004")->AsString(), "6602");
  EXPECT_EQ(xkv::DialogService().Records().back().Buttons.size(), 6u) << "accounts of department D01";
}

// Runs without a fixture because it concerns only the units' start and end: Initialize registers
// the form class and Finalize takes it back, so no class remains set after the library is gone.
TEST(MainBlock, TheSettingsFormIsTheMainFormWhileTheLibraryIsLoaded) {
  ASSERT_TRUE(vorn::LibraryUnits().Initialize());
  EXPECT_EQ(vorn::frmRadicalClass, vorn::TfrmVorn74::StaticClass());
  vorn::LibraryUnits().Finalize();
  EXPECT_EQ(vorn::frmRadicalClass, nullptr);
}

}  // namespace
