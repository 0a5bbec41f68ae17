// End to end over the demo database: a data module derived from TdmBase opens the journal-entry
// settings (VORMB with the VORMC lines nested) through the in-process application server and through
// the socket server alike, checks the base-data limits of the lines, and takes its number formats
// from the host: NUMFD through the validator, CMSMF and the user-defined store through the counter.
#include <gtest/gtest.h>

#include <thread>

#include "framework/data/dmBase.h"
#include "platform/com/ComObj.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "suite/appserver/AppServer.h"
#include "suite/appserver/SocketServer.h"
#include "suite/host/Manager.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;
using xkv::Variant;
using xkv::VarArrayOf;

namespace {

using hosttest::TSettingsModule;

// Runs each test twice over a freshly written demo installation, once with the application server
// in process and once through a socket server on its own thread; the test parameter is the server
// address that decides which. SetUp prepares servers and settings, and the tests then call Connect
// for a form, its brokers and a connected module. The packet test changes the database before it
// connects, so that the new size is in place when the module opens.
class DemoDataModule : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    xkv::DialogService().Reset();
    AnsiString address = GetParam();
    int port = 211;
    if (address != "127.0.0.1") {
      AnsiString file = folder / "server/DEMO.db";
      sockets.Serve(suite::appserver::kAppServerProgId,
                    [file] { return std::make_shared<suite::appserver::TAppServer>(file); });
      sockets.Serve("PickwinS.Class1", [] { return std::make_shared<xkv::TAutoObject>(); });
      // Port 0 lets the system pick a free one. The number returned goes into the settings files,
      // so listening has to come before WriteDemoInstallation.
      port = sockets.Listen(address, 0);
      acceptor = std::thread([this] { sockets.Run(); });
    }
    hosttest::WriteDemoInstallation(folder, address, port);
    hosttest::RegisterDemoServers();
  }
  void TearDown() override {
    // The form owns brokers and module, so freeing it first ends the client while the server still
    // runs. Stop then comes before join, which would otherwise wait for Run without end.
    if (form) form->Free();
    if (acceptor.joinable()) {
      sockets.Stop();
      acceptor.join();
    }
    hosttest::UnregisterDemoServers();
    xkv::DialogService().Reset();
  }
  // Each step needs the one before: brokers bound to the user, system information loaded, then the
  // module given its brokers and connected. The checks are EXPECT because ASSERT cannot be used in
  // a function that returns a value, so after a failure the steps go on and the module is still
  // returned.
  TSettingsModule* Connect(const AnsiString& user) {
    form = xkv::New<xkv::TForm>(xkv::Application());
    brokers = xkv::New<vorn::TBrokers>(form);
    EXPECT_TRUE(hosttest::BindDemoBroker(brokers, user));
    EXPECT_TRUE(brokers->LoadSysInfo());
    auto* module = xkv::New<TSettingsModule>(form);
    module->Brokers = brokers;
    EXPECT_TRUE(module->ConnectServer());
    return module;
  }

  // Declared first because registry is built from it; members are destroyed in reverse, so the
  // folder outlives registry and sockets.
  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  suite::appserver::TSocketServer sockets{hosttest::DemoServerSettings()};
  std::thread acceptor;
  xkv::TForm* form = nullptr;
  vorn::TBrokers* brokers = nullptr;
};

TEST_P(DemoDataModule, OpensTheSettingsWithTheirLinesAndChecksTheLimits) {
  TSettingsModule* module = Connect("U03");
  EXPECT_EQ(module->IsLocalServer(), AnsiString(GetParam()) == "127.0.0.1");
  ASSERT_TRUE(module->cdsMain->Active());
  EXPECT_EQ(module->cdsMain->PacketRecords(), 40);
  EXPECT_EQ(module->cdsMain->RecordCount(), 4);
  EXPECT_EQ(module->ServerRecordCount, 4);
  EXPECT_EQ(module->MasterTable, "VORMB");
  EXPECT_EQ(module->KeyFields, "MB001,MB002");
  EXPECT_EQ(module->MasterSelect, "Q1.MQ002 MB002C, Q2.MQ002 MB003C, A1.MA002 MB006C, A2.MA002 MB007C, A3.MA002 MB012C");
  EXPECT_EQ(module->DetailJoin.substr(0, 27), " left join CMSME E1 on E1.M");
  EXPECT_EQ(module->cdsMain->FieldByName("MB002")->AsString(), "5101");
  EXPECT_EQ(module->cdsBody1->RecordCount(), 3);
#if XKV_EDITION >= 9
  EXPECT_TRUE(module->cdsMainColor->Active());
#endif

  // U03's group may use the departments D01 and D02 only: the line of D04 is refused.
  AnsiString denied;
  EXPECT_FALSE(module->CheckDataPermission(module->cdsBody1, "D11", denied));
  // The key of the refused line, its parts joined by hyphens and D04 followed by three blanks. The
  // cursor is left on that line.
  EXPECT_EQ(denied, "Y4-5101-D04   ");
  EXPECT_EQ(module->cdsBody1->FieldByName("MC003")->AsString(), "D04");
}

