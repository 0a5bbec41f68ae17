// End to end over the demo database: the query dialog of a document form bound to a base data module
// of the journal-entry settings. A user states a condition in the grid (a key field and a column of
// the select list) or on the detail page, and the WHERE and ORDER texts reach the application server
// through OpenWithCondition, which brings the matching settings back.
#include <gtest/gtest.h>

#include "framework/data/KnlBase.h"
#include "framework/data/dmBase.h"
#include "framework/dialogs/QBEForm.h"
#include "framework/formroot/RadicalCF.h"
#include "platform/com/ComObj.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "suite/appserver/AppServer.h"
#include "suite/host/Manager.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;
using xkv::Variant;

namespace {

using hosttest::TSettingsModule;

class TSettingsForm : public vorn::TfrmRadical {
public:
  explicit TSettingsForm(xkv::TComponent* owner) : vorn::TfrmRadical(owner) {
    Module = new TSettingsModule(this);
    DataModule = Module;
  }
  TSettingsModule* Module;
};

class QueryDialog : public ::testing::Test {
protected:
  void SetUp() override {
    xkv::DialogService().Reset();
    hosttest::WriteDemoInstallation(folder, "127.0.0.1", 211);
    hosttest::RegisterDemoServers();
    form = xkv::New<TSettingsForm>(nullptr);
    vorn::TBrokers* brokers = form->Brokers;
    ASSERT_TRUE(hosttest::BindDemoBroker(brokers, "DS"));
    ASSERT_TRUE(brokers->LoadSysInfo());
    module = form->Module;
    module->Brokers = brokers;
    ASSERT_TRUE(module->ConnectServer());
    module->cdsMain->FieldByName("MB002")->SetDisplayLabel("单别");
    module->cdsMain->FieldByName("MB002C")->SetDisplayLabel("单别名称");
    qbe = xkv::New<vorn::TQBEForm>(form);
    qbe->SetupMaster(module->cdsMain, module->MasterTable, module->KeyFields, module->MasterSelect, false);
    qbe->SetupBody(module->cdsBody1, "VORMC", "MC001,MC002", module->DetailColumns, module->DetailJoin);
  }
  void TearDown() override {
    if (form) form->Free();
    xkv::Application()->ClearModalDrivers();
    hosttest::UnregisterDemoServers();
    xkv::DialogService().Reset();
  }
  // Asks for the condition the way a user gives it, then opens the settings with it.
  std::vector<AnsiString> Query(const std::function<void(vorn::TQBEForm*)>& user) {
    xkv::Application()->RegisterModalDriver(vorn::TQBEForm::StaticClass(), [&](xkv::TCustomForm* f) {
      auto* q = static_cast<vorn::TQBEForm*>(f);
      user(q);
      xkv::Application()->Input().Click(q->BBOK);
    });
    EXPECT_TRUE(qbe->AskCondition(where, order));
    vorn::OpenWithCondition(module->cdsMain, where, order);
    std::vector<AnsiString> keys;
    for (module->cdsMain->First(); !module->cdsMain->Eof(); module->cdsMain->Next())
      keys.push_back(module->cdsMain->FieldByName("MB002")->AsString());
    return keys;
  }

  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  TSettingsForm* form = nullptr;
  TSettingsModule* module = nullptr;
  vorn::TQBEForm* qbe = nullptr;
  AnsiString where, order;
};

TEST_F(QueryDialog, AGridConditionOnAKeyAndAJoinedNameBringsItsSettings) {
  auto& input = xkv::Application()->Input();
  EXPECT_EQ(Query([&](vorn::TQBEForm* q) {
              // Row 2 holds the key field 单别: its operator becomes 起始于 and its value 58.
              input.Focus(q->sg1);
              q->sg1->MoveColRow(1, 2, true, true);
              xkv::DialogService().QueueChoice("起始于");
              input.KeyDown(xkv::VK_DOWN, xkv::ssAlt);
              q->sg1->MoveColRow(2, 2, true, true);
              input.TypeText("58");
              // A new row on the joined name of the document type.
              input.KeyDown(xkv::VK_DOWN);
              q->sg1->MoveColRow(0, 3, true, true);
              input.Choose(q->sg1, "单别名称");
              q->sg1->MoveColRow(1, 3, true, true);
              input.Choose(q->sg1, "包含");
              q->sg1->MoveColRow(2, 3, true, true);
              input.TypeText("入库");
            }),
            (std::vector<AnsiString>{"5801"}));
  EXPECT_EQ(where, " (VORMB.MB002 like '58%' ) AND (Q1.MQ002 like '%入库%' ) ");
  EXPECT_EQ(order, "MB001,MB002");
}

TEST_F(QueryDialog, ADetailConditionFindsTheSettingsWithSuchALine) {
  EXPECT_EQ(Query([](vorn::TQBEForm* q) {
              q->ExtPageControl1->SetActivePageIndex(1);
              q->chkBody->SetChecked(true);
              q->chkBodyClick(q->chkBody);
              q->Memo2->Lines()->SetText("VORMC.MC003 = 'D04'");
            }),
            (std::vector<AnsiString>{"5101"}));
  EXPECT_NE(where.find(" select count(*) FROM ..VORMC VORMC"), AnsiString::npos);
}

}  // namespace
