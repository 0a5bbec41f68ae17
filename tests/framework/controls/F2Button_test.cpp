// Glyphs by number and the look-up button: binding, alignment and the WM_OPENF2 request.
#include "framework/controls/F2Button.h"

#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "platform/classes/TypInfo.h"
#include "platform/ui/ExtCtrls.h"
#include "suite/servers/pictra/Pictra.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

// Exercises a speed button that loads its picture by number, and a look-up button built on it that
// sits beside an edit and asks a form to open the look-up. Requests are observed through the probe
// form, which stores the control asked for and whether it had the focus at that moment. Clicks go
// through the simulated input after the form is shown, so focus changes take their normal path.
class GlyphButtonTest : public ControlsTest {};

// Gives edFirst tab order 0, so it holds the focus when the form appears. A click that moves the
// focus to edMB001, or fails to, is therefore visible.
class F2ButtonTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    edit = Add<TEdit>("edMB001");
    edit->SetBounds(10, 20, 100, 21);
    first = Add<TEdit>("edFirst");
    first->SetTop(100);
    first->SetTabOrder(0);
    button = Add<TF2Button>("btnMB001");
    button->OnClick = Bind(&events, &EventLog::Click);
  }
  TEdit* edit = nullptr;
  TEdit* first = nullptr;
  TF2Button* button = nullptr;
};

}  // namespace

TEST_F(GlyphButtonTest, GlyphsLoadByNumber) {
  auto* b = Add<TGSpeedButton>("btnGlyph");
  const int max = suite::pictra::GetMaxBmpID();
  struct Step {
    int index;
    const char* caption;
    int width, numGlyphs;
  };
  // The order matters, as each step starts from what the last one left. The step past the maximum
  // has no picture: it shows its number as the caption and keeps the 2 glyphs of step 4. Number 47
  // then has to clear that caption and go back to 1 glyph.
  for (const Step& s : {Step{8, "", 16, 1}, Step{4, "", 32, 2}, Step{max + 1, "65", 0, 2}, Step{47, "", 16, 1},
                        Step{0, "0", 0, 1}, Step{13, "13", 0, 1}}) {
    b->SetGlyphIndex(s.index);
    EXPECT_EQ(b->GlyphIndex(), s.index);
    EXPECT_EQ(b->Caption(), s.caption) << s.index;
    EXPECT_EQ(b->Glyph()->Width(), s.width) << s.index;
    EXPECT_EQ(b->NumGlyphs(), s.numGlyphs) << s.index;
  }
  EXPECT_TRUE(Boxes().empty());
  b->SetGlyphIndex(8);
  b->SetCaption("kept");
  b->SetGlyphIndex(8);  // the same number: nothing reloads
  EXPECT_EQ(b->Caption(), "kept");
  EXPECT_EQ(GetPropValue(b, "GlyphIndex").AsInteger(), 8);
  b->SetHintIndex(12);
  EXPECT_EQ(GetPropValue(b, "HintIndex").AsInteger(), 12);
}

TEST_F(GlyphButtonTest, ALoadFailureIsShownNotRaised) {
  auto* b = Add<TGSpeedButton>("btnGlyph");
  b->SetGlyphIndex(63);  // a reserved number: an image without height
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(DialogService().Records()[0].Text, "读取 BMP 发生错误");
  EXPECT_EQ(DialogService().Records()[0].Type, mtError);
  // The number is kept although its picture failed to load, so the property reads back what was
  // set.
  EXPECT_EQ(b->GlyphIndex(), 63);
}

TEST_F(F2ButtonTest, StartsFlatWithTheLookUpGlyph) {
  EXPECT_TRUE(button->Flat());
  EXPECT_EQ(button->GlyphIndex(), 8);
  EXPECT_EQ(button->Caption(), "");
  EXPECT_EQ(button->Glyph()->Width(), 16);
  EXPECT_EQ(button->Gap(), 2);
  EXPECT_TRUE(button->AutoAlign());
  EXPECT_EQ(button->F2Control(), nullptr);
}

