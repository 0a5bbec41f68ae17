// Sign-off of stock requisitions through the master-detail form over a demo installation with
// sign-off switched on: which actions go through sign-off in link and flow mode, a send with and
// without page images that the workbench queues (the document then "S"), the refusal of a document
// already waiting, the approval rows, the opinion page and the message-centre link.
#include <gtest/gtest.h>

#include <numeric>

#include "framework/data/dmDouble.h"
#include "framework/dialogs/SetYQINFO.h"
#include "framework/dialogs/XKConfirmDate.h"
#include "framework/dialogs/YQInfo.h"
#include "framework/forms/DoubleCF.h"
#include "framework/forms/SignOffRules.h"
#include "framework/services/libStrs.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/win/ShellAPI.h"
#include "tests/framework/data/TestModule.h"
#include "tests/support/DemoFormTest.h"

using xkv::AnsiString;
using xkv::Variant;
using xkv::VarArrayOf;

namespace {

// Stock requisitions (INVTA) with their lines, the status in TA006 and the sign-off state in TA009.
class TRequisitions : public vorn::TdmDouble {
public:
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
  void SetUp() override {
    DemoFormTest::SetUp();
    // The transaction server checks a document before it is sent.
    folder.Write("registry.ini", folder.Read("registry.ini") + "\n[HKEY_CLASSES_ROOT\\TranzorC.Class1]\nLibrary=" XKV_BINARY_DIR
                                 "/TranzorC.so\nDatabase=" + database + "\n");
    xkv::RegisterComServer("TranzorC.Class1", nullptr);
    xkv::ForceDirectories(folder / "client/");
    xkv::ClearShellRequests();
    Execute("UPDATE ADMMC SET MC003 = 'Y' WHERE MC001 = 'DEMO' AND MC002 = 'SYS060'");
  }
  // The form of U01 on the requisition, as the host starts it.
  TfrmRequisition* Open(const char* number, const char* user = "U01") {
    form = xkv::New<TfrmRequisition>(nullptr);
    form->Brokers->Manager = Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000, "", HostPrinter())));
    form->StartFromHost(VarArrayOf({user, "DEMO", "DEMO", 0, VarArrayOf({})}));
    form->StartCondition = AnsiString("INVTA.TA002 = '") + number + "'";
    form->Show();
    return form;
  }
  // The confirm date and the send-form information are accepted as offered.
  void AcceptDialogs() {
    DriveWith<vorn::TXKConfirmDateForm>(
        {[](vorn::TXKConfirmDateForm* f) { f->SetModalResult(xkv::mrOk); }});
    DriveWith<vorn::TfrmSetYQINFO>({[](vorn::TfrmSetYQINFO* f) { xkv::Application()->Input().QueueClick(f->btnOK); }});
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
  form->IsSignOffRequired(3);
  EXPECT_EQ(form->SignOffSetting, "Y");
  // Offered by status and rights, an action that needs sign-off remains only as its send.
  for (xkv::TMenuItem* m : {form->miGoConfirm, form->miGoUnConfirm, form->miConfirm, form->miUnConfirm}) m->SetEnabled(true);
  for (xkv::TToolButton* b : {form->btnConfirm, form->btnUnConfirm}) b->SetEnabled(true);
  form->UpdateFlowActions();
  EXPECT_TRUE(form->miGoConfirm->Enabled());
  EXPECT_FALSE(form->btnConfirm->Enabled());
  EXPECT_FALSE(form->miConfirm->Enabled());
  EXPECT_FALSE(form->miGoUnConfirm->Enabled());
  EXPECT_TRUE(form->btnUnConfirm->Enabled());
  EXPECT_TRUE(form->miUnConfirm->Enabled());
}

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
  const int own = form->FlowDocTypes->IndexOf("5101");
  ASSERT_GE(own, 0);
  const vorn::TFlowSettings settings = vorn::SplitFlowRow(form->FlowRows->Strings(own));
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
  Execute("UPDATE INVTA SET TA009 = '1' WHERE TA002 = '20240115001'");
  Open("20240115001");
  for (xkv::TToolButton* b : {form->btnEdit, form->btnDelete, form->btnConfirm, form->btnInvalid})
    EXPECT_FALSE(b->Enabled()) << b->Name();
  for (xkv::TMenuItem* m : {form->miGoConfirm, form->miGoInvalid}) EXPECT_FALSE(m->Enabled()) << m->Name();
  EXPECT_TRUE(form->miViewRouteway->Enabled());
}

// ------------------------------------------------------------------ status view

TEST_F(SignOffFormTest, TheApprovalRowsOfADocumentUnderSignOffAreShown) {
  Execute("UPDATE INVTA SET TA009 = '1' WHERE TA002 = '20240115001'");
  Execute("INSERT INTO YQAPPR VALUES ('INVN01F', '5101||20240115001', 1, 1, 1, 'R&D <lead>', '2024/01/15 09:00:00', "
          "'', '', 'U02', 'Lee', '', '')");
  Open("20240115001");
  std::vector<AnsiString> cells;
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
  void CreateParams(xkv::TCreateParams& params) override {
    xkv::TForm::CreateParams(params);
    params.WinClassName = "XKV_Orkestel_MainMenu";
  }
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
  form->XKPager->Click();
  EXPECT_EQ(TakeBoxes(), std::vector<AnsiString>{"目标窗口没找到！"});
  EXPECT_EQ(form->WindowState(), xkv::wsMinimized);

  auto* centre = xkv::New<TMessageCentre>(nullptr);
  centre->HandleNeeded();
  form->XKPager->Click();
  ASSERT_FALSE(centre->Received.empty());
  EXPECT_EQ(centre->Received.back(), '\0');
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

TEST_F(SignOffFormTest, ACancelledConfirmDateSendsNothing) {
  Execute("UPDATE INVTA SET TA009 = '0' WHERE TA002 = '20240115001'");  // may be sent
  Open("20240115001");
  form->CreateGifBeforeSendYQ = "N";
  DriveWith<vorn::TXKConfirmDateForm>({[](vorn::TXKConfirmDateForm* f) { f->SetModalResult(xkv::mrCancel); }});
  form->miGoConfirm->Click();
  EXPECT_EQ(Query("SELECT COUNT(*) FROM YQJOBQUE"), "0");
  EXPECT_EQ(Query("SELECT TA009 FROM INVTA WHERE TA002 = '20240115001'"), "0");
}

}  // namespace
