// The alignment grid's settings of cells, columns and rows.
#include "platform/ui/Aligrid.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace xkv {

// Stores settings for cells, columns and rows beside the string grid's texts, and edits cells
// through pick lists and check boxes. The settings sit in cells_, cols_ and rows_, which
// SizeChanged keeps at the grid's counts, so the index checks against ColCount and RowCount also
// hold for the vectors. Keys, clicks and ChooseItem look up the control in effect with ControlOf
// and end in SetCurrentText. Typed text takes another path: SystemChar sets edited_, and
// SelectCell writes the text back and has it validated when the cell is left.
XKV_DEFINE_CLASS(TStringAlignGrid, TStringGrid)

TCellControl::TCellControl(TCellControlKind kind) : kind_(kind), lines_(std::make_unique<TStringList>()) {}

// A virtual call made while the base constructor runs does not reach this class's SizeChanged, so
// the vectors get their first size here.
TStringAlignGrid::TStringAlignGrid(TComponent* owner) : TStringGrid(owner) { SizeChanged(0, 0); }

TStringAlignGrid::~TStringAlignGrid() = default;

// Arguments are column first, but storage is row first: CellAt(2, 5) gives cells_[5][2].
// IndexError throws, so a bad index does not reach the vectors.
TStringAlignGrid::CellSettings& TStringAlignGrid::CellAt(int col, int row) {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) IndexError();
  return cells_[row][col];
}

const TStringAlignGrid::CellSettings& TStringAlignGrid::CellAt(int col, int row) const {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) IndexError();
  return cells_[row][col];
}

TStringAlignGrid::LineSettings& TStringAlignGrid::ColAt(int col) {
  if (col < 0 || col >= ColCount()) IndexError();
  return cols_[col];
}

const TStringAlignGrid::LineSettings& TStringAlignGrid::ColAt(int col) const {
  if (col < 0 || col >= ColCount()) IndexError();
  return cols_[col];
}

TStringAlignGrid::LineSettings& TStringAlignGrid::RowAt(int row) {
  if (row < 0 || row >= RowCount()) IndexError();
  return rows_[row];
}

const TStringAlignGrid::LineSettings& TStringAlignGrid::RowAt(int row) const {
  if (row < 0 || row >= RowCount()) IndexError();
  return rows_[row];
}

// Creates the font at the first request and hands out the same object later, so changes made
// through the pointer last. The settings own it; callers must not free it.
TFont* TStringAlignGrid::Provide(FontPtr& font) {
  if (!font) {
    font.reset(New<TFont>());
    font->Assign(Font());
  }
  return font.get();
}

AnsiString TStringAlignGrid::HintCell(int col, int row) const { return CellAt(col, row).Hint; }
void TStringAlignGrid::SetHintCell(int col, int row, const AnsiString& hint) { CellAt(col, row).Hint = hint; }

TMyAlign TStringAlignGrid::AlignCell(int col, int row) const {
  const CellSettings& c = CellAt(col, row);
  return c.HasAlign ? c.Align : TMyAlign::alLeft;
}

void TStringAlignGrid::SetAlignCell(int col, int row, TMyAlign align) {
  CellSettings& c = CellAt(col, row);
  c.HasAlign = true;
  c.Align = align;
  Invalidate();
}

AnsiString TStringAlignGrid::EditMaskCell(int col, int row) const { return CellAt(col, row).EditMask; }
void TStringAlignGrid::SetEditMaskCell(int col, int row, const AnsiString& mask) { CellAt(col, row).EditMask = mask; }

// Assigning fresh settings destroys the cell's font and control, so pointers obtained earlier from
// CellFont or CellControl must not be used after this.
void TStringAlignGrid::ResetCell(int col, int row) {
  CellAt(col, row) = CellSettings();
  Invalidate();
}

TFont* TStringAlignGrid::CellFont(int col, int row) const { return CellAt(col, row).Font.get(); }
TFont* TStringAlignGrid::ProvideCellFont(int col, int row) { return Provide(CellAt(col, row).Font); }
TFont* TStringAlignGrid::ColFont(int col) const { return ColAt(col).Font.get(); }
TFont* TStringAlignGrid::ProvideColFont(int col) { return Provide(ColAt(col).Font); }
TFont* TStringAlignGrid::FixColFont(int col) const { return ColAt(col).FixFont.get(); }
TFont* TStringAlignGrid::ProvideFixColFont(int col) { return Provide(ColAt(col).FixFont); }
TFont* TStringAlignGrid::RowFont(int row) const { return RowAt(row).Font.get(); }
TFont* TStringAlignGrid::ProvideRowFont(int row) { return Provide(RowAt(row).Font); }
TFont* TStringAlignGrid::FixRowFont(int row) const { return RowAt(row).FixFont.get(); }
TFont* TStringAlignGrid::ProvideFixRowFont(int row) { return Provide(RowAt(row).FixFont); }

