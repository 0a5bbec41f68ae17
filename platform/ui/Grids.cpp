// Grids: the grid base, draw grids and string grids.
#include "platform/ui/Grids.h"

#include <algorithm>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"

namespace xkv {

namespace {
// Shared by the range checks on columns, rows and fixed counts and by TStringGrid::At, so a bad
// index gives the same message from either class.
constexpr char kIndexError[] = "Grid index out of range";
}  // namespace

// The two custom classes are defined without a published list. TDrawGrid carries the list, taking
// its properties from TCustomGrid and its events from TCustomDrawGrid, and TStringGrid names
// nothing further.
XKV_DEFINE_CLASS(TCustomGrid, TCustomControl)
XKV_DEFINE_CLASS(TCustomDrawGrid, TCustomGrid)
XKV_DEFINE_CLASS(TDrawGrid, TCustomDrawGrid,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount)
                     .Property("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount)
                     .Property("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols)
                     .Property("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows)
                     .Property("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth)
                     .Property("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight)
                     .Property("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth)
                     .Property("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions,
                               {"goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine", "goRangeSelect",
                                "goDrawFocusSelected", "goRowSizing", "goColSizing", "goRowMoving", "goColMoving",
                                "goEditing", "goTabs", "goRowSelect", "goAlwaysShowEditor", "goThumbTracking"},
                               "TGridOptions")
                     .Property("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor, {}, "TColor")
                     .Property("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing)
                     .Property("Col", &TCustomGrid::Col, &TCustomGrid::SetCol)
                     .Property("Row", &TCustomGrid::Row, &TCustomGrid::SetRow)
                     .Property("TopRow", &TCustomGrid::TopRow, &TCustomGrid::SetTopRow)
                     .Property("LeftCol", &TCustomGrid::LeftCol, &TCustomGrid::SetLeftCol)
                     .Event("OnDrawCell", &TCustomDrawGrid::OnDrawCell)
                     .Event("OnSelectCell", &TCustomDrawGrid::OnSelectCell)
                     .Event("OnGetEditText", &TCustomDrawGrid::OnGetEditText)
                     .Event("OnSetEditText", &TCustomDrawGrid::OnSetEditText)
                     .Event("OnTopLeftChanged", &TCustomDrawGrid::OnTopLeftChanged))
XKV_DEFINE_CLASS(TStringGrid, TDrawGrid)

// ---------------------------------------------------------------- sizes

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
  // The grid starts as 5 by 5. Both vectors hold one entry per column or row and are indexed by
  // cell number, so they may change length only together with the counts.
  colWidths_.assign(5, defaultColWidth_);
  rowHeights_.assign(5, defaultRowHeight_);
  SetBounds(Left(), Top(), 320, 120);
  SetTabStop(true);
  SetColor(clWindow);
  SetControlStyle({csCaptureMouse, csOpaque, csDoubleClicks, csClickEvents});
}

// Common path for both count setters, which have already brought cols and rows to at least 1 and
// the fixed counts below them. New columns and rows get the default size, while existing ones keep
// theirs.
void TCustomGrid::ChangeSize(int cols, int rows) {
  int oldCols = ColCount(), oldRows = RowCount();
  colWidths_.resize(static_cast<size_t>(cols), defaultColWidth_);
  rowHeights_.resize(static_cast<size_t>(rows), defaultRowHeight_);
  // Pulls a coordinate back inside the new grid and out of the fixed area. With 1 fixed column and
  // cols = 3, an X of 4 becomes 2 and an X of 0 becomes 1. The inner min keeps the lower bound
  // from exceeding the upper one, which std::clamp requires.
  auto clamp = [&](TGridCoord& c) {
    c.X = std::clamp(c.X, std::min(fixedCols_, cols - 1), cols - 1);
    c.Y = std::clamp(c.Y, std::min(fixedRows_, rows - 1), rows - 1);
  };
  clamp(current_);
  clamp(anchor_);
  clamp(topLeft_);
  // Called after the vectors and coordinates are updated, so an override sees the new size through
  // ColCount and RowCount and gets the old one as arguments.
  SizeChanged(oldCols, oldRows);
  Invalidate();
}

void TCustomGrid::SizeChanged(int, int) {}

void TCustomGrid::SetColCount(int v) {
  v = std::max(v, 1);
  if (v == ColCount()) return;
  // At least one column must stay outside the fixed area. With 2 fixed columns, setting the count
  // to 2 leaves 1 fixed. This has to precede ChangeSize, whose clamping reads fixedCols_.
  if (v <= fixedCols_) fixedCols_ = v - 1;
  ChangeSize(v, RowCount());
}

void TCustomGrid::SetRowCount(int v) {
  v = std::max(v, 1);
  if (v == RowCount()) return;
  if (v <= fixedRows_) fixedRows_ = v - 1;
  ChangeSize(ColCount(), v);
}

// Raises if v is negative or would leave no scrollable column. On success the view returns to the
// first column after the fixed ones, and a current cell now under the fixed area moves right to
// column v.
void TCustomGrid::SetFixedCols(int v) {
  if (v == fixedCols_) return;
  if (v < 0) throw EInvalidGridOperation(kIndexError);
  if (v >= ColCount()) throw EInvalidGridOperation("Fixed column count must be less than column count");
  fixedCols_ = v;
  topLeft_.X = v;
  current_.X = std::max(current_.X, v);
  // The selection collapses to the current cell, since the old anchor could lie in a column that
  // has just become fixed.
  anchor_ = current_;
  Invalidate();
}

// Row counterpart of SetFixedCols, with the same limits and the same reset of scroll position and
// selection.
void TCustomGrid::SetFixedRows(int v) {
  if (v == fixedRows_) return;
  if (v < 0) throw EInvalidGridOperation(kIndexError);
  if (v >= RowCount()) throw EInvalidGridOperation("Fixed row count must be less than row count");
  fixedRows_ = v;
  topLeft_.Y = v;
  current_.Y = std::max(current_.Y, v);
  anchor_ = current_;
  Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int v) {
  defaultColWidth_ = v;
  // Overwrites each column's width, including those set one by one through SetColWidths. The
  // stored default then also serves columns added later by ChangeSize.
  std::fill(colWidths_.begin(), colWidths_.end(), v);
  ColWidthsChanged();
  Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int v) {
  defaultRowHeight_ = v;
  std::fill(rowHeights_.begin(), rowHeights_.end(), v);
  RowHeightsChanged();
  Invalidate();
}

int TCustomGrid::ColWidths(int index) const {
  if (index < 0 || index >= ColCount()) throw EInvalidGridOperation(kIndexError);
  return colWidths_[index];
}

void TCustomGrid::SetColWidths(int index, int v) {
  if (index < 0 || index >= ColCount()) throw EInvalidGridOperation(kIndexError);
  colWidths_[index] = v;
  ColWidthsChanged();
  Invalidate();
}

int TCustomGrid::RowHeights(int index) const {
  if (index < 0 || index >= RowCount()) throw EInvalidGridOperation(kIndexError);
  return rowHeights_[index];
}

void TCustomGrid::SetRowHeights(int index, int v) {
  if (index < 0 || index >= RowCount()) throw EInvalidGridOperation(kIndexError);
  rowHeights_[index] = v;
  RowHeightsChanged();
  Invalidate();
}

void TCustomGrid::SetGridLineWidth(int v) {
  gridLineWidth_ = v;
  Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions v) {
  options_ = v;
  // An open editor closes once the options no longer allow editing. Its text is dropped here,
  // because only HideEditor passes it to SetEditText.
  if (v.Contains(goRowSelect) || !v.Contains(goEditing)) editorMode_ = false;
  Invalidate();
}

void TCustomGrid::SetFixedColor(TColor v) {
  fixedColor_ = v;
  Invalidate();
}

void TCustomGrid::SetDefaultDrawing(bool v) {
  defaultDrawing_ = v;
  Invalidate();
}

// ---------------------------------------------------------------- geometry

TRect TCustomGrid::CellRect(int col, int row) const {
  // An empty rectangle means the cell is not on screen; Paint and ChooseItem test for that by
  // width and height. It covers cells out of range, cells scrolled away and cells starting past
  // the client area.
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return {};
  // Finds where a column or row begins by adding up the fixed sizes before it, then the scrolled
  // ones from first on. With 1 fixed column, first = 3, widths of 64 and a line of 1, column 4
  // starts at 65 + 65 = 130.
  auto start = [](const std::vector<int>& sizes, int fixed, int first, int index, int line) -> int {
    // Cells between the fixed area and the first scrolled one are hidden, and -1 marks them
    // because 0 is a valid position.
    if (index >= fixed && index < first) return -1;
    int pos = 0;
    for (int i = 0; i < std::min(index, fixed); ++i) pos += sizes[i] + line;
    for (int i = first; i < index; ++i) pos += sizes[i] + line;
    return pos;
  };
  int x = start(colWidths_, fixedCols_, topLeft_.X, col, VertLineWidth());
  int y = start(rowHeights_, fixedRows_, topLeft_.Y, row, HorzLineWidth());
  if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight()) return {};
  // Cells cut by the right or bottom edge are clipped to the client area, so the rectangle can be
  // smaller than the stored width and height.
  return {x, y, std::min(x + colWidths_[col], ClientWidth()), std::min(y + rowHeights_[row], ClientHeight())};
}

// Inverse of CellRect: walks the visible columns and rows until the running total passes the
// point. Gives {-1, -1} when either direction has no cell there, so callers never see half a
// coordinate.
TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
  auto find = [](const std::vector<int>& sizes, int fixed, int first, int pos, int line) -> int {
    if (pos < 0) return -1;
    int at = 0;
    for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
      if (i >= fixed && i < first) continue;
      // The line after a cell counts as part of that cell. With a width of 64 and a line of 1,
      // positions 0 to 64 hit the first column and 65 hits the next.
      if (pos < at + sizes[i] + line) return i;
      at += sizes[i] + line;
    }
    return -1;
  };
  TGridCoord c{find(colWidths_, fixedCols_, topLeft_.X, x, VertLineWidth()),
               find(rowHeights_, fixedRows_, topLeft_.Y, y, HorzLineWidth())};
  if (c.X < 0 || c.Y < 0 || x >= ClientWidth() || y >= ClientHeight()) return {-1, -1};
  return c;
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
  TGridCoord c = MouseCoord(x, y);
  col = c.X;
  row = c.Y;
}

// Last row that would fit whole if first were the top scrolled row. With a client height of 120,
// rows of 24, a line of 1 and one fixed row, first = 1 gives 3: rows 1 to 3 end at 49, 74 and 99,
// and row 4 would end at 124. The result is first - 1 when not even that row fits.
int TCustomGrid::LastFullyVisibleRow(int first) const {
  int y = 0;
  for (int i = 0; i < fixedRows_; ++i) y += rowHeights_[i] + HorzLineWidth();
  int row = first;
  while (row < RowCount() && y + rowHeights_[row] <= ClientHeight()) y += rowHeights_[row++] + HorzLineWidth();
  return row - 1;
}

int TCustomGrid::LastFullyVisibleCol(int first) const {
  int x = 0;
  for (int i = 0; i < fixedCols_; ++i) x += colWidths_[i] + VertLineWidth();
  int col = first;
  while (col < ColCount() && x + colWidths_[col] <= ClientWidth()) x += colWidths_[col++] + VertLineWidth();
  return col - 1;
}

// Counts only scrolled columns that fit whole; fixed columns and a partly cut last column are left
// out.
int TCustomGrid::VisibleColCount() const { return std::max(LastFullyVisibleCol(topLeft_.X) - topLeft_.X + 1, 0); }

int TCustomGrid::VisibleRowCount() const { return std::max(LastFullyVisibleRow(topLeft_.Y) - topLeft_.Y + 1, 0); }

// ---------------------------------------------------------------- current cell and scrolling

bool TCustomGrid::SelectCell(int, int) { return true; }

// Moves the current cell for the keyboard, the mouse and the Col and Row setters. SelectCell may
// refuse, and then nothing has changed yet. An index outside the grid raises before SelectCell is
// asked.
void TCustomGrid::MoveColRow(int col, int row, bool moveAnchor, bool show) {
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) throw EInvalidGridOperation(kIndexError);
  if (!SelectCell(col, row)) return;
  // Must come before current_ changes, because HideEditor writes the edited text to the cell
  // current_ names.
  if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
  current_ = {col, row};
  // The anchor is the far corner of the selection. It stays behind only when the caller asks for
  // that and goRangeSelect is on; otherwise the selection shrinks to one cell.
  if (moveAnchor || !options_.Contains(goRangeSelect)) anchor_ = current_;
  if (options_.Contains(goAlwaysShowEditor)) {
    // ShowEditor returns at once while editorMode_ is set, so it is cleared first to make the
    // editor load the new cell's text.
    editorMode_ = false;
    ShowEditor();
  }
  if (show) ClampInView();
  Invalidate();
}

void TCustomGrid::SetCol(int v) {
  if (v != current_.X) MoveColRow(v, current_.Y, true, true);
}

void TCustomGrid::SetRow(int v) {
  if (v != current_.Y) MoveColRow(current_.X, v, true, true);
}

// Anchor and current cell may lie in either order, so the corners are sorted. An anchor of (3,4)
// and a current cell of (1,2) give 1,2 to 3,4. With goRowSelect the rows are kept and the columns
// stretch over the whole non-fixed width.
TGridRect TCustomGrid::Selection() const {
  if (options_.Contains(goRowSelect))
    return {fixedCols_, std::min(anchor_.Y, current_.Y), ColCount() - 1, std::max(anchor_.Y, current_.Y)};
  return {std::min(anchor_.X, current_.X), std::min(anchor_.Y, current_.Y), std::max(anchor_.X, current_.X),
          std::max(anchor_.Y, current_.Y)};
}

void TCustomGrid::SetSelection(const TGridRect& v) {
  // The top left corner becomes the anchor and the bottom right one the current cell, so
  // ClampInView scrolls towards the bottom right.
  anchor_ = {v.Left, v.Top};
  current_ = {v.Right, v.Bottom};
  ClampInView();
  Invalidate();
}

void TCustomGrid::SetTopRow(int v) {
  // The top row can neither enter the fixed area nor pass the last row. TopLeftChanged is raised
  // only when the clamped value differs from the present one.
  v = std::clamp(v, std::min(fixedRows_, RowCount() - 1), RowCount() - 1);
  if (v == topLeft_.Y) return;
  topLeft_.Y = v;
  TopLeftChanged();
  Invalidate();
}

void TCustomGrid::SetLeftCol(int v) {
  v = std::clamp(v, std::min(fixedCols_, ColCount() - 1), ColCount() - 1);
  if (v == topLeft_.X) return;
  topLeft_.X = v;
  TopLeftChanged();
  Invalidate();
}

// Scrolls just far enough to show the current cell whole. A direction in which the cell is fixed
// is skipped, as fixed cells do not scroll.
void TCustomGrid::ClampInView() {
  if (current_.Y >= fixedRows_) {
    // A cell above the view becomes the top row at once; one below makes top advance a row at a
    // time until it fits. If three rows fit, the top is 1 and the current row is 5, top stops at
    // 3. The loop also ends at the current row itself, so a row taller than the client area cannot
    // run it on.
    int top = std::min(topLeft_.Y, current_.Y);
    while (top < current_.Y && LastFullyVisibleRow(top) < current_.Y) ++top;
    SetTopRow(top);
  }
  if (current_.X >= fixedCols_) {
    int left = std::min(topLeft_.X, current_.X);
    while (left < current_.X && LastFullyVisibleCol(left) < current_.X) ++left;
    SetLeftCol(left);
  }
}

// Steps are clamped to the non-fixed cells, so callers may pass an oversized step to reach an
// edge. Holding Shift leaves the anchor in place, which extends the selection when goRangeSelect
// is on.
void TCustomGrid::MoveBy(int dx, int dy) {
  int col = std::clamp(current_.X + dx, fixedCols_, ColCount() - 1);
  int row = std::clamp(current_.Y + dy, fixedRows_, RowCount() - 1);
  if (col != current_.X || row != current_.Y) MoveColRow(col, row, !GetShiftState().Contains(ssShift), true);
}

// ---------------------------------------------------------------- editing

AnsiString TCustomGrid::GetEditText(int, int) { return {}; }
void TCustomGrid::SetEditText(int, int, const AnsiString&) {}

// The current cell can be edited only with goEditing on, goRowSelect off and the cell outside the
// fixed area. ShowEditor checks this itself, so its callers need not.
bool TCustomGrid::CanEditShow() {
  return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && current_.X >= fixedCols_ &&
         current_.Y >= fixedRows_;
}

bool TCustomGrid::CanEditAcceptKey(char) { return true; }

// The editor is no separate control: it is the text held in editorText_, changed by SystemChar and
// drawn by Paint. Opening it copies the cell's text, and the cell is left alone until HideEditor.
void TCustomGrid::ShowEditor() {
  if (editorMode_ || !CanEditShow()) return;
  editorText_ = GetEditText(current_.X, current_.Y);
  editorMode_ = true;
  // Drops a lead byte left from earlier typing, which would otherwise be joined to the first
  // character typed in this cell.
  pendingLead_ = 0;
  Invalidate();
}

// Closes the editor and commits: the text goes to SetEditText for the current cell. To cancel,
// editorMode_ is cleared directly instead, as SystemChar does for Escape.
void TCustomGrid::HideEditor() {
  if (!editorMode_) return;
  SetEditText(current_.X, current_.Y, editorText_);
  editorMode_ = false;
  Invalidate();
}

void TCustomGrid::SetEditorMode(bool v) {
  if (v) ShowEditor();
  else HideEditor();
}

intptr_t TCustomGrid::WantedKeys() const {
  intptr_t keys = DLGC_WANTARROWS;
  // Row selection asks for the arrow keys alone, so Tab and typed characters are not requested
  // even if goTabs or goEditing is set.
  if (options_.Contains(goRowSelect)) return keys;
  if (options_.Contains(goTabs)) keys |= DLGC_WANTTAB;
  if (options_.Contains(goEditing)) keys |= DLGC_WANTCHARS;
  return keys;
}

// Handles one byte of typed input. Enter toggles the editor, Escape drops the edit, and other
// accepted bytes change editorText_, opening the editor first if needed.
void TCustomGrid::SystemChar(char ch) {
  // Where char is signed, bytes from 128 up would be negative and fail the b < 32 test below; the
  // unsigned copy avoids that.
  auto b = static_cast<Byte>(ch);
  if (b == '\r' && !options_.Contains(goAlwaysShowEditor)) {
    SetEditorMode(!editorMode_);
    return;
  }
  if (b == 27) {
    // Clearing the flag without HideEditor leaves the cell with its old text.
    editorMode_ = false;
    Invalidate();
    return;
  }
  if (!options_.Contains(goEditing) || !CanEditModify() || (b < 32 && b != 8)) return;
  if (!editorMode_) {
    // Backspace never opens the editor, so it cannot wipe a cell that is only selected.
    if (b == 8 || !CanEditShow() || !CanEditAcceptKey(ch)) return;
    ShowEditor();
    editorText_.clear();  // a typed character replaces the cell's text
  }
  AnsiString typed;
  // The byte saved by the previous call and this one form a double-byte character. They are joined
  // before the other branches, since a trail byte taken alone could look like an ordinary
  // character.
  if (pendingLead_) {
    typed = AnsiString{pendingLead_, ch};
    pendingLead_ = 0;
  } else if (b == 8) {
    // PrevCharPos finds the start of the last character, so erasing from there removes both bytes
    // of a double-byte one.
    if (!editorText_.empty()) editorText_.erase(PrevCharPos(editorText_, static_cast<int>(editorText_.size())));
  } else if (IsDBCSLeadByte(b)) {
    // Nothing is added until the second byte arrives, so editorText_ does not end in half a
    // character.
    pendingLead_ = ch;
    return;
  } else if (CanEditAcceptKey(ch)) {
    typed = AnsiString(1, ch);
  }
  // A character that does not fit whole is refused, as an edit with a MaxLength refuses it.
  int limit = GetEditLimit();
  // A limit of 0 or less means no limit. The limit counts bytes: with a limit of 10 and 9 bytes
  // present, a double-byte character would make 11 and is refused as a whole.
  if (limit <= 0 || static_cast<int>(editorText_.size() + typed.size()) <= limit) editorText_ += typed;
  Invalidate();
}

void TCustomGrid::SystemKeyDown(Word key, TShiftState shift) {
  bool ctrl = shift.Contains(ssCtrl);
  // At least 1, so Page Up and Page Down still move when no row fits whole.
  int page = std::max(VisibleRowCount(), 1);
  switch (key) {
    case VK_F2: ShowEditor(); break;
    case VK_UP: MoveBy(0, -1); break;
    case VK_DOWN: MoveBy(0, 1); break;
    // Left and Right, like Home and End without Ctrl, are ignored while the editor is open; Up and
    // Down still move and so leave the cell being edited.
    case VK_LEFT: if (!editorMode_) MoveBy(-1, 0); break;
    case VK_RIGHT: if (!editorMode_) MoveBy(1, 0); break;
    case VK_PRIOR: MoveBy(0, -page); break;
    case VK_NEXT: MoveBy(0, page); break;
    // The step is as large as the whole grid and MoveBy clamps it, which lands on the first
    // non-fixed cell. Ctrl changes the row and keeps the column.
    case VK_HOME: if (ctrl) MoveBy(0, -RowCount()); else if (!editorMode_) MoveBy(-ColCount(), 0); break;
    case VK_END: if (ctrl) MoveBy(0, RowCount()); else if (!editorMode_) MoveBy(ColCount(), 0); break;
    case VK_TAB: {
      if (!options_.Contains(goTabs)) break;
      bool back = shift.Contains(ssShift);
      int col = current_.X + (back ? -1 : 1), row = current_.Y;
      // Tab wraps over non-fixed cells. With 5 columns and 1 fixed, Tab from (4,2) goes to (1,3),
      // and Shift+Tab from there returns to (4,2). Past the first or last row the check below
      // stops the move.
      if (col >= ColCount()) col = fixedCols_, ++row;
      if (col < fixedCols_) col = ColCount() - 1, --row;
      if (row >= fixedRows_ && row < RowCount()) MoveColRow(col, row, true, true);
      break;
    }
    default: break;
  }
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGridCoord cell = MouseCoord(x, y);
  // Clicks on fixed cells do not move the selection. A click outside the cells gives -1, which
  // fails the same test because fixed counts are not negative.
  if (button == mbLeft && cell.X >= fixedCols_ && cell.Y >= fixedRows_) {
    // A second click on the current cell opens the editor; the first click only moves there.
    if (cell == current_ && options_.Contains(goEditing)) ShowEditor();
    else MoveColRow(cell.X, cell.Y, !shift.Contains(ssShift), true);
  }
  inherited::MouseDown(button, shift, x, y);
}

bool TCustomGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  // The row moves only if the inherited handler did not take the wheel. The result is true even on
  // the last row, so the wheel still counts as handled there.
  if (!inherited::DoMouseWheelDown(shift, mousePos) && Row() < RowCount() - 1) SetRow(Row() + 1);
  return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  if (!inherited::DoMouseWheelUp(shift, mousePos) && Row() > fixedRows_) SetRow(Row() - 1);
  return true;
}

void TCustomGrid::DoExit() {
  // Losing focus commits an open edit, before the inherited exit handling runs.
  HideEditor();
  inherited::DoExit();
}

// Takes "col,row" counted from 0, as in "2,3", scrolls that cell into view and clicks its centre.
// Returns false for text that does not parse, a cell outside the grid or one with no visible area.
bool TCustomGrid::ChooseItem(const AnsiString& item) {
  size_t comma = item.find(',');
  Integer col, row;
  if (comma == AnsiString::npos || !TryStrToInt(Trim(item.substr(0, comma)), col) ||
      !TryStrToInt(Trim(item.substr(comma + 1)), row) || col < 0 || row < 0 || col >= ColCount() ||
      row >= RowCount())
    return false;
  // Scrolls only when the cell is not already fully visible, and then makes it the first scrolled
  // row. Fixed rows are skipped because they do not scroll.
  if (row >= fixedRows_ && (row < topLeft_.Y || row > LastFullyVisibleRow(topLeft_.Y))) SetTopRow(row);
  if (col >= fixedCols_ && (col < topLeft_.X || col > LastFullyVisibleCol(topLeft_.X))) SetLeftCol(col);
  TRect r = CellRect(col, row);
  if (r.Width() <= 0 || r.Height() <= 0) return false;
  // The click goes through the middle of the visible part: a cell starting at 65 and 64 wide is
  // clicked at x = 97.
  MouseClick(this, r.Left + r.Width() / 2, r.Top + r.Height() / 2);
  return true;
}

// ---------------------------------------------------------------- painting

void TCustomGrid::InvalidateCell(int, int) { Invalidate(); }
void TCustomGrid::InvalidateRow(int) { Invalidate(); }
void TCustomGrid::InvalidateCol(int) { Invalidate(); }

void TCustomGrid::Paint() {
  TCanvas* c = Canvas();
  TGridRect sel = Selection();
  std::vector<int> rows, cols;
  // CellRect is empty for a row scrolled out of view, so widths are measured against a row sure to
  // be in the view: row 0 if it is fixed, otherwise the top row.
  int anyRow = fixedRows_ > 0 ? 0 : topLeft_.Y;
  for (int col = 0; col < fixedCols_; ++col) cols.push_back(col);
  for (int col = topLeft_.X; col < ColCount() && CellRect(col, anyRow).Width() > 0; ++col) cols.push_back(col);
  // Must precede the row loop, which measures heights against cols.front().
  if (cols.empty()) return;
  for (int r = 0; r < fixedRows_; ++r) rows.push_back(r);
  for (int r = topLeft_.Y; r < RowCount() && CellRect(cols.front(), r).Height() > 0; ++r) rows.push_back(r);
  for (int row : rows)
    for (int col : cols) {
      TRect rect = CellRect(col, row);
      if (rect.Width() <= 0 || rect.Height() <= 0) continue;
      bool fixed = col < fixedCols_ || row < fixedRows_;
      bool current = col == current_.X && row == current_.Y;
      bool inSelection = col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom;
      // The focused current cell is left unhighlighted inside the selection, so that it stands
      // out, unless goDrawFocusSelected or goRowSelect is set. Without focus it is highlighted
      // like the rest.
      bool selected = !fixed && inSelection &&
                      (!current || options_.Contains(goDrawFocusSelected) || options_.Contains(goRowSelect) ||
                       !Focused());
      TGridDrawState state;
      if (fixed) state.Include(gdFixed);
      if (selected) state.Include(gdSelected);
      if (current && Focused()) state.Include(gdFocused);
      // Set again for each cell, because a selected cell changes the canvas font colour below and
      // a draw handler may change the font too.
      c->SetFont(Font());
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(fixed ? fixedColor_ : selected ? clHighlight : Color());
      if (selected) c->Font()->SetColor(clHighlightText);
      if (defaultDrawing_) c->FillRect(rect);
      DrawCell(col, row, rect, state);
      if (current && Focused() && !editorMode_ && !options_.Contains(goRowSelect)) c->DrawFocusRect(rect);
      bool vert = options_.Contains(fixed ? goFixedVertLine : goVertLine) && gridLineWidth_ > 0;
      bool horz = options_.Contains(fixed ? goFixedHorzLine : goHorzLine) && gridLineWidth_ > 0;
      c->Pen()->SetColor(fixed ? clBlack : clSilver);
      c->Pen()->SetWidth(gridLineWidth_);
      if (vert) {
        c->MoveTo(rect.Right, rect.Top);
        // Lines run in the gap just past the cell, where CellRect leaves room for them. The extra
        // length covers the corner where the vertical and horizontal gaps meet.
        c->LineTo(rect.Right, rect.Bottom + HorzLineWidth());
      }
      if (horz) {
        c->MoveTo(rect.Left, rect.Bottom);
        c->LineTo(rect.Right + VertLineWidth(), rect.Bottom);
      }
    }
  // Drawn after the cells so that the text being edited covers the stored text of the current
  // cell.
  if (editorMode_) {
    TRect r = CellRect(current_.X, current_.Y);
    c->Brush()->SetColor(Color());
    c->Font()->SetColor(Font()->Color());
    c->TextRect(r, r.Left + 2, r.Top + 2, editorText_);
  }
}

// ---------------------------------------------------------------- draw grids

void TCustomDrawGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
}

bool TCustomDrawGrid::SelectCell(int col, int row) {
  // A cell can be selected unless a handler clears this, so a grid without OnSelectCell accepts
  // each move.
  bool canSelect = true;
  if (OnSelectCell) OnSelectCell(this, col, row, canSelect);
  return canSelect;
}

AnsiString TCustomDrawGrid::GetEditText(int col, int row) {
  AnsiString value;
  if (OnGetEditText) OnGetEditText(this, col, row, value);
  return value;
}

void TCustomDrawGrid::SetEditText(int col, int row, const AnsiString& value) {
  if (OnSetEditText) OnSetEditText(this, col, row, value);
}

void TCustomDrawGrid::TopLeftChanged() {
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// ---------------------------------------------------------------- string grids

namespace {

// The cells of one column or row as strings.
class TStringGridStrings : public TStrings {
public:
  TStringGridStrings(TStringGrid* grid, bool column, int index) : grid_(grid), column_(column), index_(index) {}
  // A column view has one string per row and a row view one per column. The count is read from the
  // grid each time, so the view follows later size changes.
  int Count() const override { return column_ ? grid_->RowCount() : grid_->ColCount(); }
  AnsiString Get(int i) const override { return column_ ? grid_->Cells(index_, i) : grid_->Cells(i, index_); }
  void Put(int i, const AnsiString& s) override {
    if (column_) grid_->SetCells(index_, i, s);
    else grid_->SetCells(i, index_, s);
  }
  TObject* GetObject(int i) const override {
    return column_ ? grid_->Objects(index_, i) : grid_->Objects(i, index_);
  }
  void PutObject(int i, TObject* o) override {
    if (column_) grid_->SetObjects(index_, i, o);
    else grid_->SetObjects(i, index_, o);
  }
  // Fills the first empty cell (an empty text is stored as a blank so the cell counts as used).
  int AddObject(const AnsiString& s, TObject* o) override {
    for (int i = 0; i < Count(); ++i)
      if (Get(i).empty()) {
        // The object goes to the same cell as the text, and the result is that cell's index, or -1
        // when no cell was empty.
        Put(i, s.empty() ? AnsiString(" ") : s);
        PutObject(i, o);
        return i;
      }
    return -1;
  }
  void Insert(int, const AnsiString&) override { throw EInvalidGridOperation("Cannot insert or delete rows from grid"); }
  void Delete(int) override { throw EInvalidGridOperation("Cannot insert or delete rows from grid"); }
  // Blanks the texts and objects but leaves Count as it was, since the cells themselves belong to
  // the grid.
  void Clear() override {
    for (int i = 0; i < Count(); ++i) {
      Put(i, {});
      PutObject(i, nullptr);
    }
  }
  bool Is(bool column, int index) const { return column_ == column && index_ == index; }

private:
  TStringGrid* grid_;
  bool column_;
  int index_;
};

}  // namespace

TStringGrid::TStringGrid(TComponent* owner) : TDrawGrid(owner) {}

TStringGrid::~TStringGrid() = default;

// Write access: storage grows to reach the cell, so cells_ holds only rows that were written to,
// each with its own length. The reference is good only until the storage is next resized.
TStringGrid::Cell& TStringGrid::At(int col, int row) {
  if (col < 0 || row < 0) throw EInvalidGridOperation(kIndexError);
  if (static_cast<int>(cells_.size()) <= row) cells_.resize(static_cast<size_t>(row) + 1);
  auto& line = cells_[row];
  if (static_cast<int>(line.size()) <= col) line.resize(static_cast<size_t>(col) + 1);
  return line[col];
}

// Read access that does not grow the storage. A null result means the cell was never stored, which
// Cells reports as empty text and Objects as null.
const TStringGrid::Cell* TStringGrid::Find(int col, int row) const {
  if (row < 0 || col < 0 || row >= static_cast<int>(cells_.size()) || col >= static_cast<int>(cells_[row].size()))
    return nullptr;
  return &cells_[row][col];
}

AnsiString TStringGrid::Cells(int col, int row) const {
  const Cell* c = Find(col, row);
  return c ? c->Text : AnsiString();
}

void TStringGrid::SetCells(int col, int row, const AnsiString& v) {
  At(col, row).Text = v;
  InvalidateCell(col, row);
}

TObject* TStringGrid::Objects(int col, int row) const {
  const Cell* c = Find(col, row);
  return c ? c->Object : nullptr;
}

// The pointer is replaced without freeing the old object. Nothing is invalidated, as DrawCell here
// draws only the text.
void TStringGrid::SetObjects(int col, int row, TObject* v) { At(col, row).Object = v; }

// Each column gets one view, made on first use and kept in views_, so repeated calls return the
// same pointer. The grid owns it and callers must not delete it. The cast relies on views_ holding
// nothing but TStringGridStrings.
TStrings* TStringGrid::Cols(int index) {
  for (auto& v : views_)
    if (static_cast<TStringGridStrings*>(v.get())->Is(true, index)) return v.get();
  views_.push_back(std::make_unique<TStringGridStrings>(this, true, index));
  return views_.back().get();
}

TStrings* TStringGrid::Rows(int index) {
  for (auto& v : views_)
    if (static_cast<TStringGridStrings*>(v.get())->Is(false, index)) return v.get();
  views_.push_back(std::make_unique<TStringGridStrings>(this, false, index));
  return views_.back().get();
}

// Storage is only trimmed here, and At grows it on demand. Cells cut off by a smaller count lose
// their contents and come back empty if the grid grows again.
void TStringGrid::SizeChanged(int oldColCount, int oldRowCount) {
  inherited::SizeChanged(oldColCount, oldRowCount);
  if (static_cast<int>(cells_.size()) > RowCount()) cells_.resize(static_cast<size_t>(RowCount()));
  for (auto& line : cells_)
    if (static_cast<int>(line.size()) > ColCount()) line.resize(static_cast<size_t>(ColCount()));
}

void TStringGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  // The text is drawn before the inherited call raises OnDrawCell, so a handler paints over it.
  if (DefaultDrawing()) Canvas()->TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(col, row));
  inherited::DrawCell(col, row, rect, state);
}

