// The report package's export filter for spreadsheet files: cells are written by line and column a
// page at a time and the file is a workbook of one sheet in the legacy binary format. Each cell goes
// straight into the sheet.
#pragma once

#include <memory>

#include "platform/classes/Object.h"
#include "platform/office/XlsWorkbook.h"

namespace xkv {

// Cell types of WriteData.
constexpr int xlsNumberCell = 2;
constexpr int xlsLabelCell = 3;

class TQRXLSFilter : public TObject {
  XKV_CLASS(TQRXLSFilter, TObject)
public:
  explicit TQRXLSFilter(const AnsiString& fileName);
  ~TQRXLSFilter() override;

  const AnsiString& FileName() const { return fileName_; }
  // Creates the file and starts its workbook; EFCreateError when the file cannot be created.
  virtual void CreateStream(const AnsiString& fileName);
  // Stores a page still open, writes the workbook into the file and closes it; nothing to do when no
  // stream is open. A stream never closed leaves no file behind.
  virtual void CloseStream();

  // One cell of the current page: the line is the sheet row and the column the sheet column, both
  // from 0. A label keeps its text (read in the process code page); a number cell takes the text as
  // a number in the platform's format, an empty text as 0, and keeps a text that is no number as a
  // label. EInvalidOperation without a stream, EConvertError for another cell type, ERangeError for
  // a place outside the sheet.
  void WriteData(int cellType, int line, int column, const AnsiString& text);
  // A number cell of the value itself; ERangeError for a value that is no finite number and as above.
  void WriteNumber(int line, int column, double value);
  // Ends the current page. EInvalidOperation without a stream.
  void StorePage();

private:
  AnsiString fileName_;
  std::unique_ptr<TCompoundFile> file_;
  std::unique_ptr<TXlsWorkbook> book_;
};

}  // namespace xkv
