// Sign-off of stock requisitions through the master-detail form over a demo installation with
// sign-off switched on: which actions go through sign-off in link and flow mode (and are then never
// changed directly, alone, in a batch or as approved documents), a send with and without page images
// that the workbench queues (the document then "S"), the refusals of a send, the approval rows, the
// opinion page, the message-centre link, and the workbench script that sends a requisition.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "framework/data/dmDouble.h"
#include "framework/dialogs/SetYQINFO.h"
#include "framework/dialogs/XKConfirmDate.h"
#include "framework/dialogs/YQInfo.h"
#include "framework/forms/DoubleCF.h"
#include "framework/forms/DoubleCFStatus.h"
#include "framework/forms/SignOffRules.h"
#include "framework/services/libStrs.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/win/ShellAPI.h"
#include "tests/framework/data/TestModule.h"
#include "tests/suite/host/WorkbenchScript.h"
#include "tests/support/DemoFormTest.h"

using xkv::AnsiString;
using xkv::Variant;
using xkv::VarArrayOf;

namespace {

// Stock requisitions (INVTA) with their lines, the status in TA006 and the sign-off state in TA009.
class TRequisitions : public vorn::TdmDouble {
public:
  // The fields are added by hand, so the form's constructor can look up TA006 and TA009 as soon as
  // the module exists. cdsBody1 takes its rows from the nested dataset field qryBody of cdsMain,
  // so that field is created first and then linked.
  explicit TRequisitions(xkv::TComponent* owner) : vorn::TdmDouble(owner) {
    cdsMain->SetProviderName("pvdMain");
    const std::pair<const char*, int> columns[] = {{"TA001", 4}, {"TA002", 11}, {"TA003", 8},  {"TA004", 6}, {"TA005", 255},
                                                   {"TA006", 1}, {"TA007", 8},  {"TA008", 10}, {"TA009", 1}};
    for (const auto& [name, size] : columns) fakes::AddPersistentField<xkv::TStringField>(this, cdsMain, name, size);
    fakes::AddSystemFields(this, cdsMain);
    cdsBody1->SetDataSetField(fakes::AddPersistentField<xkv::TDataSetField>(this, cdsMain, "qryBody"));
  }
};

class TfrmRequisition : public vorn::TfrmDouble {
public:
  // Module has to be created before the two fields are looked up in its cdsMain. The tests read
  // SignOffField to see the form's own view of the state beside the database's.
  explicit TfrmRequisition(xkv::TComponent* owner) : vorn::TfrmDouble(owner) {
    SetModuleFileName("/opt/host/INVN01C.so");
    Module = xkv::New<TRequisitions>(this);
    DataModule = Module;
    StatusField = Module->cdsMain->FieldByName("TA006");
    SignOffField = Module->cdsMain->FieldByName("TA009");
  }
  void InitFormSettings() override {
    vorn::TfrmDouble::InitFormSettings();
    StatusFieldName = "TA006";
    SignOffFieldName = "TA009";
    ConfirmDateFieldName = "TA007";
  }
  TRequisitions* Module;
};

class SignOffFormTest : public hosttest::DemoFormTest {
protected:
  // The base SetUp comes first, as it provides the folder and database used below. SYS060 turns
  // sign-off on for the company before a form is opened; a test that needs other settings changes
  // them with Execute before it calls Open.
  void SetUp() override {
    DemoFormTest::SetUp();
    // The host renders page images inside the installation's folders; the transaction server checks a
    // document before it is sent.
    const AnsiString registry = vorn::ReplaceAll(folder.Read("registry.ini"), "ClientPath=",
                                                 "ServerPath=" + folder / "server/" + "\nClientPath=", false);
    // ReplaceAll puts a ServerPath line in front of the ClientPath line and keeps the latter. The
    // section added at the end names the server's library and the test's own database, and it must
    // be written before the server is registered.
    folder.Write("registry.ini", registry + "\n[HKEY_CLASSES_ROOT\\TranzorC.Class1]\nLibrary=" XKV_BINARY_DIR
                                 "/TranzorC.so\nDatabase=" + database + "\n");
    xkv::RegisterComServer("TranzorC.Class1", nullptr);
    xkv::ForceDirectories(folder / "client/");
    xkv::ClearShellRequests();
    Execute("UPDATE ADMMC SET MC003 = 'Y' WHERE MC001 = 'DEMO' AND MC002 = 'SYS060'");
  }
  // The form of U01 on the requisition, as the host starts it.
  TfrmRequisition* Open(const char* number, const char* user = "U01") {
    return OpenWhere(AnsiString("INVTA.TA002 = '") + number + "'", user);
  }
  // The condition is set before Show, so the form appears with just the documents a test is about.
  // Nothing here frees an earlier form: a test that opens several has to call Free and clear the
  // pointer in between.
  TfrmRequisition* OpenWhere(const AnsiString& condition, const char* user) {
    form = xkv::New<TfrmRequisition>(nullptr);
    form->Brokers->Manager = Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000, "", HostPrinter())));
    form->StartFromHost(VarArrayOf({user, "DEMO", "DEMO", 0, VarArrayOf({})}));
    form->StartCondition = condition;
    form->Show();
    return form;
  }
  // Reads the database and not the form, as two letters: the status, then the sign-off state. "N0"
  // is not confirmed and may be sent; "Y3" is confirmed with its sign-off done.
  AnsiString Status(const char* number) {
    return Query(AnsiString("SELECT TA006 || TA009 FROM INVTA WHERE TA002 = '") + number + "'");
  }
  TfrmRequisition* form = nullptr;
};

