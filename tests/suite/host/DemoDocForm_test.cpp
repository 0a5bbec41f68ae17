// The base document form end to end over the demo database: the demo's document form (the test
// module's main form) started in process by users with different rights, and the workbench script
// that adds, changes, queries and deletes a setting through it.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "support/DemoDocForm.h"
#include "tests/suite/host/DemoInstallation.h"
#include "tests/suite/host/WorkbenchScript.h"

namespace demodoc {
// Defines the demo form's classes, drives the form in process against a new demo installation for
// each fixture test, and runs it once more as a module under the workbench script. In the fixture
// tests Start plays the host's part, the tests call the form's own methods, and Boxes hands them
// the messages shown. The stored data lasts for the whole of a test, so a second Start sees what
// the first form saved or failed to save. The script test uses no fixture and compares filtered
// output.
XKV_DEFINE_CLASS(TdmDemoDoc, vorn::TdmBase)
XKV_DEFINE_CLASS(TfrmDemoDoc, vorn::TfrmBase, meta.Handler("miSaveClick", &TfrmDemoDoc::miSaveClick))
}  // namespace demodoc

using demodoc::TfrmDemoDoc;
using xkv::AnsiString;
using xkv::Variant;

namespace {

class DemoDocForm : public ::testing::Test {
protected:
  void SetUp() override {
    xkv::DialogService().Reset();
    hosttest::WriteDemoInstallation(folder, "127.0.0.1", 211);
    hosttest::RegisterDemoServers();
  }
  // Frees forms from the last back to the first, asking for the count each round because freeing
  // shortens the list. This also removes a form that a failed ASSERT left open, and it comes
  // before the demo servers are unregistered.
  void TearDown() override {
    while (xkv::Screen()->FormCount() > 0) xkv::Screen()->Forms(xkv::Screen()->FormCount() - 1)->Free();
    hosttest::UnregisterDemoServers();
    xkv::DialogService().Reset();
  }
  // The form runs inside the test program, so a host's steps are done by hand: the module's file
  // name and the manager are set before StartFromHost, and Show comes last. Each call makes its
  // own manager, so two forms share none.
  TfrmDemoDoc* Start(const AnsiString& user) {
    auto* form = xkv::New<TfrmDemoDoc>(nullptr);
    form->SetModuleFileName("/opt/host/VORN74C.so");
    form->Brokers->Manager = Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000)));
    form->StartFromHost(xkv::VarArrayOf({user, "DEMO", "DEMO", 0, xkv::VarArrayOf({})}));
    form->Show();
    return form;
  }
  // Gives the trimmed texts of the boxes shown since the last call and clears the records. A test
  // can therefore check each step alone: one text after a refused save, none after the good one.
  static std::vector<AnsiString> Boxes() {
    std::vector<AnsiString> out;
    for (const xkv::TDialogRecord& r : xkv::DialogService().Records()) out.push_back(xkv::Trim(r.Text));
    xkv::DialogService().ClearRecords();
    return out;
  }

 public:
  void Reconcile(xkv::TCustomClientDataSet*, xkv::EReconcileError* E, xkv::TUpdateKind, xkv::TReconcileAction&) {
    ADD_FAILURE() << E->Message();
  }
  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
};

TEST_F(DemoDocForm, AnAddedSettingIsCheckedForItsRequiredFieldAndSaved) {
  TfrmDemoDoc* form = Start("DS");
  ASSERT_TRUE(form->DoAdd(true));
  xkv::TDataSet* m = form->Module->cdsMain;
  m->FieldByName("MB001")->SetAsString("Y4");
  m->FieldByName("MB002")->SetAsString("5999");
  // The refused save leaves the record open for editing, so MB003 can be filled in and the same
  // record saved again.
  EXPECT_FALSE(form->DoSave()) << "the screen-format document requires MB003";
  EXPECT_EQ(Boxes(), std::vector<AnsiString>{"MB003 不可空白!"});
  m->FieldByName("MB003")->SetAsString("9101");
  EXPECT_TRUE(form->DoSave());
  EXPECT_EQ(Boxes(), std::vector<AnsiString>{});
  EXPECT_EQ(form->EditState, vorn::esBrowse);
  // The test never sets CREATOR; it is filled in with the user the form was started for.
  EXPECT_EQ(m->FieldByName("CREATOR")->AsString(), "DS");
}

// Users of different groups on documents of U01 (group G01) and of DS (group ADMIN).
TEST_F(DemoDocForm, RecordRightsFollowTheDocumentsCreatorAndGroup) {
  struct Case {
    const char* User;
    const char* DocumentType;
    bool Modify;
    bool Delete;
  };
  const Case cases[] = {
      {"U01", "5101", true, true},    // own
      {"U02", "5101", true, true},    // a document of the user's group
      {"U02", "5801", false, false},  // another group's
      {"U06", "5101", false, false},  // another group's, for a user of G02
      {"U03", "5101", false, false},  // G01 is among U03's groups, but its group rights are none
      {"DS", "5101", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.User) + " " + c.DocumentType);
    TfrmDemoDoc* form = Start(c.User);
    // The rights are those of the current record, so the cursor has to be on the document before
    // flags and buttons are read.
    ASSERT_TRUE(form->Module->cdsMain->Locate("MB002", Variant(c.DocumentType)));
    EXPECT_EQ(form->CanModify, c.Modify);
    EXPECT_EQ(form->CanDelete, c.Delete);
    EXPECT_EQ(form->btnEdit->Enabled(), c.Modify);
    EXPECT_EQ(form->btnDelete->Enabled(), c.Delete);
    // The next case starts a form for another user; if an ASSERT above ends the test early,
    // TearDown frees this one instead.
    form->Free();
  }
}

