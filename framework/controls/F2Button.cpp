// TF2Button: binding, alignment and the look-up request.
#include "framework/controls/F2Button.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace vorn {

using namespace xkv;

void SendOpenF2(TComponent* owner, TWinControl* control) {
  if (auto* window = dynamic_cast<TWinControl*>(owner))
    SendMessage(window->Handle(), WM_OPENF2, 0, reinterpret_cast<intptr_t>(control));
}

XKV_DEFINE_CLASS(TF2Button, TGSpeedButton,
                 meta.Property("AutoAlign", &TF2Button::AutoAlign, &TF2Button::SetAutoAlign)
                     .Property("F2Control", &TF2Button::F2Control, &TF2Button::SetF2Control)
                     .Property("Gap", &TF2Button::Gap, &TF2Button::SetGap))

TF2Button::TF2Button(TComponent* owner) : TGSpeedButton(owner) {
  SetFlat(true);
  SetGlyphIndex(8);
}

TF2Button::~TF2Button() { hook_.Remove(); }

void TF2Button::SetAutoAlign(bool v) {
  autoAlign_ = v;
  InstallHook();
  AlignToControl();
}

void TF2Button::SetGap(Byte v) {
  if (v == gap_) return;
  gap_ = v;
  AlignToControl();
}

// Another TF2Button among the components the parent owns that holds the control refuses the binding
// with a message; a control this button already holds refuses it silently.
bool TF2Button::CheckUnique(TWinControl* control) const {
  if (!Parent()) return true;
  bool unique = true;
  for (TComponent* c : Parent()->ComponentList()) {
    auto* other = dynamic_cast<TF2Button*>(c);
    if (!other || other->F2Control() != control) continue;
    if (other != this) MessageDlg("不能同时有两个 F2Button 指到同一个 Edit.", mtError, {mbOK}, 0);
    unique = false;
  }
  return unique;
}

void TF2Button::SetF2Control(TWinControl* v) {
  if (v && !CheckUnique(v)) return;
  hook_.Remove();
  f2Control_ = v;
  if (!v) return;
  v->FreeNotification(this);
  InstallHook();
  AlignToControl();
}

// A freed control unbinds the button.
void TF2Button::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove || component != f2Control_) return;
  hook_.Forget();
  f2Control_ = nullptr;
}

void TF2Button::AlignToControl() {
  if (!f2Control_ || !autoAlign_) return;
  TWinControl* c = f2Control_;
  SetBounds(c->Left() + c->Width() + gap_, c->Top(), c->Height(), c->Height());
}

// The request goes to the form that owns the control, once the control has the focus.
void TF2Button::Click() {
  inherited::Click();
  if (!f2Control_ || !f2Control_->Enabled()) return;
  if (f2Control_->CanFocus()) f2Control_->SetFocus();
  if (f2Control_->Focused()) SendOpenF2(f2Control_->Owner(), f2Control_);
}

// While the form is designed the button follows its control's moves and sizes.
void TF2Button::InstallHook() {
  hook_.Remove();
  if (f2Control_ && HasState(csDesigning)) hook_.Install(f2Control_, Bind(this, &TF2Button::HookProc));
}

void TF2Button::HookProc(TMessage& msg) {
  hook_.CallSaved(msg);
  if (msg.Msg == WM_MOVE || msg.Msg == WM_SIZE)
    AlignToControl();
  else if (msg.Msg == WM_DESTROY)
    hook_.Remove();
}

AnsiString TF2Button::DescribeValue() const {
  AnsiString s = inherited::DescribeValue();
  if (f2Control_) s += " for " + f2Control_->Name();
  return s;
}

}  // namespace vorn
