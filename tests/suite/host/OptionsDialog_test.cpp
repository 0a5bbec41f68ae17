// End to end over the demo database: the user options and the colour filter of a document form whose
// broker speaks to the workbench's Manager. Options stored for every program and for the program
// survive closing the program and starting it again, a save the store refuses is shown, and the
// colour filter starts from the stored colour-management switch.
#include <gtest/gtest.h>

#include "framework/dialogs/Options.h"
#include "framework/dialogs/UserSettings.h"
#include "framework/formroot/RadicalCF.h"
#include "framework/services/XmlUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "tests/suite/host/DemoInstallation.h"
#if XKV_EDITION >= 9
#include "framework/dialogs/ColorQBEForm.h"
#endif

using xkv::AnsiString;
using xkv::Variant;

namespace {

// A document form reading its user settings from the store as the document forms do: the section of
// this program, the key's element text "True" or not, the default on any failure.
class TOptionsForm : public vorn::TfrmRadical, public vorn::IUserSettings {
public:
  explicit TOptionsForm(xkv::TComponent* owner) : vorn::TfrmRadical(owner) {
    auto* module = new vorn::TdmBase(this);
    module->Brokers = Brokers;
    DataModule = module;
  }
  bool GetUserSettingBool(const AnsiString& Section, const AnsiString& Key, bool Default) override {
    try {
      Variant reply = Brokers->CallServerFunction(
          "GetUserDefine", xkv::VarArrayOf({Brokers->CompanyID, Brokers->UserID, Brokers->ProgramID, Section}));
      if (reply.IsEmpty() || reply.IsNull()) return Default;
      xkv::TXmlNode root = vorn::LoadXmlText(reply.ToStr()).DocumentElement();
      xkv::TXmlNode node = root ? root.SelectSingleNode(Key) : xkv::TXmlNode();
      return node && node.NodeType() == xkv::NODE_ELEMENT ? node.Text() == "True" : Default;
    } catch (const std::exception&) {
      return Default;
    }
  }
};

using Step = std::function<void(vorn::TfrmOptions*)>;

class OptionsDialog : public hosttest::DemoServerTest {
protected:
  void TearDown() override {
    if (form) form->Free();
    xkv::Application()->ClearModalDrivers();
    DemoServerTest::TearDown();
  }
  // Starts the program anew (a new form, broker and Manager) as User in Program.
  void Start(const AnsiString& user = "DS", const AnsiString& program = "VORN74") {
    if (form) form->Free();
    form = xkv::New<TOptionsForm>(nullptr);
    ASSERT_TRUE(hosttest::BindDemoBroker(form->Brokers, user));
    form->Brokers->ProgramID = program;
    ASSERT_TRUE(form->Brokers->LoadSysInfo());
  }
  // Shows the options modally; the user clicks the boxes, then OK. Answers the states as the dialog
  // closed: keep on add, first page, colour management (edition 9), the four number boxes.
  AnsiString Options(std::vector<vorn::TBitCheckBox* vorn::TfrmOptions::*> clicks) {
    xkv::Application()->RegisterModalDriver(vorn::TfrmOptions::StaticClass(), [&](xkv::TCustomForm* f) {
      auto* o = static_cast<vorn::TfrmOptions*>(f);
      for (auto box : clicks) {
        o->pgMain->SetActivePage(o->tsGeneral);
        if ((o->*box)->Parent() != o->tsGeneral) {
          o->pgMain->SetActivePage(o->tsDisplay);
          o->lstType->SetItemIndex((o->*box)->Parent() == o->pnlMoney ? 1 : 0);
          o->lstType->Click();
        }
        xkv::Application()->Input().Click(o->*box);
      }
      xkv::Application()->Input().Click(o->btnOK);
    });
    auto* dialog = xkv::New<vorn::TfrmOptions>(form);
    EXPECT_EQ(dialog->ShowModal(), xkv::mrOk);
    AnsiString states;
    for (bool b : {dialog->GetKeepOnAdd(), dialog->GetFocusPageOne()}) states += b ? "1" : "0";
#if XKV_EDITION >= 9
    states += dialog->GetColorManage() ? "1" : "0";
#endif
    states += " ";
    for (bool b : {dialog->GetNumberAutoZero(), dialog->GetNumberThousand(), dialog->GetMoneyAutoZero(),
                   dialog->GetMoneyThousand()})
      states += b ? "1" : "0";
    money = dialog->lblMoneyExample->Caption();
    dialog->Free();
    return states;
  }
  static std::vector<AnsiString> Boxes() {
    std::vector<AnsiString> out;
    for (const xkv::TDialogRecord& r : xkv::DialogService().Records()) out.push_back(xkv::TrimRight(r.Text));
    return out;
  }

