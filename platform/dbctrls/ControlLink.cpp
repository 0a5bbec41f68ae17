// The field data link of a data-aware control and the focus hook it installs.
#include "platform/dbctrls/ControlLink.h"

namespace xkv {

namespace {

// Focuses the control that shows a field when it can take the focus.
bool FocusFieldControl(TComponent* control) {
  auto* win = dynamic_cast<TWinControl*>(control);
  if (!win || !win->CanFocus()) return false;
  win->SetFocus();
  return true;
}

}  // namespace

TFieldDataLink* NewControlLink(TWinControl* control) {
  SetFocusControlHandler(&FocusFieldControl);
  auto* link = New<TFieldDataLink>();
  link->Control = control;
  return link;
}

}  // namespace xkv
