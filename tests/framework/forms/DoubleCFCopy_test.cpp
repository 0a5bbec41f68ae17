// Copy of documents over the demo company's journal-entry settings and their department lines, served
// by the in-process application server: which fields a copy leaves out, a stored setting copied into
// a new one (new keys and stamps, the values and lines of the source), and the master marked changed
// once by the copied lines, also when a line fails.
#include "framework/forms/DoubleCFCopy.h"

#include <gtest/gtest.h>

#include "platform/db/FieldClasses.h"
#include "platform/ui/Forms.h"
#include "tests/framework/data/TestModule.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;
using xkv::Variant;

namespace {

TEST(CopyFields, KeysAndSystemFieldsAreLeftOutByTheirWholeNames) {
  struct Case {
    const char* Field;
    const char* Keys;
    bool Excluded;
  } cases[] = {
      {"MB001", "MB001,MB002", true},
      {"mb002", "MB001, MB002", true},
      {"MB00", "MB001,MB002", false},
      {"B001", "MB001,MB002", false},
      {"MC003", "MC001,MC002,MC003 DESC", true},
      {"MB019", "MB001,MB002", false},
      {"CREATOR", "", true},
      {"FLAG", "MB001", true},
      {"MODI_DATE", "MB001", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vorn::IsCopyExcludedField(c.Field, c.Keys), c.Excluded) << c.Field << " of " << c.Keys;
}

// The settings as a master-detail module; it counts how often a line marks the master changed.
class TSettingsDouble : public vorn::TdmDouble {
public:
  explicit TSettingsDouble(xkv::TComponent* owner) : vorn::TdmDouble(owner) {
    cdsMain->SetProviderName("pvdMain");
    for (const char* name : {"MB001", "MB002", "MB003", "MB005", "MB006", "MB019"})
      fakes::AddPersistentField<xkv::TStringField>(this, cdsMain, name, 255);
    fakes::AddSystemFields(this, cdsMain);
    cdsBody1->SetDataSetField(fakes::AddPersistentField<xkv::TDataSetField>(this, cdsMain, "qryBody"));
  }
  void TouchMaster() override {
    ++Touches;
    vorn::TdmDouble::TouchMaster();
  }
  int Touches = 0;
};

class DocumentCopy : public hosttest::DemoServerTest {
protected:
  void SetUp() override {
    DemoServerTest::SetUp();
    form = xkv::New<xkv::TForm>(xkv::Application());
    module = hosttest::ConnectedDemoModule<TSettingsDouble>(form, "U01");
    ASSERT_NE(module, nullptr);
    module->SetDetailAutoKey(false);
  }
  void TearDown() override {
    form->Free();
    DemoServerTest::TearDown();
  }
  // The source setting's head and lines read as the copy reads them; the lines' department is kept
  // so that they can be saved without typing it.
  void ReadSource(const char* type) {
    ASSERT_TRUE(module->cdsMain->Locate("MB002", Variant(type)));
    head = vorn::ReadCopyRow(module->cdsMain, [&](xkv::TField* f, Variant& v) {
      v = vorn::DefaultCopyValue(f, "MB001,MB002");
    });
    std::vector<Variant> rows;
    for (module->cdsBody1->First(); !module->cdsBody1->Eof(); module->cdsBody1->Next())
      rows.push_back(vorn::ReadCopyRow(module->cdsBody1, [&](xkv::TField* f, Variant& v) {
        v = vorn::DefaultCopyValue(f, "MC001,MC002");
      }));
    rows.emplace_back();  // the empty element after the lines
    lines = xkv::VarArrayOf(rows);
  }
  std::vector<AnsiString> Rows(const AnsiString& sql) const {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadOnly);
    suite::appserver::TSqlStatement st = db.Prepare(sql);
    std::vector<AnsiString> rows;
    while (st.Step()) {
      AnsiString row;
      for (int i = 0; i < st.ColumnCount(); ++i) {
        if (i) row += '|';
        row += st.Text(i);
      }
      rows.push_back(row);
    }
    return rows;
  }

  xkv::TForm* form = nullptr;
  TSettingsDouble* module = nullptr;
  Variant head, lines;
};

TEST_F(DocumentCopy, ASettingCopiedIntoANewOneKeepsItsValuesAndLinesUnderNewKeysAndStamps) {
  ReadSource("5101");
  module->cdsMain->Append();
  vorn::WriteCopyRow(module->cdsMain, head);
  EXPECT_TRUE(module->cdsMain->FieldByName("MB002")->AsString().empty()) << "keys are not copied";
  module->cdsMain->FieldByName("MB001")->SetAsString("Y4");
  module->cdsMain->FieldByName("MB002")->SetAsString("5999");
  vorn::WriteCopyBody(module, lines, {});
  EXPECT_EQ(module->Touches, 1) << "the lines mark the master changed once";
  EXPECT_TRUE(module->TouchMasterOn);
  module->cdsMain->Post();
  module->cdsMain->Edit();
  module->SyncDetailKeys();
  module->cdsMain->Post();
  ASSERT_TRUE(module->ApplyDataSet(module->cdsMain));

  const char* head = "SELECT MB003, MB005, MB006, MB019, CREATOR FROM VORMB WHERE MB002 = '";
  EXPECT_EQ(Rows(AnsiString(head) + "5999'"), Rows(AnsiString(head) + "5101'"));
  EXPECT_NE(Rows("SELECT CREATE_DATE FROM VORMB WHERE MB002 = '5999'"),
            Rows("SELECT CREATE_DATE FROM VORMB WHERE MB002 = '5101'"));
  const char* body = "SELECT MC001, MC003, MC004, MC005, MC006 FROM VORMC WHERE MC002 = '";
  EXPECT_EQ(Rows(AnsiString(body) + "5999' ORDER BY MC003"), Rows(AnsiString(body) + "5101' ORDER BY MC003"));
  EXPECT_EQ(Rows(AnsiString(body) + "5999'").size(), 3u);
  EXPECT_EQ(Rows("SELECT DISTINCT CREATOR, CAST(FLAG AS INTEGER) FROM VORMC WHERE MC002 = '5999'"),
            (std::vector<AnsiString>{"U01|1"}))
      << "the lines are stamped as new ones of the copying user";
}

TEST_F(DocumentCopy, ALineThatFailsKeepsTheLinesBeforeItAndRestoresTheFlag) {
  ReadSource("5101");
  module->cdsMain->Append();
  vorn::TCopyLineSteps steps;
  steps.AfterLineValues = [](int line) {
    if (line == 1) throw xkv::Exception("refused line");
  };
  EXPECT_THROW(vorn::WriteCopyBody(module, lines, steps), xkv::Exception);
  EXPECT_TRUE(module->TouchMasterOn);
  EXPECT_EQ(module->Touches, 0) << "the failing line was not the last";
  module->cdsBody1->Cancel();
  EXPECT_EQ(module->cdsBody1->RecordCount(), 1);
}

}  // namespace
