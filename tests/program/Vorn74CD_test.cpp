// The journal-entry settings data module over the demo database through the in-process application
// server and the workbench's validator, owned by a small settings form: defaults, the checks of the
// header and the lines, code completion, the department switch and a save with lines.
#include "program/Vorn74CD.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/db/FieldClasses.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;
using xkv::Variant;
using Texts = std::vector<AnsiString>;

namespace {

// The settings form as the data module sees it: the split check box's state and the controls the
// split switches.
class TSettingsForm : public xkv::TForm, public vorn::IVorn74Form {
public:
  explicit TSettingsForm(xkv::TComponent* owner) : xkv::TForm(owner) {
    edMB007 = new xkv::TEdit(this);
    edMB012 = new xkv::TEdit(this);
    gdBody1 = new xkv::TPanel(this);
  }
  bool DepartmentSplitChecked() override { return Split; }
  xkv::TControl* DebitCounterEdit() override { return edMB007; }
  xkv::TControl* CreditCounterEdit() override { return edMB012; }
  xkv::TControl* DepartmentGrid() override { return gdBody1; }

  bool Split = false;
  xkv::TEdit* edMB007 = nullptr;
  xkv::TEdit* edMB012 = nullptr;
  xkv::TPanel* gdBody1 = nullptr;
};

class Vorn74Module : public hosttest::DemoServerTest {
protected:
  void TearDown() override {
    if (form) form->Free();
    DemoServerTest::TearDown();
  }
  // The module connected as U01; the company's code-completion mode SYS056 is set first.
  void Connect(const char* completionMode = "1") {
    Execute("UPDATE ADMMC SET MC003 = '" + AnsiString(completionMode) + "' WHERE MC002 = 'SYS056'");
    form = xkv::New<TSettingsForm>(xkv::Application());
    auto* brokers = xkv::New<vorn::TBrokers>(form);
    ASSERT_TRUE(hosttest::BindDemoBroker(brokers, "U01"));
    ASSERT_TRUE(brokers->LoadSysInfo());
    module = xkv::New<vorn::TdmVorn74>(form);
    module->Brokers = brokers;
    ASSERT_TRUE(module->ConnectServer());
    // As the settings form does: departments are typed, lines are not numbered.
    module->SetDetailAutoKey(false);
  }
  void Execute(const AnsiString& sql) const {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadWrite);
    db.Execute(sql);
  }
  Texts Query(const AnsiString& sql, int columns) const {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadOnly);
    suite::appserver::TSqlStatement st = db.Prepare(sql);
    Texts rows;
    while (st.Step()) {
      AnsiString row;
      for (int i = 0; i < columns; ++i) {
        if (i) row += ' ';
        row += st.Text(i);
      }
      rows.push_back(row);
    }
    return rows;
  }
  // Goes to the stored setting of the document type.
  void Locate(const char* type) {
    ASSERT_TRUE(module->cdsMain->Locate("MB002", Variant(type)));
  }
  xkv::TField* Master(const char* name) const { return module->cdsMain->FieldByName(name); }
  xkv::TField* Line(const char* name) const { return module->cdsBody1->FieldByName(name); }
  Texts Column(const char* name) const {
    Texts values;
    for (module->cdsBody1->First(); !module->cdsBody1->Eof(); module->cdsBody1->Next())
      values.push_back(Line(name)->AsString());
    return values;
  }

  TSettingsForm* form = nullptr;
  vorn::TdmVorn74* module = nullptr;
};

// A value typed into a field: taken with its name field filled, or refused with a message whose text
// begins with Message, the field keeping its previous value.
struct FieldCase {
  const char* Field;
  const char* Value;
  const char* NameField;
  const char* Name;     // the name field afterwards
  const char* Message;  // nullptr: taken without a message
};

void Expect(const FieldCase& c, xkv::TDataSet* dataSet) {
  SCOPED_TRACE(AnsiString(c.Field) + "=" + c.Value);
  const size_t boxesBefore = xkv::DialogService().Records().size();
  xkv::TField* field = dataSet->FieldByName(c.Field);
  AnsiString before = field->AsString();
  if (c.Message) {
    EXPECT_THROW(field->SetAsString(c.Value), xkv::EAbort);
    EXPECT_EQ(field->AsString(), before);
    EXPECT_EQ(xkv::DialogService().Records().size(), boxesBefore + 1);
    EXPECT_EQ(xkv::DialogService().Records().back().Text.rfind(c.Message, 0), 0u)
        << xkv::DialogService().Records().back().Text;
  } else {
    field->SetAsString(c.Value);
    EXPECT_EQ(field->AsString(), c.Value);
    EXPECT_EQ(xkv::DialogService().Records().size(), boxesBefore);
  }
  EXPECT_EQ(dataSet->FieldByName(c.NameField)->AsString(), c.Name);
}

// ------------------------------------------------------------------ defaults