TEST_P(DemoDataModule, RecordsComeInPacketsOfTheServersSize) {
  {
    // The inner block closes this connection before the module connects, so the size of 3 is
    // stored by then.
    suite::appserver::TSqlDatabase db(folder / "server/DEMO.db", suite::appserver::TSqlDatabase::dmReadWrite);
    db.Execute("UPDATE ADMMS SET MS004 = '3' WHERE MS003 = 'MAX_RECORD'");
  }
  TSettingsModule* module = Connect("U01");
  EXPECT_EQ(module->cdsMain->PacketRecords(), 3);
  // Three of the four settings come at first; the fourth, 5802, arrives once the cursor goes past
  // them.
  EXPECT_EQ(module->cdsMain->RecordCount(), 3);
  module->cdsMain->Last();
  module->cdsMain->Next();
  module->cdsMain->Next();  // past the last fetched record: the next packet
  EXPECT_EQ(module->cdsMain->RecordCount(), 4);
  EXPECT_EQ(module->cdsMain->FieldByName("MB002")->AsString(), "5802");
  EXPECT_EQ(module->cdsBody1->RecordCount(), 0);
}

TEST_P(DemoDataModule, NumberFormatsComeFromTheHostsDefinitionsAndTheUsersStore) {
  TSettingsModule* module = Connect("U01");
  module->LoadNumberFieldDefs("VORMB");
  EXPECT_EQ(module->NumberFieldDefs->Values("UDF51"), "16.4");
  EXPECT_EQ(module->NumberFieldDefs->Values("FLAG"), "3.0");
  EXPECT_EQ(module->GetCurrencyDecimals("USD", vorn::cdtUnitCost), 5);
  EXPECT_EQ(module->GetCurrencyDecimals("JPY", vorn::cdtMoney), 0);
  EXPECT_EQ(module->GetCurrencyDecimals("XXX", vorn::cdtMoney), -1);

  // The options dialog's text under the all-programs scope, one value laid over it for this program.
  auto set = [&](const AnsiString& scope, const AnsiString& path, const AnsiString& value) {
    return brokers->CallServerFunction("SetUserDefine", VarArrayOf({"DEMO", "U01", scope, path, value})).ToStr();
  };
  EXPECT_EQ(set("********************", ".",
                "<NumberFieldsSetting Enabled=\"True\">  <QuantityFieldAutoZero>True</QuantityFieldAutoZero>  "
                "<QuantityFieldThousand>False</QuantityFieldThousand>  <MoneyFieldAutoZero>True</MoneyFieldAutoZero>  "
                "<MoneyFieldThousand>True</MoneyFieldThousand></NumberFieldsSetting>"),
            "");
  // The path names one value inside the text stored above. MoneyFieldAutoZero is True for all
  // programs and False for VORN74, so the module reads False, while the three values not
  // overridden still come from the wider scope.
  EXPECT_EQ(set("VORN74", "NumberFieldsSetting/MoneyFieldAutoZero", "False"), "");
  module->LoadNumberDisplaySettings();
  EXPECT_TRUE(module->QuantityFieldAutoZero);
  EXPECT_FALSE(module->QuantityFieldThousand);
  EXPECT_FALSE(module->MoneyFieldAutoZero);
  EXPECT_TRUE(module->MoneyFieldThousand);
}

// Both are loopback addresses, so the socket case stays on this machine too, though only the first
// counts as a local server.
INSTANTIATE_TEST_SUITE_P(InProcessAndSocket, DemoDataModule, ::testing::Values("127.0.0.1", "127.0.0.2"));

}  // namespace
