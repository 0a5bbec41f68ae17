// TF2Button: a flat look-up button bound to a windowed control; it keeps itself right of the control
// and asks the control's form for the F2 look-up (WM_OPENF2).
#pragma once

#include "framework/controls/GSpdBtn.h"
#include "framework/controls/WindowHook.h"

namespace vorn {

// Asks a form to open the F2 look-up for the control in LParam; WParam 0.
constexpr xkv::UINT WM_OPENF2 = xkv::WM_USER + 10;

// Sends WM_OPENF2 for the control, synchronously, to the window of `owner`; an owner that is no
// window gets nothing.
void SendOpenF2(xkv::TComponent* owner, xkv::TWinControl* control);

class TF2Button : public TGSpeedButton {
  XKV_CLASS(TF2Button, TGSpeedButton)
public:
  explicit TF2Button(xkv::TComponent* owner);
  ~TF2Button() override;

  bool AutoAlign() const { return autoAlign_; }
  void SetAutoAlign(bool v);
  // The control the button looks up for; a control that another TF2Button under the same parent
  // holds is refused with a message.
  xkv::TWinControl* F2Control() const { return f2Control_; }
  void SetF2Control(xkv::TWinControl* v);
  // Pixels between the control and the button.
  xkv::Byte Gap() const { return gap_; }
  void SetGap(xkv::Byte v);

  // OnClick, then the look-up request for the control.
  void Click() override;
  // Makes the button a square right of its control (AutoAlign).
  void AlignToControl();

protected:
  void Notification(xkv::TComponent* component, xkv::TOperation operation) override;
  AnsiString DescribeValue() const override;

private:
  bool CheckUnique(xkv::TWinControl* control) const;
  void InstallHook();
  void HookProc(xkv::TMessage& msg);

  bool autoAlign_ = true;
  xkv::TWinControl* f2Control_ = nullptr;
  xkv::Byte gap_ = 2;
  TWindowHook hook_;
};

}  // namespace vorn
