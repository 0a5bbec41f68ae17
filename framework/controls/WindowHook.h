// A hook on another control's window procedure: the hook sees every message after the control's
// own procedure has handled it. Used by the attached look-up buttons and labels while a form is
// being designed, to follow the control they are bound to.
#pragma once

#include "platform/ui/Controls.h"

namespace vorn {

class TWindowHook {
public:
  TWindowHook() = default;
  TWindowHook(const TWindowHook&) = delete;
  TWindowHook& operator=(const TWindowHook&) = delete;
  ~TWindowHook() { Remove(); }

  // Puts `hook` in place of the control's window procedure (removing a hook installed before).
  void Install(xkv::TControl* target, xkv::TWndMethod hook);
  // Gives the control its own procedure back.
  void Remove();
  // Forgets the control without touching it (it is being destroyed).
  void Forget() { target_ = nullptr; }
  bool Installed() const { return target_ != nullptr; }
  // Runs the control's saved procedure.
  void CallSaved(xkv::TMessage& msg) const { saved_(msg); }

private:
  xkv::TControl* target_ = nullptr;
  xkv::TWndMethod saved_;
};

}  // namespace vorn
