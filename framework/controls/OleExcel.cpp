// The spreadsheet automation component: every call goes through the dispatch interface of the
// application and the objects it hands out, with the member names and argument kinds Excel knows.
#include "framework/controls/OleExcel.h"

#include <cmath>

#include "framework/services/OrkestelINI.h"
#include "framework/services/libStrs.h"
#include "platform/com/ComObj.h"
#include "platform/rtl/Exceptions.h"

namespace vorn {

using namespace xkv;

namespace {

// Drives Excel through three held references: the application, the workbook NewWorkbook adds and
// that workbook's active sheet. SetConnected has to come first, then NewWorkbook, then the cell
// writers, which go through Cell and PutCell and need the sheet. Each writer sets the cell's
// format and font first and its value last. Disconnect drops all three references together, and
// connected_ is worked out again from the application reference instead of being set by hand.
constexpr int xlUnderlineStyleSingle = 2;
constexpr int xlUnderlineStyleNone = -4142;
constexpr int kNegativeFontColor = 255;  // red
constexpr char kExcelLog[] = "OleExcel";

// A Variant counts as held when it is neither Empty (never assigned or let go) nor Null; the
// guards below rest on this test.
bool Held(const Variant& v) { return !v.IsEmpty() && !v.IsNull(); }

// An empty result means neither bold nor italic; PutFontStyle then leaves the cell's FontStyle as
// it is.
AnsiString FontStyleText(const TFont& font) {
  bool bold = font.Style().Contains(fsBold), italic = font.Style().Contains(fsItalic);
  return bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "";
}

}  // namespace

// The name lists follow the order of the enums in the header, so a value added to one has to be
// added at the same place in the other.
XKV_DEFINE_CLASS(TOLEExcel, TComponent,
                 meta.Property("AutoCloseExcel", &TOLEExcel::AutoCloseExcel, &TOLEExcel::SetAutoCloseExcel)
                     .Property("ExceptRaise", &TOLEExcel::ExceptRaise, &TOLEExcel::SetExceptRaise)
                     .Property("Visible", &TOLEExcel::Visible, &TOLEExcel::SetVisible)
                     .Property("Decimals", &TOLEExcel::Decimals, &TOLEExcel::SetDecimals)
                     .Property("DecimalSeparator", &TOLEExcel::DecimalSeparator, &TOLEExcel::SetDecimalSeparator)
                     .Property("ThousandSign", &TOLEExcel::ThousandSign, &TOLEExcel::SetThousandSign)
                     .Property("NumberType", &TOLEExcel::NumberType, &TOLEExcel::SetNumberType,
                               {"tp_Number1", "tp_Number2", "tp_Number3", "tp_Number4", "tp_Number5"}, "TNumberType")
                     .Property("DateType", &TOLEExcel::DateType, &TOLEExcel::SetDateType,
                               {"tpDate_1", "tpDate_2", "tpDate_3", "tpDate_4", "tpDate_5", "tpDate_6", "tpDate_7",
                                "tpDate_8", "tpDate_9", "tpDate_10", "tpDate_11"},
                               "TDateType")
                     .Property("TimeType", &TOLEExcel::TimeType, &TOLEExcel::SetTimeType,
                               {"tp_Time1", "tp_Time2", "tp_Time3", "tp_Time4", "tp_Time5", "tp_Time6", "tp_Time7",
                                "tp_Time8"},
                               "TTimeType")
                     .Property("DateTimeType", &TOLEExcel::DateTimeType, &TOLEExcel::SetDateTimeType,
                               {"tp_DateTime1", "tp_DateTime2"}, "TDateTimeType")
                     .Property("UICodePage", &TOLEExcel::UICodePage, &TOLEExcel::SetUICodePage)
                     .Event("BeforeConnect", &TOLEExcel::BeforeConnect)
                     .Event("AfterConnect", &TOLEExcel::AfterConnect)
                     .Event("OnOpenBook", &TOLEExcel::OnOpenBook)
                     .Event("OnCloseBook", &TOLEExcel::OnCloseBook))

TOLEExcel::TOLEExcel(TComponent* owner) : TComponent(owner) { uiCodePage_ = ClientSettings()->UICodePage; }

// Destruction lets the application go as a disconnect does; an error of the application there is
// logged, so the owner's other components are still freed.
void TOLEExcel::BeforeDestruction() {
  try {
    // Disconnect may throw from Quit before it has dropped its references, which is why the
    // handler below drops them itself.
    Disconnect();
  } catch (const Exception& e) {
    application_ = workbook_ = sheet_ = Variant();
    WriteAlertLog(kExcelLog, e.Message(), "D");
  }
  TComponent::BeforeDestruction();
}

void TOLEExcel::UpdateConnected() { connected_ = Held(application_); }

void TOLEExcel::Disconnect() {
  // Quit needs the reference, so it comes before the clearing. With AutoCloseExcel off the
  // application is only released and goes on without this component.
  if (Held(application_) && autoCloseExcel_) application_.Call("Quit");
  application_ = workbook_ = sheet_ = Variant();
  UpdateConnected();
}

void TOLEExcel::SetConnected(bool value) {
  if (HasState(csDesigning)) return;
  if (!value) {
    if (Held(application_)) Disconnect();
    UpdateConnected();
    return;
  }
  // An application that is visible or not to be closed skips this and is merely released when
  // application_ is overwritten below.
  if (Held(application_) && autoCloseExcel_ && !visible_) Disconnect();
  // Created into a local first: if the creation throws, the fields still hold what they held
  // before this line.
  Variant application = CreateOleObjectV(kExcelProgId);
  application_ = application;
  // The old workbook and sheet belong to the previous application, so the cell calls need a new
  // NewWorkbook after every connect.
  workbook_ = sheet_ = Variant();
  UpdateConnected();
}

void TOLEExcel::SetVisible(bool v) {
  // Without an application the value is not even stored, so visible_ speaks only of an application
  // that was held. SetConnected reads it to decide whether to quit the old one.
  if (!Held(application_)) return;
  visible_ = v;
  application_.Put("Visible", v);
}

void TOLEExcel::NewWorkbook() {
  if (!Held(application_)) return;
  // Has to precede Add, because Excel reads this setting when it makes the workbook. The sheet
  // taken below is then the only one.
  application_.Put("SheetsInNewWorkbook", 1);
  workbook_ = application_.Call("WorkBooks").Call("Add");
  if (Held(workbook_)) sheet_ = workbook_.Call("ActiveSheet");
}

void TOLEExcel::SetSheetName(const AnsiString& name) {
  if (Held(sheet_)) sheet_.Put("Name", name);
}

void TOLEExcel::SaveWorkbookAs(const AnsiString& fileName) {
  if (Held(workbook_)) workbook_.Call("SaveAs", {fileName});
}

Variant TOLEExcel::Cell(int row, int col) const {
  // The indices go along as arguments of the property read, row before column; the result is the
  // cell's own object, on which formats and fonts are set.
  VariantArgs args{row, col};
  return sheet_.Invoke("Cells", ikGet, args);
}

void TOLEExcel::PutCell(int row, int col, Variant value) {
  // A property put with indices takes the new value as the last argument, after row and column.
  VariantArgs args{row, col, std::move(value)};
  sheet_.Invoke("Cells", ikPut, args);
}

void TOLEExcel::SelectSheetCell(int row, int col) { Cell(row, col).Call("Select"); }

void TOLEExcel::PutFontStyle(const Variant& cellFont, TFont* font) {
  AnsiString style = FontStyleText(*font);
  if (!style.empty()) cellFont.Put("FontStyle", style);
  // Underline and strikethrough are written in both cases, on or off, so a style left from earlier
  // use of the cell is cleared.
  cellFont.Put("Underline", font->Style().Contains(fsUnderline) ? xlUnderlineStyleSingle : xlUnderlineStyleNone);
  cellFont.Put("Strikethrough", font->Style().Contains(fsStrikeOut));
}

void TOLEExcel::WriteText(int row, int col, const AnsiString& text, bool asText, TFont* font) {
  // The text format "@" goes in before the value. Excel interprets a value as it is entered, so
  // "007" would otherwise become the number 7.
  if (asText) {
    SelectSheetCell(1, 1);
    Cell(row, col).Put("NumberFormatLocal", "@");
  }
  if (font) {
    Variant cellFont = Cell(row, col).Call("Font");
    cellFont.Put("Name", font->Name());
    PutFontStyle(cellFont, font);
    cellFont.Put("Size", font->Size());
  }
  PutCell(row, col, text);
}

void TOLEExcel::WriteInteger(int row, int col, int value, bool setFormat) {
  if (setFormat) {
    SelectSheetCell(1, 1);
    Cell(row, col).Put("NumberFormatLocal", "0_ ");
  }
  PutCell(row, col, value);
}

void TOLEExcel::WriteFloat(int row, int col, double value, bool setFormat, TFont* font) {
  if (setFormat) {
    SelectSheetCell(1, 1);
    Cell(row, col).Put("NumberFormatLocal", GetNumberFormat());
  }
  if (font) {
    Variant cellFont = Cell(row, col).Call("Font");
    // Red from -1e-8 downwards: -0.5 is red, while -1e-9 counts as zero. This needs a font;
    // without one the color is not touched.
    if (CompareNumbers(value, 0) == -1) cellFont.Put("color", kNegativeFontColor);
    cellFont.Put("Name", font->Name());
    cellFont.Put("Size", font->Size());
    PutFontStyle(cellFont, font);
  }
  PutCell(row, col, value);
}

AnsiString TOLEExcel::GetNumberFormat() const {
  // Two decimals give "0.00", none gives "0". With "," as ThousandSign the next line makes
  // "#,##0.00"; with an empty sign it stays "0.00".
  AnsiString decimals = decimals_ == 0 ? "0" : "0." + AnsiString(decimals_, '0');
  AnsiString n = thousandSign_.empty() ? decimals : "#" + thousandSign_ + "##" + decimals;
  // For n = "#,##0.00" the results are "#,##0.00_);(#,##0.00)" for the first two types,
  // "#,##0.00;#,##0.00" for tp_Number3 (negatives without a minus), "#,##0.00_ " for tp_Number4
  // and "#,##0.00_ ;-#,##0.00 " for tp_Number5. "_" followed by a character leaves a gap of that
  // character's width, which keeps the digits of both signs aligned.
  switch (numberType_) {
    case tp_Number1:
    case tp_Number2: return n + "_);(" + n + ")";
    case tp_Number3: return n + ";" + n;
    case tp_Number4: return n + "_ ";
    case tp_Number5: return n + "_ ;-" + n + " ";
  }
  return n;
}

int TOLEExcel::CompareNumbers(double a, double b) {
  // The tolerance is absolute, so sums with rounding residue, such as 0.1 + 0.2 against 0.3,
  // compare as equal.
  if (std::fabs(a - b) < 1e-8) return 0;
  return a > b ? 1 : -1;
}

}  // namespace vorn
