// A form that answers WM_OPENF2 by recording the control it names and whether that control had
// the focus when the request arrived.
#pragma once

#include <vector>

#include "platform/ui/Forms.h"

namespace vorn::testing {

class TF2ProbeForm : public xkv::TForm {
  XKV_CLASS(TF2ProbeForm, xkv::TForm)
public:
  explicit TF2ProbeForm(xkv::TComponent* owner) : xkv::TForm(owner) {}

  struct Request {
    xkv::TWinControl* control;
    bool focused;
  };
  std::vector<Request> requests;

private:
  void WMOpenF2(xkv::TMessage& msg);
};

}  // namespace vorn::testing
