// Panels, radio groups, speed and bitmap buttons, masked edits, gauges and image lists.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/classes/TypInfo.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Gauges.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Mask.h"

using namespace xkv;
using namespace xkv::testing;

namespace {

// Counts the clicks a control reports, for tests in which the number matters and the sender does
// not.
struct Clicks {
  int count = 0;
  void Click(TObject*) { ++count; }
};

// A radio group whose data cannot be edited: presses change nothing.
class TLockedRadioGroup : public TRadioGroup {
  XKV_CLASS(TLockedRadioGroup, TRadioGroup)
public:
  explicit TLockedRadioGroup(TComponent* owner) : TRadioGroup(owner) {}
  // Asked when the user presses a button; setting ItemIndex in code still works, as the test's
  // SetItemIndex(0) shows.
  bool CanModify() override { return false; }
};

class ExtCtrlsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    form = New<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
  }
  template <class T>
  T* Add(TWinControl* parent = nullptr) {
    auto* c = new T(form);
    c->SetParent(parent ? parent : form);
    return c;
  }
  TInput& Input() { return Application()->Input(); }
  TForm* form = nullptr;
  Clicks clicks;
};

// The caller owns the returned bitmap; the tests hold it in a unique_ptr.
TBitmap* Strip(int width, int height, TColor color) {
  auto* b = new TBitmap;
  b->SetSize(width, height);
  b->Fill(color);
  return b;
}

}  // namespace

XKV_DEFINE_CLASS(TLockedRadioGroup, TRadioGroup)

TEST_F(ExtCtrlsTest, AlignedChildrenFillThePanelInsideItsBevels) {
  auto* panel = Add<TPanel>();
  panel->SetBounds(0, 0, 200, 100);
  panel->SetBevelWidth(2);  // raised outer bevel: 2 pixels
  auto* top = Add<TPanel>(panel);
  top->SetHeight(30);
  top->SetAlign(alTop);
  auto* rest = Add<TPanel>(panel);
  // The client-aligned panel gets what the top one leaves: from 2 + 30 = 32 down to 100 - 2 = 98.
  rest->SetAlign(alClient);
  EXPECT_EQ(top->BoundsRect(), Rect(2, 2, 198, 32));
  EXPECT_EQ(rest->BoundsRect(), Rect(2, 32, 198, 98));
  panel->SetWidth(300);
  form->Show();  // windows exist from here on: resizing realigns through WM_SIZE as well
  // The second resize happens with real windows; the bottom edge must follow to 200 - 2 = 198 just
  // as the right edge followed to 298 without them.
  panel->SetHeight(200);
  EXPECT_EQ(rest->BoundsRect(), Rect(2, 32, 298, 198));
}

TEST_F(ExtCtrlsTest, RadioGroupsArrangeTheirButtonsInColumns) {
  auto* group = Add<TRadioGroup>();
  group->SetBounds(0, 0, 210, 100);
  group->Font()->SetHeight(-12);
  group->Items()->SetCommaText("a,b,c,d,e");
  group->SetColumns(2);
  // 3 buttons a column; width (210 - 10) / 2; space 100 - 12 - 5 = 83, 27 each, margin 12 + 1 + 1.
  EXPECT_EQ(group->Buttons(0)->BoundsRect(), Bounds(8, 14, 100, 27));
  // The third button of the first column starts at 14 + 2 * 27 = 68; the fourth opens the second
  // column at 8 + 100 = 108.
  EXPECT_EQ(group->Buttons(2)->BoundsRect(), Bounds(8, 68, 100, 27));
  EXPECT_EQ(group->Buttons(3)->BoundsRect(), Bounds(108, 14, 100, 27));
  group->OnClick = Bind(&clicks, &Clicks::Click);
  // Too large an index is cut to the last button, 4, and a negative one to -1, which means none.
  group->SetItemIndex(7);
  EXPECT_EQ(group->ItemIndex(), 4);
  EXPECT_EQ(clicks.count, 1);  // a change in code reports itself, as the original does
  group->SetItemIndex(-5);
  EXPECT_EQ(group->ItemIndex(), -1);
  form->Show();
  Input().Choose(group, "c");
  EXPECT_EQ(group->ItemIndex(), 2);
  EXPECT_TRUE(group->Buttons(2)->Checked());
  // One click came from the index set in code and one from the user's choice; clearing the index
  // to -1 reported none.
  EXPECT_EQ(clicks.count, 2);
  EXPECT_EQ(group->Describe(), "TRadioGroup [a|b|*c|d|e]");
  // The buttons follow the items, so removing an item removes its button too.
  group->Items()->Delete(4);
  EXPECT_EQ(group->ButtonCount(), 4);

  auto* locked = Add<TLockedRadioGroup>();
  locked->SetTop(120);
  locked->Items()->SetCommaText("x,y");
  locked->SetItemIndex(0);
  Input().Choose(locked, "y");
  EXPECT_EQ(locked->ItemIndex(), 0);
}

