// VantorManager.so: the workbench's Manager as the automation object "VantorWorkCenter.Manager"
// (HKEY_CLASSES_ROOT\VantorWorkCenter.Manager: Library = this file), which a module started outside
// the host creates for itself. It answers from the registered company database and prints what it
// does on the standard output, as the workbench does.
#include <iostream>

#include "platform/com/ComObj.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "suite/host/Manager.h"

namespace {

constexpr const char* kManagerProgId = "VantorWorkCenter.Manager";

}  // namespace

extern "C" __attribute__((visibility("default"))) xkv::IDispatch* XkvCreateComObject(const char* progId) {
  if (!progId || !xkv::SameText(progId, kManagerProgId)) return nullptr;
  return new suite::TManager(suite::kHostInterfaceVersion, "",
                             [](const xkv::AnsiString& line) { std::cout << xkv::AnsiToUtf8(line) << std::endl; });
}
