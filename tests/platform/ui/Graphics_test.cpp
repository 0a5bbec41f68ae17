// The recording canvas's DrawText: tabs expanded to their tab stops, as the display list keeps them.
#include <gtest/gtest.h>

#include "platform/ui/Graphics.h"

using namespace xkv;

namespace {

TEST(Canvas, DrawTextExpandsTabsToTheTabStopsItIsGiven) {
  struct Case {
    const char* text;
    UINT flags;
    const char* drawn;
  };
  const Case cases[] = {
      {"ab\tc", 0, "ab\tc"},
      {"ab\tc", DT_EXPANDTABS, "ab      c"},
      {"ab\tc", DT_EXPANDTABS | DT_TABSTOP, "ab      c"},
      // Four characters a stop: the stop count takes the bits of DT_CALCRECT, and still draws.
      {"ab\tc", DT_EXPANDTABS | DT_TABSTOP | (4 << 8), "ab  c"},
      {"abcd\tx\t\ty", DT_EXPANDTABS | DT_TABSTOP | (4 << 8), "abcd    x       y"},
      {"ab\tc", DT_TABSTOP | (4 << 8), "ab\tc"},
  };
  for (const Case& c : cases) {
    TCanvas* canvas = New<TCanvas>();
    TRect r{3, 0, 200, 20};
    canvas->DrawText(c.text, r, c.flags);
    ASSERT_EQ(canvas->Ops().size(), 1u) << c.text << " " << c.flags;
    EXPECT_EQ(canvas->Ops()[0].Text, c.drawn) << c.flags;
    EXPECT_EQ(canvas->Ops()[0].Rect, (TRect{3, 0, 200, 20}));
    canvas->Free();
  }
  TCanvas* canvas = New<TCanvas>();
  TRect r{0, 0, 0, 0};
  canvas->DrawText("a\tb", r, DT_EXPANDTABS | DT_CALCRECT);
  EXPECT_TRUE(canvas->Ops().empty());
  EXPECT_EQ(r.Right, canvas->TextWidth("a       b")) << "the expanded text is measured";
  canvas->Free();
}

}  // namespace
