// XKVPagerC.so: the plug-in entry of the message pager (HKEY_CLASSES_ROOT\XKVPagerC.Class1: Library =
// this file).
#include "platform/rtl/SysUtils.h"
#include "suite/servers/pager/Pager.h"

extern "C" __attribute__((visibility("default"))) xkv::IDispatch* XkvCreateComObject(const char* progId) {
  if (!progId || !xkv::SameText(progId, suite::pager::kPagerProgId)) return nullptr;
  return new suite::pager::TPager();
}
