// The user options dialog against a recording counter: the number settings read from stored texts
// good and bad, the general options from the owner form, the examples, which keys a change writes
// with which scope, and refused saves reported with the boxes back at the stored states.
#include "framework/dialogs/Options.h"

#include <gtest/gtest.h>

#include <map>

#include "DialogOwner.h"
#include "framework/data/dmBase.h"
#include "framework/dialogs/UserSettings.h"
#include "platform/rtl/Exceptions.h"

using namespace vorn;
using xkv::AnsiString;
using xkv::VarArrayOf;
using xkv::Variant;

namespace {

// A document form with a data module and the user's settings of its program.
class TSettingsOwner : public TfrmRadical, public IUserSettings {
  XKV_CLASS(TSettingsOwner, TfrmRadical)
public:
  // The data module is made with the form as its owner, so freeing the form frees it too.
  explicit TSettingsOwner(xkv::TComponent* owner) : TfrmRadical(owner) {
    DataModule = new TdmBase(this);
  }
  // Looks the option up under section and key joined by a slash and gives the caller's default
  // when nothing is there. A test therefore lists just the options it wants to differ, as with
  // "InputSettings002/IsKeepOnAdd".
  bool GetUserSettingBool(const AnsiString& Section, const AnsiString& Key, bool Default) override {
    auto it = Settings.find(Section + "/" + Key);
    return it == Settings.end() ? Default : it->second;
  }
  std::map<AnsiString, bool> Settings;
};

XKV_DEFINE_CLASS(TSettingsOwner, TfrmRadical)

using Step = std::function<void(TfrmOptions*)>;

class OptionsTest : public DialogOwnerTest {
protected:
  // Ties the form to the host's manager and replaces the counter's GETCOUNTER with a function that
  // answers from this fixture's fields. A test can thus change Stored, StoredFails or Refusals
  // after setup and the next call sees it, because the lambda reads them through this.
  void SetUp() override {
    DialogOwnerTest::SetUp();
    form = xkv::New<TSettingsOwner>(nullptr);
    form->Brokers->Manager = host.ManagerV();
    form->Brokers->UserID = "DS";
    form->Brokers->CompanyID = "DEMO";
    form->Brokers->ProgramID = "VORN74";
    form->Brokers->BindServices();
    // USD is also the currency of the row that SimpleSql answers below. Its numbers 4, 3, 5 and 2
    // all differ, so an example with three decimals, "9,999,999.900", shows which column the
    // dialog took.
    form->Brokers->SetSysInfoValue("SYS003", "USD");
    // The data module gets the same Brokers as the form, so both talk to the one recording
    // counter.
    static_cast<TdmBase*>(form->DataModule)->Brokers = form->Brokers;
    host.Counter->On("GETCOUNTER", [this](xkv::VariantArgs& a) -> Variant {
      const AnsiString function = a[0].ToStr();
      const Variant& p = a[1];
      if (function == "GetUserDefine") {
        if (StoredFails) throw xkv::EOleException("server down");
        return Stored;
      }
      if (function == "SimpleSql") return VarArrayOf({VarArrayOf({"USD", 4, 3, 5, 2})});
      if (function != "SetUserDefine") return {};
      // Records scope, key path and value joined by blanks, for example "VORN74
      // InputSettings003/IsColorManage True". This happens before the refusal is looked up, so
      // refused writes are in the list as well.
      Writes.push_back(p[2].ToStr() + " " + p[3].ToStr() + " " + p[4].ToStr());
      auto refused = Refusals.find(p[3].ToStr());
      // An empty text means stored and any other text is the reason of a refusal. The word "raise"
      // is turned into an exception, so a test covers both ways a save can fail.
      if (refused == Refusals.end()) return AnsiString();
      if (refused->second == "raise") throw xkv::EOleException("connection lost");
      return refused->second;
    });
  }
  // Opens the options of Owner, runs the user's steps and answers whether OK closed the dialog.
  bool Open(xkv::TComponent* Owner, std::vector<Step> steps) {
    // The steps are registered before ShowModal because that call returns when the dialog has
    // closed. The dialog is left alive for the checks that follow, and a test that opens several
    // in a loop has to free each one itself.
    DriveWith<TfrmOptions>(std::move(steps));
    dialog = xkv::New<TfrmOptions>(Owner);
    return dialog->ShowModal() == xkv::mrOk;
  }
  bool Open(std::vector<Step> steps) { return Open(form, std::move(steps)); }
  // The user brings the box into view (its page, its type in the list) and clicks it.
  static void ClickBox(TfrmOptions* f, TBitCheckBox* box) {
    // The panel a box sits on decides its type: 0 for quantity, 1 for money, and -1 for a box
    // outside both, which is looked for on the general page.
    const int type = box->Parent() == f->pnlNumber ? 0 : box->Parent() == f->pnlMoney ? 1 : -1;
    f->pgMain->SetActivePage(type < 0 ? f->tsGeneral : f->tsDisplay);
    if (type >= 0) {
      f->lstType->SetItemIndex(type);
      f->lstType->Click();
    }
    Click(box);
  }
  // Takes a pointer to member instead of a box, since the step is built before the dialog exists.
  // The box is resolved on the dialog the step is run with.
  static Step Tick(TBitCheckBox* TfrmOptions::*Box) {
    return [Box](TfrmOptions* f) { ClickBox(f, f->*Box); };
  }
  static Step PressOK() {
    return [](TfrmOptions* f) { Click(f->btnOK); };
  }
  // The states of the number boxes: quantity zeros, quantity thousands, money zeros, money thousands.
  static AnsiString NumberStates(const TfrmOptions* f) {
    // One digit per box in the order of NumberXml's arguments, so "0101" means both zero boxes are
    // clear and both thousands boxes are ticked.
    AnsiString s;
    for (bool b : {f->GetNumberAutoZero(), f->GetNumberThousand(), f->GetMoneyAutoZero(), f->GetMoneyThousand()})
      s += b ? "1" : "0";
    return s;
  }

