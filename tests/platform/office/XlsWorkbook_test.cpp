// The BIFF8 workbook read back by an independent reader: texts, numbers and blanks with their number
// formats and fonts, the shared text table across record boundaries, cell order, and the limits.
#include "platform/office/XlsWorkbook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <limits>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "support/TempFolder.h"
#include "support/XlsReader.h"

using namespace xkv;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The tests build workbooks in memory with TXlsWorkbook, save them and compare what the reader
// finds. Text, Number and Blank make a cell and refuse a bad position, value or style at once; Add
// then puts the cell into the sheet whose index AddSheet returned. A cell carries the index of its
// style, so AddStyle has to run before the cell is made. SaveToFile writes the whole book in one
// go, and Utf8 brings GBK literals into the encoding of the reader's lines.
std::string Utf8(const AnsiString& gbk) { return AnsiToUtf8(gbk, CP_GBK); }

TEST(XlsWorkbook, CellsKeepTheirValuesFormatsAndFonts) {
  testsupport::TempFolder folder;
  TXlsWorkbook book;
  int sheet = book.AddSheet(AnsiToWide("凭证设置", CP_GBK));
  TXlsStyle amount;
  // The final space belongs to the mask, where an underscore and a space reserve the width of a
  // space. That is why the expected lines show two spaces before the next bar.
  amount.NumberFormat = u"#,##0.00_ ";
  TXlsStyle heading;
  heading.NumberFormat = u"@";
  heading.Font.Name = AnsiToWide("宋体", CP_GBK);
  heading.Font.Size = 12;
  heading.Font.Bold = true;
  heading.Font.Underline = true;
  // Starting from a copy of amount gives a second style with the same number format, so only the
  // font tells the two apart.
  TXlsStyle negative = amount;
  negative.Font.Italic = true;
  negative.Font.StrikeOut = true;
  // The reader reports a colour index, not an RGB value: clRed comes back as 10, and a font with
  // no colour set as 32767.
  negative.Font.Color = clRed;
  book.Add(sheet, book.Text(0, 0, AnsiToWide("单据性质", CP_GBK), book.AddStyle(heading)));
  book.Add(sheet, book.Text(0, 1, u"Amount"));
  book.Add(sheet, book.Number(1, 1, 1234.5, book.AddStyle(amount)));
  book.Add(sheet, book.Number(2, 1, -0.25, book.AddStyle(negative)));
  book.Add(sheet, book.Blank(3, 2, book.AddStyle(amount)));
  // Styles are numbered as they are first added, after the default one: heading 1, amount 2,
  // negative 3. Adding amount again has to return 2, not a new number.
  EXPECT_EQ(book.AddStyle(amount), 2) << "equal looks share one style";
  book.SaveToFile(folder / "a.xls");

  EXPECT_THAT(testsupport::ReadXls(folder / "a.xls"),
              ElementsAre("sheet " + Utf8("凭证设置"),
                          "0,0 text " + Utf8("单据性质") + " | fmt @ | font " + Utf8("宋体") +
                              " 12 bold underline colour 32767",
                          "0,1 text Amount | fmt General | font Arial 10 colour 32767",
                          "1,1 number 1234.5 | fmt #,##0.00_  | font Arial 10 colour 32767",
                          "2,1 number -0.25 | fmt #,##0.00_  | font Arial 10 italic strike colour 10",
                          "3,2 blank  | fmt #,##0.00_  | font Arial 10 colour 32767"));
}

