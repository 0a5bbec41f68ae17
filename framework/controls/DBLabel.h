// TDBLabel: a label attached to a control, kept above, left of, right of or below it, that can take
// its caption from the display label of the control's data field.
#pragma once

#include "framework/controls/WindowHook.h"
#include "platform/ui/StdCtrls.h"

namespace vorn {

using xkv::AnsiString;

enum TPos { psTop, psLeft, psRight, psBottom };

class TDBLabel : public xkv::TLabel {
  XKV_CLASS(TDBLabel, xkv::TLabel)
public:
  explicit TDBLabel(xkv::TComponent* owner);
  ~TDBLabel() override;

  bool AutoAlign() const { return autoAlign_; }
  void SetAutoAlign(bool v);
  bool AutoCaption() const { return autoCaption_; }
  void SetAutoCaption(bool v);
  xkv::Byte Gap() const { return gap_; }
  void SetGap(xkv::Byte v);
  TPos Pos() const { return pos_; }
  void SetPos(TPos v);
  // Binds the label; a control that another TDBLabel under the same parent holds is refused with a
  // message.
  void SetFocusControl(xkv::TWinControl* v) override;

  // Places the label beside its control (AutoAlign).
  void AlignToFocusControl();
  // Takes the display label of the control's data field as the caption (AutoCaption).
  void UpdateCaption();

protected:
  void Notification(xkv::TComponent* component, xkv::TOperation operation) override;
  AnsiString DescribeValue() const override;

private:
  bool CheckUnique(xkv::TWinControl* control) const;
  void InstallHook();
  void HookProc(xkv::TMessage& msg);
  void Follow();

  bool autoAlign_ = true;
  bool autoCaption_ = true;
  xkv::Byte gap_ = 4;
  TPos pos_ = psLeft;
  TWindowHook hook_;
};

}  // namespace vorn
