// CodewellC.so: the plug-in entry of the code window (HKEY_CLASSES_ROOT\CodewellC.Class1: Library =
// this file).
#include "platform/rtl/SysUtils.h"
#include "suite/servers/codewell/CodeWindow.h"

extern "C" __attribute__((visibility("default"))) xkv::IDispatch* XkvCreateComObject(const char* progId) {
  if (!progId || !xkv::SameText(progId, suite::codewell::kCodeWindowProgId)) return nullptr;
  return new suite::codewell::TCodeWindow();
}
