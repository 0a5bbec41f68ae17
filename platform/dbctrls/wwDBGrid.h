// The component pack's data-aware grid: one column per visible field of the data set (or per entry of
// Selected), a title row and an indicator column, fixed data columns, one grid row per record of the
// window the data link keeps, the current record as the current row, in-place editing by the pack's
// control types (text, check boxes, a named custom editor), inserting and deleting by key options,
// and cell colours computed in the paint pass with the data set positioned on the painted row.
#pragma once

#include <memory>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/classes/StringList.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ImgList.h"

namespace xkv {

enum TwwDBGridOption {
  dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
  dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect, dgWordWrap, dgShowFooter
};
using TwwDBGridOptions = TSet<TwwDBGridOption>;
enum TwwDBGridKeyOption { dgEnterToTab, dgAllowDelete, dgAllowInsert };
using TwwDBGridKeyOptions = TSet<TwwDBGridKeyOption>;

class TwwDBGrid;

using TCalcCellColorsEvent = TEvent<TObject*, TField*, TGridDrawState, bool, TFont*, TBrush*>;
using TDrawDataCellEvent = TEvent<TObject*, const TRect&, TField*, TGridDrawState>;
using TTitleButtonClickEvent = TEvent<TObject*, AnsiString>;
// A column title's colours (the brush starts at TitleColor) and its image (-1: none).
using TCalcTitleAttributesEvent = TEvent<TObject*, TField*, TFont*, TBrush*>;
using TCalcTitleImageEvent = TEvent<TObject*, TField*, int&>;

// The grid's data link: keeps the window of rows the grid shows and passes every change on.
class TwwGridDataLink : public TDataLink {
  XKV_CLASS(TwwGridDataLink, TDataLink)
public:
  TwwGridDataLink() = default;
  explicit TwwGridDataLink(TwwDBGrid* grid) : grid_(grid) {}

protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int distance) override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void EditingChanged() override;
  void UpdateData() override;
  void FocusControl(TField*& field) override;

private:
  TwwDBGrid* grid_ = nullptr;
};

class TwwDBGrid : public TCustomGrid {
  XKV_CLASS(TwwDBGrid, TCustomGrid)
public:
  explicit TwwDBGrid(TComponent* owner);
  ~TwwDBGrid() override;

  TDataSource* DataSource() const { return dataLink_->DataSource(); }
  void SetDataSource(TDataSource* v);
  TDataLink* DataLink() const { return dataLink_; }
  TDataSet* DataSet() const { return dataLink_->DataSet(); }

