// Grids: the grid base (columns and rows with widths and heights, fixed rows and columns, the
// current cell and the selection, scrolling by top row and left column, a paint pass that draws
// every visible cell through DrawCell, keyboard and mouse moves, the in-place editor), the draw
// grid and the string grid.
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/StringList.h"
#include "platform/ui/Controls.h"

namespace xkv {

XKV_EXCEPTION(EInvalidGridOperation, Exception);

enum TGridOption {
  goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected, goRowSizing,
  goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking
};
using TGridOptions = TSet<TGridOption>;
enum TGridDrawStateElem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateElem>;

struct TGridCoord {
  int X = 0;
  int Y = 0;
  bool operator==(const TGridCoord&) const = default;
};

struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

using TSelectCellEvent = TEvent<TObject*, int, int, bool&>;
using TDrawCellEvent = TEvent<TObject*, int, int, const TRect&, TGridDrawState>;
using TGetEditEvent = TEvent<TObject*, int, int, AnsiString&>;
using TSetEditEvent = TEvent<TObject*, int, int, const AnsiString&>;

class TCustomGrid : public TCustomControl {
  XKV_CLASS(TCustomGrid, TCustomControl)
public:
  explicit TCustomGrid(TComponent* owner);

  int ColCount() const { return static_cast<int>(colWidths_.size()); }
  void SetColCount(int v);
  int RowCount() const { return static_cast<int>(rowHeights_.size()); }
  void SetRowCount(int v);
  // EInvalidGridOperation unless below the column (row) count.
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int v);
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int v);
  // Changing a default size resets every column (row) to it.
  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int v);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int v);
  int ColWidths(int index) const;
  void SetColWidths(int index, int v);
  int RowHeights(int index) const;
  void SetRowHeights(int index, int v);
  int GridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int v);
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions v);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor v);
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool v);

  // The current cell; moving it asks SelectCell (OnSelectCell) first.
  int Col() const { return current_.X; }
  void SetCol(int v);
  int Row() const { return current_.Y; }
  void SetRow(int v);
  // EInvalidGridOperation outside the grid.
  void MoveColRow(int col, int row, bool moveAnchor, bool show);
  TGridRect Selection() const;
  void SetSelection(const TGridRect& v);
  int TopRow() const { return topLeft_.Y; }
  void SetTopRow(int v);
  int LeftCol() const { return topLeft_.X; }
  void SetLeftCol(int v);
  int VisibleColCount() const;
  int VisibleRowCount() const;

  // The cell's rectangle in client coordinates; empty when it is scrolled out of view.
  TRect CellRect(int col, int row) const;
  // The cell under a client point; -1, -1 outside every cell.
  TGridCoord MouseCoord(int x, int y) const;
  void MouseToCell(int x, int y, int& col, int& row) const;
  // Grid lines: GridLineWidth when the vertical (horizontal) lines are on, else 0.
  int VertLineWidth() const { return options_.Contains(goVertLine) ? gridLineWidth_ : 0; }
  int HorzLineWidth() const { return options_.Contains(goHorzLine) ? gridLineWidth_ : 0; }

  // The in-place editor: shown on the current cell with its edit text.
  bool EditorMode() const { return editorMode_; }
  void SetEditorMode(bool v);
  const AnsiString& EditorText() const { return editorText_; }
  void ShowEditor();
  // Writes the editor's text back (SetEditText) and hides it.
  void HideEditor();

  void InvalidateCell(int col, int row);
  void InvalidateRow(int row);
  void InvalidateCol(int col);

  bool FocusOnClick() const override { return true; }
  intptr_t WantedKeys() const override;
  // A cell as "col,row": clicked as the user would.
  bool ChooseItem(const AnsiString& item) override;

protected:
  virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) = 0;
  virtual bool SelectCell(int col, int row);
  virtual AnsiString GetEditText(int col, int row);
  virtual void SetEditText(int col, int row, const AnsiString& value);
  virtual bool CanEditShow();
  virtual bool CanEditModify() { return true; }
  virtual bool CanEditAcceptKey(char key);
  // The bytes the in-place editor holds at most; 0 for no limit.
  virtual int GetEditLimit() { return 0; }
  virtual void ColWidthsChanged() {}
  virtual void RowHeightsChanged() {}
  virtual void SizeChanged(int oldColCount, int oldRowCount);
  virtual void TopLeftChanged() {}
  // Paints every visible cell (fixed ones included) and the grid lines.
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  // A wheel step the events leave unhandled moves the current row down (up) by one.
  bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
  void SystemKeyDown(Word key, TShiftState shift) override;
  void SystemChar(char ch) override;
  void DoExit() override;
  // The last row (column) whose cell shows whole when `first` is the top row (left column).
  int LastFullyVisibleRow(int first) const;
  int LastFullyVisibleCol(int first) const;

private:
  void ChangeSize(int cols, int rows);
  void ClampInView();
  void MoveBy(int dx, int dy);
  TGridCoord current_{1, 1};
  TGridCoord anchor_{1, 1};
  TGridCoord topLeft_{1, 1};
  std::vector<int> colWidths_;
  std::vector<int> rowHeights_;
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  int gridLineWidth_ = 1;
  TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  TColor fixedColor_ = clBtnFace;
  bool defaultDrawing_ = true;
  bool editorMode_ = false;
  AnsiString editorText_;
  char pendingLead_ = 0;
};

class TCustomDrawGrid : public TCustomGrid {
  XKV_CLASS(TCustomDrawGrid, TCustomGrid)
public:
  explicit TCustomDrawGrid(TComponent* owner) : TCustomGrid(owner) {}

  TDrawCellEvent OnDrawCell;
  TSelectCellEvent OnSelectCell;
  TGetEditEvent OnGetEditText;
  TSetEditEvent OnSetEditText;
  TNotifyEvent OnTopLeftChanged;

protected:
  void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
  bool SelectCell(int col, int row) override;
  AnsiString GetEditText(int col, int row) override;
  void SetEditText(int col, int row, const AnsiString& value) override;
  void TopLeftChanged() override;
};

class TDrawGrid : public TCustomDrawGrid {
  XKV_CLASS(TDrawGrid, TCustomDrawGrid)
public:
  explicit TDrawGrid(TComponent* owner) : TCustomDrawGrid(owner) {}
};

// A grid of texts (each cell may carry an object).
class TStringGrid : public TDrawGrid {
  XKV_CLASS(TStringGrid, TDrawGrid)
public:
  explicit TStringGrid(TComponent* owner);
  ~TStringGrid() override;

  AnsiString Cells(int col, int row) const;
  void SetCells(int col, int row, const AnsiString& v);
  TObject* Objects(int col, int row) const;
  void SetObjects(int col, int row, TObject* v);
  // The cells of a column (row) as strings: Add fills the first empty cell; inserting and deleting
  // raise EInvalidGridOperation.
  TStrings* Cols(int index);
  TStrings* Rows(int index);

protected:
  void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
  AnsiString GetEditText(int col, int row) override;
  void SetEditText(int col, int row, const AnsiString& value) override;
  void SizeChanged(int oldColCount, int oldRowCount) override;
  AnsiString DescribeValue() const override;

private:
  struct Cell {
    AnsiString Text;
    TObject* Object = nullptr;
  };
  Cell& At(int col, int row);
  const Cell* Find(int col, int row) const;
  std::vector<std::vector<Cell>> cells_;  // by row, then column
  std::vector<std::unique_ptr<TStrings>> views_;
};

}  // namespace xkv
