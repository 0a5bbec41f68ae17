// The content of the spreadsheet stand-in's workbooks: sheets of cells, each cell a value (a number or
// a text) with its number format and font, as the automation objects change them; saved as .xls.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/office/XlsWorkbook.h"
#include "platform/rtl/Variant.h"

namespace suite::excel {

using xkv::AnsiString;
using xkv::WideString;

// Excel's limits of a sheet (1-based).
constexpr int kRows = 65536;
constexpr int kColumns = 256;

struct TCell {
  xkv::Variant Value;  // Empty, a double or a WideString
  xkv::TXlsStyle Style;
};

class TSheet {
public:
  explicit TSheet(WideString name) : name_(std::move(name)) {}
  const WideString& Name() const { return name_; }
  void SetName(WideString name) { name_ = std::move(name); }
  // The cell at row and column (1-based), made on first use; EOleException outside the sheet.
  TCell& At(int row, int col);
  // A value put into a cell: numbers (also dates and currencies) stay numbers; a text becomes a
  // number when it reads as one, unless the cell is formatted as text ("@"); Empty and Null clear it.
  void Put(int row, int col, const xkv::Variant& value);
  void Select(int row, int col);
  std::pair<int, int> Selection() const { return selection_; }
  const std::map<std::pair<int, int>, TCell>& Cells() const { return cells_; }

private:
  WideString name_;
  std::map<std::pair<int, int>, TCell> cells_;
  std::pair<int, int> selection_{1, 1};
};

class TBook {
public:
  explicit TBook(int sheets);
  int SheetCount() const { return static_cast<int>(sheets_.size()); }
  const std::shared_ptr<TSheet>& Sheet(int index) const { return sheets_.at(index); }
  // Renames a sheet; EOleException for a name a sheet cannot have.
  void Rename(TSheet& sheet, const WideString& name);
  // Writes the workbook as an .xls file; EOleException when that fails (no file is left then).
  void SaveAs(const AnsiString& fileName) const;

private:
  std::vector<std::shared_ptr<TSheet>> sheets_;
};

// The error every failing call of the application raises, as the application reports it.
[[noreturn]] void RaiseExcelError(const AnsiString& message);

}  // namespace suite::excel
