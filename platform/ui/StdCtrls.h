// Standard controls: labels, buttons.
#pragma once

#include "platform/ui/Controls.h"

namespace xkv {

enum TTextLayout { tlTop, tlCenter, tlBottom };

// A caption that sizes itself to its text (AutoSize) with the deterministic text metrics.
class TCustomLabel : public TGraphicControl {
  XKV_CLASS(TCustomLabel, TGraphicControl)
public:
  explicit TCustomLabel(TComponent* owner);

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool v);
  // The control that Alt + the caption's accelerator focuses.
  TWinControl* FocusControl() const { return focusControl_; }
  virtual void SetFocusControl(TWinControl* v);
  // Sizes the label to its caption when AutoSize is on (right-justified labels keep their right edge).
  virtual void AdjustBounds();

protected:
  void Paint() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  void CMTextChanged(TMessage& msg);
  void CMFontChanged(TMessage& msg);
  void CMDialogChar(TMessage& msg);
  bool autoSize_ = true;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool transparent_ = false;
  bool showAccelChar_ = true;
  TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
  XKV_CLASS(TLabel, TCustomLabel)
public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

// A platform button: a press (mouse or Space) reports BN_CLICKED to the control (CN_COMMAND).
class TButtonControl : public TWinControl {
  XKV_CLASS(TButtonControl, TWinControl)
public:
  explicit TButtonControl(TComponent* owner);
  bool FocusOnClick() const override { return true; }

protected:
  void DefaultHandler(TMessage& msg) override;
  void SystemKeyUp(Word key, TShiftState shift) override;
};

class TButton : public TButtonControl {
  XKV_CLASS(TButton, TButtonControl)
public:
  explicit TButton(TComponent* owner);

  // Enter presses the default button unless the focus is on another button.
  bool Default() const { return default_; }
  void SetDefault(bool v) { default_ = v; }
  // Escape presses the cancel button.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  // Set on the form when the button is pressed.
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int v) { modalResult_ = v; }
  void Click() override;

protected:
  AnsiString DescribeValue() const override;

private:
  void CNCommand(TMessage& msg);
  void CMDialogKey(TMessage& msg);
  void CMDialogChar(TMessage& msg);
  bool IsActive() const;
  bool default_ = false;
  bool cancel_ = false;
  int modalResult_ = 0;
};

}  // namespace xkv
