// The glyphs of Pictra are drawn from their number: a frame and a diagonal in a colour of the
// number, on an olive background that the buttons leave out as transparent.
#include "suite/servers/pictra/Pictra.h"

#include <algorithm>
#include <iterator>

namespace suite::pictra {

namespace {

using namespace xkv;

constexpr int kMaxBmpID = 64;
constexpr int kImageSize = 16;

enum TGlyphKind { gkSingle, gkStrip, gkMissing, gkEmpty };

struct TGlyphEntry {
  int Index;
  TGlyphKind Kind;
};

// The numbers that are not plain single images.
constexpr TGlyphEntry kGlyphs[] = {
    {4, gkStrip},     // clear: enabled and disabled image
    {12, gkStrip},    {21, gkStrip}, {35, gkStrip},
    {13, gkMissing},  {50, gkMissing},
    {63, gkEmpty},    // reserved
};

constexpr TColor kPalette[] = {clNavy, clMaroon, clGreen, clPurple, clTeal, clBlue, clRed, clBlack};

TGlyphKind KindOf(int index) {
  auto it = std::find_if(std::begin(kGlyphs), std::end(kGlyphs), [index](const TGlyphEntry& e) { return e.Index == index; });
  return it == std::end(kGlyphs) ? gkSingle : it->Kind;
}

// One image at x offset `left`: the background, a frame and a diagonal; the bit pattern of the
// number along the top row inside the frame keeps every glyph apart.
void DrawImage(TBitmap* bitmap, int left, int index, TColor ink) {
  for (int y = 0; y < kImageSize; ++y)
    for (int x = 0; x < kImageSize; ++x) {
      bool frame = x == 1 || y == 1 || x == kImageSize - 2 || y == kImageSize - 2;
      bool inside = x > 1 && y > 1 && x < kImageSize - 2 && y < kImageSize - 2;
      bool diagonal = inside && x == y;
      bool bit = y == 2 && x >= 2 && x < 9 && ((index >> (x - 2)) & 1);
      bitmap->SetPixel(left + x, y, frame || diagonal || bit ? ink : clOlive);
    }
}

}  // namespace

int GetMaxBmpID() { return kMaxBmpID; }

bool LoadBmp(TBitmap* bitmap, int index) {
  if (index < 1 || index > kMaxBmpID) return false;
  TGlyphKind kind = KindOf(index);
  if (kind == gkMissing) return false;
  if (kind == gkEmpty) {
    bitmap->SetSize(0, 0);
    return true;
  }
  int images = kind == gkStrip ? 2 : 1;
  bitmap->SetSize(kImageSize * images, kImageSize);
  DrawImage(bitmap, 0, index, kPalette[index % std::size(kPalette)]);
  if (images == 2) DrawImage(bitmap, kImageSize, index, clGray);
  return true;
}

}  // namespace suite::pictra
