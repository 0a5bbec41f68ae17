// TFDBGrid, its row colours and the ruled amount cells.
#include "framework/controls/FDBGrid.h"

#include <cmath>

#include "framework/controls/BtChkBox.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

using namespace xkv;

// ---------------------------------------------------------------- row colours

XKV_DEFINE_CLASS(TFDBGridColors, TPersistent,
                 meta.Property("OddRecColor", &TFDBGridColors::OddRecColor, &TFDBGridColors::SetOddRecColor, {}, "TColor")
                     .Property("EvenRecColor", &TFDBGridColors::EvenRecColor, &TFDBGridColors::SetEvenRecColor, {},
                               "TColor")
                     .Property("FocusRecColor", &TFDBGridColors::FocusRecColor, &TFDBGridColors::SetFocusRecColor,
                               {}, "TColor"))

void TFDBGridColors::Set(TColor& slot, TColor v) {
  if (slot == v) return;
  slot = v;
  // The grid may be nil; the colour is then just stored.
  if (grid_) grid_->LayoutChanged();
}

void TFDBGridColors::SetOddRecColor(TColor v) { Set(oddRecColor_, v); }
void TFDBGridColors::SetEvenRecColor(TColor v) { Set(evenRecColor_, v); }
void TFDBGridColors::SetFocusRecColor(TColor v) { Set(focusRecColor_, v); }

void TFDBGridColors::Assign(TPersistent* source) {
  auto* colors = dynamic_cast<TFDBGridColors*>(source);
  if (!colors) return inherited::Assign(source);
  // Going through the setters means a colour that differs triggers a layout change, while an equal
  // one does nothing.
  SetOddRecColor(colors->OddRecColor());
  SetEvenRecColor(colors->EvenRecColor());
  SetFocusRecColor(colors->FocusRecColor());
}

// ---------------------------------------------------------------- ruled amounts

XKV_DEFINE_CLASS(TCurrencyStyle, TPersistent,
                 meta.Property("_Enabled", &TCurrencyStyle::Enabled, &TCurrencyStyle::SetEnabled)
                     .Property("CurrencyNames", &TCurrencyStyle::CurrencyNames, &TCurrencyStyle::SetCurrencyNames)
                     .Property("CurrencyFont", &TCurrencyStyle::CurrencyFont, &TCurrencyStyle::SetCurrencyFont)
                     .Property("NegativeFont", &TCurrencyStyle::NegativeFont, &TCurrencyStyle::SetNegativeFont)
                     .Property("CurrencySymbol", &TCurrencyStyle::CurrencySymbol, &TCurrencyStyle::SetCurrencySymbol)
                     .Property("CurrencySymbolAligned", &TCurrencyStyle::CurrencySymbolAligned,
                               &TCurrencyStyle::SetCurrencySymbolAligned)
                     .Property("DecimalNumber", &TCurrencyStyle::DecimalNumber, &TCurrencyStyle::SetDecimalNumber)
                     .Property("DigitalNumber", &TCurrencyStyle::DigitalNumber, &TCurrencyStyle::SetDigitalNumber)
                     .Property("GridLineWidth", &TCurrencyStyle::GridLineWidth, &TCurrencyStyle::SetGridLineWidth)
                     .Property("GridLineColor", &TCurrencyStyle::GridLineColor, &TCurrencyStyle::SetGridLineColor, {},
                               "TColor")
                     .Property("DecimalSeparatorColor", &TCurrencyStyle::DecimalSeparatorColor,
                               &TCurrencyStyle::SetDecimalSeparatorColor, {}, "TColor")
                     .Property("KilobitSeparatorColor", &TCurrencyStyle::KilobitSeparatorColor,
                               &TCurrencyStyle::SetKilobitSeparatorColor, {}, "TColor")
                     .Property("Color", &TCurrencyStyle::Color, &TCurrencyStyle::SetColor, {}, "TColor")
                     .Property("ColorUseGridCellColor", &TCurrencyStyle::ColorUseGridCellColor,
                               &TCurrencyStyle::SetColorUseGridCellColor)
                     .Property("NegativeColor", &TCurrencyStyle::NegativeColor, &TCurrencyStyle::SetNegativeColor, {},
                               "TColor")
                     .Property("ShowNegativeColor", &TCurrencyStyle::ShowNegativeColor,
                               &TCurrencyStyle::SetShowNegativeColor)
                     .Property("ShowNegativeFont", &TCurrencyStyle::ShowNegativeFont, &TCurrencyStyle::SetShowNegativeFont)
                     .Property("ShowNegativeSign", &TCurrencyStyle::ShowNegativeSign, &TCurrencyStyle::SetShowNegativeSign)
                     .Property("ZeroEmpty", &TCurrencyStyle::ZeroEmpty, &TCurrencyStyle::SetZeroEmpty)
                     .Property("TextLayout", &TCurrencyStyle::TextLayout, &TCurrencyStyle::SetTextLayout)
                     .Property("FixColWidth", &TCurrencyStyle::FixColWidth, &TCurrencyStyle::SetFixColWidth)
                     .Property("MaxLength", &TCurrencyStyle::MaxLength, &TCurrencyStyle::SetMaxLength)
                     .Property("Value", &TCurrencyStyle::Value, &TCurrencyStyle::SetValue)
                     .Property("CHNWidth", &TCurrencyStyle::CHNWidth)
                     .Property("CHNHeight", &TCurrencyStyle::CHNHeight)
                     .Property("ENGWidth", &TCurrencyStyle::ENGWidth)
                     .Property("ENGHeight", &TCurrencyStyle::ENGHeight)
                     .Event("OnChange", &TCurrencyStyle::OnChange))

