// The glyph check box: its state machine, its events and how it paints its glyphs.
#include "framework/controls/BtChkBox.h"

#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "platform/classes/TypInfo.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

class BitCheckBoxTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    box = Add<TBitCheckBox>("chkBox");
    box->SetCaption("&Yes");
    box->OnClick = Bind(this, &BitCheckBoxTest::Clicked);
  }
  // Stores the state seen at the moment of the event, which shows whether the change came before
  // the event.
  void Clicked(TObject*) { clicks.push_back(box->State()); }
  // The glyph copy of the last paint.
  TDrawOp GlyphOp() {
    // The control is painted afresh so that the operations read below reflect its current state.
    box->Repaint();
    for (const TDrawOp& op : box->Canvas()->Ops())
      if (op.Kind == dkBrushCopy) return op;
    // ADD_FAILURE notes the failure and goes on. FAIL cannot be used here, because it returns
    // without a value.
    ADD_FAILURE() << "no glyph painted";
    return {};
  }
  TBitCheckBox* box = nullptr;
  std::vector<TCheckBoxState> clicks;
};

// The caller owns the bitmap; the tests keep it in a unique_ptr.
TBitmap* Strip(int width, int height) {
  auto* b = new TBitmap;
  b->SetSize(width, height);
  return b;
}

}  // namespace

TEST_F(BitCheckBoxTest, StartsAsTheDesignedControl) {
  EXPECT_EQ(box->Width(), 97);
  EXPECT_EQ(box->Height(), 17);
  EXPECT_EQ(box->ControlStyle(), TControlStyle({csClickEvents, csSetCaption}));
  EXPECT_TRUE(box->TabStop());
  EXPECT_EQ(box->Alignment(), taRightJustify);
  EXPECT_EQ(box->State(), cbUnchecked);
  for (TBitmap* g : {box->CheckedGlyph(), box->UncheckedGlyph(), box->GrayedGlyph()}) {
    EXPECT_EQ(g->Width(), 19);
    EXPECT_EQ(g->Height(), 14);
    EXPECT_EQ(g->TransparentColor(), clOlive);
  }
  EXPECT_EQ(box->CheckedGlyph()->Pixel(14, 0), clBlue);  // the mark runs out of the box
  EXPECT_EQ(box->UncheckedGlyph()->Pixel(14, 0), clOlive);
  EXPECT_EQ(box->CheckedNumGlyphs(), 1);
  EXPECT_EQ(GetPropValue(box, "State").AsString(), "cbUnchecked");
  EXPECT_TRUE(IsPublishedProp(box, "Ctl3D"));
  EXPECT_TRUE(IsPublishedProp(box, "GrayedGlyph"));
}

TEST_F(BitCheckBoxTest, ClicksCycleThroughTheStatesAndFireAfterTheChange) {
  struct Case {
    bool allowGrayed;
    std::vector<TCheckBoxState> states;
  };
  // Without the grey state a click switches between checked and unchecked. With it the order is
  // grey, checked, unchecked and grey again, so four clicks from unchecked end on grey.
  for (const Case& c : {Case{false, {cbChecked, cbUnchecked, cbChecked}},
                        Case{true, {cbGrayed, cbChecked, cbUnchecked, cbGrayed}}}) {
    // The state is reset before the log is cleared, so each case starts unchecked with an empty
    // log.
    box->SetState(cbUnchecked);
    box->SetAllowGrayed(c.allowGrayed);
    clicks.clear();
    form->Show();
    for (size_t i = 0; i < c.states.size(); ++i) Input().Click(box);
    EXPECT_EQ(clicks, c.states) << "AllowGrayed " << c.allowGrayed;
    EXPECT_TRUE(box->Focused());
  }
}

TEST_F(BitCheckBoxTest, CodeChangesFireNothingWhileKeysAndAcceleratorsToggle) {
  // Each of these calls changes the state, yet OnClick belongs to user input and must stay silent.
  box->SetChecked(true);
  box->SetState(cbGrayed);
  box->SetChecked(false);
  EXPECT_TRUE(clicks.empty());

  form->Show();
  Input().Focus(box);
  Input().KeyDown(VK_SPACE);
  EXPECT_EQ(clicks, std::vector<TCheckBoxState>{cbChecked});

  Input().KeyDown('Y', ssAlt);  // the accelerator toggles without OnClick
  EXPECT_EQ(box->State(), cbUnchecked);
  EXPECT_EQ(clicks.size(), 1u);
  box->SetEnabled(false);
  Input().KeyDown('Y', ssAlt);
  // The accelerator of a disabled box is ignored: the state would be checked if it had toggled
  // once more.
  EXPECT_EQ(box->State(), cbUnchecked);
}