AnsiString TStringGrid::GetEditText(int col, int row) {
  AnsiString value = Cells(col, row);
  // The handler starts from the stored text and may replace it, unlike in the base draw grid,
  // where it starts from an empty string.
  if (OnGetEditText) OnGetEditText(this, col, row, value);
  return value;
}

void TStringGrid::SetEditText(int col, int row, const AnsiString& value) {
  // Unchanged text is not stored again, which spares a repaint and keeps an empty, never stored
  // cell out of cells_. OnSetEditText is raised in either case.
  if (value != Cells(col, row)) SetCells(col, row, value);
  inherited::SetEditText(col, row, value);
}

// Builds size, current cell and contents, with commas between cells and bars between rows. A 2 by
// 2 grid at cell (1,1) gives " 2x2 at 1,1 [a,b|c,d]".
AnsiString TStringGrid::DescribeValue() const {
  const AnsiString columns = IntToStr(ColCount());
  AnsiString s = " " + columns + "x" + IntToStr(RowCount()) + " at " + IntToStr(Col()) + "," + IntToStr(Row()) + " [";
  for (int r = 0; r < RowCount(); ++r) {
    if (r) s += "|";
    for (int c = 0; c < ColCount(); ++c) {
      if (c) s += ',';
      s += Cells(c, r);
    }
  }
  return s + "]";
}

}  // namespace xkv