// ------------------------------------------------------------------ which actions need sign-off

TEST_F(SignOffFormTest, InLinkModeTheTypesRowSendsConfirmAndVoidThroughSignOff) {
  Execute("UPDATE INVTA SET TA009 = '0' WHERE TA002 = '20240115001'");
  Open("20240115001");  // not confirmed, may be sent
  ASSERT_TRUE(form->btnRouteway->Visible());
  const std::pair<xkv::Byte, bool> kinds[] = {{3, true}, {2, false}, {1, true}, {0, false}};
  for (const auto& [kind, needed] : kinds) EXPECT_EQ(form->IsSignOffRequired(kind), needed) << int(kind);
  // The loop ended on kind 0, so kind 3 is asked once more before SignOffSetting is read.
  form->IsSignOffRequired(3);
  EXPECT_EQ(form->SignOffSetting, "Y");
  // Offered by status and rights, an action that needs sign-off remains only as its send.
  for (xkv::TMenuItem* m : {form->miGoConfirm, form->miGoUnConfirm, form->miConfirm, form->miUnConfirm}) m->SetEnabled(true);
  for (xkv::TToolButton* b : {form->btnConfirm, form->btnUnConfirm}) b->SetEnabled(true);
  // Everything was switched on beforehand, so whatever is off now was switched off by this call.
  // Confirm needs sign-off and keeps its send alone; unconfirm does not, so it keeps the button
  // and the direct item and loses its send.
  form->UpdateFlowActions();
  EXPECT_TRUE(form->miGoConfirm->Enabled());
  EXPECT_FALSE(form->btnConfirm->Enabled());
  EXPECT_FALSE(form->miConfirm->Enabled());
  EXPECT_FALSE(form->miGoUnConfirm->Enabled());
  EXPECT_TRUE(form->btnUnConfirm->Enabled());
  EXPECT_TRUE(form->miUnConfirm->Enabled());
}

