// PickwinS.so: the look-up server "PickwinS.Class1" that a data module connects to beside the
// application server (HKEY_CLASSES_ROOT\PickwinS.Class1: Library = this file). It serves the
// provider protocol and, so far, no provider: the module only holds the connection.
#include "platform/db/Provider.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr const char* kLookupServerProgId = "PickwinS.Class1";

}  // namespace

extern "C" __attribute__((visibility("default"))) xkv::IDispatch* XkvCreateComObject(const char* progId) {
  if (!progId || !xkv::SameText(progId, kLookupServerProgId)) return nullptr;
  return new xkv::TProviderServer();
}
