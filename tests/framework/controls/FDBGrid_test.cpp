// TFDBGrid over a small data set: the row colours (odd, even, current) with a colour event after them,
// the ruled empty area continuing the alternation, the click in the empty area with and without
// inserting, check-box cells with the module's glyphs, and amounts in ruled digit cells.
#include "framework/controls/FDBGrid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/wwClientDataSet.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Describe.h"

namespace vorn::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Paints a grid over a three-field data set and reads the row colours, ruled lines, glyphs and
// digits back from the recorded drawing calls. The constants are the row colours expected from a
// grid with untouched settings. The grid tests share a fixture that binds data set, source and
// grid and shows the form, after which AddRows fills in records and returns to the first. The
// currency tests need no form and draw straight onto a canvas of their own, mostly through
// LedgerCanvas.
constexpr TColor kOdd = 0xECFFFB, kEven = 0xE7F9CE, kFocus = 0xF2DCB7;

class FDBGridTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    data = New<TwwClientDataSet>(form);
    data->FieldDefs().Add("MB001", ftString, 6);
    data->FieldDefs().Add("MB005", ftString, 1);
    data->FieldDefs().Add("AMT", ftFloat);
    data->CreateDataSet();
    // The entry names the field, the control and the checked and unchecked values, so "Y" is drawn
    // as a ticked box.
    data->ControlType()->Add("MB005;CheckBox;Y;N");
    source = New<TDataSource>(form);
    source->SetDataSet(data);
    grid = Add<TFDBGrid>("gdHead");
    grid->SetBounds(0, 0, 300, 200);
    grid->SetDataSource(source);
    form->Show();
  }
  // Odd records get "Y" and even ones "N", and the amounts rise by 1.5. Going back to the first
  // record makes row 1 the current one, which tests of the plain odd colour must move away from.
  void AddRows(int n) {
    for (int i = 1; i <= n; ++i) {
      data->Append();
      data->FieldByName("MB001")->SetAsString("A0" + IntToStr(i));
      data->FieldByName("MB005")->SetAsString(i % 2 ? "Y" : "N");
      data->FieldByName("AMT")->SetAsFloat(i * 1.5);
      data->Post();
    }
    data->First();
  }
  // The colour of the last fill of exactly this rectangle in the last paint.
  TColor FillOf(const TRect& r) const {
    // Searched from the end, because a cell can be filled more than once and the last fill is the
    // one that stays visible. Without a match the result is clNone.
    const auto& ops = grid->Canvas()->Ops();
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
      if (it->Kind == dkFillRect && it->Rect == r) return it->BrushColor;
    return clNone;
  }
  // Column 0 is the indicator and row 0 the title, so the first field of the first record is cell
  // (1, 1).
  TColor CellColor(int col, int row) const { return FillOf(grid->CellRect(col, row)); }
  // The fills of the ruled rows: the fills below the used height, in order, one per cell.
  std::vector<TColor> RuledRowColors(int dataCol) const {
    std::vector<TColor> out;
    int left = grid->CellRect(dataCol, 0).Left;
    // Cells are recognised by their left edge, which gives one colour per ruled row of that
    // column. The strict comparison fits rows separated by a line.
    for (const TDrawOp& op : grid->Canvas()->Ops())
      if (op.Kind == dkFillRect && op.Rect.Top > grid->UsedHeight() && op.Rect.Left == left) out.push_back(op.BrushColor);
    return out;
  }

  TwwClientDataSet* data = nullptr;
  TDataSource* source = nullptr;
  TFDBGrid* grid = nullptr;
};

