// The alignment grid's settings of cells, columns and rows.
#include "platform/ui/Aligrid.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace xkv {

XKV_DEFINE_CLASS(TStringAlignGrid, TStringGrid)

TCellControl::TCellControl(TCellControlKind kind) : kind_(kind), lines_(std::make_unique<TStringList>()) {}

TStringAlignGrid::TStringAlignGrid(TComponent* owner) : TStringGrid(owner) { SizeChanged(0, 0); }

TStringAlignGrid::~TStringAlignGrid() = default;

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

void TStringAlignGrid::IndexError() { throw EInvalidGridOperation("Grid index out of range"); }

void TStringAlignGrid::CopyRow(int from, int to) {
  for (int col = 0; col < ColCount(); ++col) {
    SetCells(col, to, Cells(col, from));
    SetObjects(col, to, Objects(col, from));
  }
}

void TStringAlignGrid::InsertRow(int row) {
  if (row < 0 || row > RowCount()) IndexError();
  SetRowCount(RowCount() + 1);
  for (int r = RowCount() - 1; r > row; --r) CopyRow(r - 1, r);
  for (int col = 0; col < ColCount(); ++col) {
    SetCells(col, row, "");
    SetObjects(col, row, nullptr);
  }
  std::rotate(cells_.begin() + row, cells_.end() - 1, cells_.end());
  std::rotate(rows_.begin() + row, rows_.end() - 1, rows_.end());
}

void TStringAlignGrid::DeleteRow(int row) {
  if (row < 0 || row >= RowCount() || RowCount() == 1) IndexError();
  for (int r = row; r + 1 < RowCount(); ++r) CopyRow(r + 1, r);
  std::rotate(cells_.begin() + row, cells_.begin() + row + 1, cells_.end());
  std::rotate(rows_.begin() + row, rows_.begin() + row + 1, rows_.end());
  SetRowCount(RowCount() - 1);
}

void TStringAlignGrid::SizeChanged(int oldColCount, int oldRowCount) {
  TStringGrid::SizeChanged(oldColCount, oldRowCount);
  cells_.resize(RowCount());
  for (auto& row : cells_) row.resize(ColCount());
  cols_.resize(ColCount());
  rows_.resize(RowCount());
}

}  // namespace xkv
