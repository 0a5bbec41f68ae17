// Edition 9 accepts exactly the host interface version 8000.
#include "framework/host/HostVersion.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"

namespace vorn {

// Compares the host's number with 8000: 8001 and 7999 each pick a different text, shown and then
// raised, while 8000 returns silently.
void AcceptHostVersion(xkv::Integer version) {
  const char* text = nullptr;
  if (version > 8000) text = "This program's version is too old, please update.";
  if (version < 8000) text = "VantorWorkCenter version too old,please update.";
  if (!text) return;
  xkv::ShowMessage(text);
  throw xkv::Exception(text);
}

}  // namespace vorn