TEST_F(FDBGridTest, RowsAlternateAndTheCurrentRecordHasItsColour) {
  AddRows(3);
  data->Next();  // the second record is current
  std::vector<TColor> eventBrushes;
  struct Handler {
    std::vector<TColor>* seen;
    void Calc(TObject*, TField* field, TGridDrawState, bool, TFont* font, TBrush* brush) {
      seen->push_back(brush->Color());
      if (field->FieldName() == "MB001" && field->DataSet()->RecNo() == 3) {
        brush->SetColor(clRed);  // a colour condition repaints a cell after the grid's own colours
        font->SetStyle(TFontStyles{fsBold});
      }
    }
  } handler{&eventBrushes};
  grid->OnCalcCellColors = Bind(&handler, &Handler::Calc);
  grid->Repaint();
  // Record 1 is no longer current after Next, so it shows its odd colour; record 2 shows the focus
  // colour in place of the even one.
  EXPECT_EQ(CellColor(1, 1), kOdd);
  EXPECT_EQ(CellColor(2, 1), kOdd);
  EXPECT_EQ(CellColor(1, 2), kFocus);
  EXPECT_EQ(CellColor(1, 3), clRed);
  EXPECT_EQ(CellColor(3, 3), kOdd);
  // Three records with three fields each make 9 calls in the single repaint since the handler was
  // bound.
  EXPECT_EQ(eventBrushes.size(), 9u) << "title and indicator cells never reach the event";
  // Never used by name; it stays alive across the Describe calls below, whose text then carries
  // the colours in braces.
  const xkv::TDescribeColours colours;
  EXPECT_THAT(grid->Describe(), HasSubstr("> A02{"));
  EXPECT_THAT(grid->Describe(), HasSubstr("A03{clRed/clWindowText,bold}"));
  EXPECT_EQ(data->RecNo(), 2) << "painting leaves the data set where it was";
}

TEST_F(FDBGridTest, RuledRowsContinueTheAlternation) {
  AddRows(3);
  grid->Repaint();
  // 200 pixels: the title and three rows end at 99; (200 - 99 - 1) / 25 = 4, so five ruled rows.
  EXPECT_EQ(grid->UsedHeight(), 99);
  // The last painted record is the third, an odd one, so the ruled rows begin with the even
  // colour. The indicator column does not alternate.
  EXPECT_THAT(RuledRowColors(1), ElementsAre(kEven, kOdd, kEven, kOdd, kEven));
  EXPECT_THAT(RuledRowColors(0), ElementsAre(clBtnFace, clBtnFace, clBtnFace, clBtnFace, clBtnFace));

  data->Last();  // even count now: the last painted record is even
  data->Append();
  data->FieldByName("MB001")->SetAsString("A04");
  data->Post();
  grid->Repaint();
  // The fourth record moves the used height to 124: (200 - 124 - 1) / 25 = 3, plus one, makes four
  // ruled rows, and they now start odd.
  EXPECT_THAT(RuledRowColors(1), ElementsAre(kOdd, kEven, kOdd, kEven));

  grid->SetGrawGridInBlank(false);
  grid->Repaint();
  EXPECT_TRUE(RuledRowColors(1).empty());
}

TEST_F(FDBGridTest, AnEmptyDataSetIsRuledRightBelowTheTitle) {
  grid->Repaint();
  EXPECT_EQ(grid->UsedHeight(), 24);
  std::vector<TColor> ruled;
  for (TColor c : RuledRowColors(1))
    if (c != clWindow) ruled.push_back(c);  // the grid's one empty row lies under the ruled ones
  // (200 - 24 - 1) / 25 = 7, plus one; no record was painted, so they start odd.
  EXPECT_THAT(ruled, ElementsAre(kOdd, kEven, kOdd, kEven, kOdd, kEven, kOdd, kEven));
}

