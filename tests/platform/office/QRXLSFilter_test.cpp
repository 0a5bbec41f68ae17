// The report package's spreadsheet filter: cells by line and column, pages, the file's life, texts of
// the process code page arriving as the same characters.
#include "platform/office/QRXLSFilter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "support/TempFolder.h"
#include "support/XlsReader.h"

using namespace xkv;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The tests drive a TQRXLSFilter through its calls and compare the saved file with the lines
// ReadXls returns, or check which exception a call raises. CreateStream has to come before
// WriteData and StorePage, and a file holds its cells only once CloseStream has run. Filter frees
// the filter object at the end of its scope, and CodePageScope puts the process code page back, so
// both happen even when an exception leaves the block.
struct Filter {
  explicit Filter(const AnsiString& file) : filter(New<TQRXLSFilter>(file)) {}
  ~Filter() { filter->Free(); }
  TQRXLSFilter* operator->() const { return filter; }
  TQRXLSFilter* filter;
};

class CodePageScope {
public:
  // The initializer list reads the old code page before the body sets the new one; read
  // afterwards, it would make the destructor restore the wrong page.
  explicit CodePageScope(UINT cp) : old_(GetACP()) { SetACP(cp); }
  ~CodePageScope() { SetACP(old_); }

private:
  UINT old_;
};

TEST(QRXLSFilter, WritesLabelsAndNumbersByLineAndColumn) {
  testsupport::TempFolder folder;
  const AnsiString file = folder / "export.xls";
  {
    Filter f(file);
    f->CreateStream(file);
    f->WriteData(xlsLabelCell, 0, 0, "单别");
    f->WriteData(xlsLabelCell, 0, 1, "Qty");
    f->WriteData(xlsLabelCell, 1, 0, "A01");
    f->WriteData(xlsNumberCell, 1, 1, "12.5");
    f->WriteNumber(1, 2, -0.1);
    // Storing a page starts no new sheet: row 2, written afterwards, is still expected in Sheet1
    // below rows 0 and 1.
    f->StorePage();
    f->WriteData(xlsLabelCell, 2, 0, "");
    f->WriteData(xlsNumberCell, 2, 1, "");           // an empty number is 0
    f->WriteData(xlsNumberCell, 2, 2, "n/a");        // a text that is no number stays a text
    f->CloseStream();                                // stores the open page
  }
  EXPECT_THAT(testsupport::ReadXls(file),
              ElementsAre("sheet Sheet1", HasSubstr("0,0 text " + AnsiToUtf8("单别", CP_GBK) + " |"),
                          HasSubstr("0,1 text Qty |"), HasSubstr("1,0 text A01 |"), HasSubstr("1,1 number 12.5 |"),
                          HasSubstr("1,2 number -0.1 |"),
                          HasSubstr("2,0 text  |"), HasSubstr("2,1 number 0 |"), HasSubstr("2,2 text n/a |")));
}

TEST(QRXLSFilter, NumbersFollowThePlatformDecimalSeparator) {
  testsupport::TempFolder folder;
  const AnsiString file = folder / "comma.xls";
  // This is a copy, not a reference, so the separator change on the next line does not reach it.
  TFormatSettings saved = FormatSettings();
  FormatSettings().DecimalSeparator = ',';
  {
    Filter f(file);
    f->CreateStream(file);
    // FloatToStr gives "-3,75" here. The filter has to read it with the same separator, or the
    // cell would stay a text as "n/a" does above.
    f->WriteData(xlsNumberCell, 0, 0, FloatToStr(-3.75));
    f->CloseStream();
  }
  FormatSettings() = saved;
  EXPECT_THAT(testsupport::ReadXls(file), ElementsAre("sheet Sheet1", HasSubstr("0,0 number -3.75 |")));
}

// A BIG5 user's texts are read in code page 950 and arrive as the same characters.
TEST(QRXLSFilter, TextsOfTheProcessCodePageArriveIntact) {
  testsupport::TempFolder folder;
  const AnsiString file = folder / "big5.xls";
  const WideString traditional = u"\x50B3\x7968\x8A2D\x5B9A";  // 傳票設定
  {
    CodePageScope cp(CP_BIG5);
    // Declared after the code page scope, so the filter is freed while code page 950 is still in
    // force.
    Filter f(file);
    f->CreateStream(file);
    f->WriteData(xlsLabelCell, 0, 0, WideToAnsi(traditional, CP_BIG5));
    f->CloseStream();
  }
  EXPECT_THAT(testsupport::ReadXls(file), ElementsAre("sheet Sheet1", HasSubstr("0,0 text " + WideToUtf8(traditional) + " |")));
}

TEST(QRXLSFilter, TheLastLineOfTheSheetIsTheLimit) {
  testsupport::TempFolder folder;
  const AnsiString file = folder / "rows.xls";
  Filter f(file);
  f->CreateStream(file);
  f->WriteData(xlsNumberCell, XlsMaxRow, 0, "1");
  // XlsMaxRow is 65535, so row 65536 is refused. A refused cell does not spoil the open page: the
  // good cell is still stored by CloseStream.
  EXPECT_THROW(f->WriteData(xlsNumberCell, XlsMaxRow + 1, 0, "1"), ERangeError);
  EXPECT_THROW(f->WriteData(xlsLabelCell, 0, XlsMaxCol + 1, "x"), ERangeError);
  f->CloseStream();
  EXPECT_THAT(testsupport::ReadXls(file), ElementsAre("sheet Sheet1", HasSubstr("65535,0 number 1 |")));
}

TEST(QRXLSFilter, ErrorsLeaveNoFileBehind) {
  testsupport::TempFolder folder;
  {
    Filter f(folder / "a.xls");
    EXPECT_THROW(f->WriteData(xlsLabelCell, 0, 0, "x"), EInvalidOperation);
    EXPECT_THROW(f->StorePage(), EInvalidOperation);
    f->CloseStream();  // nothing open: nothing to do
    // A failed CreateStream leaves nothing open, and the same filter can open another file on the
    // next line.
    EXPECT_THROW(f->CreateStream(folder / "missing/a.xls"), EFCreateError);
    f->CreateStream(folder / "a.xls");
    EXPECT_THROW(f->WriteData(4, 0, 0, "x"), EConvertError);
    EXPECT_THROW(f->WriteNumber(0, 0, std::numeric_limits<double>::infinity()), ERangeError);
    // The cell is accepted but waits in the open page; freeing the filter drops that page instead
    // of saving it, which keeps the folder empty.
    f->WriteData(xlsLabelCell, 0, 0, "never stored");
  }  // freed without CloseStream
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

}  // namespace
