// The document forms' drawn images.
#include "framework/forms/FormGlyphs.h"

#include "platform/ui/Graphics.h"

namespace vorn {

namespace {
// Enlarges each text mask by repeating its cells and appends the result to the image list with
// white as the transparent colour.
constexpr int kGlyphScale = 2;
}

void AddFormGlyphs(xkv::TImageList* List, std::span<const TFormGlyph> Glyphs) {
  constexpr int side = TFormGlyph::Size * kGlyphScale;
  for (const TFormGlyph& glyph : Glyphs) {
    xkv::TBitmap image;
    image.SetSize(side, side);
    image.Fill(xkv::clWhite);
    // Integer division leads back to the mask: x 4 and 5 both read column 2.
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        if (glyph.Rows[y / kGlyphScale][x / kGlyphScale] == '#') image.SetPixel(x, y, glyph.Color);
    List->AddMasked(&image, xkv::clWhite);
  }
}

}  // namespace vorn