// SYS174 switches to flow mode before the form opens, and the YQSMD row adds a flow step for type
// 5101. From edition 9 the step is not joined in and the row for all types decides; in lower
// editions the step is joined in and the type's own row decides. The expected answers for kinds 3
// and 1 are therefore opposite.
TEST_F(SignOffFormTest, InFlowModeTheRowOfEveryTypeDecidesWhereTheEditionSaysSo) {
  Execute("UPDATE ADMMC SET MC003 = 'Y' WHERE MC001 = 'DEMO' AND MC002 = 'SYS174'");
  Execute("INSERT INTO YQSMD (MD001, MD002, MD003, MD004, MD005) VALUES ('INVN01', '5101', '1', '仓管', 'U06')");
  Open("20240115001");
  ASSERT_TRUE(form->btnRouteway->Visible());
#if XKV_EDITION >= 9
  const bool allTypesRowDecides = true;
  const std::vector<AnsiString> step = {"", "", ""};
#else
  const bool allTypesRowDecides = false;  // the type's own row, as in link mode
  const std::vector<AnsiString> step = {"1", "U06", "仓管"};  // the flow's step joined in
#endif
  // FlowDocTypes and FlowRows run in parallel: the position of the type in the first is its row in
  // the second. The check that it was found must come before that index is used.
  const int own = form->FlowDocTypes->IndexOf("5101");
  ASSERT_GE(own, 0);
  const vorn::TFlowSettings settings = vorn::SplitFlowRow(form->FlowRows->Strings(own));
  // Parts 2 to 4 of the split row hold MD003, MD005 and MD004 of the step, so "1", "U06" and "仓管";
  // the last two stand in the opposite order to the table's columns.
  EXPECT_EQ((std::vector<AnsiString>{settings[2], settings[3], settings[4]}), step);
  EXPECT_EQ(form->IsSignOffRequired(3), allTypesRowDecides) << "the \"****\" row asks it, the type's own row does not";
  EXPECT_EQ(form->IsSignOffRequired(1), allTypesRowDecides);
  EXPECT_FALSE(form->IsSignOffRequired(2));
}

TEST_F(SignOffFormTest, WithoutSignOffEveryActionIsDirect) {
  Execute("UPDATE ADMMC SET MC003 = 'N' WHERE MC001 = 'DEMO' AND MC002 = 'SYS060'");
  Open("20240115001");
  EXPECT_FALSE(form->btnRouteway->Visible());
  EXPECT_FALSE(form->IsSignOffRequired(3));
  EXPECT_TRUE(form->btnConfirm->Enabled());
}

TEST_F(SignOffFormTest, ADocumentUnderSignOffIsLocked) {
  // State "1" closes the sends as well as editing and the direct actions, so a document under
  // sign-off cannot be sent a second time. Viewing its route stays possible.
  Execute("UPDATE INVTA SET TA009 = '1' WHERE TA002 = '20240115001'");
  Open("20240115001");
  for (xkv::TToolButton* b : {form->btnEdit, form->btnDelete, form->btnConfirm, form->btnInvalid})
    EXPECT_FALSE(b->Enabled()) << b->Name();
  for (xkv::TMenuItem* m : {form->miGoConfirm, form->miGoInvalid}) EXPECT_FALSE(m->Enabled()) << m->Name();
  EXPECT_TRUE(form->miViewRouteway->Enabled());
}

TEST_F(SignOffFormTest, AnActionThatNeedsSignOffIsNeverChangedDirectly) {
  // The batch: confirming a requisition of type 5101 that was not sent needs sign-off.
  OpenWhere("INVTA.TA001 = '5101'", "DS");
  const char* unsent[] = {"20240115001", "20240120001", "20240125001"};
  for (const char* number : unsent) {
    ASSERT_TRUE(form->Module->cdsMain->Locate("TA002", Variant(number), {}));
    form->gdHead->SelectRecord();
  }
  form->miBBConfirm->Click();
  for (const char* number : unsent) EXPECT_EQ(Status(number), "NN") << number;
  EXPECT_EQ(TakeBoxes(), std::vector<AnsiString>{"共有3笔资料,成功0笔.异常0笔.失败3笔.失败的单据有: "
                                                 "5101-20240115001,5101-20240120001,5101-20240125001"});
  form->Free();
  form = nullptr;

  // The single command and the item for approved documents: only a document whose sign-off is
  // done ("3") is confirmed directly.
  const std::pair<const char*, const char*> states[] = {{"0", "N0"}, {"N", "NN"}, {"3", "Y3"}};
  // With "0" and "N" the command returns false and the row stays as it is; with "3" it returns
  // true and the row becomes "Y3".
  for (const auto& [state, after] : states) {
    SCOPED_TRACE(state);
    Execute(AnsiString("UPDATE INVTA SET TA006 = 'N', TA009 = '") + state + "' WHERE TA002 = '20240115001'");
    Open("20240115001");
    EXPECT_EQ(form->ChangeStatus(vorn::skConfirm, false), *state == '3');
    EXPECT_EQ(Status("20240115001"), after);
    // In state "3" the command above has just confirmed the document, so status and FLAG are set
    // back for the second way, while the sign-off state is kept. The update goes past the form,
    // hence the RefreshQuery, without which the form would work on its old row.
    Execute("UPDATE INVTA SET TA006 = 'N', FLAG = 1 WHERE TA002 = '20240115001'");
    form->RefreshQuery();
    // The handler is called directly with the item as its sender, so it has to refuse by itself
    // and cannot rely on the menu.
    form->mConfirmErpClick(form->mConfirmErp);  // offered or not
    EXPECT_EQ(Status("20240115001"), after);
    TakeBoxes();
    form->Free();
    form = nullptr;
  }
}

