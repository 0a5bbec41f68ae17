// Pictra, the suite's bitmap library: glyphs by number, each one or two images of 16 by 16 pixels
// side by side (the second the disabled look). The numbers run from 1 to GetMaxBmpID; a few of them
// are not in the library, and reserved numbers hold an empty image.
#pragma once

#include "platform/ui/Graphics.h"

namespace suite::pictra {

// The highest glyph number the library holds.
int GetMaxBmpID();
// Loads glyph `index` into the bitmap; false (the bitmap untouched) when the library has no such
// glyph.
bool LoadBmp(xkv::TBitmap* bitmap, int index);

}  // namespace suite::pictra
