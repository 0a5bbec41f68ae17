// Building a window resource in code: a named control of the form, placed on its parent.
#pragma once

#include "platform/ui/Controls.h"

namespace vorn {

// A new control owned by Owner, named, on Parent at the bounds, with Caption when one is given.
template <class T>
T* PlaceControl(xkv::TComponent* Owner, xkv::TWinControl* Parent, const AnsiString& Name, int Left, int Top,
                int Width, int Height, const AnsiString& Caption = {}) {
  T* control = xkv::New<T>(Owner);
  control->SetName(Name);
  control->SetParent(Parent);
  control->SetBounds(Left, Top, Width, Height);
  if (!Caption.empty()) control->SetCaption(Caption);
  return control;
}

}  // namespace vorn
