// TOLEExcel: a non-visual component that drives the spreadsheet application "Excel.Application"
// through late-bound automation: it starts it, makes a workbook of one sheet, writes texts, integers
// and floating-point numbers into cells with number formats and fonts, names the sheet, saves the
// workbook and quits the application again. It catches nothing: every error of the application
// reaches the caller.
#pragma once

#include "platform/classes/Component.h"
#include "platform/ui/Graphics.h"

namespace vorn {

using xkv::AnsiString;
using xkv::Variant;

enum TNumberType { tp_Number1, tp_Number2, tp_Number3, tp_Number4, tp_Number5 };
enum TDateType {
  tpDate_1, tpDate_2, tpDate_3, tpDate_4, tpDate_5, tpDate_6, tpDate_7, tpDate_8, tpDate_9, tpDate_10, tpDate_11
};
enum TTimeType { tp_Time1, tp_Time2, tp_Time3, tp_Time4, tp_Time5, tp_Time6, tp_Time7, tp_Time8 };
enum TDateTimeType { tp_DateTime1, tp_DateTime2 };

inline constexpr char kExcelProgId[] = "Excel.Application";

class TOLEExcel : public xkv::TComponent {
  XKV_CLASS(TOLEExcel, xkv::TComponent)
public:
  explicit TOLEExcel(xkv::TComponent* owner);
  void BeforeDestruction() override;

  // True: starts the application. A held application is let go first: quit when AutoCloseExcel and
  // it is not visible (no one could reach it), else released as it is (the user may be looking at a
  // workbook in it). False: quits a held application when AutoCloseExcel and lets it go. Nothing
  // while the component is being designed.
  void SetConnected(bool value);
  bool Connected() const { return connected_; }
  // Makes a workbook with one sheet; nothing without an application.
  void NewWorkbook();
  // Nothing without a sheet.
  void SetSheetName(const AnsiString& name);
  // Nothing without a workbook.
  void SaveWorkbookAs(const AnsiString& fileName);
  void SelectSheetCell(int row, int col);
  // The sheet as NewWorkbook kept it (Empty before); reading it calls nothing.
  const Variant& Sheet() const { return sheet_; }

  // Row and Col are 1-based. The cell calls fail without a sheet (a call on an empty value).
  void WriteText(int row, int col, const AnsiString& text, bool asText, xkv::TFont* font);
  void WriteInteger(int row, int col, int value, bool setFormat);
  void WriteFloat(int row, int col, double value, bool setFormat, xkv::TFont* font);
  // The number format of NumberType, Decimals and ThousandSign.
  AnsiString GetNumberFormat() const;
  // 0 when |A - B| < 1e-8, 1 when A > B, else -1.
  static int CompareNumbers(double a, double b);

  bool AutoCloseExcel() const { return autoCloseExcel_; }
  void SetAutoCloseExcel(bool v) { autoCloseExcel_ = v; }
  bool ExceptRaise() const { return exceptRaise_; }
  void SetExceptRaise(bool v) { exceptRaise_ = v; }
  bool Visible() const { return visible_; }
  // Only with an application: stores the value and shows or hides the application.
  void SetVisible(bool v);
  xkv::Word Decimals() const { return decimals_; }
  void SetDecimals(xkv::Word v) { decimals_ = v; }
  char DecimalSeparator() const { return decimalSeparator_; }
  void SetDecimalSeparator(char v) { decimalSeparator_ = v; }
  AnsiString ThousandSign() const { return thousandSign_; }
  void SetThousandSign(const AnsiString& v) { thousandSign_ = v; }
  TNumberType NumberType() const { return numberType_; }
  void SetNumberType(TNumberType v) { numberType_ = v; }
  TDateType DateType() const { return dateType_; }
  void SetDateType(TDateType v) { dateType_ = v; }
  TTimeType TimeType() const { return timeType_; }
  void SetTimeType(TTimeType v) { timeType_ = v; }
  TDateTimeType DateTimeType() const { return dateTimeType_; }
  void SetDateTimeType(TDateTimeType v) { dateTimeType_ = v; }
  AnsiString UICodePage() const { return uiCodePage_; }
  void SetUICodePage(const AnsiString& v) { uiCodePage_ = v; }

  xkv::TNotifyEvent BeforeConnect;
  xkv::TNotifyEvent AfterConnect;
  xkv::TNotifyEvent OnOpenBook;
  xkv::TNotifyEvent OnCloseBook;

private:
  Variant Cell(int row, int col) const;
  void PutCell(int row, int col, Variant value);
  // Name, Size and the style parts of a font, in the order the call sites give.
  static void PutFontStyle(const Variant& cellFont, xkv::TFont* font);
  void Disconnect();
  void UpdateConnected();

  Variant application_;
  Variant workbook_;
  Variant sheet_;
  bool connected_ = false;

  bool autoCloseExcel_ = true;
  bool exceptRaise_ = true;
  bool visible_ = false;
  xkv::Word decimals_ = 0;
  char decimalSeparator_ = '.';
  AnsiString thousandSign_ = ",";
  TNumberType numberType_ = tp_Number4;
  TDateType dateType_ = tpDate_8;
  TTimeType timeType_ = tp_Time1;
  TDateTimeType dateTimeType_ = tp_DateTime1;
  AnsiString uiCodePage_ = "936";
};

}  // namespace vorn