TCurrencyStyle::TCurrencyStyle() : TCurrencyStyle(nullptr) {}

// The change handler is attached before the first measurement, which is called directly because no
// font change has fired yet. The negative font gets no handler here; SetNegativeFont reports the
// change itself.
TCurrencyStyle::TCurrencyStyle(TControl* grid)
    : grid_(grid), currencyFont_(New<TFont>()), negativeFont_(New<TFont>()) {
  currencyFont_->OnChange = Bind(this, &TCurrencyStyle::CurrencyFontChanged);
  MeasureCurrencyFont();
}

TCurrencyStyle::~TCurrencyStyle() {
  currencyFont_->Free();
  negativeFont_->Free();
}

// With the last argument true, Changed runs even when the value is equal. SetEnabled passes false
// and so reports real changes alone.
template <class T>
void TCurrencyStyle::Store(T& slot, const T& v, bool always) {
  bool changed = slot != v;
  slot = v;
  if (changed || always) Changed();
}

// The value is stored in any case, but Changed runs just while negative_ is set, which SetValue
// decides.
template <class T>
void TCurrencyStyle::StoreNegative(T& slot, const T& v) {
  slot = v;
  if (negative_) Changed();
}

// The handler runs first, so whatever it changes is included in the repaint requested afterwards.
// Without a grid the handler is the sole effect.
void TCurrencyStyle::Changed() {
  if (OnChange) OnChange(this);
  if (grid_) grid_->Invalidate();
}

void TCurrencyStyle::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TCurrencyStyle*>(source)) return SetCurrencyFont(other->CurrencyFont());
  inherited::Assign(source);
}