TEST_F(F2ButtonTest, KeepsASquareRightOfItsControl) {
  button->SetF2Control(edit);
  // The left edge is 10 + 100 + 2 = 112, and the edit's height of 21 gives both sides of the
  // square.
  EXPECT_EQ(button->BoundsRect(), Bounds(112, 20, 21, 21));
  button->SetGap(5);
  EXPECT_EQ(button->Left(), 115);
  edit->SetLeft(50);  // at run time only setting a property aligns again
  EXPECT_EQ(button->Left(), 115);
  button->SetAutoAlign(false);
  button->SetGap(9);
  EXPECT_EQ(button->Left(), 115);
  button->SetState(csDesigning);  // while designed it follows the control
  button->SetAutoAlign(true);
  form->Show();
  edit->SetBounds(0, 40, 80, 25);
  // The gap of 9 was stored while alignment was off and takes effect now: 0 + 80 + 9 = 89. The
  // side follows the new height of 25.
  EXPECT_EQ(button->BoundsRect(), Bounds(89, 40, 25, 25));
  button->Free();
  edit->SetLeft(3);  // the hook went with the button
  EXPECT_EQ(edit->Left(), 3);
}

TEST_F(F2ButtonTest, AskTheOwnerFormOnceTheControlHasTheFocus) {
  button->SetF2Control(edit);
  form->Show();
  EXPECT_TRUE(first->Focused());
  Input().Click(button);
  EXPECT_EQ(events.log, std::vector<std::string>{"click"});
  ASSERT_EQ(form->requests.size(), 1u);
  EXPECT_EQ(form->requests[0].control, edit);
  EXPECT_TRUE(form->requests[0].focused);  // the edit had the focus: the message came after it
  EXPECT_TRUE(edit->Focused());
}

TEST_F(F2ButtonTest, NoRequestForAControlThatCannotTakeTheFocus) {
  auto* hidden = Add<TPanel>("pnlHidden");
  button->SetF2Control(edit);
  form->Show();
  // Two ways of being unable to take the focus are tried: the edit itself disabled, then enabled
  // again but inside a hidden panel. OnClick still fires both times.
  edit->SetEnabled(false);
  Input().Click(button);
  EXPECT_EQ(events.log.size(), 1u);  // OnClick only
  EXPECT_TRUE(first->Focused());
  edit->SetEnabled(true);
  edit->SetParent(hidden);
  hidden->Hide();
  Input().Click(button);
  EXPECT_TRUE(first->Focused());
  EXPECT_TRUE(form->requests.empty());
  EXPECT_EQ(events.log.size(), 2u);
}

TEST_F(F2ButtonTest, TheRequestGoesToTheControlsOwner) {
  auto* other = New<TF2ProbeForm>(nullptr);
  // Owner and parent differ on purpose. The request must follow the owner, so the form on which
  // the edit is shown receives nothing.
  auto* foreign = new TEdit(other);  // owned by the other form, shown on this one
  foreign->SetParent(form);
  auto* holder = New<TComponent>(nullptr);
  auto* stray = new TEdit(holder);  // owned by no window
  stray->SetParent(form);
  stray->SetTop(60);
  auto* second = new TF2Button(holder);
  second->SetParent(form);
  button->SetF2Control(foreign);
  second->SetF2Control(stray);
  form->Show();
  Input().Click(button);
  EXPECT_TRUE(form->requests.empty());
  ASSERT_EQ(other->requests.size(), 1u);
  EXPECT_EQ(other->requests[0].control, foreign);
  // With an owner that is no window there is nobody to ask, but the focus still moves to the
  // control.
  Input().Click(second);
  EXPECT_TRUE(stray->Focused());
  EXPECT_TRUE(form->requests.empty());
  // The other form and the holder have no owner and are freed by hand. Their controls go first,
  // because freeing an owner also frees the components it still owns.
  second->Free();
  stray->Free();
  holder->Free();
  foreign->Free();
  other->Free();
}

TEST_F(F2ButtonTest, OneButtonPerControlAndAFreedControlUnbinds) {
  auto* second = Add<TF2Button>("btnSecond");
  button->SetF2Control(edit);
  second->SetF2Control(edit);
  EXPECT_EQ(second->F2Control(), nullptr);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(DialogService().Records()[0].Text, "不能同时有两个 F2Button 指到同一个 Edit.");
  // A marker position: alignment is on, so a real binding would move the button back to 112.
  button->SetLeft(0);
  button->SetF2Control(edit);  // bound to this very button: silently nothing
  EXPECT_EQ(button->Left(), 0);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(button->Describe(), "TF2Button btnMB001 glyph 16x16/1 #8 for edMB001");
  EXPECT_EQ(GetObjectProp(button, "F2Control"), edit);

  edit->Free();
  EXPECT_EQ(button->F2Control(), nullptr);
  form->Show();
  Input().Click(button);
  EXPECT_TRUE(form->requests.empty());
  second->SetF2Control(first);  // the freed binding no longer counts
  EXPECT_EQ(second->F2Control(), first);
}