  TSettingsOwner* form = nullptr;
  TfrmOptions* dialog = nullptr;
  // An empty Variant stands for a user who has stored nothing yet. It is what the tests that leave
  // it alone start from.
  Variant Stored;
  bool StoredFails = false;
  std::vector<AnsiString> Writes;
  std::map<AnsiString, AnsiString> Refusals;  // key path: error text, or "raise"
};

// Stands in the first part of a recorded write, where colour management and quick input have the
// program ID VORN74 instead.
const AnsiString kAll = "********************";

// Builds the document exactly as the dialog writes it, with two blanks before each of the four
// elements and none before the closing tag. The writes are compared as text, so a changed blank
// here fails the tests.
AnsiString NumberXml(const char* qz, const char* qt, const char* mz, const char* mt) {
  return AnsiString("<NumberFieldsSetting Enabled=\"True\">  <QuantityFieldAutoZero>") + qz +
         "</QuantityFieldAutoZero>  <QuantityFieldThousand>" + qt + "</QuantityFieldThousand>  <MoneyFieldAutoZero>" +
         mz + "</MoneyFieldAutoZero>  <MoneyFieldThousand>" + mt + "</MoneyFieldThousand></NumberFieldsSetting>";
}

}  // namespace

TEST_F(OptionsTest, StoredNumberSettingsAreReadOnlyFromTheirOwnDocument) {
  struct Case {
    const char* name;
    Variant stored;
    bool fails;
    const char* states;
  };
  // The third case mixes three readings: False clears quantity zeros, the missing thousands
  // element keeps its default of ticked, lower case true counts as true, and the digit 1 does not,
  // which gives "0110". Text that is malformed or has another root element leaves all four boxes
  // at their defaults, even where it holds a False.
  const Case cases[] = {
      {"nothing stored", Variant(), false, "1111"},
      {"null", Variant::Null(), false, "1111"},
      {"element missing, lower case, digit",
       "<NumberFieldsSetting><QuantityFieldAutoZero>False</QuantityFieldAutoZero>"
       "<MoneyFieldAutoZero>true</MoneyFieldAutoZero><MoneyFieldThousand>1</MoneyFieldThousand></NumberFieldsSetting>",
       false, "0110"},
      {"as the dialog writes it", NumberXml("False", "True", "False", "True"), false, "0101"},
      {"malformed", "<NumberFieldsSetting><QuantityFieldAutoZero>False</Quantity", false, "1111"},
      {"another document", "<Other><QuantityFieldAutoZero>False</QuantityFieldAutoZero></Other>", false, "1111"},
      {"no XML", "False", false, "1111"},
      {"no text", VarArrayOf({"<NumberFieldsSetting/>"}), false, "1111"},
      {"server fails", Variant(), true, "1111"},
  };
  for (const Case& c : cases) {
    Stored = c.stored;
    StoredFails = c.fails;
    AnsiString states;
    EXPECT_FALSE(Open({[&](TfrmOptions* f) {
      states = NumberStates(f);
      Click(f->btnCancel);
    }})) << c.name;
    EXPECT_EQ(states, c.states) << c.name;
    // The next Open overwrites the pointer, so the dialog has to be freed within the loop.
    dialog->Free();
  }
  // Reading bad settings and cancelling must not write a repaired document back.
  EXPECT_TRUE(Writes.empty());
}