TEST_F(FDBGridTest, WithoutRowLinesRuledRowsHaveNoHorizontalLinesAndTheLastIsCut) {
  AddRows(1);
  grid->SetOptions(grid->Options() - TwwDBGridOptions{dgRowLines});
  grid->Repaint();
  std::vector<TRect> rects;
  // Rows may begin exactly at the used height when there are no lines, hence the inclusive
  // comparison here instead of RuledRowColors.
  for (const TDrawOp& op : grid->Canvas()->Ops())
    if (op.Kind == dkFillRect && op.Rect.Top >= grid->UsedHeight() && op.Rect.Left == grid->CellRect(1, 0).Left)
      rects.push_back(op.Rect);
  ASSERT_GE(rects.size(), 2u);
  for (size_t i = 1; i < rects.size(); ++i) EXPECT_EQ(rects[i].Top, rects[i - 1].Bottom) << "no gaps";
  EXPECT_EQ(rects.back().Bottom, grid->ClientHeight() - 1) << "the last ruled row is cut at the bottom";
}

TEST_F(FDBGridTest, AClickInTheEmptyAreaAppendsOnlyWithInsertingAllowed) {
  AddRows(2);
  // The point lies in grid column 2. SelectedIndex does not count the indicator, so the expected
  // value after the click is 1.
  int y = grid->UsedHeight() + 30, x = grid->CellRect(2, 0).Left + 5;
  Input().Click(grid, x, y);
  EXPECT_EQ(data->State(), dsBrowse) << "inserting is off";
  EXPECT_EQ(data->RecordCount(), 2);

  grid->SetKeyOptions(TwwDBGridKeyOptions{dgAllowInsert});
  Input().Click(grid, x, y);
  EXPECT_EQ(data->State(), dsInsert);
  EXPECT_TRUE(data->Eof());
  EXPECT_EQ(grid->SelectedIndex(), 1) << "the column under the point";

  int before = data->RecordCount();
  // The used height is read again, as the appended record may have changed it.
  Input().Click(grid, grid->CellRect(1, 0).Left + 5, grid->UsedHeight() + 30);
  EXPECT_EQ(data->State(), dsInsert) << "the unchanged appended record stays";
  EXPECT_EQ(data->RecordCount(), before);
  EXPECT_EQ(grid->SelectedIndex(), 0) << "only the column moves";

  data->Cancel();
  // dgAllowInsert is still set, so this shows that inserting also depends on dgEditing.
  grid->SetOptions(grid->Options() - TwwDBGridOptions{dgEditing});
  Input().Click(grid, x, grid->UsedHeight() + 30);
  EXPECT_EQ(data->State(), dsBrowse) << "editing off: nothing appended";
}

TEST_F(FDBGridTest, AnUnchangedInsertInTheMiddleIsCancelledBeforeAppending) {
  AddRows(3);
  grid->SetKeyOptions(TwwDBGridKeyOptions{dgAllowInsert});
  data->First();
  data->Insert();  // in the middle, untouched
  Input().Click(grid, grid->CellRect(1, 0).Left + 5, grid->UsedHeight() + 30);
  EXPECT_EQ(data->State(), dsInsert);
  // Eof tells the two inserts apart: the one started at the first record would not be at the end.
  EXPECT_TRUE(data->Eof()) << "the middle insert gave way to an append";
  data->FieldByName("MB001")->SetAsString("NEW");
  data->Post();
  data->Last();
  // Three records plus the posted one; the abandoned insert must leave no row behind.
  EXPECT_EQ(data->RecordCount(), 4);
  EXPECT_EQ(data->FieldByName("MB001")->AsString(), "NEW");
}

TEST_F(FDBGridTest, CheckBoxCellsShowTheModulesGlyphs) {
  AddRows(2);
  grid->Repaint();
  TRect cell = grid->CellRect(2, 1);
  int left = cell.Left + (cell.Width() - 19) / 2 + 2, top = cell.Top + (cell.Height() - 14) / 2 + 1;
  std::vector<TRect> draws;
  // Only pictures whose top left corner lies in this cell count, so the glyphs of other rows do
  // not disturb the check.
  for (const TDrawOp& op : grid->Canvas()->Ops())
    if (op.Kind == dkDraw && cell.Contains({op.Rect.Left, op.Rect.Top})) draws.push_back(op.Rect);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].Left, left);
  EXPECT_EQ(draws[0].Top, top);
  EXPECT_EQ(draws[0].Width(), 19);
  // A click on the current check-box cell toggles the value.
  Input().Click(grid, cell.Left + 5, cell.Top + 5);
  // The first click only makes the cell current and the second toggles it. If both toggled, record
  // 1 would be back at "Y".
  Input().Click(grid, cell.Left + 5, cell.Top + 5);
  EXPECT_EQ(data->FieldByName("MB005")->AsString(), "N");
}