void TCurrencyStyle::SetEnabled(bool v) { Store(enabled_, v, false); }
void TCurrencyStyle::SetCurrencySymbol(const AnsiString& v) { Store(currencySymbol_, v); }
void TCurrencyStyle::SetCurrencySymbolAligned(bool v) { Store(currencySymbolAligned_, v); }
void TCurrencyStyle::SetDecimalSeparatorColor(TColor v) { Store(decimalSeparatorColor_, v); }
void TCurrencyStyle::SetGridLineColor(TColor v) { Store(gridLineColor_, v); }
void TCurrencyStyle::SetGridLineWidth(int v) { Store(gridLineWidth_, v); }
void TCurrencyStyle::SetKilobitSeparatorColor(TColor v) { Store(kilobitSeparatorColor_, v); }
void TCurrencyStyle::SetTextLayout(Byte v) { Store(textLayout_, v); }
void TCurrencyStyle::SetZeroEmpty(bool v) { Store(zeroEmpty_, v); }
void TCurrencyStyle::SetColorUseGridCellColor(bool v) { Store(colorUseGridCellColor_, v); }
void TCurrencyStyle::SetNegativeColor(TColor v) { StoreNegative(negativeColor_, v); }
void TCurrencyStyle::SetShowNegativeColor(bool v) { StoreNegative(showNegativeColor_, v); }
void TCurrencyStyle::SetShowNegativeFont(bool v) { StoreNegative(showNegativeFont_, v); }
void TCurrencyStyle::SetShowNegativeSign(bool v) { StoreNegative(showNegativeSign_, v); }

void TCurrencyStyle::SetNegativeFont(TFont* v) {
  negativeFont_->Assign(v);
  if (negative_) Changed();
}

void TCurrencyStyle::SetMaxLength(int v) {
  if (v >= 0 && v <= 18) maxLength_ = v;
}

// Splits the amount into size and sign: -12.5 becomes 12.5 with negative_ true. Zero counts as not
// negative. The sign then decides whether changes to the negative settings are reported.
void TCurrencyStyle::SetValue(double v) {
  magnitude_ = std::fabs(v);
  negative_ = v < 0;
}

void TCurrencyStyle::SetDecimalNumber(int v) {
  // Out-of-range values are ignored without a message. The decimals must stay below the cell
  // count, so with 4 cells a value of 4 is refused; raise DigitalNumber first when both grow.
  if (v < 0 || v >= digitalNumber_) return;
  decimalNumber_ = v;
  Changed();
}

void TCurrencyStyle::SetDigitalNumber(int v) {
  // The cell count may not drop below the decimals or exceed 18, so lower DecimalNumber first when
  // both shrink.
  if (v < decimalNumber_ || v > 18) return;
  digitalNumber_ = v;
  Changed();
}

// Assigning the font to itself is skipped, but the styles are cleared either way, so bold or
// italic from the source font does not carry over into the digit cells.
void TCurrencyStyle::SetCurrencyFont(TFont* v) {
  if (v != currencyFont_) currencyFont_->Assign(v);
  currencyFont_->SetStyle(TFontStyles{});
}

void TCurrencyStyle::SetCurrencyNames(const AnsiString& v) {
  if (v == currencyNames_) return;
  currencyNames_ = v;
  // Turns "amount;price=4" into the two lines "amount" and "price=4", the forms DrawCurrencyField
  // looks up. The text as given stays in currencyNames_ for the property and for the equality test
  // above.
  AnsiString lines = v;
  for (char& c : lines)
    if (c == ';') c = '\n';
  names_->SetText(lines);
  Changed();
}

// Measures before reporting, so an OnChange handler already reads the new character sizes.
void TCurrencyStyle::CurrencyFontChanged(TObject*) {
  MeasureCurrencyFont();
  Changed();
}

void TCurrencyStyle::MeasureCurrencyFont() {
  TCanvas* canvas = New<TCanvas>();
  canvas->SetFont(currencyFont_);
  engWidth_ = canvas->TextWidth("0");
  engHeight_ = canvas->TextHeight("09");
  // The digit sizes above are taken at the font's own height. This line then makes the measured
  // height of the Chinese character the new character height, so its width and height must be read
  // afterwards.
  canvas->Font()->SetHeight(-canvas->TextHeight("分"));
  chnWidth_ = canvas->TextWidth("分");
  chnHeight_ = canvas->TextHeight("分");
  canvas->Free();
}