TEST_F(SignOffFormTest, OnlyAUserWhoMayChangeTheDocumentSendsItAgain) {
  // An approved requisition put back to "may be sent" by its owner; one of another group stays.
  Execute("UPDATE INVTA SET TA009 = '3' WHERE TA002 IN ('20240115001', '20240120001')");
  const std::tuple<const char*, const char*, const char*> rows[] = {
      {"U01", "20240115001", "N0"}, {"U01", "20240120001", "N3"}, {"U03", "20240120001", "N3"}};
  // Both documents were set to "3" once, before the loop. That is enough because only the first
  // row changes its document: 20240120001 still stands at "N3" when U03 tries it after U01.
  for (const auto& [user, number, after] : rows) {
    SCOPED_TRACE(std::string(user) + " " + number);
    Open(number, user);
    form->mUpdateConfirm->Click();
    EXPECT_EQ(Status(number), after);
    TakeBoxes();
    form->Free();
    form = nullptr;
  }
}

// ------------------------------------------------------------------ status view

TEST_F(SignOffFormTest, TheApprovalRowsOfADocumentUnderSignOffAreShown) {
  Execute("UPDATE INVTA SET TA009 = '1' WHERE TA002 = '20240115001'");
  Execute("INSERT INTO YQAPPR VALUES ('INVN01F', '5101||20240115001', 1, 1, 1, 'R&D <lead>', '2024/01/15 09:00:00', "
          "'', '', 'U02', 'Lee', '', '')");
  Open("20240115001");
  std::vector<AnsiString> cells;
  // The driver is registered before the click because the window is modal: the click returns after
  // the driver has read the cells and closed the window. Row 1 of the grid is the one read, and
  // cells is filled by reference.
  DriveWith<vorn::TfrmYQInfo>({[&](vorn::TfrmYQInfo* f) {
    for (int c = 0; c < f->StringGrid1->ColCount(); ++c) cells.push_back(f->StringGrid1->Cells(c, 1));
    f->SetModalResult(xkv::mrOk);
  }});
  form->miViewRouteway->Click();
  ASSERT_FALSE(cells.empty());
  EXPECT_NE(std::find(cells.begin(), cells.end(), "R&D <lead>"), cells.end());
  EXPECT_NE(std::find(cells.begin(), cells.end(), "U02"), cells.end());
}

TEST_F(SignOffFormTest, ADocumentNotSentHasNoApprovalInformation) {
  Execute("UPDATE INVTA SET TA009 = '0' WHERE TA002 = '20240115001'");
  Open("20240115001");
  form->miViewRouteway->Click();
  std::vector<AnsiString> boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "表单未送签或在传送中，无签核信息 !");
}