TCellControl* TStringAlignGrid::CellControl(int col, int row) const { return CellAt(col, row).Control.get(); }
TCellControl* TStringAlignGrid::ColControl(int col) const { return ColAt(col).Control.get(); }
TCellControl* TStringAlignGrid::RowControl(int row) const { return RowAt(row).Control.get(); }

namespace {

// The lines are added to the control's own list, so the control does not hold on to the caller's
// list.
std::unique_ptr<TCellControl> PickList(const TStrings& lines, bool chooseOnly) {
  auto control = std::make_unique<TCellControl>(TCellControlKind::ckPickList);
  control->Lines()->AddStrings(lines);
  control->ChooseOnly = chooseOnly;
  return control;
}

std::unique_ptr<TCellControl> CheckBox(const AnsiString& values) {
  auto control = std::make_unique<TCellControl>(TCellControlKind::ckCheckBox);
  control->Lines()->Add(values);
  return control;
}

}  // namespace

// Assigning the new control destroys the cell's former one, be it a pick list or a check box;
// pointers to that one become invalid.
void TStringAlignGrid::SetCellPickList(int col, int row, const TStrings& lines, bool chooseOnly) {
  CellAt(col, row).Control = PickList(lines, chooseOnly);
}

void TStringAlignGrid::SetColPickList(int col, const TStrings& lines, bool chooseOnly) {
  ColAt(col).Control = PickList(lines, chooseOnly);
}

void TStringAlignGrid::SetCellCheckBox(int col, int row, const AnsiString& values) {
  CellAt(col, row).Control = CheckBox(values);
}

void TStringAlignGrid::SetColCheckBox(int col, const AnsiString& values) { ColAt(col).Control = CheckBox(values); }

// Throws for an index outside the grid, because the lookup starts in CellAt. Callers that may run
// with the current cell out of range have to test it first.
TCellControl* TStringAlignGrid::ControlOf(int col, int row) const {
  if (TCellControl* c = CellControl(col, row)) return c;
  if (TCellControl* c = ColControl(col)) return c;
  return RowControl(row);
}

namespace {

// Without a tab, find gives npos and substr returns the whole line; "Red\t1" gives "Red".
AnsiString ShownPart(const AnsiString& line) { return line.substr(0, line.find('\t')); }

// The checked and the unchecked value of a check box ("Y;N").
std::pair<AnsiString, AnsiString> CheckValues(const TCellControl& c) {
  // "Y;N" gives {"Y", "N"}. Without a semicolon the unchecked value is empty, and a control
  // without lines gives two empty values.
  AnsiString values = c.Lines()->Count() > 0 ? c.Lines()->Get(0) : AnsiString();
  size_t sep = values.find(';');
  if (sep == AnsiString::npos) return {values, {}};
  return {values.substr(0, sep), values.substr(sep + 1)};
}

}  // namespace

intptr_t TStringAlignGrid::WantedKeys() const {
  // Enter counts as a dialog key under DLGC_WANTALLKEYS. Asking for it keeps Enter from the form's
  // default button, so that SystemChar can move to the next cell.
  return inherited::WantedKeys() | (AutoEditNextCell ? DLGC_WANTALLKEYS : 0);
}

void TStringAlignGrid::SetCurrentText(const AnsiString& text) {
  bool editing = EditorMode();
  // Cleared before the editor closes: SetEditText ignores calls while edited_ is false, so the
  // editor's old text cannot be written over the new one.
  edited_ = false;
  if (editing) SetEditorMode(false);
  SetCells(Col(), Row(), text);
  // Shown again after the cell was set, so the editor starts from the new text.
  if (editing || Options().Contains(goAlwaysShowEditor)) ShowEditor();
}

void TStringAlignGrid::ChooseLine(const AnsiString& shown) {
  SetCurrentText(shown);
  if (OnComboBoxClick) OnComboBoxClick(this);
}

// The current cell must have a control; the callers test for a check box first. With "Y;N", "Y"
// becomes "N", and any other text, an empty one included, becomes "Y".
void TStringAlignGrid::ToggleCheckBox() {
  TCellControl* c = ControlOf(Col(), Row());
  auto [checked, unchecked] = CheckValues(*c);
  SetCurrentText(Cells(Col(), Row()) == checked ? unchecked : checked);
}

