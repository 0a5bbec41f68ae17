// The bitmap library stand-in: numbered glyphs of one or two images, gaps and reserved numbers.
#include "suite/servers/pictra/Pictra.h"

#include <gtest/gtest.h>

#include <memory>

using namespace xkv;
using namespace suite::pictra;

namespace {

// A TBitmap is released through its own Free, so the default deleter of unique_ptr would be wrong
// here.
struct BitmapDeleter {
  void operator()(TBitmap* b) const { b->Free(); }
};
using BitmapPtr = std::unique_ptr<TBitmap, BitmapDeleter>;

BitmapPtr Load(int index, bool& loaded) {
  BitmapPtr b(new TBitmap);
  // A size that no expected glyph has: if loading fails, 3 by 3 must still be there, which proves
  // the bitmap was left alone.
  b->SetSize(3, 3);
  loaded = LoadBmp(b.get(), index);
  return b;
}

}  // namespace

TEST(Pictra, GlyphsHaveTheirShapeByNumber) {
  struct Case {
    int index;
    bool loaded;
    int width, height;
  };
  const int max = GetMaxBmpID();
  EXPECT_EQ(max, 64);
  // Covers one image (8, 47), two side by side (4, 32 wide), a gap (13) and both ends of the range
  // (0 and 65 fail, 64 loads). Number 63 is the odd one: it loads successfully but yields an empty
  // 0 by 0 bitmap.
  for (const Case& c : {Case{8, true, 16, 16}, Case{47, true, 16, 16}, Case{4, true, 32, 16},
                        Case{13, false, 3, 3}, Case{0, false, 3, 3}, Case{max + 1, false, 3, 3},
                        Case{63, true, 0, 0}, Case{max, true, 16, 16}}) {
    bool loaded = false;
    BitmapPtr b = Load(c.index, loaded);
    EXPECT_EQ(loaded, c.loaded) << c.index;
    EXPECT_EQ(b->Width(), c.width) << c.index;
    EXPECT_EQ(b->Height(), c.height) << c.index;
  }
}

TEST(Pictra, GlyphsAreDeterministicAndDistinct) {
  bool loaded = false;
  // Two separate loads of 8 must agree in all 256 pixels, while 9 has to differ from it in at
  // least one.
  BitmapPtr a = Load(8, loaded), again = Load(8, loaded), other = Load(9, loaded);
  bool same = true, differs = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      same = same && a->Pixel(x, y) == again->Pixel(x, y);
      differs = differs || a->Pixel(x, y) != other->Pixel(x, y);
    }
  EXPECT_TRUE(same);
  EXPECT_TRUE(differs);
  EXPECT_EQ(a->TransparentColor(), clOlive);

  BitmapPtr strip = Load(4, loaded);  // the second image is the grey disabled look
  EXPECT_NE(strip->Pixel(1, 1), clGray);
  // Each image is 16 wide, so x = 17 is column 1 of the second image, the counterpart of the pixel
  // checked before.
  EXPECT_EQ(strip->Pixel(17, 1), clGray);
}
