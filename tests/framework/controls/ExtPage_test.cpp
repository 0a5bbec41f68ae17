// The owner-drawn page control: tab colours and the caption of the page behind each visible tab.
#include "framework/controls/ExtPage.h"

#include <gtest/gtest.h>

#include "ControlsFixture.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

// Paints a page control with three pages and reads back the recorded fills and caption calls to
// check the tab colours, the text rectangles and the page shown behind each tab. Ops repaints
// before it filters, so a test sees the present state without asking for a paint itself.
class ExtPageTest : public ControlsTest {
public:
  // Packs the tab and its state into one number, so tab 1 drawn as active gives 11. It is public
  // because a test body is a derived class, which may not form a pointer to a protected member
  // through the base name.
  void DrawTab(TCustomTabControl*, int index, const TRect&, bool active) {
    drawn.push_back(index * 10 + (active ? 1 : 0));
  }

protected:
  void SetUp() override {
    ControlsTest::SetUp();
    pages = Add<TExtPageControl>("pgHead");
    pages->SetBounds(0, 0, 300, 200);
    for (const char* caption : {"One", "Two", "Three"}) {
      auto* sheet = new TTabSheet(form);
      sheet->SetCaption(caption);
      sheet->SetPageControl(pages);
    }
    pages->SetActivePageIndex(0);
  }
  std::vector<TDrawOp> Ops(TDrawKind kind) {
    pages->Repaint();
    std::vector<TDrawOp> out;
    for (const TDrawOp& op : pages->Canvas()->Ops())
      if (op.Kind == kind) out.push_back(op);
    return out;
  }
  TExtPageControl* pages = nullptr;
  std::vector<int> drawn;
};

}  // namespace

TEST_F(ExtPageTest, ActiveTabIsBoldOnTheActiveCaptionColours) {
  form->Show();
  auto texts = Ops(dkDrawText);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].Text, "One");
  EXPECT_TRUE(texts[0].FontStyle.Contains(fsBold));
  EXPECT_EQ(texts[0].FontColor, clCaptionText);
  EXPECT_EQ(texts[0].Rect, InflateRect(pages->TabRect(0), -2, -2));
  EXPECT_EQ(texts[0].Flags, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  EXPECT_FALSE(texts[1].FontStyle.Contains(fsBold));
  EXPECT_EQ(texts[1].FontColor, clInactiveCaptionText);
  // An inactive caption is only moved down by 2 at the top, whereas the active one is shrunk by 2
  // on all sides.
  TRect second = pages->TabRect(1);
  second.Top += 2;
  EXPECT_EQ(texts[1].Rect, second);
  auto fills = Ops(dkFillRect);
  std::vector<TColor> tabFills;
  // Fills in other colours are dropped, leaving one fill for each tab.
  for (const TDrawOp& op : fills)
    if (op.BrushColor == clActiveCaption || op.BrushColor == clInactiveCaption) tabFills.push_back(op.BrushColor);
  EXPECT_EQ(tabFills, (std::vector<TColor>{clActiveCaption, clInactiveCaption, clInactiveCaption}));
}

TEST_F(ExtPageTest, HiddenTabsAreSkippedWhenFindingThePage) {
  pages->Pages(1)->SetTabVisible(false);
  form->Show();
  auto texts = Ops(dkDrawText);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].Text, "Three");  // the second tab shows the third page
  Input().Click(pages, pages->TabRect(1).Left + 3, pages->TabRect(1).Top + 3);
  EXPECT_EQ(pages->ActivePage(), pages->Pages(2));
  EXPECT_EQ(Ops(dkDrawText)[1].FontStyle.Contains(fsBold), true);
}

TEST_F(ExtPageTest, OnDrawTabReplacesTheBuiltInDrawing) {
  pages->OnDrawTab = Bind(this, &ExtPageTest::DrawTab);
  pages->SetActivePageIndex(1);
  form->Show();
  EXPECT_TRUE(Ops(dkDrawText).empty());
  // Each call of Ops repaints and would add three more entries, so it is called once before this
  // comparison.
  EXPECT_EQ(drawn, (std::vector<int>{0, 11, 20}));
}
