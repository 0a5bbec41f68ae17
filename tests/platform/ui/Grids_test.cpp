// Grids: cell geometry and scrolling, the current cell, the in-place editor, string grid cells.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Grids.h"

using namespace xkv;
using namespace xkv::testing;

namespace {

// Checks a string grid with fixed geometry: cell rectangles, keyboard movement, in-place editing,
// and cells seen as row and column string lists. SetUp places the grid on a form at a known size,
// so tests can state exact pixels and scroll positions. Tests that send input show the form first,
// then go through the application's TInput. Guard, bound to OnSelectCell, refuses one row; its
// default of -1 matches no real row.
struct Guard {
  int refusedRow = -1;
  void SelectCell(TObject*, int, int row, bool& canSelect) { canSelect = row != refusedRow; }
};

class GridsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    form = New<TForm>(nullptr);
    form->SetBounds(0, 0, 500, 400);
    grid = new TStringGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 320, 120);  // client 320 x 120: a fixed row and three whole rows of 24 + 1
  }
  TInput& Input() { return Application()->Input(); }
  TForm* form = nullptr;
  TStringGrid* grid = nullptr;
};

}  // namespace

TEST_F(GridsTest, CellsHaveRectanglesBelowTheTopRowAndPointsMapBack) {
  grid->SetRowCount(10);
  // A column takes 64 pixels plus a line, so column 2 starts at 2 * 65 = 130 and ends at 194; row
  // 1 starts at 25.
  EXPECT_EQ(grid->CellRect(2, 1), Rect(130, 25, 194, 49));
  // The fixed row leaves 120 - 25 = 95 pixels, which hold three whole rows of 25.
  EXPECT_EQ(grid->VisibleRowCount(), 3);
  EXPECT_EQ(grid->MouseCoord(131, 30), (TGridCoord{2, 1}));
  grid->SetTopRow(3);
  EXPECT_EQ(grid->CellRect(2, 1), TRect{});  // scrolled out
  EXPECT_EQ(grid->CellRect(2, 3), Rect(130, 25, 194, 49));
  EXPECT_EQ(grid->CellRect(2, 0), Rect(130, 0, 194, 24));  // fixed rows stay
  // x 10 lies in the fixed column and y 30 in the first scrolling row, now row 3.
  EXPECT_EQ(grid->MouseCoord(10, 30), (TGridCoord{0, 3}));
  EXPECT_EQ(grid->MouseCoord(400, 30), (TGridCoord{-1, -1}));
  grid->SetOptions(grid->Options() - TGridOptions{goHorzLine});
  // Without the line a row takes 24 pixels: fixed row 0-24, row 3 24-48, row 4 48-72. Columns keep
  // their own lines, so the x values stay.
  EXPECT_EQ(grid->CellRect(2, 4), Rect(130, 48, 194, 72));  // rows follow without lines
  // The grid has five columns, so 5 is the whole count here and one past the last index in the
  // next call.
  EXPECT_THROW(grid->SetFixedCols(5), EInvalidGridOperation);
  EXPECT_THROW(grid->MoveColRow(5, 1, true, true), EInvalidGridOperation);
}

TEST_F(GridsTest, KeysMoveTheCurrentCellAndScrollItIntoView) {
  grid->SetRowCount(10);
  Guard guard{7};
  grid->OnSelectCell = Bind(&guard, &Guard::SelectCell);
  // Gives Tab another control to move to.
  auto* next = new TStringGrid(form);
  next->SetParent(form);
  next->SetTop(200);
  form->Show();
  // From row 1 four steps reach row 5; with three whole rows in view, 3 to 5 are shown.
  for (int i = 0; i < 4; ++i) Input().KeyDown(VK_DOWN);
  EXPECT_EQ(grid->Row(), 5);
  EXPECT_EQ(grid->TopRow(), 3);
  Input().KeyDown(VK_DOWN);
  Input().KeyDown(VK_DOWN);  // row 7 refuses the selection
  EXPECT_EQ(grid->Row(), 6);
  Input().KeyDown(VK_HOME, ssCtrl);
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(grid->TopRow(), 1);
  Input().KeyDown(VK_RIGHT);
  EXPECT_EQ(grid->Col(), 2);
  Input().KeyDown(VK_TAB);  // without goTabs Tab leaves the grid
  EXPECT_TRUE(next->Focused());
}

TEST_F(GridsTest, TheInPlaceEditorWritesBackOnEnterOrWhenLeavingTheCell) {
  grid->SetOptions(grid->Options() + TGridOptions{goEditing});
  grid->SetCells(1, 1, "old");
  form->Show();
  Input().TypeText("ne");  // a typed character replaces the text
  EXPECT_TRUE(grid->EditorMode());
  // The cell keeps its old text until the editor commits.
  EXPECT_EQ(grid->Cells(1, 1), "old");
  Input().TypeText("w\r");
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(grid->Cells(1, 1), "new");
  Input().KeyDown(VK_F2);  // keeps the text
  Input().TypeText("er");
  Input().KeyDown(VK_DOWN);
  EXPECT_EQ(grid->Cells(1, 1), "newer");
  EXPECT_EQ(grid->Row(), 2);
  Input().TypeText("中");
  Input().KeyPress(27);  // Escape drops the edit
  EXPECT_EQ(grid->Cells(1, 2), "");
  Input().Choose(grid, "3,1");
  EXPECT_EQ((TGridCoord{grid->Col(), grid->Row()}), (TGridCoord{3, 1}));
  Input().Choose(grid, "3,1");  // a click on the current cell opens the editor
  EXPECT_TRUE(grid->EditorMode());
}

TEST_F(GridsTest, ColumnsAndRowsOfAStringGridAreStringLists) {
  grid->Rows(0)->Add("Name");
  grid->Rows(0)->Add("Code");
  grid->Cols(2)->Put(3, "x");
  EXPECT_EQ(grid->Cells(1, 0), "Code");
  EXPECT_EQ(grid->Cells(2, 3), "x");
  // The count is the number of columns, not of the strings added, which is why Insert has no room
  // to shift cells.
  EXPECT_EQ(grid->Rows(0)->Count(), 5);
  EXPECT_THROW(grid->Rows(0)->Insert(0, "y"), EInvalidGridOperation);
  grid->SetColCount(2);
  grid->SetRowCount(2);
  // Describe gives columns by rows, the current cell, then the cells with rows parted by a bar.
  EXPECT_EQ(grid->Describe(), "TStringGrid 2x2 at 1,1 [Name,Code|,]");
  grid->SetRowCount(4);
  EXPECT_EQ(grid->Cells(2, 3), "");  // cells cut off by shrinking are gone

  form->Show();
  // Painting happens while messages are processed, so the display list is read after this.
  Application()->ProcessMessages();
  const auto& ops = grid->Canvas()->Ops();
  auto heading = std::find_if(ops.begin(), ops.end(), [](const TDrawOp& op) { return op.Text == "Name"; });
  ASSERT_NE(heading, ops.end());
  EXPECT_EQ(heading->BrushColor, clBtnFace);
  EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [](const TDrawOp& op) { return op.Kind == dkFocusRect; }));
}
