// Test support: reads a .xls file back with an independent reader (xlrd under the system's Python)
// and answers its sheets and cells as UTF-8 lines, one a cell:
//   sheet NAME
//   R,C text VALUE | fmt FORMAT | font NAME SIZE [bold] [italic] [underline] [strike] colour N
//   R,C number VALUE | ...     (R and C from 0; blank cells as "R,C blank | ...")
// or the reader's error as "error: ...". For large files ReadXlsLastRow answers the sheet's size and
// its last row only: "sheet NAME ROWS x COLS", then the last row's cells as above without the style.
// ReadXlsNumbers answers every number cell with the bits of its double, "R,C BITS" (the 64 bits as
// an unsigned decimal), then the count of each kind of record of the file, "COUNT NAME".
#pragma once

#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline const char* kXlsDumpScript = R"PY(
import sys, xlrd
try:
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
except Exception as e:
    print("error: %s" % e)
    sys.exit(0)
kinds = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_BLANK: "blank"}
for sheet in book.sheets():
    print("sheet " + sheet.name)
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            kind = sheet.cell_type(r, c)
            if kind == xlrd.XL_CELL_EMPTY:
                continue
            value = sheet.cell_value(r, c)
            shown = "%.15g" % value if kind == xlrd.XL_CELL_NUMBER else value
            xf = book.xf_list[sheet.cell_xf_index(r, c)]
            font = book.font_list[xf.font_index]
            marks = [m for m, on in (("bold", font.bold), ("italic", font.italic),
                     ("underline", font.underline_type == 1), ("strike", font.struck_out)) if on]
            print("%d,%d %s %s | fmt %s | font %s %g %scolour %d" % (
                r, c, kinds.get(kind, str(kind)), shown, book.format_map[xf.format_key].format_str,
                font.name, font.height / 20.0, "".join(m + " " for m in marks), font.colour_index))
)PY";

inline const char* kXlsLastRowScript = R"PY(
import sys, xlrd
try:
    book = xlrd.open_workbook(sys.argv[1])
except Exception as e:
    print("error: %s" % e)
    sys.exit(0)
kinds = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_BLANK: "blank"}
for sheet in book.sheets():
    print("sheet %s %d x %d" % (sheet.name, sheet.nrows, sheet.ncols))
    r = sheet.nrows - 1
    for c in range(sheet.ncols):
        kind = sheet.cell_type(r, c)
        if kind == xlrd.XL_CELL_EMPTY:
            continue
        value = sheet.cell_value(r, c)
        shown = "%.15g" % value if kind == xlrd.XL_CELL_NUMBER else value
        print("%d,%d %s %s" % (r, c, kinds.get(kind, str(kind)), shown))
)PY";

inline const char* kXlsNumbersScript = R"PY(
import struct, sys, xlrd
try:
    book = xlrd.open_workbook(sys.argv[1])
except Exception as e:
    print("error: %s" % e)
    sys.exit(0)
for sheet in book.sheets():
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            if sheet.cell_type(r, c) == xlrd.XL_CELL_NUMBER:
                print("%d,%d %d" % (r, c, struct.unpack("<Q", struct.pack("<d", sheet.cell_value(r, c)))[0]))
xlrd.count_records(sys.argv[1])
)PY";

// The output lines of a reader script run over `file` (the script is written beside it).
inline std::vector<std::string> RunXlsScript(const std::string& file, const char* text) {
  const std::string script = file + ".dump.py";
  std::ofstream(script) << text;
  std::string command = "/usr/bin/python3 '" + script + "' '" + file + "' 2>&1";
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {"error: cannot run python3"};
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of the dump of `file`.
inline std::vector<std::string> ReadXls(const std::string& file) { return RunXlsScript(file, kXlsDumpScript); }
inline std::vector<std::string> ReadXlsLastRow(const std::string& file) { return RunXlsScript(file, kXlsLastRowScript); }
inline std::vector<std::string> ReadXlsNumbers(const std::string& file) { return RunXlsScript(file, kXlsNumbersScript); }

}  // namespace testsupport