TEST_F(OptionsTest, GeneralOptionsComeFromTheOwnerFormWithTheirDefaults) {
  AnsiString states;
  auto read = [&](TfrmOptions* f) {
    // The lambda serves two openings, so the digits of the first have to go before the second adds
    // its own.
    states.clear();
    for (bool b : {f->GetKeepOnAdd(), f->GetFocusPageOne()}) states += b ? "1" : "0";
#if XKV_EDITION >= 9
    for (bool b : {f->GetColorManage(), f->chkFastInput->Checked()}) states += b ? "1" : "0";
#endif
    Click(f->btnCancel);
  };
  Open({read});
  dialog->Free();
#if XKV_EDITION >= 9
  EXPECT_EQ(states, "1101");
  // The focus option is left out on purpose. The other three turn over from "1101" while its digit
  // keeps the default 1, giving "0110".
  form->Settings = {{"InputSettings002/IsKeepOnAdd", false}, {"InputSettings003/IsColorManage", true},
                    {"InputSettings004/FastInputEnabled", false}};
  Open({read});
  EXPECT_EQ(states, "0110");
#else
  EXPECT_EQ(states, "11");
  form->Settings = {{"InputSettings002/IsKeepOnAdd", false}};
  Open({read});
  EXPECT_EQ(states, "01");
#endif
}

TEST_F(OptionsTest, ExamplesFollowTheBoxesAndTheLocalCurrencysDecimals) {
  std::vector<AnsiString> shown;
  auto read = [&](TfrmOptions* f) { shown.push_back(f->lblNumberExample->Caption() + "|" + f->lblMoneyExample->Caption()); };
  // A change is read in the step after the one that clicks. Clearing the quantity thousands takes
  // the commas from the left example alone, clearing the zero boxes turns .900 into .9, and
  // clearing the money thousands takes the last commas.
  EXPECT_TRUE(Open({[&](TfrmOptions* f) {
                      read(f);
                      ClickBox(f, f->chkNumberThousand);
                    },
                    [&](TfrmOptions* f) {
                      read(f);
                      ClickBox(f, f->chkNumberAutoZero);
                    },
                    Tick(&TfrmOptions::chkMoneyAutoZero),
                    [&](TfrmOptions* f) {
                      read(f);
                      ClickBox(f, f->chkMoneyThousand);
                    },
                    [&](TfrmOptions* f) {
                      read(f);
                      Click(f->btnOK);
                    }}));
  EXPECT_EQ(shown, (std::vector<AnsiString>{"9,999,999.900|9,999,999.900", "9999999.900|9,999,999.900",
                                            "9999999.9|9,999,999.9", "9999999.9|9999999.9"}));
  // With both boxes clear the format has three optional places after the point, one for each
  // decimal of the currency, and a single 0 that keeps a digit before it.
  EXPECT_EQ(dialog->BuildMoneyFormat(), "###0.###");
  EXPECT_EQ(dialog->BuildQuantityFormat(), "###0.###");
}

TEST_F(OptionsTest, AnOwnerWithoutUserSettingsShowsTwoDecimalsAndTheResourceStates) {
  AnsiString seen;
  // Opens on the base fixture's owner instead of form, so the currency and settings prepared in
  // SetUp do not apply and the example ends in .90, not .900.
  Open(owner, {[&](TfrmOptions* f) {
         seen = f->lblMoneyExample->Caption() + "|" + (f->GetKeepOnAdd() ? "1" : "0") +
                (f->GetFocusPageOne() ? "1" : "0") + "|" + f->Caption();
         Click(f->btnCancel);
       }});
  EXPECT_EQ(seen, "9,999,999.90|11|选项");
}

TEST_F(OptionsTest, TheTypeListShowsItsPanel) {
  std::vector<AnsiString> visible;
  auto panels = [&](TfrmOptions* f) {
    // Both names are joined without a separator, so two visible panels would give "numbermoney"
    // and fail the comparison.
    visible.push_back(AnsiString(f->pnlNumber->Visible() ? "number" : "") + (f->pnlMoney->Visible() ? "money" : ""));
  };
  Open({[&](TfrmOptions* f) {
          panels(f);
          f->pgMain->SetActivePage(f->tsDisplay);
          // The focus is queued before the key so that the key press reaches the type list.
          xkv::Application()->Input().QueueFocus(f->lstType);
          xkv::Application()->Input().QueueKeyDown(xkv::VK_DOWN);
        },
        [&](TfrmOptions* f) {
          panels(f);
          Click(f->btnCancel);
        }});
  EXPECT_EQ(visible, (std::vector<AnsiString>{"number", "money"}));
}

