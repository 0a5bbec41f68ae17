// TXKCheckBox: the standard check box with its caption drawn again by the control in its own font.
#pragma once

#include "platform/ui/StdCtrls.h"

namespace vorn {

using xkv::AnsiString;

class TXKCheckBox : public xkv::TCheckBox {
  XKV_CLASS(TXKCheckBox, xkv::TCheckBox)
public:
  explicit TXKCheckBox(xkv::TComponent* owner);
  ~TXKCheckBox() override;
  // The canvas the control paints on.
  xkv::TCanvas* Canvas() const { return canvas_; }

protected:
  // The system check box's look: the box with its mark.
  void Paint() override;

private:
  void WMPaint(xkv::TMessage& msg);
  // The caption's rectangle with the box at the right (Alignment taLeftJustify).
  xkv::TRect CaptionRectBoxRight() const;
  xkv::TCanvas* canvas_;
};

}  // namespace vorn
