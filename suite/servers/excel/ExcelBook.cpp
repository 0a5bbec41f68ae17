// Workbook content of the spreadsheet stand-in and its saving through the platform's .xls writer.
#include "suite/servers/excel/ExcelBook.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace suite::excel {

using namespace xkv;

namespace {

// The error code and source of errors the application reports on a call.
constexpr Integer kExcelError = static_cast<Integer>(0x800A03EC);
constexpr char kExcelSource[] = "Microsoft Excel";

// The order of the tests matters: a Boolean has to be caught before the numeric conversion to be
// kept as the text "TRUE" or "FALSE". The text "12" becomes the number 12, but stays text in a
// cell formatted "@". The format counts at the moment of the put; changing it later does not
// convert the value.
Variant PutValue(const Variant& value, const TXlsStyle& style) {
  if (value.IsEmpty() || value.IsNull()) return Variant();
  if (value.VarType() == varBoolean) return Variant(WideString(value.AsBoolean() ? u"TRUE" : u"FALSE"));
  if (!value.IsString()) return Variant(value.AsDouble());
  double number;
  if (style.NumberFormat != u"@" && TryStrToFloat(value.AsString(), number)) return Variant(number);
  return Variant(value.AsWideString());
}

}  // namespace

void RaiseExcelError(const AnsiString& message) { throw EOleException(message, kExcelError, kExcelSource); }

// The check precedes the lookup because indexing the map creates the cell. The reference stays
// valid when more cells are added, as a std::map does not move its elements.
TCell& TSheet::At(int row, int col) {
  if (row < 1 || row > kRows || col < 1 || col > kColumns)
    RaiseExcelError("Cells(" + IntToStr(row) + ", " + IntToStr(col) + ") is outside the sheet");
  return cells_[{row, col}];
}

void TSheet::Put(int row, int col, const Variant& value) {
  TCell& cell = At(row, col);
  cell.Value = PutValue(value, cell.Style);
}

void TSheet::Select(int row, int col) {
  // Called for the range check, so a bad position leaves the old selection.
  At(row, col);
  selection_ = {row, col};
}

TBook::TBook(int sheets) {
  for (int i = 1; i <= sheets; ++i) sheets_.push_back(std::make_shared<TSheet>(AnsiToWide("Sheet" + IntToStr(i))));
}

void TBook::Rename(TSheet& sheet, const WideString& name) {
  std::vector<WideString> others;
  // The sheet's own name is left out, so giving it the name it already has is no clash.
  for (const auto& s : sheets_)
    if (s.get() != &sheet) others.push_back(s->Name());
  try {
    CheckSheetName(name, others);
  } catch (const EConvertError& e) {
    RaiseExcelError(e.Message());
  }
  sheet.SetName(name);
}

void TBook::SaveAs(const AnsiString& fileName) const {
  try {
    TXlsWorkbook book;
    for (const auto& sheet : sheets_) {
      int index = book.AddSheet(sheet->Name());
      for (const auto& [at, cell] : sheet->Cells()) {
        // Skips cells that were only looked at or selected.
        if (cell.Value.IsEmpty() && cell.Style == TXlsStyle()) continue;
        Word style = book.AddStyle(cell.Style);
        // The writer counts from 0: Cells(1, 1) goes to row 0, column 0.
        int row = at.first - 1, col = at.second - 1;
        // An empty cell with a style is written as a blank to keep its format.
        if (cell.Value.IsEmpty()) book.Add(index, book.Blank(row, col, style));
        else if (cell.Value.IsString()) book.Add(index, book.Text(row, col, cell.Value.AsWideString(), style));
        else book.Add(index, book.Number(row, col, cell.Value.AsDouble(), style));
      }
    }
    book.SaveToFile(fileName);
  } catch (const Exception& e) {
    RaiseExcelError("Cannot save \"" + fileName + "\": " + e.Message());
  }
}

}  // namespace suite::excel
