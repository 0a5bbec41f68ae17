// The colour filter: one box per condition in its colours, the ticks the user leaves reaching the
// conditions on OK (also with colour management off, when the boxes are greyed), nothing on cancel,
// and the colour-management switch taken from the owner's settings.
#if XKV_EDITION >= 9
#include "framework/dialogs/ColorQBEForm.h"

#include <gtest/gtest.h>

#include "DialogOwner.h"
#include "framework/dialogs/UserSettings.h"

using namespace vorn;
using xkv::AnsiString;

namespace {

// Stands in for the form that opens the filter: it notes which setting was asked for and answers
// with a value the test may choose.
class TColorOwner : public TfrmRadical, public IUserSettings {
  XKV_CLASS(TColorOwner, TfrmRadical)
public:
  explicit TColorOwner(xkv::TComponent* owner) : TfrmRadical(owner) {}
  bool GetUserSettingBool(const AnsiString& Section, const AnsiString& Key, bool Default) override {
    Asked = Section + "/" + Key;
    // While no value is set the caller's own default comes back, which lets a test tell the
    // dialog's default from a stored setting.
    return ColorManage.value_or(Default);
  }
  std::optional<bool> ColorManage;
  AnsiString Asked;
};

XKV_DEFINE_CLASS(TColorOwner, TfrmRadical)

using Step = std::function<void(TColorQBEForm*)>;

class ColorFilterTest : public SmallDialogTest {
protected:
  void SetUp() override {
    SmallDialogTest::SetUp();
    form = xkv::New<TColorOwner>(nullptr);
    conditions.reset(xkv::New<TColorConditions>());
    struct Row {
      const char* msg;
      const char* bkcolor;
      const char* colorx;
      bool checked;
    };
    // The rows cover a background only, a font colour only, and two texts that are not numbers and
    // must leave the box in its plain colours. The ticks start as 101.
    for (const Row& r : {Row{"已审核", "255", "", true}, Row{"金额大于一万", "", "16711680", false},
                         Row{"作废", "red", "x", true}}) {
      TColorCondition* c = conditions->Add();
      c->Value = "MB005='Y'";
      c->Msg = r.msg;
      c->Bkcolor = r.bkcolor;
      c->Colorx = r.colorx;
      c->FilterChecked = r.checked;
    }
  }
  void TearDown() override {
    conditions.reset();
    SmallDialogTest::TearDown();
  }
  // The test must have created the dialog first. The steps are handed over before the call because
  // its return value is already the outcome: true after OK, false after Cancel.
  bool Execute(bool enabled, std::vector<Step> steps) {
    DriveWith<TColorQBEForm>(std::move(steps));
    return dialog->ExecuteColorFilter(enabled, conditions.get());
  }
  // Gives one digit per condition in list order, read from the conditions and not from the boxes,
  // so it shows what the dialog has handed back.
  AnsiString Ticks() const {
    AnsiString s;
    for (int i = 0; i < conditions->Count(); ++i) s += conditions->Items(i)->FilterChecked ? "1" : "0";
    return s;
  }
  // The user clicks the boxes, then the button.
  static Step Toggle(std::vector<int> boxes, xkv::TButton* TColorQBEForm::*Button) {
    // The list and the button are captured by value because the step runs after this function has
    // returned. The box clicks are queued ahead of the button, so the ticks change before the
    // dialog closes.
    return [boxes, Button](TColorQBEForm* f) {
      for (int i : boxes) xkv::Application()->Input().QueueClick(f->ColorCheckBox(i));
      xkv::Application()->Input().QueueClick(f->*Button);
    };
  }

  TColorOwner* form = nullptr;
  std::unique_ptr<TColorConditions> conditions;
  TColorQBEForm* dialog = nullptr;
};

}  // namespace