  TOptionsForm* form = nullptr;
  AnsiString money;
};

#if XKV_EDITION >= 9
constexpr const char* kDefaults = "110 1111";
#else
constexpr const char* kDefaults = "11 1111";
#endif

}  // namespace

TEST_F(OptionsDialog, OptionsSurviveARestartInTheirScopes) {
  Start();
  EXPECT_EQ(Options({}), kDefaults);
  EXPECT_EQ(money, "9,999,999.90") << "the local currency RMB has two amount decimals";
  std::vector<vorn::TBitCheckBox* vorn::TfrmOptions::*> clicks = {&vorn::TfrmOptions::chkKeepOnAdd,
                                                            &vorn::TfrmOptions::chkMoneyThousand};
#if XKV_EDITION >= 9
  clicks.push_back(&vorn::TfrmOptions::chkColorManage);
  const AnsiString changed = "011 1110";
#else
  const AnsiString changed = "01 1110";
#endif
  EXPECT_EQ(Options(clicks), changed);
  Start();
  EXPECT_EQ(Options({}), changed);
  EXPECT_EQ(money, "9999999.90");
  EXPECT_TRUE(Boxes().empty());
  {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadWrite);
    db.Execute("INSERT INTO ADMMB (MB001, MB002) VALUES ('VORN75', 'other')");
  }
  Start("DS", "VORN75");
#if XKV_EDITION >= 9
  EXPECT_EQ(Options({}), "010 1110") << "colour management was stored for VORN74 only";
#else
  EXPECT_EQ(Options({}), changed);
#endif
  Start("U01");
  EXPECT_EQ(Options({}), kDefaults) << "another user";
}

TEST_F(OptionsDialog, ARefusedSaveIsShownAndNothingChanges) {
  Start("U05");  // works for DEMO2, not for DEMO
  EXPECT_EQ(Options({&vorn::TfrmOptions::chkFocusPageOne, &vorn::TfrmOptions::chkNumberAutoZero}), kDefaults);
  EXPECT_EQ(Boxes(), (std::vector<AnsiString>{"以下选项未能保存：\r\n"
                                              "修改时转至第一页(F): The user U05 does not work for the company DEMO\r\n"
                                              "数值 小数位自动补零(Z): The user U05 does not work for the company DEMO"}));
  Start("U05");
  EXPECT_EQ(Options({}), kDefaults);
}

#if XKV_EDITION >= 9
TEST_F(OptionsDialog, AProgramTheStoreDoesNotKnowKeepsOnlyTheAllProgramsOptions) {
  Start("DS", "VORN99");
  EXPECT_EQ(Options({&vorn::TfrmOptions::chkKeepOnAdd, &vorn::TfrmOptions::chkColorManage}), "010 1111");
  EXPECT_EQ(Boxes(), (std::vector<AnsiString>{
                         "以下选项未能保存：\r\n启用颜色管理: The scope VORN99 is neither a program nor every program"}));
  Start("DS", "VORN74");
  EXPECT_EQ(Options({}), "010 1111");
}

TEST_F(OptionsDialog, TheColourFilterStartsFromTheStoredSwitch) {
  Start();
  std::unique_ptr<vorn::TColorConditions> conditions(xkv::New<vorn::TColorConditions>());
  conditions->Add()->Msg = "已审核";
  auto* before = vorn::CreateColorFilterDialog(form, conditions.get());
  EXPECT_FALSE(before->GetColorFilterEnabled());
  Options({&vorn::TfrmOptions::chkColorManage});
  Start();
  auto* filter = vorn::CreateColorFilterDialog(form, conditions.get());
  EXPECT_TRUE(filter->GetColorFilterEnabled());
  xkv::Application()->RegisterModalDriver(vorn::TColorQBEForm::StaticClass(), [](xkv::TCustomForm* f) {
    auto* c = static_cast<vorn::TColorQBEForm*>(f);
    xkv::Application()->Input().Click(c->ColorCheckBox(0));
    xkv::Application()->Input().Click(c->BBOK);
  });
  EXPECT_TRUE(filter->ExecuteColorFilter(true, conditions.get()));
  EXPECT_TRUE(conditions->Items(0)->FilterChecked);
}
#endif
