// The spreadsheet export filter over the BIFF8 workbook.
#include "platform/office/QRXLSFilter.h"

#include "platform/office/CompoundFile.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

// Cells gather in an in-memory workbook after CreateStream, and CloseStream alone writes them into
// the compound file and commits it. The file and workbook pointers are set and cleared together,
// so either one tells whether a stream is open.
XKV_DEFINE_CLASS(TQRXLSFilter, TObject)

TQRXLSFilter::TQRXLSFilter(const AnsiString& fileName) : fileName_(fileName) {}

TQRXLSFilter::~TQRXLSFilter() = default;

void TQRXLSFilter::CreateStream(const AnsiString& fileName) {
  // Both objects are built in locals first, so a failure leaves the file name and any open stream
  // unchanged.
  auto file = std::make_unique<TCompoundFile>(fileName);
  auto book = std::make_unique<TXlsWorkbook>();
  book->AddSheet(u"Sheet1");
  fileName_ = fileName;
  file_ = std::move(file);
  book_ = std::move(book);
}

void TQRXLSFilter::WriteData(int cellType, int line, int column, const AnsiString& text) {
  if (!book_) throw EInvalidOperation("The spreadsheet stream is not created");
  double value = 0;
  switch (cellType) {
    case xlsNumberCell:
      // Empty text skips the parse and leaves 0; "abc" fails it and becomes a label below.
      if (text.empty() || TryStrToFloat(text, value)) {
        WriteNumber(line, column, value);
        return;
      }
      break;
    case xlsLabelCell: break;
    default: throw EConvertError("Unknown spreadsheet cell type " + IntToStr(cellType));
  }
  book_->Add(0, book_->Text(line, column, AnsiToWide(text)));
}

void TQRXLSFilter::WriteNumber(int line, int column, double value) {
  if (!book_) throw EInvalidOperation("The spreadsheet stream is not created");
  book_->Add(0, book_->Number(line, column, value));
}

void TQRXLSFilter::StorePage() {
  if (!book_) throw EInvalidOperation("The spreadsheet stream is not created");
}

void TQRXLSFilter::CloseStream() {
  if (!file_) return;
  // Taking both out first leaves the filter closed even when saving throws; the uncommitted local
  // file is then discarded.
  std::unique_ptr<TCompoundFile> file = std::move(file_);
  std::unique_ptr<TXlsWorkbook> book = std::move(book_);
  book->SaveTo(*file);
  file->Commit();
}

}  // namespace xkv
