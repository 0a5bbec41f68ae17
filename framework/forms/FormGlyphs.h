// The document forms' drawn images: each glyph is a 9 x 9 mask in one colour, added to an image list
// at twice its size on a white, transparent ground.
#pragma once

#include <array>
#include <span>

#include "platform/ui/ImgList.h"

namespace vorn {

struct TFormGlyph {
  static constexpr int Size = 9;
  xkv::TColor Color;
  std::array<const char*, Size> Rows;  // '#' marks a pixel of the glyph
};

// Appends the glyphs to List, in order.
void AddFormGlyphs(xkv::TImageList* List, std::span<const TFormGlyph> Glyphs);

}  // namespace vorn