TEST_F(ColorFilterTest, EachConditionGetsABoxInItsColours) {
  dialog = CreateColorFilterDialog(form, conditions.get());
  // The expected width of a box is its caption plus this allowance of three digits and 4 pixels.
  const int digits = 3 * dialog->Canvas()->TextWidth("0") + 4;
  struct Expected {
    const char* caption;
    int top;
    xkv::TColor color;
    xkv::TColor font;
  };
  // A newly made box supplies the plain background for comparison, while the plain font colour is
  // the dialog's own.
  auto* fresh = xkv::New<TBitCheckBox>(nullptr);
  const xkv::TColor plain = fresh->Color(), plainFont = dialog->Font()->Color();
  fresh->Free();
  const Expected expected[] = {{"已审核", 5, 255, plainFont}, {"金额大于一万", 25, plain, 16711680},
                               {"作废", 45, plain, plainFont}};
  for (int i = 0; i < 3; ++i) {
    TBitCheckBox* box = dialog->ColorCheckBox(i);
    ASSERT_NE(box, nullptr) << i;
    EXPECT_EQ(box->Name(), "chkColor" + xkv::IntToStr(i));
    EXPECT_EQ(box->Owner(), dialog);
    EXPECT_EQ(box->Parent(), dialog->boxMain);
    EXPECT_EQ(box->Caption(), expected[i].caption);
    EXPECT_EQ(box->Left(), 20);
    EXPECT_EQ(box->Top(), expected[i].top);
    EXPECT_EQ(box->Width(), dialog->Canvas()->TextWidth(expected[i].caption) + digits);
    EXPECT_EQ(box->Color(), expected[i].color) << i;
    EXPECT_EQ(box->Font()->Color(), expected[i].font) << i;
  }
  EXPECT_EQ(dialog->ColorCheckBox(3), nullptr);
  EXPECT_EQ(form->Asked, "InputSettings003/IsColorManage");
  EXPECT_FALSE(dialog->GetColorFilterEnabled()) << "the owner's default";
}

TEST_F(ColorFilterTest, TicksReachTheConditionsOnOKOnly) {
  dialog = CreateColorFilterDialog(form, conditions.get());
  std::vector<bool> shownTicks;
  EXPECT_TRUE(Execute(true, {[&](TColorQBEForm* f) {
                        for (int i = 0; i < 3; ++i) shownTicks.push_back(f->ColorCheckBox(i)->Checked());
                        // Toggle only builds a step, so it is called at once with the form; the
                        // ticks were read before it so that they show the starting state.
                        Toggle({0, 1}, &TColorQBEForm::BBOK)(f);
                      }}));
  EXPECT_EQ(shownTicks, (std::vector<bool>{true, false, true}));
  // Starting from 101, clicking the first two boxes gives 011.
  EXPECT_EQ(Ticks(), "011");
  EXPECT_TRUE(dialog->GetColorFilterEnabled());
  EXPECT_EQ(conditions->Items(1)->Msg, "金额大于一万") << "the conditions themselves are kept";
  // Had the clicks been taken over, 011 would have turned into 100.
  EXPECT_FALSE(Execute(true, {Toggle({0, 1, 2}, &TColorQBEForm::BBCancel)}));
  EXPECT_EQ(Ticks(), "011");
}

TEST_F(ColorFilterTest, WithColourManagementOffTheBoxesAreGreyedAndStillHandedBack) {
  // This has to be set before the dialog is created, since the setting is expected to show right
  // after creation.
  form->ColorManage = true;
  dialog = CreateColorFilterDialog(form, conditions.get());
  EXPECT_TRUE(dialog->GetColorFilterEnabled()) << "from the owner's settings";
  bool greyed = false;
  EXPECT_TRUE(Execute(false, {[&](TColorQBEForm* f) {
                        greyed = !f->boxMain->Enabled() && !f->pnlHead->Visible();
                        xkv::Application()->Input().QueueClick(f->BBOK);
                      }}));
  EXPECT_TRUE(greyed);
  // No box was clicked, so OK hands back the starting ticks unchanged.
  EXPECT_EQ(Ticks(), "101");
  // The value passed to the call replaces the one read from the settings.
  EXPECT_FALSE(dialog->GetColorFilterEnabled());
  EXPECT_FALSE(dialog->EnabledAtStart);
}

TEST_F(ColorFilterTest, AnotherSetOfConditionsGetsItsOwnBoxes) {
  dialog = CreateColorFilterDialog(form, conditions.get());
  // The third condition goes after the dialog was built with three boxes, so the next call has to
  // rebuild them. The two left are both unticked, and clicking the second gives 01.
  conditions->Delete(2);
  conditions->Items(0)->FilterChecked = false;
  EXPECT_TRUE(Execute(true, {Toggle({1}, &TColorQBEForm::BBOK)}));
  EXPECT_EQ(dialog->ColorCheckBox(2), nullptr);
  EXPECT_EQ(Ticks(), "01");
}
#endif