bool TStringAlignGrid::ChooseItem(const AnsiString& item) {
  if (inherited::ChooseItem(item)) return true;
  // ControlOf throws outside the grid, whereas this method has to answer false.
  if (Row() >= RowCount() || Col() >= ColCount()) return false;
  TCellControl* c = ControlOf(Col(), Row());
  if (!c) return false;
  if (c->Kind() == TCellControlKind::ckCheckBox) {
    auto [checked, unchecked] = CheckValues(*c);
    // Sets the named value instead of toggling, so choosing the same item twice leaves the cell as
    // it was after the first time.
    if (item != checked && item != unchecked) return false;
    SetCurrentText(item);
    return true;
  }
  for (int i = 0; i < c->Lines()->Count(); ++i)
    if (ShownPart(c->Lines()->Get(i)) == item) {
      ChooseLine(item);
      return true;
    }
  return false;
}

bool TStringAlignGrid::SelectCell(int col, int row) {
  if (EditorMode() && (col != Col() || row != Row()) && Row() < RowCount() && Col() < ColCount()) {
    // Read before SetEditText, which clears the flag. An editor in which nothing was typed is left
    // without asking OnValidateEdit.
    const bool edited = edited_;
    SetEditText(Col(), Row(), EditorText());
    if (!edited) return inherited::SelectCell(col, row);
    // Stays true when no handler is set. The handler runs after the text was written to the cell,
    // so it can read the new text there; setting edited_ again on refusal makes the next attempt
    // to leave validate again.
    bool accept = true;
    if (OnValidateEdit) OnValidateEdit(this, Col(), Row(), accept);
    if (!accept) {
      edited_ = true;  // the editor stays open on the refused text
      return false;
    }
  }
  return inherited::SelectCell(col, row);
}

void TStringAlignGrid::SetEditText(int col, int row, const AnsiString& value) {
  if (!edited_) return;
  // Cleared before the inherited call, so one round of typing is written back once even if that
  // call leads here again.
  edited_ = false;
  inherited::SetEditText(col, row, value);
}

// Free typing is allowed without a control or in a pick list that is not choose-only; a check box
// refuses it, since its text changes by toggling.
bool TStringAlignGrid::CanEditModify() {
  TCellControl* c = ControlOf(Col(), Row());
  return !c || (c->Kind() == TCellControlKind::ckPickList && !c->ChooseOnly);
}

void TStringAlignGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  // The handler gets the canvas's own brush and font, so it has to run ahead of the inherited
  // painting.
  if (OnCalcCellColors) OnCalcCellColors(this, col, row, state, Canvas()->Brush(), Canvas()->Font());
  inherited::DrawCell(col, row, rect, state);
}

void TStringAlignGrid::SystemKeyDown(Word key, TShiftState shift) {
  TCellControl* c = ControlOf(Col(), Row());
  bool dropDown = key == VK_F4 || (key == VK_DOWN && shift.Contains(ssAlt));
  if (!dropDown || !c || c->Kind() != TCellControlKind::ckPickList) return inherited::SystemKeyDown(key, shift);
  TDialogRecord choice;
  choice.Kind = "Choice";
  choice.Caption = Name();
  for (int i = 0; i < c->Lines()->Count(); ++i) choice.Buttons.push_back(ShownPart(c->Lines()->Get(i)));
  // An empty answer means nothing was chosen and leaves the cell alone.
  AnsiString chosen = DialogService().Choose(choice);
  if (!chosen.empty()) ChooseLine(chosen);
}

// Walks along the row, then to the first cell after the fixed columns of the next row: with 3
// columns, 1 of them fixed, (2, 1) is followed by (1, 2). AfterLastCellEdit matters just in the
// last cell.
void TStringAlignGrid::EnterNextCell() {
  if (Col() + 1 < ColCount()) return MoveColRow(Col() + 1, Row(), true, true);
  if (Row() + 1 < RowCount()) return MoveColRow(FixedCols(), Row() + 1, true, true);
  switch (AfterLastCellEdit) {
    case lc_newcolrow:
      // The row must exist before the move: with 5 rows the count becomes 6 and the selection goes
      // to row 5.
      SetRowCount(RowCount() + 1);
      MoveColRow(FixedCols(), RowCount() - 1, true, true);
      break;
    case lc_first: MoveColRow(FixedCols(), FixedRows(), true, true); break;
    case lc_exit:
      if (TCustomForm* form = GetParentForm(this)) form->SelectNext(this, true, true);
      break;
    case lc_stop: break;
  }
}

