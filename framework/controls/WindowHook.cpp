// TWindowHook: swapping a control's window procedure and back.
#include "framework/controls/WindowHook.h"

namespace vorn {

void TWindowHook::Install(xkv::TControl* target, xkv::TWndMethod hook) {
  Remove();
  saved_ = target->WindowProc;
  target->WindowProc = hook;
  target_ = target;
}

void TWindowHook::Remove() {
  if (!target_) return;
  target_->WindowProc = saved_;
  target_ = nullptr;
  saved_ = nullptr;
}

}  // namespace vorn