void TCurrencyStyle::DrawCurrencyField(TCanvas* canvas, const TRect& rect, const AnsiString& fieldName, double value,
                                       int gridLineWidth, bool blank) {
  if (!enabled_ || fieldName.empty()) return;
  // A field counts as listed either with a number of decimals, as in "price=4", or as a bare name.
  // For other fields nothing is drawn and the grid's normal cell content stays.
  if (names_->IndexOfName(fieldName) < 0 && names_->IndexOf(fieldName) < 0) return;
  // "price=4" gives 4 decimals; a bare name, or a value that is not a number, falls back to
  // DecimalNumber.
  int decimals = StrToIntDef(names_->Values(fieldName), decimalNumber_);
  DrawCurrency(canvas, rect, value, decimals, gridLineWidth, blank);
}

// Draws an amount with one character per cell, aligned to the right. The decimal point gets no
// cell; a coloured rule marks its place. With 12 cells and 2 decimals, 1234.56 has 6 characters to
// place, so cells 0 to 5 lead, 1234 goes to cells 6 to 9 and 56 to cells 10 and 11. The canvas
// font, brush colour and pen are put back before returning.
void TCurrencyStyle::DrawCurrency(TCanvas* canvas, const TRect& r, double value, int decimals, int gridLineWidth,
                                  bool blank) {
  if (!enabled_) return;
  // The value of point is the number of characters in the formatted text that take no cell, and is
  // subtracted wherever text length is turned into cells.
  const int w = r.Width(), h = r.Height(), lw = gridLineWidth_, point = decimals > 0 ? 1 : 0;
  const bool negative = value < 0;
  TFont* savedFont = New<TFont>();
  savedFont->Assign(canvas->Font());
  const TColor savedBrush = canvas->Brush()->Color();
  // The font must be selected before the cell width is worked out, because the fixed-width case
  // measures a digit with it.
  canvas->SetFont(negative && showNegativeFont_ ? negativeFont_ : currencyFont_);

  int cells, cellWidth;
  // With fixed columns the font sets the cell width and the count follows: a width of 100, a line
  // of 1 and a digit 7 wide give cells of 8 and 100 / 9 = 11 of them. That count also replaces
  // DigitalNumber.
  if (fixColWidth_) {
    cellWidth = canvas->TextWidth("0") + 1;
    cells = w / (lw + cellWidth);
    digitalNumber_ = cells;
  } else {
    cells = digitalNumber_;
    // Here the count is given and the width follows: 100 pixels, 12 cells and lines of 1 give (100
    // - 11) / 12 = 7. The lower bound of 1 avoids dividing by zero when there are no cells.
    cellWidth = (w - lw * (cells - 1)) / std::max(cells, 1);
  }
  // The pixels left over by the division go to the left edge, so the last cell ends exactly at the
  // right. In the example of 12 cells of 7 the margin is 5, and cell 11 runs from 93 to 100.
  const int margin = w - lw * (cells - 1) - cells * cellWidth;
  auto cellLeft = [&](int k) { return r.Left + margin + k * (cellWidth + lw); };
  // Cell 0 starts at the rectangle's edge and so takes in the margin; otherwise that strip would
  // belong to no cell.
  auto cellRect = [&](int k) { return TRect{k == 0 ? r.Left : cellLeft(k), r.Top, cellLeft(k) + cellWidth, r.Bottom}; };

  // Reads the colour the caller left in the brush, so it has to come before the brush is set for
  // the amount.
  if (colorUseGridCellColor_) color_ = canvas->Brush()->Color();
  canvas->Brush()->SetColor(negative && showNegativeColor_ ? negativeColor_ : color_);
  canvas->FillRect(r);

  // The rules: red before the decimals, green at the thousands, silver elsewhere.
  const TColor penColor = canvas->Pen()->Color();
  const int penWidth = canvas->Pen()->Width();
  const TPoint penPos = canvas->PenPos();
  canvas->Pen()->SetWidth(lw);
  for (int j = 1; j < cells; ++j) {
    // Here k is the number of whole digits to the right of the rule before cell j. With 12 cells
    // and 2 decimals, j = 10 gives 0, the decimal rule, and j = 7, 4 and 1 give 3, 6 and 9, the
    // thousands. Zero must be tested first, since it is also divisible by 3.
    int k = cells - decimals - j;
    canvas->Pen()->SetColor(k == 0 ? decimalSeparatorColor_ : k % 3 == 0 ? kilobitSeparatorColor_ : gridLineColor_);
    int x = cellLeft(j) - lw;
    // Starting above the rectangle by the grid line's width carries the rule across the line
    // between rows, so it joins the one in the row above.
    canvas->MoveTo(x, r.Top - gridLineWidth);
    canvas->LineTo(x, r.Bottom);
  }
  canvas->Pen()->SetColor(penColor);
  canvas->Pen()->SetWidth(penWidth);
  canvas->SetPenPos(penPos);

  auto restore = [&] {
    canvas->SetFont(savedFont);
    canvas->Brush()->SetColor(savedBrush);
    savedFont->Free();
  };
  // The cell rectangles leave out the gaps between them, so filling them clears the digits' places
  // and keeps the rules. DrawBlankCell relies on this path for rows without a record.
  if (blank || (zeroEmpty_ && value == 0)) {
    for (int k = 0; k < cells; ++k) canvas->FillRect(cellRect(k));
    return restore();
  }

  // Two decimals give the format "0.00", none gives "0", so at least one whole digit appears.
  const AnsiString format = decimals > 0 ? "0." + AnsiString(decimals, '0') : "0";
  // With ShowNegativeSign off, -5.5 is written as 5.50. With it on, the minus sign is a character
  // of the text and takes a cell like a digit.
  AnsiString text = FormatFloat(format, negative && !showNegativeSign_ ? std::fabs(value) : value);
  const int symbolCells = currencySymbol_.empty() ? 0 : 1;
  const int length = static_cast<int>(text.size());
  // An amount that does not fit beside the symbol is replaced by # signs rather than cut. With 4
  // cells, 2 decimals and a symbol, 123.45 needs 5 cells, so the text becomes "#.##" and one cell
  // stays free for the symbol.
  if (cells - (length - point) < symbolCells)
    text = AnsiString(std::max(cells - decimals - symbolCells, 0), '#') + (point ? "." : "") + AnsiString(decimals, '#');
  const int zeroHeight = canvas->TextHeight("0");
  // Layout 1 centres the characters vertically and moves them down one pixel, 2 puts them at the
  // bottom, and other values at the top.
  const int ty = textLayout_ == 1 ? (h - zeroHeight) / 2 + 1 : textLayout_ == 2 ? h - zeroHeight : 0;

  // Counts the cells before the first character; they are cleared, apart from the one that holds
  // the symbol.
  const int leading = cells - (static_cast<int>(text.size()) - point);
  if (symbolCells == 0) {
    for (int k = 0; k < leading; ++k) canvas->FillRect(cellRect(k));
  } else {
    int sx = (cellWidth - canvas->TextWidth(currencySymbol_)) / 2;
    // An aligned symbol stands in cell 0. With a single leading cell that is also the place next
    // to the digits, so both cases share the branch. Half the margin is added because cell 0 is
    // wider by the margin.
    if (currencySymbolAligned_ || leading == 1) {
      canvas->TextRect(cellRect(0), r.Left + sx + margin / 2, r.Top + ty, currencySymbol_);
      for (int k = 1; k < leading; ++k) canvas->FillRect(cellRect(k));
    } else {
      // Otherwise the symbol stands directly before the first character, in the last leading cell.
      for (int k = 0; k < leading - 1; ++k) canvas->FillRect(cellRect(k));
      canvas->TextRect(cellRect(leading - 1), cellLeft(leading - 1) + sx, r.Top + ty, currencySymbol_);
    }
  }

  // The offset is taken from the width of "0", so characters share one starting column in their
  // cells.
  const int dx = (cellWidth - canvas->TextWidth("0")) / 2;
  auto digit = [&](int cell, char c) {
    TRect cr = cellRect(cell);
    canvas->Rectangle(cr);
    canvas->TextRect(cr, cellLeft(cell) + dx, r.Top + ty, AnsiString(1, c));
  };
  // Counts the characters before the point, including a minus sign. For "1234.56" this is 7 - 2 -
  // 1 = 4. The decimals are read from the end of the text, which steps over the point.
  const int before = static_cast<int>(text.size()) - decimals - point;
  for (int i = 0; i < before; ++i) digit(leading + i, text[i]);
  for (int i = 0; i < decimals; ++i) digit(cells - decimals + i, text[text.size() - decimals + i]);
  restore();
}