void TStringAlignGrid::SystemChar(char ch) {
  // Tested ahead of the controls, so Enter also moves on from check boxes and choose-only lists,
  // which swallow other characters.
  if (ch == '\r' && AutoEditNextCell) return EnterNextCell();
  TCellControl* c = Row() < RowCount() && Col() < ColCount() ? ControlOf(Col(), Row()) : nullptr;
  if (c && c->Kind() == TCellControlKind::ckCheckBox) {
    if (ch == ' ') ToggleCheckBox();
    return;
  }
  if (c && c->ChooseOnly && static_cast<Byte>(ch) >= 32) {
    const int count = c->Lines()->Count();
    int current = -1;
    for (int i = 0; i < count; ++i)
      if (ShownPart(c->Lines()->Get(i)) == Cells(Col(), Row())) current = i;
    for (int k = 1; k <= count; ++k) {
      AnsiString shown = ShownPart(c->Lines()->Get((current + k) % count));
      if (!shown.empty() && UpperCase(shown.substr(0, 1)) == UpperCase(AnsiString(1, ch))) return ChooseLine(shown);
    }
    return;
  }
  inherited::SystemChar(ch);
  // Tested after the inherited call, which may itself have opened or closed the editor. Escape is
  // not counted as typing.
  if (EditorMode() && ch != '\x1B') edited_ = true;
}

void TStringAlignGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGridCoord cell = MouseCoord(x, y);
  // Taken before the inherited call moves the selection. A click on another cell therefore selects
  // it, and a further click there toggles its check box.
  bool onCurrent = cell.X == Col() && cell.Y == Row();
  inherited::MouseDown(button, shift, x, y);
  TCellControl* c = cell.X >= 0 && cell.Y >= 0 ? ControlOf(cell.X, cell.Y) : nullptr;
  if (button == mbLeft && onCurrent && c && c->Kind() == TCellControlKind::ckCheckBox) ToggleCheckBox();
}

void TStringAlignGrid::IndexError() { throw EInvalidGridOperation("Grid index out of range"); }

// Copies texts and objects; the settings are moved separately by the callers, because their fonts
// and controls have a single owner.
void TStringAlignGrid::CopyRow(int from, int to) {
  for (int col = 0; col < ColCount(); ++col) {
    SetCells(col, to, Cells(col, from));
    SetObjects(col, to, Objects(col, from));
  }
}

// A row equal to RowCount() is allowed and appends.
void TStringAlignGrid::InsertRow(int row) {
  if (row < 0 || row > RowCount()) IndexError();
  SetRowCount(RowCount() + 1);
  // Runs from the bottom up so that each row is read before it is overwritten.
  for (int r = RowCount() - 1; r > row; --r) CopyRow(r - 1, r);
  for (int col = 0; col < ColCount(); ++col) {
    SetCells(col, row, "");
    SetObjects(col, row, nullptr);
  }
  // Growing the grid put blank settings at the end; the rotation brings them to the new row.
  // Inserting at 1 turns A B C _ into A _ B C.
  std::rotate(cells_.begin() + row, cells_.end() - 1, cells_.end());
  std::rotate(rows_.begin() + row, rows_.end() - 1, rows_.end());
}

void TStringAlignGrid::DeleteRow(int row) {
  // The last remaining row cannot be deleted and raises the same error as a bad index.
  if (row < 0 || row >= RowCount() || RowCount() == 1) IndexError();
  for (int r = row; r + 1 < RowCount(); ++r) CopyRow(r + 1, r);
  // Must come before the count shrinks: it moves the deleted row's settings to the end, where
  // SizeChanged cuts them off. Deleting row 1 of A B C D gives A C D B, then A C D.
  std::rotate(cells_.begin() + row, cells_.begin() + row + 1, cells_.end());
  std::rotate(rows_.begin() + row, rows_.begin() + row + 1, rows_.end());
  SetRowCount(RowCount() - 1);
}

// Settings within the new size survive. Shrinking destroys the fonts and controls of the cells,
// columns and rows cut off; growing adds blank ones.
void TStringAlignGrid::SizeChanged(int oldColCount, int oldRowCount) {
  TStringGrid::SizeChanged(oldColCount, oldRowCount);
  cells_.resize(RowCount());
  for (auto& row : cells_) row.resize(ColCount());
  cols_.resize(ColCount());
  rows_.resize(RowCount());
}

}  // namespace xkv