// Texts of every length, one-byte and two-byte, many of them: the shared text table runs over
// several continued records and every text still reads back whole.
TEST(XlsWorkbook, SharedTextsSurviveRecordBoundaries) {
  testsupport::TempFolder folder;
  TXlsWorkbook book;
  int sheet = book.AddSheet(u"Texts");
  std::vector<WideString> texts;
  for (int i = 0; i < 3000; ++i) {
    // Odd rows start with two-byte characters and even rows with one-byte ones. The padding
    // changes width on another rhythm, so texts also mix both: row 4 is "text 4" and four x, while
    // row 6 is "text 6" and six two-byte characters.
    WideString t = i % 2 ? AnsiToWide("中文" + std::to_string(i), CP_GBK) : AnsiToWide("text " + std::to_string(i));
    texts.push_back(t + WideString(i % 37, i % 3 ? u'x' : u'\x6587'));
  }
  // At two bytes a character this text takes 40000 bytes. A BIFF8 record holds at most 8224 bytes
  // of data, so this single text has to continue over several records.
  texts.push_back(WideString(20000, u'\x5B57'));
  // The longest text allowed; one character more is refused in RefusesWhatTheFormatCannotHold.
  texts.push_back(WideString(XlsMaxTextLength, u'a'));
  for (size_t i = 0; i < texts.size(); ++i) book.Add(sheet, book.Text(static_cast<int>(i), 0, texts[i]));
  book.Add(sheet, book.Text(static_cast<int>(texts.size()), 0, texts[5]));  // a repeated text
  book.SaveToFile(folder / "t.xls");

  std::vector<std::string> lines = testsupport::ReadXls(folder / "t.xls");
  // One line for the sheet, one for each text and one for the repeated text: 3002 texts give 3004
  // lines.
  ASSERT_EQ(lines.size(), texts.size() + 2) << lines.front();
  for (size_t i = 0; i < texts.size(); ++i)
    ASSERT_EQ(lines[i + 1], std::to_string(i) + ",0 text " + WideToUtf8(texts[i]) +
                                " | fmt General | font Arial 10 colour 32767");
  EXPECT_THAT(lines.back(), HasSubstr(WideToUtf8(texts[5])));
}

// Numbers read back bit for bit whatever form they take in the file: the compact one where it holds
// the value exactly (integers of 30 bits, doubles whose 34 lowest bits are clear, either of them in
// hundredths), consecutive ones of a row sharing a record, and a full record otherwise.
TEST(XlsWorkbook, NumbersReadBackBitForBit) {
  // The values sit on both sides of the compact form's edges. 536870911 is the largest signed
  // integer of 30 bits; 536870912 is past it, but as a double its low bits are clear. 12.34 fits
  // as 1234 hundredths, while 1.0 / 3 fits no compact form. The table is in row and column order
  // because the reader's lines are compared in that order.
  struct Case {
    int row, col;
    double value;
  } cases[] = {
      {0, 0, 0}, {0, 1, 1}, {0, 2, -1}, {0, 3, 536870911}, {0, 4, -536870912}, {0, 5, 12.34},
      {1, 3, 0.5},
      {2, 0, 0.1}, {2, 1, 2.5}, {2, 2, -7.25}, {2, 4, -0.0}, {2, 5, 1e300}, {2, 6, 5e-324}, {2, 7, 536870912},
      {2, 8, 1.0 / 3}, {2, 9, 0.07},
      {3, 0, 0.01}, {3, 1, -5368709.12}, {3, 2, 5368709.11}, {3, 3, 1099511627776 / 100.0}, {3, 4, 5368709.12},
      {4, 0, 123456789}, {4, 2, 1e15 + 0.5}, {4, 3, std::numeric_limits<double>::max()},
      {4, 4, -std::numeric_limits<double>::min()}, {4, 5, -536870913},
  };
  testsupport::TempFolder folder;
  TXlsWorkbook book;
  int sheet = book.AddSheet(u"Numbers");
  // This text takes column 3 of row 2, so the numbers in columns 2 and 4 are not neighbours and
  // cannot share a record.
  book.Add(sheet, book.Text(2, 3, u"between"));
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    book.Add(sheet, book.Number(c.row, c.col, c.value));
    // Comparing the bits as an integer tells -0.0 from 0, which compare equal as doubles, and
    // avoids rounding in a decimal text.
    expected.push_back(std::to_string(c.row) + "," + std::to_string(c.col) + " " +
                       std::to_string(std::bit_cast<std::uint64_t>(c.value)));
  }
  book.SaveToFile(folder / "n.xls");
  std::vector<std::string> lines = testsupport::ReadXlsNumbers(folder / "n.xls");
  // The check has to stop the test here, because the next line builds an iterator that far into
  // the list. The numbers come first in it and the record counts after them.
  ASSERT_GE(lines.size(), expected.size()) << lines.front();
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
  // Six runs of compact numbers: four of several cells, five alone; eight full numbers.
  EXPECT_THAT(lines, testing::IsSupersetOf({"       4 MULRK", "       5 RK", "       8 NUMBER", "       1 LABELSST"}));
}

