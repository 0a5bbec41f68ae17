// The form's broker to the host's services: the identity of the running program and the host's
// automation object.
#pragma once

#include "platform/classes/Component.h"

namespace vorn {

using xkv::AnsiString;
using xkv::Variant;

class TBrokers : public xkv::TComponent {
  XKV_CLASS(TBrokers, xkv::TComponent)
public:
  explicit TBrokers(xkv::TComponent* owner) : xkv::TComponent(owner) {}

  Variant Manager;        // the host's automation object
  AnsiString UserID;
  AnsiString CompanyID;
  AnsiString DatabaseName;
  AnsiString ProgramID;
  AnsiString ProgramName;

  void GetProgramName(AnsiString& Name) const { Name = ProgramName; }
};

}  // namespace vorn