// ---------------------------------------------------------------- the grid

XKV_DEFINE_CLASS(TFDBGrid, TwwDBGrid,
                 meta.Property("GridColors", &TFDBGrid::GridColors, &TFDBGrid::SetGridColors)
                     .Property("CHNCurrencyFields", &TFDBGrid::CHNCurrencyFields)
                     .Property("GrawGridInBlank", &TFDBGrid::GrawGridInBlank, &TFDBGrid::SetGrawGridInBlank))

TFDBGrid::TFDBGrid(TComponent* owner)
    : TwwDBGrid(owner),
      gridColors_(New<TFDBGridColors>(this)),
      currencyFields_(New<TCurrencyStyle>(this)),
      checkedGlyph_(New<TBitmap>()),
      uncheckedGlyph_(New<TBitmap>()) {
  LoadCheckGlyph(checkedGlyph_, "CHECKED");
  LoadCheckGlyph(uncheckedGlyph_, "UNCHECKED");
  // Transparency lets the cell background filled by DrawCheckBoxCell show around the mark.
  checkedGlyph_->SetTransparent(true);
  uncheckedGlyph_->SetTransparent(true);
}

TFDBGrid::~TFDBGrid() {
  gridColors_->Free();
  currencyFields_->Free();
  checkedGlyph_->Free();
  uncheckedGlyph_->Free();
}