TEST_F(Vorn74Module, ANewSettingAndItsLinesStartWithTheirDefaults) {
  Connect();
  EXPECT_EQ(module->cdsMain->RecordCount(), 4);
  module->cdsMain->Append();
  const std::pair<const char*, const char*> defaults[] = {
      {"MB001", "Y4"}, {"MB048", "1"}, {"MB005", "N"}, {"MB020", "1"}, {"MB021", "Y"}, {"MB007", ""}};
  for (const auto& [name, value] : defaults) EXPECT_EQ(Master(name)->AsString(), value) << name;
  // Lines of a new setting hold key placeholders until the save; lines of a stored one take its keys.
  module->cdsBody1->Append();
  EXPECT_EQ(Line("MC001")->AsString(), "~~");
  EXPECT_EQ(Line("MC002")->AsString(), "~~~~");
  module->cdsBody1->Cancel();
  module->cdsMain->Cancel();
  Locate("5102");
  module->cdsMain->Edit();
  module->cdsBody1->Append();
  EXPECT_EQ(Line("MC001")->AsString() + Line("MC002")->AsString(), "Y45102");
}

TEST_F(Vorn74Module, TheRecordsAreDeclaredWithTheirLabelsAndEditors) {
  Connect();
  EXPECT_EQ(Master("MB002")->DisplayLabel(), "单别");
  EXPECT_EQ(Master("MB007")->DisplayLabel(), "对方会计科目(借方)");
  EXPECT_FALSE(Master("MB012")->Visible());
  EXPECT_FALSE(Master("UDF62")->Visible());
  EXPECT_EQ(Master("MB019")->DisplayWidth(), 20);
  EXPECT_EQ(Line("MC003")->DisplayLabel(), "部门编号");
  EXPECT_TRUE(Line("MC004C")->ReadOnly());
  EXPECT_EQ(module->cdsBody1->ControlType()->Strings(3), "MC006;CustomEdit;cboMC004G");
  EXPECT_EQ(module->cdsMain->ControlType()->Strings(1), "MB005;CheckBox;Y;N");
  EXPECT_EQ(module->MIDAS->ServerName, "COPNV01S.Class1");
}

// ------------------------------------------------------------------ checks

TEST_F(Vorn74Module, HeaderValuesAreCheckedAgainstTheDemoCompany) {
  Connect();
  module->cdsMain->Append();
  const FieldCase cases[] = {
      {"MB002", "5901", "MB002C", "库存调整单", nullptr},
      {"MB002", "9101", "MB002C", "", "单别不存在或性质不符!"},  // a voucher type, not nature Y4
      {"MB002", "5101", "MB002C", "领料单", "单别 资料重复!"},   // already set up
      {"MB003", "9102", "MB003C", "转账凭证", nullptr},
      {"MB003", "5102", "MB003C", "转账凭证", "单别不存在或性质不符!"},
      {"MB006", "1405", "MB006C", "库存商品", nullptr},
      {"MB006", "9999", "MB006C", "库存商品", "会计科目不存在或不可用于该部门!"},
      {"MB006", "", "MB006C", "", nullptr},
      {"MB007", "6401", "MB007C", "主营业务成本", nullptr},
      {"MB007", "7777", "MB007C", "主营业务成本", "会计科目不存在或不可用于该部门!"},
      {"MB012", "1403", "MB012C", "原材料", nullptr},
      {"MB012", "", "MB012C", "", nullptr},
  };
  for (const FieldCase& c : cases) Expect(c, module->cdsMain);
}

TEST_F(Vorn74Module, LineValuesAreCheckedWithTheLinesDepartment) {
  Connect();
  Locate("5101");  // lines D01, D02, D04
  module->cdsMain->Edit();
  module->cdsBody1->Append();
  const FieldCase newLine[] = {
      {"MC003", "D02", "MC003C", "", "部门编号 资料重复!"},
      {"MC003", "D09", "MC003C", "", "部门编号 输入的值不存在!"},
      {"MC003", "D05", "MC003C", "财务部", nullptr},
      {"MC004", "6602", "MC004C", "管理费用", nullptr},  // kept for D01 and D05
      {"MC004", "6601", "MC004C", "管理费用", "会计科目不存在或不可用于该部门!"},
      {"MC006", "1403", "MC006C", "原材料", nullptr},   // for every department
      {"MC006", "5001", "MC006C", "原材料", "会计科目不存在或不可用于该部门!"},
      {"MC004", "", "MC004C", "", nullptr},
  };
  for (const FieldCase& c : newLine) Expect(c, module->cdsBody1);
  module->cdsBody1->Post();

  // The account refused for D05 passes on the line of D04.
  ASSERT_TRUE(module->cdsBody1->Locate("MC003", Variant("D04")));
  module->cdsBody1->Edit();
  Expect({"MC004", "6601", "MC004C", "销售费用", nullptr}, module->cdsBody1);
}