TEST_F(SignOffFormTest, InFlowModeOnlyAWebOpinionPageIsOpened) {
  Execute("UPDATE ADMMC SET MC003 = 'Y' WHERE MC001 = 'DEMO' AND MC002 = 'SYS174'");
  Execute("UPDATE INVTA SET TA009 = '1' WHERE TA002 = '20240122001'");
  Open("20240122001", "DS");
  form->miViewRouteway->Click();
  ASSERT_EQ(xkv::ShellRequests().size(), 1u);
  EXPECT_EQ(xkv::ShellRequests()[0].lpParameters,
            "http://127.0.0.1:8080/routeway/opinion?form=INVN01F&sheet=IF2024-0007");
  // The stored address is changed, while the form stays open, to one that is not a web address.
  // The count is still 1 after the second click, so the new address was looked at and no request
  // was made for it.
  Execute("UPDATE YQOPN SET OP003 = 'file:///etc/passwd' WHERE OP001 = 'INVN01F'");
  form->miViewRouteway->Click();
  EXPECT_EQ(xkv::ShellRequests().size(), 1u) << "no other address is opened";
}

// ------------------------------------------------------------------ message centre

#if XKV_EDITION >= 9
// The host's message centre: the main menu window, keeping what it is sent.
class TMessageCentre : public xkv::TForm {
public:
  using xkv::TForm::TForm;
  // The class name is set after the base has filled in the parameters, so the base cannot
  // overwrite it. It makes this window the target the form looks for.
  void CreateParams(xkv::TCreateParams& params) override {
    xkv::TForm::CreateParams(params);
    params.WinClassName = "XKV_Orkestel_MainMenu";
  }
  // The data of WM_COPYDATA is valid only while the message is handled, so it is copied into
  // Received. The length comes from cbData and not from a terminator, which lets the test see a
  // closing zero byte.
  void WndProc(xkv::TMessage& msg) override {
    if (msg.Msg == xkv::WM_COPYDATA) {
      auto* data = reinterpret_cast<const xkv::COPYDATASTRUCT*>(msg.LParam);
      Received = std::string(static_cast<const char*>(data->lpData), data->cbData);
      return;
    }
    xkv::TForm::WndProc(msg);
  }
  std::string Received;
};

TEST_F(SignOffFormTest, TheMessageCentreGetsTheEscapedLinkAndTheFormIsMinimised) {
  Execute("UPDATE INVTA SET TA002 = '2024<&>1' WHERE TA002 = '20240115001'");
  Open("2024<&>1");
  // No message centre exists at this point: the user is told that the target window is missing,
  // and the form is minimised all the same.
  form->XKPager->Click();
  EXPECT_EQ(TakeBoxes(), std::vector<AnsiString>{"目标窗口没找到！"});
  EXPECT_EQ(form->WindowState(), xkv::wsMinimized);

  auto* centre = xkv::New<TMessageCentre>(nullptr);
  centre->HandleNeeded();
  form->XKPager->Click();
  ASSERT_FALSE(centre->Received.empty());
  EXPECT_EQ(centre->Received.back(), '\0');
  // The sender counts the terminating zero in the length, so it is cut off before the text is
  // searched.
  AnsiString link = centre->Received.substr(0, centre->Received.size() - 1);
  EXPECT_EQ(link.find("VEXA:"), 0u);
  EXPECT_NE(link.find("vexa://Lumora/DEMO/INVN01/query/"), AnsiString::npos) << link;
  EXPECT_NE(link.find("2024&lt;&amp;&gt;1"), AnsiString::npos) << link;
  EXPECT_EQ(link.find("2024<&>1"), AnsiString::npos) << link;
  centre->Free();
}
#else
TEST_F(SignOffFormTest, TheMessageCentreLinkStartsTheHostsMessageCentreProgram) {
  Execute("UPDATE INVTA SET TA002 = '2024<&>1' WHERE TA002 = '20240115001'");
  Open("2024<&>1");
  // Called for its side effect: it clears the runs recorded so far, so the count after the click
  // covers the click alone.
  Runs();
  TakeBoxes();
  form->XKPager->Click();
  const std::vector<AnsiString> runs = Runs();
  ASSERT_EQ(runs.size(), 1u);
  const AnsiString& run = runs[0];
  EXPECT_EQ(run.find("run WNPQ17 [0, [, , <A href=\"vexa://Lumora/DEMO/INVN01/query/"), 0u) << run;
  EXPECT_NE(run.find("2024&lt;&amp;&gt;1"), AnsiString::npos) << run;
  EXPECT_EQ(run.find("2024<&>1"), AnsiString::npos) << run;
  EXPECT_TRUE(TakeBoxes().empty()) << "no window message, so no missing window";
  EXPECT_NE(form->WindowState(), xkv::wsMinimized);
}
#endif