void TFDBGrid::SetGrawGridInBlank(bool v) {
  if (v == grawGridInBlank_) return;
  grawGridInBlank_ = v;
  LayoutChanged();
}

void TFDBGrid::Paint() {
  // The base painting must come first: it goes through DoCalcCellColors, which leaves in
  // lastRowColor_ the colour from which the blank rows go on alternating.
  inherited::Paint();
  if (grawGridInBlank_) DrawBlankRows();
}

void TFDBGrid::DoCalcCellColors(TField* field, TGridDrawState state, bool highlight, TFont* font, TBrush* brush) {
  TDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr;
  if (ds) {
    // A cell whose state is exactly gdFixed keeps the colours it came with, and the base call is
    // skipped too.
    if (state == TGridDrawState{gdFixed}) return;
    brush->SetColor(ds->RecNo() % 2 == 0 ? gridColors_->EvenRecColor() : gridColors_->OddRecColor());
    // Remembered before the focus colour is applied, so the blank rows continue from the odd or
    // even colour even when the last painted row is the active one.
    lastRowColor_ = brush->Color();
    if (ActiveRow() == PaintingRow()) brush->SetColor(gridColors_->FocusRecColor());
    font->SetColor(Font()->Color());
  }
  // Called last, so colours set by the base class win over the row colours.
  inherited::DoCalcCellColors(field, state, highlight, font, brush);
}

void TFDBGrid::DrawCheckBoxCell(const TRect& r, bool checked) {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  TBitmap* glyph = checked ? checkedGlyph_ : uncheckedGlyph_;
  // Both marks are placed by the checked glyph's size, so the position does not shift with the
  // state. In a cell 40 wide, a glyph 13 wide starts at 13 + 2 = 15.
  c->Draw(r.Left + (r.Width() - checkedGlyph_->Width()) / 2 + 2, r.Top + (r.Height() - checkedGlyph_->Height()) / 2 + 1,
          glyph);
}