TEST_F(DemoDocForm, TheServerRefusesWhatTheClientsGateWouldHaveStopped) {
  TfrmDemoDoc* form = Start("U02");
  xkv::TDataSet* m = form->Module->cdsMain;
  ASSERT_TRUE(m->Locate("MB002", Variant("5801")));
  ASSERT_FALSE(form->CanDelete);
  // A client whose gates are bypassed.
  form->CanDelete = form->CanModify = true;
  EXPECT_FALSE(form->DoDelete(false));
  std::vector<AnsiString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Found at 0 means the box begins with this text; the next check then wants something after it.
  EXPECT_EQ(boxes[0].find("删除失败!"), 0u) << boxes[0];
  EXPECT_GT(boxes[0].size(), AnsiString("删除失败!").size()) << "the server's reason follows";
  EXPECT_EQ(m->FieldByName("MB002")->AsString(), "5801") << "the document stays";
  // The refused deletion must not stay among the local changes, or a later save could send it
  // again.
  EXPECT_EQ(form->Module->cdsMain->ChangeCount(), 0);
  ASSERT_TRUE(form->DoModify());
  m->FieldByName("MB019")->SetAsString("not mine");
  // The forced flags let the edit through as well, so this refusal comes from the server.
  EXPECT_FALSE(form->DoSave());
  boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].find("保存失败!"), 0u) << boxes[0];
  // What the server keeps is untouched.
  form->Free();
  // A new form reads the stored record, not the first form's copy with its local edit.
  form = Start("DS");
  ASSERT_TRUE(form->Module->cdsMain->Locate("MB002", Variant("5801")));
  EXPECT_EQ(form->Module->cdsMain->FieldByName("MB019")->AsString(), "成品入库");
}

// ------------------------------------------------------------------ the workbench script

// What the host reports and the document's part of each dump: the status bar, the edits and the
// grid's titles and rows.
std::string DocumentLines(const std::string& out) {
  // Bars, edits and grids are indented in the dump, hence the leading blanks in those
  // alternatives, while event, result, box and error lines begin at column zero. The rows under a
  // grid match none of these and depend on the grid pattern given last.
  static const std::regex kept("^(event|result|box|error| +TStatusBar| +TDBEdit| +TwwDBGrid)");
  static const std::regex focus(" focused");
  return hosttest::KeptLines(out, kept, focus, std::regex("TwwDBGrid"));
}

TEST(DemoDocFormScript, AddsChangesQueriesAndDeletesASetting) {
  // Four dumps follow one another: the setting saved after a refused first try, the same setting
  // with MB019 changed to 已更改, and two with an empty grid after the deletion was answered with OK.
  // The box for the missing MB003 is part of the expected text, so the script has to run into that
  // refusal before its save succeeds.
  EXPECT_EQ(DocumentLines(hosttest::RunWorkbenchScript(XKV_DEMODOC_MODULE_PATH, "docform.wb")),
            hosttest::U8(u8"event hecCreated\n"
                        "result StartProgram 0\n"
                        "result SetRightsAndMode 0\n"
                        "event hecShown\n"
                        "box MessageDlg mtError \"分录设置作业[DEMO]\": MB003 不可空白!  [OK*] -> OK\n"
                        "  TStatusBar Status [浏览||单据笔数|1/0|127.0.0.1 - 211]\n"
                        "  TDBEdit edMB001 \"Y4\" field MB001\n"
                        "  TDBEdit edMB002 \"5999\" field MB002\n"
                        "  TDBEdit edMB003 \"9101\" field MB003\n"
                        "  TDBEdit edMB019 \"测试设置\" field MB019\n"
                        "  TwwDBGrid gdHead 1 row\n"
                        "      MB001  MB002  MB003  MB019\n"
                        "    > Y4     5999   9101   测试设置\n"
                        "  TStatusBar Status [浏览||单据笔数|1/1|127.0.0.1 - 211]\n"
                        "  TDBEdit edMB001 \"Y4\" field MB001\n"
                        "  TDBEdit edMB002 \"5999\" field MB002\n"
                        "  TDBEdit edMB003 \"9101\" field MB003\n"
                        "  TDBEdit edMB019 \"已更改\" field MB019\n"
                        "  TwwDBGrid gdHead 1 row\n"
                        "      MB001  MB002  MB003  MB019\n"
                        "    > Y4     5999   9101   已更改\n"
                        "box MessageDlg mtWarning \"分录设置作业[DEMO]\": 确定要删除当前资料吗?  [Cancel*,OK] -> OK\n"
                        "  TStatusBar Status [浏览||单据笔数|1/1|127.0.0.1 - 211]\n"
                        "  TDBEdit edMB001 \"\" field MB001\n"
                        "  TDBEdit edMB002 \"\" field MB002\n"
                        "  TDBEdit edMB003 \"\" field MB003\n"
                        "  TDBEdit edMB019 \"\" field MB019\n"
                        "  TwwDBGrid gdHead 0 rows\n"
                        "      MB001  MB002  MB003  MB019\n"
                        "  TStatusBar Status [浏览||单据笔数|0|127.0.0.1 - 211]\n"
                        "  TDBEdit edMB001 \"\" field MB001\n"
                        "  TDBEdit edMB002 \"\" field MB002\n"
                        "  TDBEdit edMB003 \"\" field MB003\n"
                        "  TDBEdit edMB019 \"\" field MB019\n"
                        "  TwwDBGrid gdHead 0 rows\n"
                        "      MB001  MB002  MB003  MB019\n"
                        "event hecClosed\n"
                        "event hecDestroyed\n"));
}

}  // namespace
