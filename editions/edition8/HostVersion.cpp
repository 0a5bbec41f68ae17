// Edition 8 accepts the host interface versions 7000 to 7099.
#include "framework/host/HostVersion.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"

namespace vorn {

void AcceptHostVersion(xkv::Integer version) {
  if (version >= 7000 && version <= 7099) return;
  const char* text = "VantorWorkCenter version too old,please update.";
  xkv::ShowMessage(text);
  throw xkv::Exception(text);
}

}  // namespace vorn
