// End to end over the demo database: a form's broker bound to the workbench's Manager, and a data
// module derived from TdmRadical connected to the in-process application server; it reads the
// server's parameters and its data, checks through the host's validator, saves with the FLAG row
// version, and shows a message by code from the host's message table.
#include <gtest/gtest.h>

#include "framework/data/dmRadical.h"
#include "platform/com/ComObj.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "suite/appserver/AppServer.h"
#include "suite/host/Manager.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;
using xkv::Variant;

namespace {

class TDemoModule : public vorn::TdmRadical {
public:
  explicit TDemoModule(xkv::TComponent* owner) : vorn::TdmRadical(owner) {
    cdsMain = new xkv::TClientDataSet(this);
    cdsMain->SetName("cdsMain");
    cdsMain->SetProviderName("pvdMain");
    cdsMain->SetRemoteServer(MIDAS);
    cdsMain->AfterEdit = xkv::Bind(this, &TDemoModule::Stamp);
  }
  bool IsLocalServer() override { return true; }
  void Stamp(xkv::TDataSet* ds) { StampAuditFields(ds); }
  xkv::TClientDataSet* cdsMain;
};

class DemoIntegration : public ::testing::Test {
protected:
  void SetUp() override {
    xkv::DialogService().Reset();
    hosttest::WriteDemoInstallation(folder, "127.0.0.1", 211);
    hosttest::RegisterDemoServers();
  }
  void TearDown() override {
    if (form) form->Free();
    hosttest::UnregisterDemoServers();
    xkv::DialogService().Reset();
  }

  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  xkv::TForm* form = nullptr;
};

TEST_F(DemoIntegration, AModuleConnectsReadsChecksSavesAndShowsHostMessages) {
  form = xkv::New<xkv::TForm>(xkv::Application());
  auto* brokers = xkv::New<vorn::TBrokers>(form);
  ASSERT_TRUE(hosttest::BindDemoBroker(brokers, "U01"));
  EXPECT_EQ(brokers->ProgramName, "分录设置作业");
  EXPECT_EQ(brokers->ProgramKind, 3) << "settings are saved with or without department lines";
  ASSERT_TRUE(brokers->LoadSysInfo());
  AnsiString separator;
  brokers->GetSysInfoValue("SYS002", separator);
  EXPECT_EQ(separator, "/");

  auto* module = xkv::New<TDemoModule>(form);
  module->Brokers = brokers;
  ASSERT_TRUE(module->ConnectServer());
  EXPECT_EQ(brokers->ServerParams->Values("M11_TABLE"), "VORMB");
  EXPECT_EQ(brokers->ServerParams->Values("USER_GROUP"), "G01");
  EXPECT_EQ(brokers->GetMaxRecord(), 40);
  brokers->UserGroup = brokers->ServerParams->Values("USER_GROUP");
  ASSERT_TRUE(module->cdsMain->Active());
  EXPECT_EQ(module->cdsMain->RecordCount(), 4);
  module->LoadServerDate();
  EXPECT_EQ(module->ServerDate.size(), 17u);

  // A field check through the host's validator, with the message from the host's table.
  xkv::TField* account = module->cdsMain->FieldByName("MB006");
  module->cdsMain->Edit();
  account->SetAsString("9999");
  Variant found;
  EXPECT_THROW(module->CheckField(account, "ACTMA", "06", Variant(), found, "E"), xkv::EAbort);
  EXPECT_EQ(xkv::DialogService().Records().back().Text, "MB006 输入的值不存在! ");
  account->SetAsString("1405");
  EXPECT_TRUE(module->CheckField(account, "ACTMA", "06", Variant(), found, "E"));
  EXPECT_EQ(found, xkv::VarArrayOf({"库存商品"}));

  // Saved with the row version: the server had FLAG 3 for the first setting.
  AnsiString key = module->cdsMain->FieldByName("MB002")->AsString();
  ASSERT_EQ(key, "5101");
  ASSERT_TRUE(module->ApplyDataSet(module->cdsMain));
  EXPECT_EQ(module->cdsMain->FieldByName("FLAG")->AsInteger(), 4);
  EXPECT_EQ(module->cdsMain->FieldByName("MODIFIER")->AsString(), "U01");
  Variant stored = brokers->CallServerFunction(
      "SimpleSql", xkv::VarArrayOf({"SELECT MB006, FLAG, MODIFIER FROM $$VORMB WHERE MB002 = '5101'", "", "DEMO", "N"}));
  EXPECT_EQ(stored[0][0], Variant("1405"));
  EXPECT_EQ(stored[0][1].AsInteger(), 4);
  EXPECT_EQ(stored[0][2], Variant("U01"));

  // A message by code.
  xkv::DialogService().QueueAnswer("OK");
  EXPECT_EQ(brokers->ShowMsg("W", "000004", {"存货会计科目"}), xkv::mrOk);
  EXPECT_EQ(xkv::DialogService().Records().back().Describe(),
            "MessageDlg mtWarning \"\": 存货会计科目 输入的值不存在, 是否继续?  [OK*,Cancel] -> OK");
}

}  // namespace
