// A demo installation in a test folder: the company database made by the demo scripts, the client
// settings naming the application server and holding the installation's key, and the registry file
// pointing at both.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "framework/data/Brokers.h"
#include "framework/data/dmBase.h"
#include "framework/data/dmSingle.h"
#include "platform/db/FieldClasses.h"
#include "platform/com/ComObj.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "suite/appserver/AppServer.h"
#include "suite/appserver/ServerSettings.h"
#include "suite/appserver/SqlDatabase.h"
#include "suite/host/Manager.h"
#include "support/DemoSingleForm.h"
#include "support/TempFolder.h"

namespace hosttest {

using xkv::AnsiString;

// Writes the demo company's database (schema, seed and look-up definitions) into the file.
inline void MakeDemoDatabase(const AnsiString& file) {
  suite::appserver::TSqlDatabase db(file, suite::appserver::TSqlDatabase::dmReadWrite);
  for (const char* script : {"schema.sql", "seed.sql", "lookups.sql"})
    db.ExecuteFile(AnsiString(XKV_SOURCE_DIR) + "/suite/demo/" + script);
}

// The installation's key, in the client settings and in DemoServerSettings.
constexpr const char* kDemoKey = "b7e15162a8ed4d1c9f3e0a2c6d4b8f10";

inline suite::appserver::TServerSettings DemoServerSettings() {
  suite::appserver::TServerSettings settings;
  settings.Key = kDemoKey;
  return settings;
}

// Writes the installation into the folder and answers the database file (folder/server/DEMO.db).
inline AnsiString WriteDemoInstallation(const testsupport::TempFolder& folder, const AnsiString& address, int port) {
  AnsiString database = folder / "server/DEMO.db";
  xkv::ForceDirectories(folder / "server/");
  MakeDemoDatabase(database);
  folder.Write("client/OrkestelC.ini",
               "[Server Information]\r\nComputerName=" + address + "\r\nServerPort=" + xkv::IntToStr(port) +
                   "\r\n\r\n[Security]\r\nKey=" + kDemoKey + "\r\n");
  folder.Write("registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\XKV\\Orkestel]\nClientPath=" + folder / "client/" +
                                   "\n\n[HKEY_CLASSES_ROOT\\COPNV01S.Class1]\nDatabase=" + database + "\n");
  return database;
}

// The in-process application server and an idle look-up server, registered for a test's life.
inline void RegisterDemoServers() {
  suite::appserver::RegisterAppServer();
  xkv::RegisterComServer("PickwinS.Class1", [] { return std::make_shared<xkv::TAutoObject>(); });
}

inline void UnregisterDemoServers() {
  xkv::RegisterComServer("COPNV01S.Class1", nullptr);
  xkv::RegisterComServer("PickwinS.Class1", nullptr);
}

// A test over a demo installation of its own with the in-process servers registered and the dialog
// service reset around it. A fixture that makes forms frees them before calling this TearDown.
class DemoServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    xkv::DialogService().Reset();
    database = WriteDemoInstallation(folder, "127.0.0.1", 211);
    RegisterDemoServers();
  }
  void TearDown() override {
    UnregisterDemoServers();
    xkv::DialogService().Reset();
  }

  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  AnsiString database;
};

// The broker speaks to the workbench's Manager as User of the demo company in the journal-entry
// settings program; true when the host's services are bound.
inline bool BindDemoBroker(vorn::TBrokers* Brokers, const AnsiString& User) {
  Brokers->Manager = xkv::Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000)));
  Brokers->UserID = User;
  Brokers->CompanyID = "DEMO";
  Brokers->DatabaseName = "DEMO";
  Brokers->ProgramID = "VORN74";
  return Brokers->BindServices();
}

// A data module of the class M owned by Owner, speaking as User through brokers of its own with the
// system information read, connected to the application server; nil when a step fails.
template <class M>
M* ConnectedDemoModule(xkv::TComponent* Owner, const AnsiString& User) {
  auto* brokers = xkv::New<vorn::TBrokers>(Owner);
  if (!BindDemoBroker(brokers, User) || !brokers->LoadSysInfo()) return nullptr;
  M* module = xkv::New<M>(Owner);
  module->Brokers = brokers;
  return module->ConnectServer() ? module : nullptr;
}

// A base data module of the journal-entry settings: the master rows with their lines nested as cdsBody1.
class TSettingsModule : public vorn::TdmBase {
public:
  explicit TSettingsModule(xkv::TComponent* owner) : vorn::TdmBase(owner) {
    cdsMain->SetProviderName("pvdMain");
    cdsBody1 = new xkv::TClientDataSet(this);
    cdsBody1->SetName("cdsBody1");
  }
  bool OpenData() override {
    bool opened = vorn::TdmBase::OpenData();
    cdsBody1->SetDataSetField(static_cast<xkv::TDataSetField*>(cdsMain->FieldByName("qryBody")));
    cdsBody1->Open();
    return opened;
  }
  xkv::TClientDataSet* cdsBody1 = nullptr;
};

// The settings data module: the persistent fields are those of the server's packet.
using TDemoSingleModule = demosingle::TdmDemoSingle;

}  // namespace hosttest
