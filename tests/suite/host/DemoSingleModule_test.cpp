// End to end over the demo database through the in-process application server: a single data module
// of the journal-entry settings saves a new setting numbered by the server, carries its values over
// to the next one, and computes user-defined fields from the demo definitions.
#include <gtest/gtest.h>

#include "framework/data/AppServerIntf.h"
#include "framework/data/dmSingle.h"
#include "platform/db/FieldClasses.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;
using xkv::Variant;
using xkv::VarArrayOf;

namespace {

// The settings form as the single data module sees it. Its user-field definitions are read from the
// demo company's definition tables, related fields by the name after the table name.
class TDemoForm : public xkv::TForm, public vorn::IDocumentForm, public vorn::ISingleDocumentForm {
public:
  explicit TDemoForm(xkv::TComponent* owner) : xkv::TForm(owner) {}
  // The form is never modifying, so Adding alone decides its state: IsAdding and IsBrowsing are
  // exact opposites, and a test switches between them by setting that one flag before it appends.
  bool IsModifying() override { return false; }
  void ApplyRecordRights(xkv::TDataSet*) override {}
  bool CheckRequired(xkv::TDataSet*) override { return true; }
  bool IsAdding() override { return Adding; }
  bool IsBrowsing() override { return !Adding; }
  void UnselectAllHead() override {}
  bool IsHeadRecordSelected() override { return false; }
  bool ColumnSortingOn() override { return true; }
  // Empty until the test copies the server's number into DocNo after a save.
  AnsiString NewDocNo() override { return DocNo; }
  vorn::TMT_Doc* GetFormatDocument() override { return nullptr; }
#if XKV_EDITION >= 9
  AnsiString StartCondition() override { return ""; }
  bool IsColorManage() override { return false; }
  vorn::TColorComponents* ColorComponents() override { return nullptr; }
  AnsiString LastWhere() override { return ""; }
  AnsiString LastOrder() override { return ""; }
  bool OpenColorData(const AnsiString&, const AnsiString&) override { return false; }
  bool OpenColorDataForCurrent() override { return false; }
  Variant GetKeyValues() override { return Variant(); }
  AnsiString ExtractProgramID() override { return "VORN74"; }
  // Answers a list the caller owns, which is empty but never null when the query brings no rows.
  // The conditions on the TL columns in the WHERE part also drop programs for which the LEFT JOIN
  // finds no definition.
  std::unique_ptr<vorn::TUDFFields> LoadUserFieldDefinitions(const AnsiString& ProgramID, const AnsiString& Area,
                                                             const AnsiString& RelatedFilter) override {
    // "N" asks for the definitions without a related field; every other value gets those that have
    // one.
    AnsiString filter = RelatedFilter == "N" ? "TL012 = ''" : "TL012 <> ''";
    Variant rows = Brokers->CallServerFunction(
        "SimpleSql", VarArrayOf({"SELECT TL006,TL013,TL012 FROM $$ADMTK ADMTK LEFT JOIN $$ADMTL ADMTL ON TK001 = TL001 "
                                 "AND TL010 = 'Y' WHERE " + filter + " AND TK003 = 'Y' AND TL005 = '" + Area +
                                     "' AND TL003 = '" + ProgramID + "' ORDER BY TL011",
                                 "TL006,TL013,TL012", "DEMO", "N"}));
    auto fields = std::make_unique<vorn::TUDFFields>();
    // A result that is no array ends the loop at once. The upper bound is inclusive, so a single
    // row has the bound 0 and gives one pass. The columns follow the order of the SELECT: TL006,
    // TL013, TL012.
    for (int i = 0; rows.IsArray() && i <= rows.HighBound(1); ++i) {
      vorn::TUDFField* udf = fields->Add();
      udf->FieldName = rows[i][0].ToStr();
      udf->QueryText = rows[i][1].ToStr();
      AnsiString related = rows[i][2].ToStr();
      if (related.empty()) continue;
      vorn::TUDFRelatedField* item = udf->RelatedFields->Add();
      item->FieldName = related;
      // The table name is cut off at the dot, so VORMB.MB006 looks up MB006 in the master data
      // set. Module must be set by then.
      item->Field = Module->cdsMain->FindField(related.substr(related.find('.') + 1));
    }
    return fields;
  }
#endif
  // Both pointers are borrowed: the objects are created with this form as their owner.
  vorn::TBrokers* Brokers = nullptr;
  vorn::TdmSingle* Module = nullptr;
  bool Adding = false;
  AnsiString DocNo;
};

class DemoSingleModule : public ::testing::Test {
protected:
  // The order matters: the files exist before the servers are registered, and the broker is bound
  // and has its system information before the module connects. A failed ASSERT here skips the test
  // body but TearDown still runs.
  void SetUp() override {
    xkv::DialogService().Reset();
    hosttest::WriteDemoInstallation(folder, "127.0.0.1", 211);
    hosttest::RegisterDemoServers();
    form = xkv::New<TDemoForm>(xkv::Application());
    form->Brokers = xkv::New<vorn::TBrokers>(form);
    ASSERT_TRUE(hosttest::BindDemoBroker(form->Brokers, "U01"));
    ASSERT_TRUE(form->Brokers->LoadSysInfo());
    module = xkv::New<hosttest::TDemoSingleModule>(form);
    // Set before connecting, because LoadUserFieldDefinitions reaches the data set through it.
    form->Module = module;
    module->Brokers = form->Brokers;
    ASSERT_TRUE(module->ConnectServer());
  }
  // The form goes first, taking its broker and module along while the servers they use are still
  // registered. It is null when SetUp stopped early.
  void TearDown() override {
    if (form) form->Free();
    hosttest::UnregisterDemoServers();
    xkv::DialogService().Reset();
  }
  // Reads the database file through a read-only connection of its own, past the module and the
  // application server, so it shows what was really stored. Only the first column of the first row
  // is answered, and the marker text tells a missing row from an empty value.
  AnsiString Query(const AnsiString& sql) {
    suite::appserver::TSqlDatabase db(folder / "server/DEMO.db", suite::appserver::TSqlDatabase::dmReadOnly);
    suite::appserver::TSqlStatement st = db.Prepare(sql);
    return st.Step() ? st.Text(0) : AnsiString("<no row>");
  }
  xkv::TField* Field(const char* name) const { return module->cdsMain->FieldByName(name); }

