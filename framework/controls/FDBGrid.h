// TFDBGrid: the browse and detail grid of the document forms, the pack's data grid with alternating
// row colours and a colour for the current record, the empty area below the last record ruled as
// further rows that continue the alternation (a click there may append a record), check-box cells with
// the module's check glyphs, and amounts drawn in ruled digit cells (TCurrencyStyle, off at creation).
#pragma once

#include <memory>

#include "platform/dbctrls/wwDBGrid.h"
#include "platform/classes/StringList.h"

namespace vorn {

using xkv::AnsiString;
using xkv::TColor;

class TFDBGrid;

// The three row colours of the grid.
class TFDBGridColors : public xkv::TPersistent {
  XKV_CLASS(TFDBGridColors, xkv::TPersistent)
public:
  TFDBGridColors() = default;
  explicit TFDBGridColors(TFDBGrid* grid) : grid_(grid) {}

  TColor OddRecColor() const { return oddRecColor_; }
  void SetOddRecColor(TColor v);
  TColor EvenRecColor() const { return evenRecColor_; }
  void SetEvenRecColor(TColor v);
  TColor FocusRecColor() const { return focusRecColor_; }
  void SetFocusRecColor(TColor v);
  // From other grid colours: their three colours; anything else as TPersistent assigns it.
  void Assign(xkv::TPersistent* source) override;

private:
  void Set(TColor& slot, TColor v);
  TFDBGrid* grid_ = nullptr;
  TColor oddRecColor_ = 0xECFFFB;
  TColor evenRecColor_ = 0xE7F9CE;
  TColor focusRecColor_ = 0xF2DCB7;
};

// Amounts in ruled digit cells, one digit a cell, in the manner of a paper ledger.
class TCurrencyStyle : public xkv::TPersistent {
  XKV_CLASS(TCurrencyStyle, xkv::TPersistent)
public:
  TCurrencyStyle();
  explicit TCurrencyStyle(xkv::TControl* grid);
  ~TCurrencyStyle() override;

  // Draws the value of a field named by CurrencyNames (an entry "FIELD=decimals" or "FIELD").
  void DrawCurrencyField(xkv::TCanvas* canvas, const xkv::TRect& rect, const AnsiString& fieldName, double value,
                         int gridLineWidth, bool blank);
  void DrawCurrency(xkv::TCanvas* canvas, const xkv::TRect& rect, double value, int decimals, int gridLineWidth,
                    bool blank);
  // Fires OnChange and repaints the grid.
  virtual void Changed();
  // From another style: its CurrencyFont only.
  void Assign(xkv::TPersistent* source) override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  AnsiString CurrencyNames() const { return currencyNames_; }
  void SetCurrencyNames(const AnsiString& v);
  xkv::TFont* CurrencyFont() const { return currencyFont_; }
  void SetCurrencyFont(xkv::TFont* v);
  xkv::TFont* NegativeFont() const { return negativeFont_; }
  void SetNegativeFont(xkv::TFont* v);
  AnsiString CurrencySymbol() const { return currencySymbol_; }
  void SetCurrencySymbol(const AnsiString& v);
  bool CurrencySymbolAligned() const { return currencySymbolAligned_; }
  void SetCurrencySymbolAligned(bool v);
  int DecimalNumber() const { return decimalNumber_; }
  void SetDecimalNumber(int v);
  int DigitalNumber() const { return digitalNumber_; }
  void SetDigitalNumber(int v);
  int GridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int v);
  TColor GridLineColor() const { return gridLineColor_; }
  void SetGridLineColor(TColor v);
  TColor DecimalSeparatorColor() const { return decimalSeparatorColor_; }
  void SetDecimalSeparatorColor(TColor v);
  TColor KilobitSeparatorColor() const { return kilobitSeparatorColor_; }
  void SetKilobitSeparatorColor(TColor v);
  TColor Color() const { return color_; }
  void SetColor(TColor v) { color_ = v; }
  bool ColorUseGridCellColor() const { return colorUseGridCellColor_; }
  void SetColorUseGridCellColor(bool v);
  TColor NegativeColor() const { return negativeColor_; }
  void SetNegativeColor(TColor v);
  bool ShowNegativeColor() const { return showNegativeColor_; }
  void SetShowNegativeColor(bool v);
  bool ShowNegativeFont() const { return showNegativeFont_; }
  void SetShowNegativeFont(bool v);
  bool ShowNegativeSign() const { return showNegativeSign_; }
  void SetShowNegativeSign(bool v);
  bool ZeroEmpty() const { return zeroEmpty_; }
  void SetZeroEmpty(bool v);
  xkv::Byte TextLayout() const { return textLayout_; }
  void SetTextLayout(xkv::Byte v);
  bool FixColWidth() const { return fixColWidth_; }
  void SetFixColWidth(bool v) { fixColWidth_ = v; }
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v);
  double Value() const { return negative_ ? -magnitude_ : magnitude_; }
  void SetValue(double v);
  int CHNWidth() const { return chnWidth_; }
  int CHNHeight() const { return chnHeight_; }
  int ENGWidth() const { return engWidth_; }
  int ENGHeight() const { return engHeight_; }

  xkv::TNotifyEvent OnChange;

