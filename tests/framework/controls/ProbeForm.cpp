// The WM_OPENF2 probe form.
#include "ProbeForm.h"

#include "framework/controls/F2Button.h"

namespace vorn::testing {

// Routes WM_OPENF2 to a handler that takes the control from LParam, logs its focus state and
// answers 1.
XKV_DEFINE_CLASS(TF2ProbeForm, xkv::TForm, MessageHandler(meta, WM_OPENF2, &TF2ProbeForm::WMOpenF2))

void TF2ProbeForm::WMOpenF2(xkv::TMessage& msg) {
  auto* control = reinterpret_cast<xkv::TWinControl*>(msg.LParam);
  requests.push_back({control, control->Focused()});
  msg.Result = 1;
}

}  // namespace vorn::testing
