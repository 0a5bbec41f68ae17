// The alignment grid: settings of cells, columns and rows, kept with their rows when rows are inserted
// and deleted.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Aligrid.h"

using namespace xkv;
using namespace xkv::testing;

namespace {

// Drives a TStringAlignGrid on a form, first through its setters and then through simulated keys
// and choices. The fixture makes a fresh form for each test, and Add puts a grid of three columns
// and three rows on it. One test follows settings through row inserts and deletes; the others put
// the focus on the shown grid before they send input, since keys go to the focused control. Cell
// addresses are given as column, then row.
class AligridTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    form = New<TForm>(nullptr);
  }
  TStringAlignGrid* Add() {
    auto* g = new TStringAlignGrid(form);
    g->SetName("grid");
    g->SetParent(form);
    g->SetColCount(3);
    g->SetRowCount(3);
    return g;
  }
  TForm* form = nullptr;
};

}  // namespace

TEST_F(AligridTest, AlignGridSettingsStayWithTheirCellsAndRows) {
  auto* g = Add();
  EXPECT_EQ(g->CellFont(1, 1), nullptr);
  EXPECT_EQ(g->AlignCell(1, 1), TMyAlign::alLeft);
  g->SetAlignCell(1, 2, TMyAlign::alRight);
  g->SetHintCell(1, 2, "hint");
  g->ProvideCellFont(1, 2)->SetCharset(GB2312_CHARSET);
  TStringList pick;
  pick.Add("a\t1");
  g->SetCellPickList(2, 2, pick, true);
  g->SetColCheckBox(2, "Y;N");
  g->ProvideRowFont(2)->SetName("row");
  g->SetCells(1, 2, "moves");
  // Rows from 1 on move down by one, so what was set at (1, 2) is now at (1, 3), with its text,
  // font, hint and alignment.
  g->InsertRow(1);
  EXPECT_EQ(g->Cells(1, 3), "moves");
  EXPECT_EQ(g->Cells(1, 1), "");
  EXPECT_EQ(g->AlignCell(1, 3), TMyAlign::alRight);
  EXPECT_EQ(g->HintCell(1, 3), "hint");
  EXPECT_EQ(g->CellFont(1, 3)->Charset(), GB2312_CHARSET);
  // Row 2 now holds the former row 1, which had no font of its own.
  EXPECT_EQ(g->CellFont(1, 2), nullptr);
  ASSERT_NE(g->CellControl(2, 3), nullptr);
  EXPECT_TRUE(g->CellControl(2, 3)->ChooseOnly);
  EXPECT_EQ(g->CellControl(2, 3)->Lines()->Get(0), "a\t1");
  EXPECT_EQ(g->ColControl(2)->Kind(), TCellControlKind::ckCheckBox);
  EXPECT_EQ(g->RowFont(3)->Name(), "row");
  g->ResetCell(1, 3);
  EXPECT_EQ(g->HintCell(1, 3), "");
  EXPECT_EQ(g->CellFont(1, 3), nullptr);
  // The row font moved from 2 to 3 with the insert and comes back to 2 here; the row count goes
  // from 4 to 3.
  g->DeleteRow(0);
  EXPECT_EQ(g->RowFont(2)->Name(), "row");
  EXPECT_THROW(g->InsertRow(9), EInvalidGridOperation);
  EXPECT_EQ(g->RowCount(), 3);
  EXPECT_NE(g->RowFont(2), nullptr);   // a refused insert loses nothing
}

namespace {

// Receives the grid's events. The value of accept must be set before the move that leaves a cell,
// as it becomes the answer to the validation. The text is read from the grid and not from the
// editor, so validated shows what was already committed when the event came.
struct GridProbe {
  int comboClicks = 0;
  bool accept = true;
  std::vector<AnsiString> validated;
  void ComboBoxClick(TObject*) { ++comboClicks; }
  void ValidateEdit(TObject* sender, int col, int row, bool& ok) {
    validated.push_back(static_cast<TStringAlignGrid*>(sender)->Cells(col, row));
    ok = accept;
  }
};

}  // namespace