private:
  // Stores a value and calls Changed when it differs (or always, with `always`).
  template <class T>
  void Store(T& slot, const T& v, bool always = true);
  // Stores a value of the negative look; Changed only while the stored Value is negative.
  template <class T>
  void StoreNegative(T& slot, const T& v);
  void CurrencyFontChanged(xkv::TObject* sender);
  void MeasureCurrencyFont();

  xkv::TControl* grid_ = nullptr;
  bool enabled_ = false;
  AnsiString currencyNames_ = ";;";
  std::unique_ptr<xkv::TStringList> names_ = std::make_unique<xkv::TStringList>();
  xkv::TFont* currencyFont_;
  xkv::TFont* negativeFont_;
  AnsiString currencySymbol_;
  bool currencySymbolAligned_ = false;
  int decimalNumber_ = 2;
  int digitalNumber_ = 10;
  int gridLineWidth_ = 1;
  TColor gridLineColor_ = 0xC0C0C0;
  TColor decimalSeparatorColor_ = 0x0000FF;
  TColor kilobitSeparatorColor_ = 0x008000;
  TColor color_ = 0xFFFFFF;
  bool colorUseGridCellColor_ = true;
  TColor negativeColor_ = 0x0000FF;
  bool showNegativeColor_ = false;
  bool showNegativeFont_ = false;
  bool showNegativeSign_ = true;
  bool zeroEmpty_ = false;
  xkv::Byte textLayout_ = 1;
  bool fixColWidth_ = true;
  int maxLength_ = 18;
  double magnitude_ = 0;
  bool negative_ = false;
  int chnWidth_ = 0;
  int chnHeight_ = 0;
  int engWidth_ = 0;
  int engHeight_ = 0;
};

class TFDBGrid : public xkv::TwwDBGrid {
  XKV_CLASS(TFDBGrid, xkv::TwwDBGrid)
public:
  explicit TFDBGrid(xkv::TComponent* owner);
  ~TFDBGrid() override;

  TFDBGridColors* GridColors() const { return gridColors_; }
  void SetGridColors(TFDBGridColors* v) { gridColors_->Assign(v); }
  TCurrencyStyle* CHNCurrencyFields() const { return currencyFields_; }
  bool GrawGridInBlank() const { return grawGridInBlank_; }
  void SetGrawGridInBlank(bool v);
  // The y coordinate just below the last painted record.
  int UsedHeight() const;
  // The row colour last chosen for a data cell or a ruled row.
  TColor LastRowColor() const { return lastRowColor_; }

protected:
  void Paint() override;
  void DoCalcCellColors(xkv::TField* field, xkv::TGridDrawState state, bool highlight, xkv::TFont* font,
                        xkv::TBrush* brush) override;
  void DrawCheckBoxCell(const xkv::TRect& rect, bool checked) override;
  void DrawDataCell(const xkv::TRect& rect, xkv::TField* field, xkv::TGridDrawState state) override;
  void MouseDown(xkv::TMouseButton button, xkv::TShiftState shift, int x, int y) override;

private:
  int LineWidthIf(bool on) const { return on ? GridLineWidth() : 0; }
  // The pack's fixed data columns, 0 when there are more than columns.
  int FixedDataCols() const;
  void DrawBlankRows();
  void DrawBlankRow(int row, int x, int y);
  // Fills one ruled cell and draws its lines and (blank) amount; answers its width with the line.
  int DrawBlankCell(int col, int row, int x, int y, bool fixed);
  void SelectColumnAt(int x, int y);

  TFDBGridColors* gridColors_;
  TCurrencyStyle* currencyFields_;
  xkv::TBitmap* checkedGlyph_;
  xkv::TBitmap* uncheckedGlyph_;
  bool grawGridInBlank_ = true;
  TColor lastRowColor_ = 0;
};

// The text read as a number in the platform's format, or the default when it is no number.
double TextToFloatDef(const AnsiString& text, double fallback);

}  // namespace vorn
