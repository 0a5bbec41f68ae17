// ExcelApp.so: the plug-in entry of the spreadsheet stand-in (HKEY_CLASSES_ROOT\Excel.Application:
// Library = this file).
#include "platform/rtl/SysUtils.h"
#include "suite/servers/excel/ExcelApplication.h"

extern "C" __attribute__((visibility("default"))) xkv::IDispatch* XkvCreateComObject(const char* progId) {
  if (!progId || !xkv::SameText(progId, suite::excel::kExcelProgId)) return nullptr;
  return suite::excel::NewExcelApplication();
}