  // Declared before registry, which is built from it and so is also destroyed before it.
  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  TDemoForm* form = nullptr;
  hosttest::TDemoSingleModule* module = nullptr;
};

TEST_F(DemoSingleModule, TheServerNumbersANewSettingAndItsValuesCarryOver) {
  // Names without values: the save fills them in, and the next Append writes them into the new
  // record.
  module->CarryOverList->SetText("MB003=\r\nMB019=");
  form->Adding = true;
  module->cdsMain->Append();
  module->SetAutoKey(true);
  EXPECT_EQ(module->AutoKeyField, "MB002");
  // MB002 is still empty when the record is saved, so it may not be required while the server does
  // the numbering.
  EXPECT_FALSE(Field("MB002")->Required());
  // The server has to be told before ApplyDataSet that it is to assign the number.
  vorn::SetIsSeq(module->AppServer, module->AutoKeyOn);
  Field("MB001")->SetAsString("Y4");
  Field("MB003")->SetAsString("9102");
  Field("MB019")->SetAsString("按单号编号");
  ASSERT_TRUE(module->ApplyDataSet(module->cdsMain));
  form->DocNo = vorn::WhatIs(module->AppServer, "SEQNO").ToStr();
  // One above 5802, the highest number among the seeded settings.
  EXPECT_EQ(form->DocNo, "5803");
  EXPECT_EQ(Query("SELECT MB019 FROM VORMB WHERE MB001 = 'Y4' AND MB002 = '5803'"), "按单号编号");
  AnsiString where;
  ASSERT_TRUE(module->BuildCurrentKeyWhere(where));
  EXPECT_EQ(where, "VORMB.MB001 = 'Y4' and VORMB.MB002 = '5803'");
  // Each saved value is followed by a blank in the list, yet the fields filled from it below read
  // back without one.
  EXPECT_EQ(module->CarryOverList->Text(), "MB003=9102 \r\nMB019=按单号编号 \r\n");

  module->cdsMain->Append();
  // Numbering holds for one record only; a new one starts with it off.
  EXPECT_FALSE(module->AutoKeyOn);
  EXPECT_EQ(Field("MB003")->AsString(), "9102");
  EXPECT_EQ(Field("MB019")->AsString(), "按单号编号");
  module->cdsMain->Cancel();
}

#if XKV_EDITION >= 9
TEST_F(DemoSingleModule, UserFieldsAreComputedFromTheDemoDefinitions) {
  form->Adding = true;
  // Append alone computes UDF01, whose definition has no related field.
  module->cdsMain->Append();
  EXPECT_EQ(Field("UDF01")->AsString(), "原材料") << "the header field without related fields";
  EXPECT_EQ(Field("UDF02")->AsString(), "") << "related fields are computed when they change";
  EXPECT_EQ(Field("UDF03")->AsString(), "") << "not in use";

  Field("MB006")->SetAsString("1405");
  std::unique_ptr<vorn::TUDFFields> related = form->LoadUserFieldDefinitions("VORN74", "Z01", "Y");
  ASSERT_EQ(related->Count(), 1);
  // The list stays owned by the test. With MB006 set to 1405, the query of UDF02 finds that
  // account's name.
  module->QueryUdfValues(module->cdsMain, related.get());
  EXPECT_EQ(Field("UDF02")->AsString(), "库存商品");
  module->cdsMain->Cancel();
}
#endif

}  // namespace
