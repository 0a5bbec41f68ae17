// Labels and buttons.
#include "platform/ui/StdCtrls.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

namespace xkv {

XKV_DEFINE_CLASS(TCustomLabel, TGraphicControl,
                 MessageHandler(meta, CM_TEXTCHANGED, &TCustomLabel::CMTextChanged);
                 MessageHandler(meta, CM_FONTCHANGED, &TCustomLabel::CMFontChanged);
                 MessageHandler(meta, CM_DIALOGCHAR, &TCustomLabel::CMDialogChar))
XKV_DEFINE_CLASS(TLabel, TCustomLabel,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCaption(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta);
                 meta.Property("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize)
                     .Property("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment,
                               {"taLeftJustify", "taRightJustify", "taCenter"}, "TAlignment")
                     .Property("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout,
                               {"tlTop", "tlCenter", "tlBottom"}, "TTextLayout")
                     .Property("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap)
                     .Property("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent)
                     .Property("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar)
                     .Property("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl))
XKV_DEFINE_CLASS(TButtonControl, TWinControl)
XKV_DEFINE_CLASS(TButton, TButtonControl,
                 MessageHandler(meta, CN_COMMAND, &TButton::CNCommand);
                 MessageHandler(meta, CM_DIALOGKEY, &TButton::CMDialogKey);
                 MessageHandler(meta, CM_DIALOGCHAR, &TButton::CMDialogChar);
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCaption(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("Default", &TButton::Default, &TButton::SetDefault)
                     .Property("Cancel", &TButton::Cancel, &TButton::SetCancel)
                     .Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult))

// ---------------------------------------------------------------- labels

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(Left(), Top(), 65, 17);
  SetParentColor(true);
  AdjustBounds();
}

void TCustomLabel::SetAutoSize(bool v) {
  if (autoSize_ == v) return;
  autoSize_ = v;
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment v) {
  if (alignment_ == v) return;
  alignment_ = v;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout v) {
  if (layout_ == v) return;
  layout_ = v;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  AdjustBounds();
}

void TCustomLabel::SetTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
  if (showAccelChar_ == v) return;
  showAccelChar_ = v;
  AdjustBounds();
}

void TCustomLabel::SetFocusControl(TWinControl* v) {
  if (focusControl_ == v) return;
  focusControl_ = v;
  if (v) v->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TCustomLabel::Loaded() {
  inherited::Loaded();
  AdjustBounds();
}

void TCustomLabel::AdjustBounds() {
  if (!autoSize_ || HasState(csLoading) || HasState(csDestroying)) return;
  AnsiString text = showAccelChar_ ? StripHotkey(Caption()) : Caption();
  if (text.empty()) text = " ";
  int width = wordWrap_ ? Width() : TextWidthOf(*Font(), text);
  int height = TextHeightOf(*Font());
  int left = alignment_ == taRightJustify ? Left() + Width() - width : Left();
  SetBounds(left, Top(), width, height);
}

void TCustomLabel::CMTextChanged(TMessage&) {
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage&) { AdjustBounds(); }

void TCustomLabel::CMDialogChar(TMessage& msg) {
  char key = static_cast<char>(msg.WParam);
  if (!focusControl_ || !Enabled() || !showAccelChar_ || !GetHotkey(Caption())) return;
  if (GetHotkey(Caption()) != UpperCase(AnsiString(1, key))[0]) return;
  if (focusControl_->CanFocus()) {
    focusControl_->SetFocus();
    msg.Result = 1;
  }
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  TRect r = ClientRect();
  if (!transparent_) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  c->Brush()->SetStyle(bsClear);
  static constexpr UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  static constexpr UINT kLayout[] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
  UINT flags = kAlign[alignment_] | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE | kLayout[layout_]);
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  c->DrawText(Caption(), r, flags);
}

// ---------------------------------------------------------------- buttons

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetControlStyle({csSetCaption, csDoubleClicks});
}

void TButtonControl::DefaultHandler(TMessage& msg) {
  inherited::DefaultHandler(msg);
  if (msg.Msg == WM_LBUTTONUP) Perform(CN_COMMAND, static_cast<uintptr_t>(BN_CLICKED) << 16);
}

void TButtonControl::SystemKeyUp(Word key, TShiftState) {
  if (key == VK_SPACE) Perform(CN_COMMAND, static_cast<uintptr_t>(BN_CLICKED) << 16);
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  SetBounds(Left(), Top(), 75, 25);
  SetColor(clBtnFace);
}

void TButton::Click() {
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  inherited::Click();
}

void TButton::CNCommand(TMessage& msg) {
  if ((msg.WParam >> 16) == BN_CLICKED) Click();
}

bool TButton::IsActive() const {
  if (Focused()) return true;
  TCustomForm* form = GetParentForm(this);
  return default_ && !(form && dynamic_cast<TButton*>(form->FocusedControl()));
}

void TButton::CMDialogKey(TMessage& msg) {
  Word key = static_cast<Word>(msg.WParam);
  bool press = (key == VK_RETURN && IsActive()) || (key == VK_ESCAPE && cancel_);
  if (press && GetShiftState().Empty() && CanFocus()) {
    Click();
    msg.Result = 1;
  }
}

void TButton::CMDialogChar(TMessage& msg) {
  char key = static_cast<char>(msg.WParam);
  char hot = GetHotkey(Caption());
  if (hot && hot == UpperCase(AnsiString(1, key))[0] && CanFocus()) {
    Click();
    msg.Result = 1;
  }
}

AnsiString TButton::DescribeValue() const {
  AnsiString s = inherited::DescribeValue();
  if (default_) s += " default";
  if (cancel_) s += " cancel";
  return s;
}

}  // namespace xkv