TEST_F(Vorn74Module, TypedAccountBeginningsAreCompletedByTheLinesDepartment) {
  Connect("0");
  module->cdsMain->Append();
  Master("MB006")->SetText("64");
  EXPECT_EQ(Master("MB006")->AsString(), "6401");
  EXPECT_EQ(Master("MB006C")->AsString(), "主营业务成本");
  xkv::DialogService().QueueChoice("1405");  // 1403 and 1405 begin with 14: the user picks
  Master("MB012")->SetText("14");
  EXPECT_EQ(Master("MB012")->AsString(), "1405");
  module->cdsMain->Cancel();

  Locate("5101");
  module->cdsMain->Edit();
  for (const auto& [department, account] : {std::pair{"D01", "6602"}, std::pair{"D04", "6601"}}) {
    ASSERT_TRUE(module->cdsBody1->Locate("MC003", Variant(department)));
    module->cdsBody1->Edit();
    Line("MC006")->SetText("66");
    EXPECT_EQ(Line("MC006")->AsString(), account) << department;
    module->cdsBody1->Post();
  }
}

TEST_F(Vorn74Module, CodesAreTakenWholeWhenTheCompanySaysSo) {
  Connect("1");
  module->cdsMain->Append();
  Master("MB006")->SetText("1405");
  EXPECT_EQ(Master("MB006C")->AsString(), "库存商品");
  EXPECT_THROW(Master("MB007")->SetText("64"), xkv::EAbort);
  EXPECT_EQ(Master("MB007")->AsString(), "");
}

// ------------------------------------------------------------------ department switch

TEST_F(Vorn74Module, SwitchingTheSplitOnClearsTheHeadersCounterAccountsAndOpensTheLines) {
  Connect();
  Locate("5102");  // counter accounts 5001 and 1403
  module->cdsMain->Edit();
  form->Split = true;
  Master("MB005")->SetAsString("Y");
  for (const char* name : {"MB007", "MB007C", "MB012", "MB012C"}) EXPECT_EQ(Master(name)->AsString(), "") << name;
  EXPECT_FALSE(form->edMB007->Enabled());
  EXPECT_EQ(form->edMB012->Color(), xkv::clBtnFace);
  EXPECT_TRUE(form->gdBody1->Enabled());
}

TEST_F(Vorn74Module, SwitchingTheSplitOffDeletesExactlyTheLinesWithDepartments) {
  Connect();
  Locate("5101");
  module->cdsMain->Edit();
  module->cdsBody1->Append();
  Line("MC005")->SetAsString("no department");
  module->cdsBody1->Post();
  Texts departments = Column("MC003");
  std::sort(departments.begin(), departments.end());
  ASSERT_EQ(departments, (Texts{"", "D01", "D02", "D04"}));

  form->Split = false;
  module->ApplyDepartmentMode();
  EXPECT_EQ(Column("MC005"), Texts{"no department"});
  EXPECT_TRUE(form->edMB007->Enabled());
  EXPECT_EQ(form->edMB012->Color(), 0xAFFFFF);
  EXPECT_FALSE(form->gdBody1->Enabled());
}

TEST_F(Vorn74Module, ABrowsedSettingKeepsItsLinesWhenTheSplitIsOff) {
  Connect();
  Locate("5101");
  // The form calls the switch after a modify that was refused: the setting is still browsed.
  form->Split = false;
  module->ApplyDepartmentMode();
  EXPECT_EQ(Column("MC003"), (Texts{"D01", "D02", "D04"}));
  EXPECT_EQ(module->cdsMain->State(), xkv::dsBrowse);
  EXPECT_EQ(module->cdsMain->ChangeCount(), 0);
  EXPECT_FALSE(form->gdBody1->Enabled());
}

// ------------------------------------------------------------------ save

TEST_F(Vorn74Module, ASettingWithDepartmentLinesIsSavedThroughTheServer) {
  Connect();
  form->Split = true;
  module->cdsMain->Append();
  Master("MB002")->SetAsString("5901");
  Master("MB003")->SetAsString("9101");
  Master("MB005")->SetAsString("Y");
  Master("MB006")->SetAsString("1405");
  for (const auto& [department, account] : {std::pair{"D01", "6602"}, std::pair{"D02", "5001"}}) {
    module->cdsBody1->Append();
    Line("MC003")->SetAsString(department);
    Line("MC004")->SetAsString(account);
    module->cdsBody1->Post();
  }
  module->cdsMain->Post();
  // The save of the master-detail form: the lines' keys in step with the master, then one apply.
  module->cdsMain->Edit();
  module->SyncDetailKeys();
  module->cdsMain->Post();
  ASSERT_TRUE(module->ApplyDataSet(module->cdsMain));

  EXPECT_EQ(Query("SELECT MB001, MB002, MB003, MB005, MB006, MB020, MB021, MB048 FROM VORMB WHERE MB002 = '5901'", 8),
            Texts{"Y4 5901 9101 Y 1405 1 Y 1"});
  EXPECT_EQ(Query("SELECT MC001, MC002, MC003, MC004 FROM VORMC WHERE MC002 = '5901' ORDER BY MC003", 4),
            (Texts{"Y4 5901 D01 6602", "Y4 5901 D02 5001"}));
}

}  // namespace