TEST_F(BitCheckBoxTest, GlyphImageCountsFollowTheGlyphShape) {
  std::unique_ptr<TBitmap> strip(Strip(32, 16));
  box->SetCheckedGlyph(strip.get());
  // The count is width divided by height when that is exact: 32 / 16 = 2. For 40 by 16 it is not
  // exact, so the earlier 2 is kept while the new bitmap is still taken.
  EXPECT_EQ(box->CheckedNumGlyphs(), 2);
  strip->SetSize(40, 16);  // no exact multiple: the count stays
  box->SetCheckedGlyph(strip.get());
  EXPECT_EQ(box->CheckedNumGlyphs(), 2);
  EXPECT_EQ(box->CheckedGlyph()->Width(), 40);
  box->SetCheckedGlyph(nullptr);  // back to the built-in glyph
  EXPECT_EQ(box->CheckedGlyph()->Width(), 19);
  box->SetCheckedNumGlyphs(5);
  // The count is still 2 from the strip, since the built-in 19 by 14 glyph gives no exact
  // multiple. Asking for 5 does not raise it, and 0 gives 1.
  EXPECT_EQ(box->CheckedNumGlyphs(), 2);
  box->SetCheckedNumGlyphs(0);
  EXPECT_EQ(box->CheckedNumGlyphs(), 1);
}

TEST_F(BitCheckBoxTest, DisabledControlPaintsTheSecondImage) {
  std::unique_ptr<TBitmap> strip(Strip(32, 16));
  // The bottom left pixel sets the transparent colour, which the paint operation reports as its
  // Color.
  strip->SetPixel(0, 15, clFuchsia);
  box->SetUncheckedGlyph(strip.get());
  form->Show();
  TDrawOp op = GlyphOp();
  EXPECT_EQ(op.Rect, Bounds(0, 0, 16, 16));
  // The points are the corners of the source area within the strip. Enabled uses x from 0 to 16,
  // and disabled uses x from 16 to 32, while the target on the control stays the same.
  EXPECT_EQ(op.Points, (std::vector<TPoint>{{0, 0}, {16, 16}}));
  EXPECT_EQ(op.Color, clFuchsia);
  box->SetEnabled(false);
  op = GlyphOp();
  EXPECT_EQ(op.Points, (std::vector<TPoint>{{16, 0}, {32, 16}}));
  box->SetAlignment(taLeftJustify);  // glyph at the right edge
  // The control is 97 wide and one image 16, so the glyph starts at 81.
  EXPECT_EQ(GlyphOp().Rect, Bounds(97 - 16, 0, 16, 16));
}

TEST_F(BitCheckBoxTest, CaptionSitsBesideTheGlyph) {
  box->Font()->SetHeight(-12);  // 6 pixels a byte, 12 high
  form->Show();
  // Repaints and returns the text operations in painting order, so a raised copy comes before the
  // text that covers it.
  auto captionOps = [&] {
    box->Repaint();
    std::vector<TDrawOp> out;
    for (const TDrawOp& op : box->Canvas()->Ops())
      if (op.Kind == dkDrawText) out.push_back(op);
    return out;
  };
  // Glyph 19 wide: text from 23, "&Yes" less the "&": 18 wide; top (17 - 12) / 2 - 2 = 0.
  auto ops = captionOps();
  ASSERT_EQ(ops.size(), 1u);
  // The right edge is 23 + 18 = 41.
  EXPECT_EQ(ops[0].Rect, Rect(23, 0, 41, 15));
  EXPECT_EQ(ops[0].Flags, DT_SINGLELINE | DT_VCENTER);
  box->SetEnabled(false);  // a raised copy, then the grey text
  ops = captionOps();
  ASSERT_EQ(ops.size(), 2u);
  // The raised copy is the same rectangle moved by one pixel each way.
  EXPECT_EQ(ops[0].Rect, Rect(24, 1, 42, 16));
  EXPECT_EQ(ops[0].FontColor, clBtnHighlight);
  EXPECT_EQ(ops[1].FontColor, clGrayText);
  box->SetCtl3D(false);
  // Without the 3D look the raised copy is left out and the text is drawn once.
  EXPECT_EQ(captionOps().size(), 1u);
}
