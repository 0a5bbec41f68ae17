// TStringAlignGrid of the alignment grid pack: a string grid whose cells, columns and rows may carry
// settings of their own: a hint, a font, an alignment, an edit mask and a control (a pick list or a
// two-state check box). Cells, columns and rows without a setting of their own have none: their fonts
// and controls are nil.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Grids.h"

namespace xkv {

enum class TMyAlign { alRight, alLeft, alCenter, alDefault };
enum class TCellControlKind { ckPickList, ckCheckBox };
// What the grid does after the last cell was edited with AutoEditNextCell on.
enum TLastCellEdit { lc_newcolrow, lc_stop, lc_first, lc_exit };

using TValidateEditEvent = TEvent<TObject*, int, int, bool&>;
using TAlignCalcCellColorsEvent = TEvent<TObject*, int, int, TGridDrawState, TBrush*, TFont*>;

// The control of a cell, column or row: a pick list (its lines; ChooseOnly: typing selects the
// matching line instead of editing) or a check box (its values, one line "Y;N").
class TCellControl {
public:
  explicit TCellControl(TCellControlKind kind);
  TCellControlKind Kind() const { return kind_; }
  TStrings* Lines() const { return lines_.get(); }
  bool ChooseOnly = false;

private:
  TCellControlKind kind_;
  std::unique_ptr<TStringList> lines_;
};

class TStringAlignGrid : public TStringGrid {
  XKV_CLASS(TStringAlignGrid, TStringGrid)
public:
  explicit TStringAlignGrid(TComponent* owner);
  ~TStringAlignGrid() override;

  AnsiString HintCell(int col, int row) const;
  void SetHintCell(int col, int row, const AnsiString& hint);
  // A cell without its own alignment reports alLeft.
  TMyAlign AlignCell(int col, int row) const;
  void SetAlignCell(int col, int row, TMyAlign align);
  AnsiString EditMaskCell(int col, int row) const;
  void SetEditMaskCell(int col, int row, const AnsiString& mask);
  // Drops every setting of the cell (its text stays).
  void ResetCell(int col, int row);

  // Fonts of their own: nil when there is none; the Provide forms make one from the grid's font.
  TFont* CellFont(int col, int row) const;
  TFont* ProvideCellFont(int col, int row);
  TFont* ColFont(int col) const;
  TFont* ProvideColFont(int col);
  TFont* FixColFont(int col) const;
  TFont* ProvideFixColFont(int col);
  TFont* RowFont(int row) const;
  TFont* ProvideRowFont(int row);
  TFont* FixRowFont(int row) const;
  TFont* ProvideFixRowFont(int row);

  // Controls of their own: nil when there is none.
  TCellControl* CellControl(int col, int row) const;
  TCellControl* ColControl(int col) const;
  TCellControl* RowControl(int row) const;
  void SetCellPickList(int col, int row, const TStrings& lines, bool chooseOnly);
  void SetColPickList(int col, const TStrings& lines, bool chooseOnly);
  // values: the checked and the unchecked text, "Y;N".
  void SetCellCheckBox(int col, int row, const AnsiString& values);
  void SetColCheckBox(int col, const AnsiString& values);

  // The control in effect for a cell: its own, else its column's, else its row's; nil for none.
  TCellControl* ControlOf(int col, int row) const;

  // With AutoEditNextCell, Enter moves to the next cell, and from the last cell as AfterLastCellEdit
  // says: a new row, nowhere, the first cell, or the next control of the form.
  bool AutoEditNextCell = false;
  TLastCellEdit AfterLastCellEdit = lc_newcolrow;

  // A choice of the current cell's pick list (its shown text goes into the cell).
  TNotifyEvent OnComboBoxClick;
  // Leaving a cell after its editor was shown: accept false keeps the editor on it.
  TValidateEditEvent OnValidateEdit;
  // Before a cell is painted: its brush and font colours may change.
  TAlignCalcCellColorsEvent OnCalcCellColors;

  // "col,row" clicks the cell; any other item is chosen from the current cell's pick list (by a line's
  // shown text) or check box (by one of its values). False when the item is none of these.
  bool ChooseItem(const AnsiString& item) override;
  intptr_t WantedKeys() const override;

  // Inserts an empty row before `row` (RowCount grows), or removes one; texts, objects and settings
  // move with their rows. EInvalidGridOperation for an index outside the rows.
  void InsertRow(int row);
  void DeleteRow(int row);

protected:
  void SizeChanged(int oldColCount, int oldRowCount) override;
  // Commits the editor's text of the cell being left and validates it.
  bool SelectCell(int col, int row) override;
  bool CanEditModify() override;
  // Only text the user typed is written back, so a cell set in code is not overwritten by its editor.
  void SetEditText(int col, int row, const AnsiString& value) override;
  void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
  // Alt+Down or F4 drops the pick list down: the dialog service chooses a line.
  void SystemKeyDown(Word key, TShiftState shift) override;
  // Enter moves on with AutoEditNextCell; Space toggles a check box; in a choose-only pick list a
  // character chooses the next line that starts with it.
  void SystemChar(char ch) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  using FontPtr = std::unique_ptr<TFont>;
  struct CellSettings {
    AnsiString Hint;
    FontPtr Font;
    bool HasAlign = false;
    TMyAlign Align = TMyAlign::alLeft;
    AnsiString EditMask;
    std::unique_ptr<TCellControl> Control;
  };
  struct LineSettings {
    FontPtr Font;
    FontPtr FixFont;
    std::unique_ptr<TCellControl> Control;
  };
  CellSettings& CellAt(int col, int row);
  const CellSettings& CellAt(int col, int row) const;
  LineSettings& ColAt(int col);
  const LineSettings& ColAt(int col) const;
  LineSettings& RowAt(int row);
  const LineSettings& RowAt(int row) const;
  TFont* Provide(FontPtr& font);
  void CopyRow(int from, int to);
  // Puts text into the current cell and its editor.
  void SetCurrentText(const AnsiString& text);
  void ChooseLine(const AnsiString& shown);
  void ToggleCheckBox();
  void EnterNextCell();
  [[noreturn]] static void IndexError();

  bool edited_ = false;  // the user typed into the editor since it was shown
  std::vector<std::vector<CellSettings>> cells_;   // [row][col]
  std::vector<LineSettings> cols_;
  std::vector<LineSettings> rows_;
};

}  // namespace xkv
