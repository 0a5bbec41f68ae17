// The automation objects of the spreadsheet stand-in "Excel.Application": the application, its
// workbooks collection, workbooks, sheets, cells and cell fonts, with the members the module calls.
// Windows are headless: Visible is kept as a value. After Quit every call on any object of that
// application fails, as it would with the application gone.
#pragma once

#include "platform/rtl/Dispatch.h"

namespace suite::excel {

inline constexpr char kExcelProgId[] = "Excel.Application";

// A new application with no workbook, invisible, making workbooks of three sheets; the caller owns
// it (as the plug-in entry hands it out).
xkv::IDispatch* NewExcelApplication();

}  // namespace suite::excel