// DrawCurrency with 10 cells and 2 decimals: which cell holds which digit and the colours of the rules.
struct LedgerCanvas {
  // A new style starts disabled, so it is switched on here. With fixed column widths off, the
  // cells share out the width of the rectangle.
  LedgerCanvas() : style(New<TCurrencyStyle>()), canvas(New<TCanvas>()) {
    style->SetEnabled(true);
    style->SetFixColWidth(false);
  }
  ~LedgerCanvas() {
    style->Free();
    canvas->Free();
  }
  // The character drawn in each of the cells, blank for none.
  std::string Digits(int cells) const {
    std::string out(static_cast<size_t>(cells), ' ');
    int width = (rect.Width() - (cells - 1)) / cells, margin = rect.Width() - (cells - 1) - cells * width;
    for (const TDrawOp& op : canvas->Ops())
      if (op.Kind == dkTextRect && !op.Text.empty()) {
        int cell = op.Rect.Left <= rect.Left ? 0 : (op.Rect.Left - rect.Left - margin) / (width + 1);
        out[static_cast<size_t>(cell)] = op.Text[0];
      }
    return out;
  }
  std::vector<TColor> RuleColors() const {
    std::vector<TColor> out;
    for (const TDrawOp& op : canvas->Ops())
      if (op.Kind == dkLine) out.push_back(op.PenColor);
    return out;
  }
  TCurrencyStyle* style;
  TCanvas* canvas;
  TRect rect{0, 0, 209, 20};  // ten cells of 20 pixels with nine rules
};

TEST_F(FDBGridTest, GridColorsTakeTheColoursOfOtherGridColoursAndNothingElse) {
  AddRows(3);
  TFDBGrid* other = Add<TFDBGrid>("gdOther");
  other->GridColors()->SetOddRecColor(clYellow);
  other->GridColors()->SetEvenRecColor(clAqua);
  other->GridColors()->SetFocusRecColor(clLime);
  SetObjectProp(grid, "GridColors", other->GridColors());
  // Setting the property copies the colours into the object the grid already has, so the two grids
  // can be changed or freed independently.
  EXPECT_NE(grid->GridColors(), other->GridColors()) << "the grid keeps its own object";
  Application()->ProcessMessages();  // the new colours repaint the grid
  // Row 1 is the current record after AddRows and takes the focus colour, so the odd colour is
  // checked on row 3.
  EXPECT_EQ(CellColor(1, 1), clLime);
  EXPECT_EQ(CellColor(1, 2), clAqua);
  EXPECT_EQ(CellColor(1, 3), clYellow);

  TFont* font = New<TFont>();
  try {
    grid->GridColors()->Assign(font);
    ADD_FAILURE() << "a font is no grid colours";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TFont to a TFDBGridColors");
  }
  font->Free();
  // A refused assignment must leave the colours as they were.
  EXPECT_EQ(grid->GridColors()->OddRecColor(), clYellow);
}

TEST(CurrencyStyle, DigitsGoIntoTheirCellsAndTheRulesMarkPointAndThousands) {
  LedgerCanvas l;
  l.style->DrawCurrency(l.canvas, l.rect, 1234.5, 2, 1, false);
  // With 2 decimals the amount becomes the digits 123450, set against the right edge with four
  // cells left blank.
  EXPECT_EQ(l.Digits(10), "    123450");
  // Nine rules from left to right. The eighth, with two cells after it, marks the decimal point in
  // 0x0000FF; the fifth and the second, three and six cells further left, mark the thousands in
  // 0x008000.
  EXPECT_THAT(l.RuleColors(), ElementsAre(clSilver, 0x008000, clSilver, clSilver, 0x008000, clSilver, clSilver,
                                          0x0000FF, clSilver));
}