  TwwDBGridOptions Options() const { return options_; }
  void SetOptions(TwwDBGridOptions v);
  TwwDBGridKeyOptions KeyOptions() const { return keyOptions_; }
  void SetKeyOptions(TwwDBGridKeyOptions v) { keyOptions_ = v; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  // The number of fixed data columns (the indicator not counted).
  int FixedCols() const { return fixedDataCols_; }
  void SetFixedCols(int v);
  TColor TitleColor() const { return titleColor_; }
  void SetTitleColor(TColor v);
  bool TitleButtons() const { return titleButtons_; }
  void SetTitleButtons(bool v) { titleButtons_ = v; }
  // The images OnCalcTitleImage picks from, drawn at the right of a title.
  TCustomImageList* TitleImageList() const { return titleImageList_; }
  void SetTitleImageList(TCustomImageList* v);
  // The shown fields as lines "FIELD", or "FIELD<tab>width<tab>title"; empty: every visible field.
  TStrings* Selected() const { return selected_.get(); }
  void SetSelected(TStrings* v);

  // The data columns: their count and fields (nil for a line of Selected naming no field).
  int FieldCount() const { return static_cast<int>(columns_.size()); }
  TField* Fields(int index) const;
  // The column of the current cell among the data columns, and its field.
  int SelectedIndex() const;
  void SetSelectedIndex(int v);
  TField* SelectedField() const;

  // 1 with the indicator column, else 0; 1 with the title row, else 0.
  int IndicatorOffset() const { return options_.Contains(dgIndicator) ? 1 : 0; }
  int TitleOffset() const { return options_.Contains(dgTitles) ? 1 : 0; }
  // The grid row of the data set's current record.
  int ActiveRow() const { return TitleOffset() + (dataLink_->Active() ? activeRecord_ : 0); }
  // The footer's height: a row with dgShowFooter, else 0.
  int FooterHeight() const;
  // The height of any grid row, also past the last (those have the default height).
  int RowHeightOf(int row) const;
  // The grid cell under a client point (-1, -1 outside the cells).
  TGridCoord CellAt(int x, int y) const { return MouseCoord(x, y); }
  // Hides the in-place editor and the custom editor controls.
  void HideControls();
  // Rebuilds the columns and rows and repaints.
  void LayoutChanged();
  // The text the grid shows for the field in the data set's current record: for a field edited by a
  // combo box whose items map shown texts to stored values ("text<TAB>value"), the text of the item
  // of its value; otherwise the field's display text.
  AnsiString ShownText(TField* field) const;

  // The selected records, as bookmarks in the order they were selected.
  std::vector<TBookmark>& SelectedList() { return selectedRecords_; }
  // The current record joins (leaves) the selection; all records, or none, are selected.
  void SelectRecord();
  void UnselectRecord();
  void SelectAll();
  void UnselectAll();
  bool IsSelectedRecord() const;

  TCalcCellColorsEvent OnCalcCellColors;
  TDrawDataCellEvent OnDrawDataCell;
  TTitleButtonClickEvent OnTitleButtonClick;
  TCalcTitleAttributesEvent OnCalcTitleAttributes;
  TCalcTitleImageEvent OnCalcTitleImage;
  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;

protected:
  friend class TwwGridDataLink;

  // Cell colours of a data cell, the data set positioned on its row: fires OnCalcCellColors.
  virtual void DoCalcCellColors(TField* field, TGridDrawState state, bool highlight, TFont* font, TBrush* brush);
  // A check-box cell: the cell filled, a box with a tick when checked.
  virtual void DrawCheckBoxCell(const TRect& rect, bool checked);
  // After the default drawing of a data cell: fires OnDrawDataCell.
  virtual void DrawDataCell(const TRect& rect, TField* field, TGridDrawState state);
  // The grid row being painted (-1 outside the paint pass).
  int PaintingRow() const { return paintingRow_; }

  void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
  void Paint() override;
  bool SelectCell(int col, int row) override;
  AnsiString GetEditText(int col, int row) override;
  void SetEditText(int col, int row, const AnsiString& value) override;
  // A text field's size.
  int GetEditLimit() override;
  bool CanEditShow() override;
  bool CanEditModify() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void SystemKeyDown(Word key, TShiftState shift) override;
  void SystemChar(char ch) override;
  void DoExit() override;
  void Resize() override;
  void Notification(TComponent* component, TOperation operation) override;
  AnsiString DescribeValue() const override;

private:
  struct Column {
    TField* Field = nullptr;
    int Width = 0;
    AnsiString Title;
  };
  struct PaintedCell {
    int Row;
    AnsiString Text;
    TColor Brush;
    TColor FontColor;
    TFontStyles Style;
  };
  struct PaintedTitle {
    AnsiString Text;
    TColor Brush;
    int Image;
  };
  enum TCellControl { ccText, ccCheckBox, ccCustomEdit };

  // The link's events.
  void LinkActive();
  void DataChanged();
  void Scrolled();
  void UpdateData();

  void BuildColumns();
  void UpdateRowCount();
  void UpdateActive();
  TField* FieldOfCol(int col) const;
  TCellControl ControlOf(TField* field, AnsiString* parameters = nullptr) const;
  // The component of the grid's owner that the field's custom-edit setting names; nil.
  TComponent* CustomEditorOf(TField* field) const;
  bool CheckedValue(TField* field, bool& checked) const;
  bool CanEditField(TField* field) const;
  bool CanInsert() const;
  void ToggleCheckBox(TField* field);
  void ShowCustomEditor();
  void MoveRecord(int distance);
  void DrawTitleCell(int col, const TRect& rect);
  void DrawIndicatorCell(int row, const TRect& rect);
  void DrawDataCellAt(int col, int row, const TRect& rect, TGridDrawState state);

  TwwGridDataLink* dataLink_;
  std::unique_ptr<TStringList> selected_ = std::make_unique<TStringList>();
  std::vector<Column> columns_;
  std::vector<TBookmark> selectedRecords_;
  TwwDBGridOptions options_{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                            dgConfirmDelete, dgCancelOnExit};
  TwwDBGridKeyOptions keyOptions_;
  bool readOnly_ = false;
  int fixedDataCols_ = 0;
  TColor titleColor_ = clBtnFace;
  bool titleButtons_ = false;
  int activeRecord_ = 0;
  int paintingRow_ = -1;
  int syncing_ = 0;
  TWinControl* customEditor_ = nullptr;
  std::vector<PaintedCell> painted_;
  std::vector<PaintedTitle> paintedTitles_;
  TCustomImageList* titleImageList_ = nullptr;
};

}  // namespace xkv
