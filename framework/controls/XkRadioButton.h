// TXkRadioButton: a radio button on the system button class whose caption the control draws again
// with its own font, placed by a table of offsets by font size.
#pragma once

#include "platform/ui/StdCtrls.h"

namespace vorn {

using xkv::AnsiString;

// The x offset of a repainted caption from the control's left edge, by font size in points.
int CaptionOffset(int fontSize);

// Window styles of the system button class.
constexpr xkv::DWORD BS_RADIOBUTTON = 0x0004;
constexpr xkv::DWORD BS_LEFTTEXT = 0x0020;

class TXkRadioButton : public xkv::TButtonControl {
  XKV_CLASS(TXkRadioButton, xkv::TButtonControl)
public:
  explicit TXkRadioButton(xkv::TComponent* owner);
  ~TXkRadioButton() override;

  xkv::TLeftRight Alignment() const { return alignment_; }
  // Stores and recreates the window.
  void SetAlignment(xkv::TLeftRight v);
  // The check state the system button shows (BM_SETCHECK).
  bool WindowChecked() const { return windowChecked_; }
  // The canvas the control paints on.
  xkv::TCanvas* Canvas() const { return canvas_; }

protected:
  void CreateParams(xkv::TCreateParams& params) override;
  void CreateWnd() override;
  bool GetChecked() const override { return checked_; }
  // Checking unchecks the TXkRadioButton siblings and fires OnClick (unless clicks are disabled).
  void SetCheckedState(bool v) override;
  // A keyboard focus checks the button, as the system button does.
  void DoEnter() override;
  // The system button's look: the circle with its dot.
  void Paint() override;
  AnsiString DescribeValue() const override;
  void CNCommand(xkv::TMessage& msg);

private:
  void CMDialogChar(xkv::TMessage& msg);
  void CMCtl3DChanged(xkv::TMessage& msg);
  void BMSetCheck(xkv::TMessage& msg);
  void BMGetCheck(xkv::TMessage& msg);
  void WMPaint(xkv::TMessage& msg);

  bool checked_ = false;
  bool windowChecked_ = false;
  xkv::TLeftRight alignment_ = xkv::taRightJustify;
  xkv::TCanvas* canvas_;
};

}  // namespace vorn