// ------------------------------------------------------------------ sending

// The job the workbench queued for the requisition: sender, action, workflow form, image sizes and
// the job record it keeps (one value a line).
struct QueuedJob {
  AnsiString Sender, Action, Form, Sizes, Record;
};

// The job record of a confirm of 20240115001 sent by U01 with the offered send-form information:
// the sender, company and program, then the request's elements in the workflow's order (key
// condition, mapped values, form, action, print program, sign-off state, key text, transaction
// identity, urgency and contact, print format, tables and keys, field tags).
const char* const kConfirmRecord =
    "U01\nDEMO\nINVN01\n"
    "INVTA.TA001 = '5101' and INVTA.TA002 = '20240115001'\n"
    "DocType,C,5101;Department,C,D02;Quantity,N,20;\n"
    "INVN01F\n0\nINVR01\n0\n5101||20240115001\nTranzor.TxnManager\nINVN01\n1\nU01\n<New>\n"
    "INVTA;TA001,TA002||INVTB;TB001,TB002,TB003\n"
    "M;TA001,C,DocType||M;TA004,C,Department||D;TB005,N,Quantity\n";

class SendTest : public SignOffFormTest {
protected:
  void SetUp() override {
    SignOffFormTest::SetUp();
    Execute("UPDATE INVTA SET TA009 = '0' WHERE TA002 = '20240115001'");  // may be sent
  }
  // The confirm date and the send-form information are accepted as offered; Meanwhile runs while the
  // send-form information is shown.
  void AcceptDialogs(std::function<void()> meanwhile = {}) {
    // The drivers wait for their windows, so this must be called before the click that sends. The
    // send-form window is left by a queued click on OK, so its own button handling runs. The
    // callback is captured by value because the driver runs after this method has returned.
    DriveWith<vorn::TXKConfirmDateForm>({[](vorn::TXKConfirmDateForm* f) { f->SetModalResult(xkv::mrOk); }});
    DriveWith<vorn::TfrmSetYQINFO>({[meanwhile](vorn::TfrmSetYQINFO* f) {
      if (meanwhile) meanwhile();
      xkv::Application()->Input().QueueClick(f->btnOK);
    }});
  }
  std::vector<QueuedJob> Jobs() {
    std::vector<QueuedJob> jobs;
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadOnly);
    // The columns follow the order of QueuedJob's members, since the brace initialisation fills
    // them by position. The rows are not sorted, so a test may look at the first job only where at
    // most one is expected.
    auto st = db.Prepare("SELECT YQ004, YQ005, YQ006, YQ010, YQ012 FROM YQJOBQUE WHERE YQ001 = 'DEMO' AND "
                         "YQ002 = 'INVN01' AND YQ003 = '5101||20240115001'");
    while (st.Step()) jobs.push_back({st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4)});
    return jobs;
  }
  // The stored page images, each as its length and first four bytes.
  std::vector<std::pair<size_t, std::string>> Images() {
    std::vector<std::pair<size_t, std::string>> images;
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadOnly);
    // Sorted by IM004 so that image i can be compared with the i-th size in the job. Four bytes
    // are enough to recognise a GIF, as both versions of the format begin with GIF8.
    auto st = db.Prepare("SELECT IM005 FROM YQJOBIMG WHERE IM003 = '5101||20240115001' ORDER BY IM004");
    while (st.Step()) {
      const std::string bytes = xkv::VarByteArrayBytes(st.Value(0));
      images.emplace_back(bytes.size(), bytes.substr(0, 4));
    }
    return images;
  }
  AnsiString SignOffState() { return Query("SELECT TA009 FROM INVTA WHERE TA002 = '20240115001'"); }
};

