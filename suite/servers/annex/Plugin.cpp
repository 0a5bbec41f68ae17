// AnnexC.so: the plug-in entry of the attachment server (HKEY_CLASSES_ROOT\AnnexC.Class1: Library =
// this file).
#include "platform/rtl/SysUtils.h"
#include "suite/servers/annex/Annex.h"

extern "C" __attribute__((visibility("default"))) xkv::IDispatch* XkvCreateComObject(const char* progId) {
  if (!progId || !xkv::SameText(progId, suite::annex::kAnnexProgId)) return nullptr;
  return new suite::annex::TAnnex();
}
