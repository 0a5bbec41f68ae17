// TBitCheckBox: a three-state check box painted entirely by the control from three glyph bitmaps
// (checked, unchecked, grayed), each one image or two side by side (the second the disabled look).
#pragma once

#include "platform/ui/StdCtrls.h"

namespace vorn {

using xkv::AnsiString;

class TBitCheckBox : public xkv::TCustomControl {
  XKV_CLASS(TBitCheckBox, xkv::TCustomControl)
public:
  explicit TBitCheckBox(xkv::TComponent* owner);
  ~TBitCheckBox() override;

  // The glyphs; setting nil loads the built-in glyph, any other bitmap is copied.
  xkv::TBitmap* CheckedGlyph() const { return glyphs_[xkv::cbChecked]; }
  void SetCheckedGlyph(xkv::TBitmap* v) { SetGlyph(xkv::cbChecked, v); }
  xkv::TBitmap* UncheckedGlyph() const { return glyphs_[xkv::cbUnchecked]; }
  void SetUncheckedGlyph(xkv::TBitmap* v) { SetGlyph(xkv::cbUnchecked, v); }
  xkv::TBitmap* GrayedGlyph() const { return glyphs_[xkv::cbGrayed]; }
  void SetGrayedGlyph(xkv::TBitmap* v) { SetGlyph(xkv::cbGrayed, v); }
  // Images side by side in each glyph: 1 or 2.
  int CheckedNumGlyphs() const { return numGlyphs_[xkv::cbChecked]; }
  void SetCheckedNumGlyphs(int v) { SetNumGlyphs(xkv::cbChecked, v); }
  int UncheckedNumGlyphs() const { return numGlyphs_[xkv::cbUnchecked]; }
  void SetUncheckedNumGlyphs(int v) { SetNumGlyphs(xkv::cbUnchecked, v); }
  int GrayedNumGlyphs() const { return numGlyphs_[xkv::cbGrayed]; }
  void SetGrayedNumGlyphs(int v) { SetNumGlyphs(xkv::cbGrayed, v); }

  xkv::TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(xkv::TLeftRight v);
  xkv::TCheckBoxState State() const { return state_; }
  // Stores and repaints; fires no event.
  void SetState(xkv::TCheckBoxState v);
  bool Checked() const { return state_ == xkv::cbChecked; }
  void SetChecked(bool v) { SetState(v ? xkv::cbChecked : xkv::cbUnchecked); }
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }

  // Moves to the next state: unchecked, grayed (AllowGrayed), checked, unchecked.
  virtual void Toggle();
  // Toggles, fires OnClick, then takes the focus.
  void Click() override;
  void KeyPress(char& key) override;

protected:
  void Paint() override;
  void DoEnter() override;
  void DoExit() override;
  AnsiString DescribeValue() const override;

private:
  void SetGlyph(xkv::TCheckBoxState which, xkv::TBitmap* v);
  void SetNumGlyphs(xkv::TCheckBoxState which, int v);
  xkv::TRect CaptionRect(int imageWidth) const;
  void PaintCaption(xkv::TRect r);
  void PaintGlyph(xkv::TBitmap* glyph, int imageWidth, int numGlyphs);
  void CMDialogChar(xkv::TMessage& msg);
  void CMFontChanged(xkv::TMessage& msg);
  void CMRepaint(xkv::TMessage& msg);
  void CMCtl3DChanged(xkv::TMessage& msg);

  xkv::TBitmap* glyphs_[3];
  int numGlyphs_[3] = {1, 1, 1};
  xkv::TLeftRight alignment_ = xkv::taRightJustify;
  xkv::TCheckBoxState state_ = xkv::cbUnchecked;
  bool allowGrayed_ = false;
};

// Loads one of the module's check glyphs ("CHECKED", "UNCHECKED", "GRAYED") into the bitmap; false
// for another name.
bool LoadCheckGlyph(xkv::TBitmap* bitmap, const AnsiString& name);

}  // namespace vorn
