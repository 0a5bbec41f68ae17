// Buttons with glyphs: speed buttons (grouped, down, flat) and bitmap buttons (standard kinds).
#pragma once

#include "platform/ui/StdCtrls.h"

namespace xkv {

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

// A glyph strip of NumGlyphs images of equal width: up, disabled, down, stays down.
class TButtonGlyph {
public:
  TButtonGlyph();
  ~TButtonGlyph();
  TBitmap* Glyph() const { return glyph_; }
  void SetGlyph(TBitmap* v);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int v);
  // Draws the image for the state at (x, y) with the glyph's transparent colour left out.
  void Draw(TCanvas* canvas, int x, int y, TButtonState state) const;
  AnsiString Describe() const;

private:
  TBitmap* glyph_;
  int numGlyphs_ = 1;
};

class TSpeedButton : public TGraphicControl {
  XKV_CLASS(TSpeedButton, TGraphicControl)
public:
  explicit TSpeedButton(TComponent* owner);

  TBitmap* Glyph() const { return glyph_.Glyph(); }
  void SetGlyph(TBitmap* v);
  int NumGlyphs() const { return glyph_.NumGlyphs(); }
  void SetNumGlyphs(int v);
  // Buttons of one parent with the same GroupIndex (not 0) are down one at a time.
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v);
  bool Down() const { return down_; }
  void SetDown(bool v);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v);
  bool Flat() const { return flat_; }
  void SetFlat(bool v);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v);
  int Margin() const { return margin_; }
  void SetMargin(int v);
  int Spacing() const { return spacing_; }
  void SetSpacing(int v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  TButtonState State() const { return state_; }

protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Paint() override;
  AnsiString DescribeValue() const override;

private:
  void CMButtonPressed(TMessage& msg);
  void CMEnabledChanged(TMessage& msg);
  void CMDialogChar(TMessage& msg);
  void UpdateExclusive();
  TButtonGlyph glyph_;
  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
  bool flat_ = false;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
  bool transparent_ = true;
  TButtonState state_ = bsUp;
  bool dragging_ = false;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };

// A button with a glyph; a standard Kind sets caption, modal result, default and cancel.
class TBitBtn : public TButton {
  XKV_CLASS(TBitBtn, TButton)
public:
  explicit TBitBtn(TComponent* owner);

  TBitmap* Glyph() const { return glyph_.Glyph(); }
  void SetGlyph(TBitmap* v);
  int NumGlyphs() const { return glyph_.NumGlyphs(); }
  void SetNumGlyphs(int v);
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind v);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v) { layout_ = v; }
  int Margin() const { return margin_; }
  void SetMargin(int v) { margin_ = v; }
  int Spacing() const { return spacing_; }
  void SetSpacing(int v) { spacing_ = v; }
  TButtonStyle Style() const { return style_; }
  void SetStyle(TButtonStyle v) { style_ = v; }
  // bkClose closes the form instead of firing OnClick.
  void Click() override;

protected:
  AnsiString DescribeValue() const override;

private:
  TButtonGlyph glyph_;
  TBitBtnKind kind_ = bkCustom;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
  TButtonStyle style_ = bsAutoDetect;
};

}  // namespace xkv
