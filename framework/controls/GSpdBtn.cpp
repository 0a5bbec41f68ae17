// TGSpeedButton: glyphs by number.
#include "framework/controls/GSpdBtn.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "suite/servers/pictra/Pictra.h"

namespace vorn {

using namespace xkv;

XKV_DEFINE_CLASS(TGSpeedButton, TSpeedButton,
                 meta.Property("GlyphIndex", &TGSpeedButton::GlyphIndex, &TGSpeedButton::SetGlyphIndex)
                     .Property("HintIndex", &TGSpeedButton::HintIndex, &TGSpeedButton::SetHintIndex))

void TGSpeedButton::SetGlyphIndex(int v) {
  if (v == glyphIndex_) return;
  glyphIndex_ = v;
  // The number serves as a stand-by caption: LoadGlyph clears it once an image has loaded, so it
  // stays visible for index 0, an index above the maximum or a failed load.
  SetCaption(IntToStr(v));
  try {
    LoadGlyph();
  } catch (const Exception&) {
    // The error ends here, so the caller goes on and the new index is kept.
    MessageDlg("读取 BMP 发生错误", mtError, {mbOK}, 0);
  }
  Invalidate();
}

// A strip of images as wide as high each gives that many images.
void TGSpeedButton::LoadGlyph() {
  TBitmap* glyph = Glyph();
  if (glyphIndex_ == 0 || glyphIndex_ > suite::pictra::GetMaxBmpID()) {
    glyph->SetSize(0, 0);
    return;
  }
  if (!suite::pictra::LoadBmp(glyph, glyphIndex_)) return;
  SetCaption("");
  if (glyph->Height() == 0) throw EDivByZero("Division by zero");
  // Integer division: a strip 64 wide and 16 high gives 4 glyphs. The height test above keeps the
  // divisor from being zero.
  SetNumGlyphs(glyph->Width() / glyph->Height());
}

AnsiString TGSpeedButton::DescribeValue() const { return inherited::DescribeValue() + " #" + IntToStr(glyphIndex_); }

}  // namespace vorn