TEST_F(OptionsTest, OnlyChangedOptionsAreWrittenEachWithItsScope) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<AnsiString> writes;
  };
  // The number options are stored as one document under the key ".", so changing one box writes
  // all four values. In the combined case the focus box is ticked first, yet the add option is
  // written first: the order of the writes does not follow the clicks.
  const std::vector<Case> cases = {
      {"no change", {PressOK()}, {}},
      {"ticked and cleared again", {Tick(&TfrmOptions::chkKeepOnAdd), Tick(&TfrmOptions::chkKeepOnAdd), PressOK()}, {}},
#if XKV_EDITION >= 9
      {"colour management", {Tick(&TfrmOptions::chkColorManage), PressOK()},
       {"VORN74 InputSettings003/IsColorManage True"}},
      {"quick input", {Tick(&TfrmOptions::chkFastInput), PressOK()},
       {"VORN74 InputSettings004/FastInputEnabled False"}},
#endif
      {"money thousands", {Tick(&TfrmOptions::chkMoneyThousand), PressOK()},
       {kAll + " . " + NumberXml("True", "True", "True", "False")}},
      {"general and number options",
       {Tick(&TfrmOptions::chkFocusPageOne), Tick(&TfrmOptions::chkKeepOnAdd), Tick(&TfrmOptions::chkNumberAutoZero),
        PressOK()},
       {kAll + " InputSettings002/IsKeepOnAdd False", kAll + " InputSettings001/IsFocusPageOne False",
        kAll + " . " + NumberXml("False", "True", "True", "True")}},
      {"cancelled", {Tick(&TfrmOptions::chkKeepOnAdd), [](TfrmOptions* f) { Click(f->btnCancel); }}, {}},
  };
  // The counter records the writes but does not put them into Stored or Settings, so each case
  // starts from the same defaults.
  for (const Case& c : cases) {
    Writes.clear();
    Open(c.steps);
    EXPECT_EQ(Writes, c.writes) << c.name;
    dialog->Free();
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(OptionsTest, RefusedSavesAreShownAndTheBoxesKeepWhatTheServerHolds) {
  // One save is refused with a text and one with an exception, so both ways of failing meet in a
  // single message.
  Refusals = {{"InputSettings001/IsFocusPageOne", "The user may not store this"}, {".", "raise"}};
  EXPECT_TRUE(Open({Tick(&TfrmOptions::chkKeepOnAdd), Tick(&TfrmOptions::chkFocusPageOne),
                    Tick(&TfrmOptions::chkMoneyAutoZero), PressOK()}));
  // The refusal of the focus option does not stop the number settings from being sent after it.
  EXPECT_EQ(Writes.size(), 3u);
  EXPECT_FALSE(dialog->GetKeepOnAdd()) << "stored";
  EXPECT_TRUE(dialog->GetFocusPageOne()) << "refused: as the server keeps it";
  EXPECT_EQ(NumberStates(dialog), "1111") << "the number settings were not stored";
  // The example goes back together with the boxes, otherwise it would show a format that was not
  // stored.
  EXPECT_EQ(dialog->lblMoneyExample->Caption(), "9,999,999.900");
  // One line for each failed option, made of the box's caption and the reason. The option that was
  // stored is not listed.
  EXPECT_EQ(Boxes(), (std::vector<AnsiString>{"以下选项未能保存：\r\n"
                                              "修改时转至第一页(F): The user may not store this\r\n"
                                              "金额 小数位自动补零(Z): connection lost"}));
}

TEST_F(OptionsTest, WithoutTheServerNothingCountsAsStored) {
  // Emptied after SetUp has bound the services, so the dialog opens normally but has no counter to
  // save through. The cleared box has to come back ticked.
  form->Brokers->Counter = Variant();
  EXPECT_TRUE(Open({Tick(&TfrmOptions::chkKeepOnAdd), PressOK()}));
  EXPECT_TRUE(dialog->GetKeepOnAdd());
  EXPECT_EQ(Boxes(), (std::vector<AnsiString>{"以下选项未能保存：\r\n保存后继续录入下一笔(N): 未连接服务器"}));
}