TEST_F(SendTest, AQueuedSendMarksTheDocumentSentWithOrWithoutPageImages) {
  // The run without images comes first: the loop empties the queue but not YQJOBIMG, so images
  // from the other run could still be found. Queue and state are reset because a run leaves a job
  // and an "S" behind.
  for (const bool withImages : {false, true}) {
    SCOPED_TRACE(withImages ? "with page images" : "without page images");
    Execute("DELETE FROM YQJOBQUE");
    Execute("UPDATE INVTA SET TA009 = '0' WHERE TA002 = '20240115001'");
    Open("20240115001");
    form->CreateGifBeforeSendYQ = withImages ? "Y" : "N";
    AcceptDialogs();
    form->miGoConfirm->Click();

    EXPECT_EQ(TakeBoxes(), std::vector<AnsiString>{"通知已发送!"});
    const std::vector<QueuedJob> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Sender, "U01");
    EXPECT_EQ(jobs[0].Action, "0");
    EXPECT_EQ(jobs[0].Form, "INVN01F");
    EXPECT_EQ(jobs[0].Record, kConfirmRecord);
    EXPECT_EQ(SignOffState(), "S");
    EXPECT_EQ(form->SignOffField->AsString(), "S");
    EXPECT_FALSE(form->miGoConfirm->Enabled()) << "a sent document is locked";

    const std::vector<std::pair<size_t, std::string>> images = Images();
    if (!withImages) {
      EXPECT_EQ(jobs[0].Sizes, "");
      EXPECT_TRUE(images.empty());
    } else {
      ASSERT_FALSE(images.empty());
      // The job lists the byte lengths separated by semicolons, in page order. Images of 5120 and
      // 2048 bytes, for example, must split into "5120" and "2048".
      std::vector<AnsiString> sizes = vorn::SplitNonEmpty(jobs[0].Sizes, ";");
      ASSERT_EQ(sizes.size(), images.size()) << jobs[0].Sizes;
      for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(sizes[i], std::to_string(images[i].first));
        EXPECT_EQ(images[i].second, "GIF8") << "page " << i + 1;
      }
      const std::string rendered = folder / "client/c_temp/DEMO";
      // is_empty throws for a missing folder, so this also requires that the folder itself
      // remains.
      EXPECT_TRUE(std::filesystem::is_empty(rendered)) << "the rendered files are removed";
    }
    form->Free();
    form = nullptr;
  }
}

// One refusal, with the SQL that causes it run at one of three moments. An empty string means no
// SQL at that moment; the pointers must not be null, since the test looks at their first
// character.
struct RefusalCase {
  const char* Name;
  const char* Before;     // SQL run before the form reads the document
  const char* Behind;     // SQL run behind the form's back before the send
  const char* Meanwhile;  // SQL run while the send-form information is shown
  const char* Box;
  const char* Waiting;    // sender of the job waiting afterwards, "" for none
};