TEST_F(AligridTest, PickListsCheckBoxesAndEditsBehaveAsTheirCellsSay) {
  auto* g = Add();
  // The pick list is put in column 0, which therefore must not be a fixed column.
  g->SetFixedCols(0);
  g->SetOptions(g->Options() + TGridOptions{goEditing, goAlwaysShowEditor});
  GridProbe probe;
  g->OnComboBoxClick = Bind(&probe, &GridProbe::ComboBoxClick);
  g->OnValidateEdit = Bind(&probe, &GridProbe::ValidateEdit);
  TStringList ops;
  // The part before the tab is the shown text: choosing "greater" puts just that word in the cell,
  // without the tab and the sign.
  ops.Add("equal\t=");
  ops.Add("greater\t>");
  g->SetColPickList(0, ops, true);
  g->SetCellCheckBox(1, 1, "Y;N");
  g->SetCells(1, 1, "N");
  form->Show();
  Application()->Input().Focus(g);
  g->MoveColRow(0, 1, true, true);

  // A choose-only pick list: chosen by its shown text, by the drop-down, or by a typed first letter.
  Application()->Input().Choose(g, "greater");
  EXPECT_EQ(g->Cells(0, 1), "greater");
  // A text outside the list gives false and does not count as a click: the three successful
  // choices alone make up the 3 below.
  EXPECT_FALSE(g->ChooseItem("less"));
  // The answer has to be queued first, because Alt+Down opens the drop-down and takes it at once.
  DialogService().QueueChoice("equal");
  Application()->Input().KeyDown(VK_DOWN, ssAlt);
  EXPECT_EQ(g->Cells(0, 1), "equal");
  Application()->Input().TypeText("g");
  EXPECT_EQ(g->Cells(0, 1), "greater");
  EXPECT_EQ(probe.comboClicks, 3);

  // A check box toggles between its values and takes no typing.
  g->MoveColRow(1, 1, true, true);
  Application()->Input().KeyDown(VK_SPACE);
  EXPECT_EQ(g->Cells(1, 1), "Y");
  Application()->Input().TypeText("x");
  EXPECT_EQ(g->Cells(1, 1), "Y");

  // A typed text is committed and validated when its cell is left; a refusal keeps the editor there.
  g->MoveColRow(2, 1, true, true);
  Application()->Input().TypeText("12");
  probe.accept = false;
  // The refusal holds the grid in row 1, yet the typed text stays in the cell and is not rolled
  // back.
  g->MoveColRow(2, 2, true, true);
  EXPECT_EQ(g->Row(), 1);
  EXPECT_EQ(g->Cells(2, 1), "12");
  probe.accept = true;
  g->MoveColRow(2, 2, true, true);
  EXPECT_EQ(g->Row(), 2);
  // One entry for the refused move and one for the accepted move. Leaving the pick list and the
  // check box earlier added none.
  EXPECT_EQ(probe.validated, (std::vector<AnsiString>{"12", "12"}));
}

TEST_F(AligridTest, EnterMovesToTheNextCellAndFromTheLastAsAfterLastCellEditSays) {
  auto* g = Add();
  g->SetFixedCols(0);
  g->SetOptions(g->Options() + TGridOptions{goEditing, goAlwaysShowEditor});
  g->AutoEditNextCell = true;
  form->Show();
  Application()->Input().Focus(g);
  g->MoveColRow(2, 1, true, true);
  // Enter in the last column wraps to column 0 of the next row: from (2, 1) to (0, 2).
  Application()->Input().KeyDown(VK_RETURN);
  EXPECT_EQ(std::make_pair(g->Col(), g->Row()), std::make_pair(0, 2));
  g->MoveColRow(2, 2, true, true);
  // In the last cell of the grid, with AfterLastCellEdit untouched, Enter appends a row: the count
  // goes from 3 to 4 and the cell becomes (0, 3).
  Application()->Input().KeyDown(VK_RETURN);
  EXPECT_EQ(g->RowCount(), 4);
  EXPECT_EQ(std::make_pair(g->Col(), g->Row()), std::make_pair(0, 3));
  // With lc_first the same key adds no row and goes back to column 0 of row 1, not of row 0.
  g->AfterLastCellEdit = lc_first;
  g->MoveColRow(2, 3, true, true);
  Application()->Input().KeyDown(VK_RETURN);
  EXPECT_EQ(g->RowCount(), 4);
  EXPECT_EQ(std::make_pair(g->Col(), g->Row()), std::make_pair(0, 1));
}