void TFDBGrid::DrawDataCell(const TRect& rect, TField* field, TGridDrawState state) {
  inherited::DrawDataCell(rect, field, state);
  // The ruled amount is painted over the base drawing. Text that is no number counts as 0, which
  // ZeroEmpty can turn into empty cells.
  if (field) currencyFields_->DrawCurrencyField(Canvas(), rect, field->FieldName(), TextToFloatDef(field->Text(), 0),
                                                GridLineWidth(), false);
}

// Sums the title rows and the rows from TopRow on, each with its line, then takes off one line. A
// title of 20, three rows of 18 and lines of 1 give 21 + 57 - 1 = 77. Without records the titles
// alone count.
int TFDBGrid::UsedHeight() const {
  const int line = LineWidthIf(Options().Contains(dgRowLines));
  int height = 0;
  for (int row = 0; row < TitleOffset(); ++row) height += RowHeights(row) + line;
  if (DataLink()->Active() && DataLink()->RecordCount() > 0)
    for (int row = TopRow(); row < RowCount(); ++row) height += RowHeights(row) + line;
  return height - line;
}

void TFDBGrid::DrawBlankRows() {
  TCanvas* c = Canvas();
  TBrush* savedBrush = New<TBrush>();
  TPen* savedPen = New<TPen>();
  // Copies are kept because drawing the blank cells changes the canvas brush and pen.
  savedBrush->Assign(c->Brush());
  savedPen->Assign(c->Pen());
  const int used = UsedHeight();
  const int space = ClientHeight() - used - GridLineWidth() - FooterHeight();
  // Whole rows that fit below the used part. The loop includes the quotient itself, which adds a
  // partial row at the bottom for DrawBlankCell to cut: a space of 100 and a step of 19 give 5, so
  // rows 0 to 5 are drawn. A negative quotient draws none.
  const int quotient = space / (RowHeightOf(1) + GridLineWidth());
  // With records the blank rows are numbered on from the last row; without them they start at
  // TopRow, directly below the titles.
  const bool records = DataLink()->Active() && DataLink()->RecordCount() > 0;
  const int rowStep = DefaultRowHeight() + LineWidthIf(Options().Contains(dgRowLines));
  for (int k = 0; quotient >= 0 && k <= quotient; ++k)
    DrawBlankRow(records ? RowCount() + k : TopRow() + k, 0, used + k * rowStep);
  c->SetBrush(savedBrush);
  c->SetPen(savedPen);
  savedBrush->Free();
  savedPen->Free();
}

// More fixed columns than data columns count as none. With 4 columns, one of them the indicator, a
// setting of 3 is kept and 5 becomes 0.
int TFDBGrid::FixedDataCols() const { return FixedCols() > ColCount() - IndicatorOffset() ? 0 : FixedCols(); }

void TFDBGrid::DrawBlankRow(int row, int x, int y) {
  const int indicator = IndicatorOffset();
  const int fixed = FixedDataCols();
  Canvas()->Brush()->SetColor(TitleColor());
  // Without an indicator the fixed part is the fixed data columns alone.
  for (int col = std::max(indicator - 1, 0); col <= fixed + indicator - 1; ++col) x += DrawBlankCell(col, row, x, y, true);
  // Takes the colour opposite to the previous row's and stores it for the next call, so blank rows
  // must be drawn from top to bottom.
  const TColor color =
      lastRowColor_ == gridColors_->OddRecColor() ? gridColors_->EvenRecColor() : gridColors_->OddRecColor();
  Canvas()->Brush()->SetColor(color);
  lastRowColor_ = color;
  // When the data columns are all fixed, the loop above has drawn the whole row.
  if (fixed == ColCount() - indicator) return;
  // Starts at LeftCol so the blank cells line up with the records when the grid is scrolled
  // sideways.
  for (int col = LeftCol(); col < ColCount(); ++col) x += DrawBlankCell(col, row, x, y, false);
}