TEST_F(ExtCtrlsTest, SpeedButtonsOfAGroupAreDownOneAtATime) {
  auto* a = Add<TSpeedButton>();
  auto* b = Add<TSpeedButton>();
  b->SetLeft(30);
  // Sharing a group index other than 0 makes the two buttons exclude each other.
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  a->SetDown(true);
  a->OnClick = Bind(&clicks, &Clicks::Click);
  form->Show();
  Input().Click(b);
  EXPECT_FALSE(a->Down());
  EXPECT_TRUE(b->Down());
  Input().Click(b);  // without AllowAllUp a down button stays down
  EXPECT_TRUE(b->Down());
  b->SetAllowAllUp(true);
  EXPECT_TRUE(a->AllowAllUp());  // the group shares the setting
  Input().Click(b);
  EXPECT_FALSE(b->Down());
  Input().Click(a);
  // Only a has the handler, and its earlier release by b did not count, so its own click is the
  // only one.
  EXPECT_EQ(clicks.count, 1);

  auto* plain = Add<TSpeedButton>();
  // A button outside any group cannot stay down, so the call has no effect.
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down());
}

TEST_F(ExtCtrlsTest, GlyphStripsSetTheImageCountAndDisabledButtonsPaintTheSecondImage) {
  auto* button = Add<TSpeedButton>();
  // Twice as wide as high, so the strip is read as two 16-pixel images; 40 by 16 is no whole
  // number of squares.
  std::unique_ptr<TBitmap> two(Strip(32, 16, clRed));
  std::unique_ptr<TBitmap> odd(Strip(40, 16, clRed));
  button->SetGlyph(two.get());
  EXPECT_EQ(button->NumGlyphs(), 2);
  button->SetGlyph(odd.get());
  EXPECT_EQ(button->NumGlyphs(), 2);  // 40 by 16 leaves the count
  button->SetGlyph(two.get());
  button->SetEnabled(false);
  form->Show();
  Application()->ProcessMessages();
  const auto& ops = button->Canvas()->Ops();
  auto glyph = std::find_if(ops.begin(), ops.end(), [](const TDrawOp& op) { return op.Kind == dkBrushCopy; });
  ASSERT_NE(glyph, ops.end());
  // The second image begins at x 16 in the strip, so the disabled button is painted from there.
  EXPECT_EQ(glyph->Points.front(), Point(16, 0));

  auto* bit = Add<TBitBtn>();
  // The kind brings caption, modal result, default state and a glyph of two images with it.
  bit->SetKind(bkOK);
  EXPECT_EQ(bit->Caption(), "OK");
  EXPECT_EQ(bit->ModalResult(), mrOk);
  EXPECT_TRUE(bit->Default());
  EXPECT_EQ(bit->NumGlyphs(), 2);
  EXPECT_EQ(GetPropValue(bit, "Kind").AsString(), "bkOK");
  auto* close = Add<TBitBtn>();
  close->SetKind(bkClose);
  close->OnClick = Bind(&clicks, &Clicks::Click);
  button->SetEnabled(true);
  // A close button closes its form itself and does not call its OnClick, so the count stays at 0.
  Input().Click(close);
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(clicks.count, 0);
}