TEST(CurrencyStyle, ANumberThatDoesNotFitShowsHashes) {
  LedgerCanvas l;
  l.style->DrawCurrency(l.canvas, l.rect, 123456789.12, 2, 1, false);
  // The amount needs 11 digits and there are 10 cells. Every cell shows a hash, so no shortened
  // number can be misread.
  EXPECT_EQ(l.Digits(10), "##########");
}

TEST(CurrencyStyle, TheSymbolTakesTheCellBeforeTheDigits) {
  struct Case {
    int cells;
    bool aligned;
    const char* digits;
  } cases[] = {{12, false, "$12345678912"}, {13, false, " $12345678912"}, {13, true, "$ 12345678912"}};
  for (const Case& c : cases) {
    LedgerCanvas l;
    // Each cell takes 20 pixels and a rule of 1, with no rule after the last: 12 cells need 12 *
    // 21 - 1 = 251.
    l.rect = {0, 0, c.cells * 21 - 1, 20};
    l.style->SetDigitalNumber(c.cells);
    l.style->SetCurrencySymbol("$");
    l.style->SetCurrencySymbolAligned(c.aligned);
    l.style->DrawCurrency(l.canvas, l.rect, 123456789.12, 2, 1, false);
    EXPECT_EQ(l.Digits(c.cells), c.digits) << c.cells << (c.aligned ? " aligned" : "");
  }
}

TEST(CurrencyStyle, SettersKeepTheirRanges) {
  TCurrencyStyle* style = New<TCurrencyStyle>();
  EXPECT_EQ(style->CurrencyNames(), ";;");
  EXPECT_FALSE(style->Enabled());
  // DecimalNumber has to stay below DigitalNumber. A value breaking this is ignored rather than
  // cut, so 2 and 10 survive the calls here.
  style->SetDecimalNumber(10);  // not below DigitalNumber 10
  EXPECT_EQ(style->DecimalNumber(), 2);
  style->SetDigitalNumber(19);
  style->SetDigitalNumber(1);   // below DecimalNumber
  EXPECT_EQ(style->DigitalNumber(), 10);
  style->SetMaxLength(19);
  EXPECT_EQ(style->MaxLength(), 18);
  // Set before the counter is bound, so this write is not among the counted changes.
  style->SetValue(-3);
  EXPECT_EQ(style->Value(), -3);
  int changes = 0;
  struct Counter {
    int* n;
    void Changed(TObject*) { ++*n; }
  } counter{&changes};
  style->OnChange = Bind(&counter, &Counter::Changed);
  style->SetShowNegativeColor(true);  // the stored value is negative: a change
  style->SetValue(3);
  style->SetShowNegativeColor(false);  // not while it is positive
  style->SetCurrencyNames("AMT=3;QTY");
  EXPECT_EQ(changes, 2);
  TCanvas* canvas = New<TCanvas>();
  // Switched on before both drawings; otherwise the empty canvas for PRICE could come from the
  // disabled style and not from the name list.
  style->SetEnabled(true);
  style->DrawCurrencyField(canvas, {0, 0, 100, 20}, "PRICE", 1, 1, false);
  EXPECT_TRUE(canvas->Ops().empty()) << "a field that is not listed draws nothing";
  // QTY stands in the list without a number of its own and is still drawn.
  style->DrawCurrencyField(canvas, {0, 0, 100, 20}, "QTY", 1, 1, false);
  EXPECT_FALSE(canvas->Ops().empty());
  canvas->Free();
  style->Free();
}

}  // namespace
}  // namespace vorn::testing
