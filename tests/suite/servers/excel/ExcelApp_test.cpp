// The suite's "Excel.Application", loaded as a plug-in through the registry file: workbooks written
// through TOLEExcel and by late-bound calls are read back by an independent reader with the same
// cells, number formats, fonts and sheet names; errors of the application reach the caller.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/controls/OleExcel.h"
#include "platform/com/ComObj.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "support/TempFolder.h"
#include "support/XlsReader.h"

using namespace xkv;
using testing::ElementsAre;

namespace {

// The Chinese literals in this file are GBK bytes while ReadXls reports UTF-8, so expected texts
// pass through here before they are compared.
std::string Utf8(const AnsiString& gbk) { return AnsiToUtf8(gbk, CP_GBK); }

// Members initialise in declaration order: the registry scope needs the folder, and acp records
// the code page before a test can change it.
class ExcelAppTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the application is first created.
    std::ofstream(registry.File()) << "[HKEY_CLASSES_ROOT\\Excel.Application]\nLibrary=" XKV_BINARY_DIR "/ExcelApp.so\n";
    RegisterComServer(vorn::kExcelProgId, nullptr);
  }
  // TextsOfACodePage950UserArriveIntact switches the code page; restoring it here keeps that from
  // reaching later tests, even when an assertion fails.
  void TearDown() override { SetACP(acp); }
  // Rows and columns count from 1 here but from 0 in the reader's output: Cell(sheet, 2, 1) comes
  // back as "1,0".
  Variant Cell(const Variant& sheet, int row, int col) {
    VariantArgs args{row, col};
    return sheet.Invoke("Cells", ikGet, args);
  }
  // Cells is written as an indexed property, so the value follows the row and column as the last
  // argument.
  void Put(const Variant& sheet, int row, int col, Variant value) {
    VariantArgs args{row, col, std::move(value)};
    sheet.Invoke("Cells", ikPut, args);
  }

  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  UINT acp = GetACP();
};

TEST_F(ExcelAppTest, AWorkbookWrittenThroughTheComponentReadsBack) {
  vorn::TOLEExcel* excel = New<vorn::TOLEExcel>(nullptr);
  excel->SetConnected(true);
  excel->SetVisible(false);
  excel->NewWorkbook();
  excel->SetSheetName("VORN74");
  TFont bold;
  bold.SetName("宋体");
  bold.SetSize(12);
  bold.SetStyle(TFontStyles{fsBold});
  excel->WriteText(1, 1, "单据性质", true, &bold);
  excel->WriteText(1, 2, "金额", true, nullptr);
  excel->WriteText(2, 1, "0012", true, nullptr);  // a text that looks like a number stays a text
  excel->WriteInteger(2, 2, 42, true);
  // Applies to the formatted float that follows: 1234.5 gets two decimals and reads back as
  // #,##0.00_ , while the integer written before has the format 0_ .
  excel->SetDecimals(2);
  excel->WriteFloat(3, 2, 1234.5, true, nullptr);
  TFont plain;
  plain.SetName("Arial");
  plain.SetSize(10);
  // With the flag false the number keeps the General format despite the two decimals set above. It
  // reads back in colour 10, the value that ColorIndex 3 also gives in
  // LocalGeneralFormatAndColourIndex, although the font passed in sets no colour.
  excel->WriteFloat(4, 2, -7.25, false, &plain);
  const AnsiString file = folder / "book.xls";
  excel->SaveWorkbookAs(file);
  excel->SetConnected(false);
  excel->Free();

  // The list is exact: the sheet first, then its filled cells row by row. A single sheet is
  // expected, although the application's own default for a new workbook is 3. Colour 32767 is what
  // the reader reports where no colour was set.
  EXPECT_THAT(testsupport::ReadXls(file),
              ElementsAre("sheet VORN74",
                          "0,0 text " + Utf8("单据性质") + " | fmt @ | font " + Utf8("宋体") + " 12 bold colour 32767",
                          "0,1 text " + Utf8("金额") + " | fmt @ | font Arial 10 colour 32767",
                          "1,0 text 0012 | fmt @ | font Arial 10 colour 32767",
                          "1,1 number 42 | fmt 0_  | font Arial 10 colour 32767",
                          "2,1 number 1234.5 | fmt #,##0.00_  | font Arial 10 colour 32767",
                          "3,1 number -7.25 | fmt General | font Arial 10 colour 10"));
}

// A BIG5 user's texts arrive as the same characters.
TEST_F(ExcelAppTest, TextsOfACodePage950UserArriveIntact) {
  // Set before the component is created, because the name and text handed to it below are BIG5
  // bytes and would be misread as GBK.
  SetACP(CP_BIG5);
  // Written as UTF-16 escapes, so the expected characters don't depend on the encoding of this
  // source file.
  const WideString text = u"\x50B3\x7968";  // 傳票
  vorn::TOLEExcel* excel = New<vorn::TOLEExcel>(nullptr);
  excel->SetConnected(true);
  excel->NewWorkbook();
  excel->SetSheetName(WideToAnsi(text, CP_BIG5));
  excel->WriteText(1, 1, WideToAnsi(text, CP_BIG5), true, nullptr);
  excel->SaveWorkbookAs(folder / "big5.xls");
  // Freed while still connected, unlike the first test, which disconnects before it frees the
  // component.
  excel->Free();
  EXPECT_THAT(testsupport::ReadXls(folder / "big5.xls"),
              ElementsAre("sheet " + WideToUtf8(text), testing::StartsWith("0,0 text " + WideToUtf8(text) + " |")));
}