TEST_F(ExtCtrlsTest, MaskedEditsKeepLiteralsAndBlanks) {
  auto* edit = Add<TMaskEdit>();
  // The parts of the mask are the pattern, whether Text keeps the literals (1) or drops them (0),
  // and the character shown for a blank. EditText shows that character where Text has a space.
  edit->SetEditMask("9999/99/99;1;_");
  EXPECT_EQ(edit->EditText(), "____/__/__");
  EXPECT_EQ(edit->Text(), "    /  /  ");
  form->Show();
  // The remaining digits skip over the slashes, which the mask supplies itself.
  Input().TypeText("2024x0105");  // the x is refused
  EXPECT_EQ(edit->EditText(), "2024/01/05");
  EXPECT_EQ(edit->Text(), "2024/01/05");
  // Backspace turns the last digit back into a blank; the text keeps its length.
  Input().KeyDown(VK_BACK);
  EXPECT_EQ(edit->EditText(), "2024/01/0_");
  // With 0 the slashes are no longer part of Text, so eight bare digits go in and come out.
  edit->SetEditMask("9999/99/99;0;_");
  edit->SetText("20241231");
  EXPECT_EQ(edit->EditText(), "2024/12/31");
  EXPECT_EQ(edit->Text(), "20241231");
  EXPECT_EQ(GetPropValue(edit, "Text").AsString(), "20241231");
  EXPECT_EQ(FormatMaskText("!(999)000-0000;0;", "4085551212"), "(408)555-1212");
  // The > in the mask turns the letters after it into capitals.
  EXPECT_EQ(FormatMaskText(">LL;0;_", "ab"), "AB");
}

TEST_F(ExtCtrlsTest, AnIncompleteMaskedEditKeepsTheFocus) {
  auto* edit = Add<TMaskEdit>();
  auto* other = Add<TEdit>();
  other->SetTop(30);
  // A 0 demands a digit where a 9 would allow a blank, so two digits out of four are not enough to
  // leave the field.
  edit->SetEditMask("0000;1;_");
  form->Show();
  Input().TypeText("12");
  Input().KeyDown(VK_TAB);
  EXPECT_TRUE(edit->Focused());
  ASSERT_EQ(DialogService().Records().size(), 1u);
  EXPECT_EQ(DialogService().Records()[0].Text, "Invalid input value.  Use escape key to abandon changes.");
  EXPECT_EQ(edit->SelStart(), 2);  // at the first blank
  // Typing goes on at that blank and completes the value, so the next Tab is let through.
  Input().TypeText("34");
  Input().KeyDown(VK_TAB);
  EXPECT_TRUE(other->Focused());
}

TEST_F(ExtCtrlsTest, GaugesAndImageLists) {
  auto* gauge = Add<TGauge>();
  gauge->SetMaxValue(50);
  // Progress is held at the maximum, so 60 becomes 50.
  gauge->SetProgress(60);
  EXPECT_EQ(gauge->Progress(), 50);
  gauge->SetProgress(10);
  gauge->AddProgress(5);
  // 10 + 5 = 15 out of 50 makes 30 percent.
  EXPECT_EQ(gauge->PercentDone(), 30);

  auto* images = new TImageList(form);
  images->SetWidth(8);
  images->SetHeight(8);
  // At 8 pixels an image the strip is cut into three; x 17 then lies in the third, at 17 - 16 = 1.
  std::unique_ptr<TBitmap> strip(Strip(24, 8, clWhite));
  strip->SetPixel(17, 3, clRed);  // in the third image
  // The result is the index of the first image added, not the number added.
  EXPECT_EQ(images->Add(strip.get()), 0);
  EXPECT_EQ(images->Count(), 3);
  TBitmap third;
  ASSERT_TRUE(images->GetBitmap(2, &third));
  EXPECT_EQ(third.Pixel(1, 3), clRed);
  // The valid indexes end at 2; one past them is answered with false, not with an exception.
  EXPECT_FALSE(images->GetBitmap(3, &third));
  // A new image size empties the list, so it must be set before images are added.
  images->SetWidth(16);
  EXPECT_EQ(images->Count(), 0);
}
