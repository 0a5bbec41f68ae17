// The library entry: runs the units' initialisations when the host loads the library and their
// finalisations when it unloads it. A unit that fails to load leaves the library without a
// controller (GetController answers nil); nothing raises into the host. Also the library's version
// resource.
#include "framework/host/DLLBaseCtrller.h"
#include "program/Units.h"

namespace {

// The version resource: NUL-terminated "Key=Value" texts in the ELF section ".xkv.version", which
// `readelf -p .xkv.version VORN74C.so` lists and the workbench's `about` prints.
#if XKV_EDITION >= 9
#define XKV_FILE_VERSION "9.0.0.0"
#define XKV_PRODUCT_VERSION "9.0"
#else
#define XKV_FILE_VERSION "8.0.6.0"
#define XKV_PRODUCT_VERSION "8.0"
#endif
[[gnu::used, gnu::section(".xkv.version")]] const char kVersionResource[] =
    "FileVersion=" XKV_FILE_VERSION "\0"
    "ProductVersion=" XKV_PRODUCT_VERSION "\0"
    "InternalName=VORN74C";

__attribute__((constructor)) void LibraryLoad() {
  if (!vorn::LibraryUnits().Initialize()) vorn::LibraryLoadFailed = true;
}
__attribute__((destructor)) void LibraryUnload() { vorn::LibraryUnits().Finalize(); }

}  // namespace