int TFDBGrid::DrawBlankCell(int col, int row, int x, int y, bool fixed) {
  TCanvas* c = Canvas();
  const bool rowLines = Options().Contains(dgRowLines), colLines = Options().Contains(dgColLines);
  const int line = GridLineWidth();
  TRect r{x, y + LineWidthIf(rowLines), x + ColWidths(col), 0};
  r.Bottom = r.Top + RowHeightOf(row);
  const int limit = ClientHeight() - FooterHeight() - line;
  // A row that would reach into the footer is cut at the limit. Its horizontal lines are left out,
  // because the cut edge is not the end of a row.
  const bool clipped = r.Bottom > limit;
  if (clipped) r.Bottom = limit;
  c->FillRect(r);
  const TColor shade = fixed ? clBlack : clBtnShadow;
  if (rowLines && !clipped) {
    c->Pen()->SetColor(clWhite);
    c->MoveTo(r.Left, r.Top);
    c->LineTo(r.Right, r.Top);
    c->Pen()->SetColor(shade);
    c->MoveTo(r.Left - 1, r.Bottom);
    c->LineTo(r.Right, r.Bottom);
  }
  if (colLines) {
    c->Pen()->SetColor(clWhite);
    c->MoveTo(r.Left, r.Top);
    c->LineTo(r.Left, r.Bottom);
    c->Pen()->SetColor(shade);
    c->MoveTo(r.Right, r.Top - 1);
    c->LineTo(r.Right, r.Bottom);
  }
  // Turns the grid column into a field index; the indicator gives -1 and gets no amount rules.
  int index = col - IndicatorOffset();
  if (index >= 0 && index < FieldCount() && Fields(index))
    currencyFields_->DrawCurrencyField(c, r, Fields(index)->FieldName(), 0, line, true);
  // Returns the step to the next cell, which DrawBlankRow adds to x.
  return ColWidths(col) + LineWidthIf(colLines);
}

void TFDBGrid::SelectColumnAt(int x, int y) {
  // With whole-row selection there is no single column to select.
  if (Options().Contains(dgRowSelect)) return;
  TGridCoord cell = CellAt(x, y);
  // The cell's column counts the indicator, so its offset is subtracted to get the field's index.
  // Clicks on fixed columns change nothing.
  if (cell.X >= TCustomGrid::FixedCols()) SetSelectedIndex(cell.X - IndicatorOffset());
}

// After the normal handling, a click in the empty area below the rows adds a record. The area lies
// right of the fixed columns, left of the last column's end and above the footer.
void TFDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  inherited::MouseDown(button, shift, x, y);
  const int colLine = LineWidthIf(Options().Contains(dgColLines));
  const int fixedCount = IndicatorOffset() + FixedDataCols();
  int fixedWidth = 0, totalWidth = 0;
  for (int col = 0; col < ColCount(); ++col) {
    int width = ColWidths(col) + colLine;
    if (col < fixedCount) fixedWidth += width;
    totalWidth += width;
  }
  const int used = UsedHeight();
  const int bottom = ClientHeight() - FooterHeight() - GridLineWidth();
  if (!(fixedWidth < x && x < totalWidth && used < y && y < bottom)) return;
  TDataSet* ds = DataSet();
  if (!DataLink()->Active()) return;
  // A new record nobody has typed into is not left behind. If the data set is at its end, that
  // record is reused and just the column is selected, at a point inside the last used row;
  // otherwise it is cancelled before another is appended.
  if (ds->State() == dsInsert && !ds->Modified() && !EditorMode()) {
    if (ds->Eof()) return SelectColumnAt(x, used - 1);
    ds->Cancel();
  }
  if (ds->CanModify() && Options().Contains(dgEditing) && KeyOptions().Contains(dgAllowInsert)) {
    HideControls();
    ds->Append();
    // The used height was measured before the append, so this point lies just below the old last
    // row, where the new record is expected.
    SelectColumnAt(x, used + 1);
  }
}

double TextToFloatDef(const AnsiString& text, double fallback) { return StrToFloatDef(text, fallback); }

}  // namespace vorn
