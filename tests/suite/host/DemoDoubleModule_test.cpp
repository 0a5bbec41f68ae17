// End to end over the demo database through the in-process application server: a master-detail data
// module adds a journal-entry setting with its department lines (the lines keyed by placeholders until
// the save brings them in step), saves master and lines in one apply, and saves a changed line of a
// stored setting through its master.
#include <gtest/gtest.h>

#include "framework/data/dmDouble.h"
#include "platform/db/FieldClasses.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "tests/framework/data/TestModule.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;

namespace {

// The journal-entry settings as a master-detail module: a few persistent master fields and the lines.
class TSettingsDouble : public vorn::TdmDouble {
public:
  explicit TSettingsDouble(xkv::TComponent* owner) : vorn::TdmDouble(owner) {
    cdsMain->SetProviderName("pvdMain");
    struct Column {
      const char* Name;
      int Size;
    };
    for (Column c : {Column{"MB001", 2}, Column{"MB002", 4}, Column{"MB003", 4}, Column{"MB019", 255}})
      fakes::AddPersistentField<xkv::TStringField>(this, cdsMain, c.Name, c.Size);
    fakes::AddSystemFields(this, cdsMain);
    cdsBody1->SetDataSetField(fakes::AddPersistentField<xkv::TDataSetField>(this, cdsMain, "qryBody"));
  }
};

class DemoDoubleModule : public ::testing::Test {
protected:
  void SetUp() override {
    xkv::DialogService().Reset();
    database = hosttest::WriteDemoInstallation(folder, "127.0.0.1", 211);
    hosttest::RegisterDemoServers();
    form = xkv::New<xkv::TForm>(xkv::Application());
    module = hosttest::ConnectedDemoModule<TSettingsDouble>(form, "U01");
    ASSERT_NE(module, nullptr);
    // The departments are typed, not numbered.
    module->SetDetailAutoKey(false);
  }
  void TearDown() override {
    form->Free();
    hosttest::UnregisterDemoServers();
    xkv::DialogService().Reset();
  }
  // "MC001 MC002 MC003 MC005" of the stored lines of the setting, in department order.
  std::vector<AnsiString> StoredLines(const AnsiString& type) const {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadOnly);
    suite::appserver::TSqlStatement st =
        db.Prepare("SELECT MC001, MC002, MC003, MC005 FROM VORMC WHERE MC002 = '" + type + "' ORDER BY MC003");
    std::vector<AnsiString> lines;
    while (st.Step()) lines.push_back(st.Text(0) + " " + st.Text(1) + " " + st.Text(2) + " " + st.Text(3));
    return lines;
  }
  void SetLine(const char* name, const char* value) { module->cdsBody1->FieldByName(name)->SetAsString(value); }

  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  AnsiString database;
  xkv::TForm* form = nullptr;
  TSettingsDouble* module = nullptr;
};

TEST_F(DemoDoubleModule, ANewSettingIsSavedWithItsLinesUnderItsOwnKey) {
  EXPECT_EQ(module->DetailKeys, "MC001,MC002,MC003");
#if XKV_EDITION >= 9
  EXPECT_TRUE(module->cdsBodyColor->Active()) << "the lines' colours are nested in the masters' colours";
#endif
  module->cdsMain->Append();
  for (const char* department : {"D01", "D02"}) {
    module->cdsBody1->Append();
    EXPECT_EQ(module->cdsBody1->FieldByName("MC001")->AsString(), "~~");
    EXPECT_EQ(module->cdsBody1->FieldByName("MC002")->AsString(), "~~~~");
    SetLine("MC003", department);
    SetLine("MC005", "new");
    module->cdsBody1->Post();
  }
  module->cdsMain->FieldByName("MB001")->SetAsString("Y4");
  module->cdsMain->FieldByName("MB002")->SetAsString("5999");
  module->cdsMain->Post();

  // The save of the master-detail form: keys in step with the master posted, then one apply.
  module->cdsMain->Edit();
  module->SyncDetailKeys();
  module->cdsMain->Post();
  ASSERT_TRUE(module->ApplyDataSet(module->cdsMain));
  EXPECT_EQ(StoredLines("5999"), (std::vector<AnsiString>{"Y4 5999 D01 new", "Y4 5999 D02 new"}));
  EXPECT_TRUE(StoredLines("~~~~").empty());

  // A changed line marks its stored setting changed and is saved with it.
  module->cdsBody1->First();
  module->cdsBody1->Edit();
  SetLine("MC005", "changed");
  module->cdsBody1->Post();
  EXPECT_EQ(module->cdsMain->State(), xkv::dsEdit);
  ASSERT_TRUE(module->ApplyDataSet(module->cdsMain));
  EXPECT_EQ(StoredLines("5999"), (std::vector<AnsiString>{"Y4 5999 D01 changed", "Y4 5999 D02 new"}));
}

}  // namespace
