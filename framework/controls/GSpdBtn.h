// TGSpeedButton: a speed button whose glyph is loaded by number from the suite's bitmap library.
#pragma once

#include "platform/ui/Buttons.h"

namespace vorn {

using xkv::AnsiString;

class TGSpeedButton : public xkv::TSpeedButton {
  XKV_CLASS(TGSpeedButton, xkv::TSpeedButton)
public:
  explicit TGSpeedButton(xkv::TComponent* owner) : xkv::TSpeedButton(owner) {}

  // The glyph's number in the bitmap library; setting another number loads it (0 or a number
  // beyond the library clears the glyph). Until a glyph is loaded the caption shows the number.
  int GlyphIndex() const { return glyphIndex_; }
  void SetGlyphIndex(int v);
  // Kept with the form; the button itself does nothing with it.
  int HintIndex() const { return hintIndex_; }
  void SetHintIndex(int v) { hintIndex_ = v; }

protected:
  AnsiString DescribeValue() const override;

private:
  void LoadGlyph();
  int glyphIndex_ = 0;
  int hintIndex_ = 0;
};

}  // namespace vorn