// What the spreadsheet export does beside the component: the general format of the Chinese edition
// with a display text (which the application reads as a number), and a red "Error!" by colour index.
TEST_F(ExcelAppTest, LocalGeneralFormatAndColourIndex) {
  Variant app = CreateOleObjectV("Excel.Application");
  EXPECT_EQ(app.Get("SheetsInNewWorkbook").AsInteger(), 3);
  Variant book = app.Get("WorkBooks").Call("Add");
  Variant sheet = book.Get("ActiveSheet");
  // The format has to be in place before the value: under it the string "12.5" is stored as the
  // number 12.5, whereas a cell formatted @ keeps "0012" as text.
  Cell(sheet, 1, 1).Put("NumberFormatLocal", "G/通用格式");
  EXPECT_EQ(Cell(sheet, 1, 1).Get("NumberFormatLocal").AsString(), "G/通用格式");
  Put(sheet, 1, 1, "12.5");
  // The font is set while the cell is still empty and must survive the later write. Index 3 turns
  // into Color 255, pure red, which the reader shows as colour 10.
  Cell(sheet, 2, 1).Get("Font").Put("ColorIndex", 3);
  Put(sheet, 2, 1, "Error!");
  EXPECT_EQ(Cell(sheet, 2, 1).Get("Font").Get("Color").AsInteger(), 255);
  Cell(sheet, 3, 1).Get("Font").Put("FontStyle", "Bold Italic");
  Cell(sheet, 3, 1).Get("Font").Put("Underline", 2);
  Cell(sheet, 3, 1).Get("Font").Put("Strikethrough", true);
  Put(sheet, 3, 1, 2.0);
  Put(sheet, 4, 1, "temporary");
  Put(sheet, 4, 1, Variant());  // Empty clears the value
  book.Call("SaveAs", {folder / "local.xls"});
  app.Call("Quit");
  // No entry for "3,0" may appear, since the cell written as "temporary" was cleared again. The
  // two untouched sheets are still saved, by name and without cells.
  EXPECT_THAT(testsupport::ReadXls(folder / "local.xls"),
              ElementsAre("sheet Sheet1", "0,0 number 12.5 | fmt General | font Arial 10 colour 32767",
                          "1,0 text Error! | fmt General | font Arial 10 colour 10",
                          "2,0 number 2 | fmt General | font Arial 10 bold italic underline strike colour 32767",
                          "sheet Sheet2", "sheet Sheet3"));
}

TEST_F(ExcelAppTest, RefusedCallsRaiseAndLeaveNoFile) {
  Variant app = CreateOleObjectV("Excel.Application");
  // Two sheets are needed so that renaming the first to "SHEET2" collides with the second; the
  // differing case shows that names are compared without regard to it.
  app.Put("SheetsInNewWorkbook", 2);
  Variant book = app.Get("WorkBooks").Call("Add");
  Variant sheet = book.Get("ActiveSheet");
  struct Case {
    const char* what;
    // The lambdas capture app, book and sheet by reference, so they may run only while those
    // locals live, as the loop below does.
    std::function<void()> call;
  } cases[] = {
      {"sheet name with /", [&] { sheet.Put("Name", "a/b"); }},
      {"sheet name of the other sheet", [&] { sheet.Put("Name", "SHEET2"); }},
      {"row 0", [&] { Cell(sheet, 0, 1); }},
      {"row past the sheet", [&] { Put(sheet, 65537, 1, 1); }},
      {"unknown font style", [&] { Cell(sheet, 1, 1).Get("Font").Put("FontStyle", "Heavy"); }},
      {"unknown underline", [&] { Cell(sheet, 1, 1).Get("Font").Put("Underline", 7); }},
      {"font size 0", [&] { Cell(sheet, 1, 1).Get("Font").Put("Size", 0); }},
      {"colour index 57", [&] { Cell(sheet, 1, 1).Get("Font").Put("ColorIndex", 57); }},
      {"no sheets", [&] { app.Put("SheetsInNewWorkbook", 0); }},
      {"unknown member", [&] { sheet.Call("Delete"); }},
      {"save into a missing folder", [&] { book.Call("SaveAs", {folder / "missing/x.xls"}); }},
  };
  // EXPECT_THROW also accepts classes derived from EOleError. The cases run in order on the same
  // workbook, so a refused call must leave it usable for the next.
  for (const Case& c : cases) EXPECT_THROW(c.call(), EOleError) << c.what;
  Put(sheet, 65536, 256, "last");  // the last cell of the sheet is fine
  app.Call("Quit");
  // The variants still hold their objects after Quit, so these calls reach them and must raise
  // instead of answering from a closed application.
  EXPECT_THROW(sheet.Get("Name"), EOleException) << "the application has quit";
  EXPECT_THROW(Cell(sheet, 1, 1), EOleException);
  EXPECT_THROW(app.Get("WorkBooks"), EOleException);
  // The registry file lies in the same folder and has to go first; whatever remains after that
  // would have come from the application, such as a partly saved workbook.
  std::filesystem::remove(registry.File());
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "no file was left behind";
}

}  // namespace