TEST(XlsWorkbook, CellsAreWrittenInRowOrderTheLastWriteWinning) {
  testsupport::TempFolder folder;
  TXlsWorkbook book;
  int first = book.AddSheet(u"First");
  int second = book.AddSheet(u"Second");
  book.Add(second, book.Number(5, 3, 1));
  book.Add(second, book.Number(0, 7, 2));
  // The same cell first held a number; the later write replaces it even though the kind of cell
  // changes.
  book.Add(second, book.Text(5, 3, u"replaced"));
  book.Add(second, book.Number(2, 0, 3));
  book.Add(second, book.Number(2, 0, 4));
  book.Add(first, book.Number(0, 0, 5));
  // Renaming changes neither the sheet's index nor its cells, and the sheet keeps its place before
  // Second.
  book.RenameSheet(first, u"Renamed");
  book.SaveToFile(folder / "o.xls");
  EXPECT_THAT(testsupport::ReadXls(folder / "o.xls"),
              ElementsAre("sheet Renamed", HasSubstr("0,0 number 5 "), "sheet Second", HasSubstr("0,7 number 2 "),
                          HasSubstr("2,0 number 4 "), HasSubstr("5,3 text replaced ")));
}

TEST(XlsWorkbook, RefusesWhatTheFormatCannotHold) {
  // All the calls work on one book, so each refusal also has to leave it usable for the next. Most
  // throw while the cell is being made; for the unknown sheet the cell is valid and Add refuses
  // it. The name "s" is taken because sheet names are compared without regard to case and "S"
  // exists.
  TXlsWorkbook book;
  int sheet = book.AddSheet(u"S");
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"row past the last", [&] { book.Number(XlsMaxRow + 1, 0, 1); }},
      {"negative row", [&] { book.Text(-1, 0, u"x"); }},
      {"column past the last", [&] { book.Blank(0, XlsMaxCol + 1, 0); }},
      {"text too long", [&] { book.Text(0, 0, WideString(XlsMaxTextLength + 1, u'a')); }},
      {"not a number", [&] { book.Number(0, 0, std::nan("")); }},
      {"infinite number", [&] { book.Number(0, 0, -std::numeric_limits<double>::infinity()); }},
      {"unknown style", [&] { book.Blank(0, 0, 9); }},
      {"unknown sheet", [&] { book.Add(sheet + 1, book.Number(0, 0, 1)); }},
      {"empty sheet name", [&] { book.AddSheet(u""); }},
      {"sheet name too long", [&] { book.AddSheet(WideString(32, u'n')); }},
      {"sheet name with [", [&] { book.AddSheet(u"a[1]"); }},
      {"sheet name taken", [&] { book.AddSheet(u"s"); }},
  };
  for (const Case& c : cases) EXPECT_THROW(c.call(), Exception) << c.what;
  book.Add(sheet, book.Number(XlsMaxRow, XlsMaxCol, 1));  // the last cell is fine
  // The refused AddSheet calls must not have left a sheet behind.
  EXPECT_EQ(book.SheetCount(), 1);
}

TEST(XlsWorkbook, AFailedSaveLeavesNoFile) {
  testsupport::TempFolder folder;
  TXlsWorkbook book;
  book.AddSheet(u"S");
  EXPECT_THROW(book.SaveToFile(folder / "missing/a.xls"), EFCreateError);
  TXlsWorkbook empty;
  // The folder exists this time; the save is refused because the book has no sheet, and no empty
  // file may remain.
  EXPECT_THROW(empty.SaveToFile(folder / "b.xls"), EInvalidOperation);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

}  // namespace