TEST_F(SendTest, ARefusedSendLeavesTheDocumentAsItWas) {
  // The same insert serves two cases. Run before the form opens, it leads to the message that the
  // document is already queued; run while the send-form information is shown, the send gets as far
  // as the queue, which refuses it.
  const char* const kOtherJob =
      "INSERT INTO YQJOBQUE (YQ001, YQ002, YQ003, YQ004) VALUES ('DEMO', 'INVN01', '5101||20240115001', 'U02')";
  const RefusalCase cases[] = {
      {"already waiting: nothing is sent", kOtherJob, "", "", "单据已在签核队列中!", "U02"},
      {"changed by another: the server's check ends the send", "",
       "UPDATE INVTA SET FLAG = 7 WHERE TA002 = '20240115001'", "", "单据 5101-20240115001 已被其他用户修改, 请重新查询!",
       ""},
      {"queued by another meanwhile: the queue refuses it", "", "", kOtherJob, "通知被拒绝!", "U02"},
      {"the queue cannot take it",
       "CREATE TRIGGER full BEFORE INSERT ON YQJOBQUE BEGIN SELECT RAISE(ABORT, 'full'); END", "", "",
       "通知发送失败!", ""},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Makes the cases independent of their order: the trigger is gone, the queue is empty and FLAG
    // is back at 1 after the 7 of the second case. The sign-off state needs no reset, as no
    // refusal may change it.
    Execute("DROP TRIGGER IF EXISTS full");
    Execute("DELETE FROM YQJOBQUE");
    Execute("UPDATE INVTA SET FLAG = 1 WHERE TA002 = '20240115001'");
    if (*c.Before) Execute(c.Before);
    Open("20240115001");
    if (*c.Behind) Execute(c.Behind);
    form->CreateGifBeforeSendYQ = "N";
    const AnsiString meanwhile = c.Meanwhile;
    AcceptDialogs([this, meanwhile] {
      if (!meanwhile.empty()) Execute(meanwhile);
    });
    form->miGoConfirm->Click();

    EXPECT_EQ(TakeBoxes(), std::vector<AnsiString>{c.Box});
    const std::vector<QueuedJob> jobs = Jobs();
    EXPECT_EQ(jobs.empty() ? AnsiString() : jobs[0].Sender, c.Waiting);
    EXPECT_EQ(SignOffState(), "0");
    EXPECT_EQ(form->SignOffField->AsString(), "0");
    EXPECT_EQ(Query("SELECT TA006 FROM INVTA WHERE TA002 = '20240115001'"), "N");
    form->Free();
    form = nullptr;
  }
}

TEST_F(SendTest, ACancelledConfirmDateSendsNothing) {
  Open("20240115001");
  form->CreateGifBeforeSendYQ = "N";
  // No driver is set for the send-form window, because a cancelled date must end the send before
  // that window opens.
  DriveWith<vorn::TXKConfirmDateForm>({[](vorn::TXKConfirmDateForm* f) { f->SetModalResult(xkv::mrCancel); }});
  form->miGoConfirm->Click();
  EXPECT_TRUE(Jobs().empty());
  EXPECT_EQ(SignOffState(), "0");
}

}  // namespace

// ------------------------------------------------------------------ the workbench script

TEST(SignOffScript, SendsOneRequisitionAndUnconfirmsAndConfirmsAnApprovedOne) {
  std::string queued, documents;
  // The lambda gets the demo folder and fills the two strings by reference from its database, so
  // they are complete when the call returns.
  const std::string out = hosttest::RunWorkbenchScript(
      XKV_REQUISITION_MODULE_PATH, "signoff.wb",
      [&](const std::string& demo) {
        suite::appserver::TSqlDatabase db(demo + "/server/DEMO.db", suite::appserver::TSqlDatabase::dmReadOnly);
        auto jobs = db.Prepare("SELECT YQ003 || '/' || YQ004 || '/' || YQ005 || '/' || "
                               "(SELECT COUNT(*) FROM YQJOBIMG WHERE IM003 = YQ003) FROM YQJOBQUE");
        while (jobs.Step()) queued += jobs.Text(0) + "\n";
        auto heads = db.Prepare("SELECT TA002 || ' ' || TA006 || TA009 || ' ' || TA008 FROM INVTA "
                                "WHERE TA002 IN ('20240115001', '20240116001') ORDER BY TA002");
        while (heads.Step()) documents += heads.Text(0) + "\n";
      },
      "signoff.sql");
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  EXPECT_EQ(out.find("exit status"), std::string::npos) << out;
  EXPECT_EQ(queued, "5101||20240115001/DS/0/1\n") << out;
  // 20240115001 is sent but not confirmed; its confirmer is empty, hence the blank at the end of
  // the line. 20240116001 is confirmed again with its sign-off still done, now with DS as
  // confirmer.
  EXPECT_EQ(documents, "20240115001 NS \n20240116001 Y3 DS\n") << out;
}
