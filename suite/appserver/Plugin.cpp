// COPNV01S.so: the application server as an automation plug-in named in the registry file
// (HKEY_CLASSES_ROOT\COPNV01S.Class1: Library = this file, Database = the SQLite file).
#include "platform/com/ComObj.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/AppServer.h"

extern "C" __attribute__((visibility("default"))) xkv::IDispatch* XkvCreateComObject(const char* progId) {
  using namespace suite::appserver;
  if (!progId || !xkv::SameText(progId, kAppServerProgId)) return nullptr;
  return new TAppServer(RegisteredDatabase());
}
