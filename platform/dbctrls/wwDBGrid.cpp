// TwwDBGrid: the grid follows its data link. The grid's rows are the title row and the rows of the
// link's window (as many as fit); the current row is the data set's current record, and moving the
// current row moves the data set. Painting positions the data set on each painted row through the
// link's active record.
#include "platform/dbctrls/wwDBGrid.h"

#include <algorithm>

#include "platform/db/wwClientDataSet.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Dialogs.h"

namespace xkv {

namespace {

// Turns data set events into grid geometry and user input into data set moves. Link notices end in
// LayoutChanged, DataChanged or Scrolled, which refit the columns, the row count and the current
// row; keys and clicks reach the data set through SelectCell, SystemKeyDown and MoveRecord. The
// counter syncing_ is raised while the grid moves itself, so that SelectCell and Resize do not
// answer with another move. Fields are found through columns_, indexed by grid column less the
// indicator offset. Painting also records what it drew, and DescribeValue reads those records.
constexpr int kIndicatorWidth = 11;
constexpr int kCellMargin = 2;
constexpr int kCheckBoxSize = 13;

// Runs a body and undoes a counter afterwards, also on an exception.
struct CountScope {
  // A count rather than a flag lets scopes nest: LayoutChanged raises it to 1, UpdateActive inside
  // it to 2, and it is back at 0 when the outer scope ends.
  explicit CountScope(int& counter) : counter_(counter) { ++counter_; }
  ~CountScope() { --counter_; }
  int& counter_;
};

}  // namespace

// ---------------------------------------------------------------- the link

XKV_DEFINE_CLASS(TwwGridDataLink, TDataLink)

void TwwGridDataLink::ActiveChanged() { grid_->LinkActive(); }
void TwwGridDataLink::DataSetChanged() { grid_->DataChanged(); }
void TwwGridDataLink::DataSetScrolled(int) { grid_->Scrolled(); }
void TwwGridDataLink::LayoutChanged() { grid_->LayoutChanged(); }
// A field written while its cell's editor is open (by a look-up, or taken back after a refusal)
// shows in the editor, so that leaving the cell does not write the editor's older text again.
void TwwGridDataLink::RecordChanged(TField* field) {
  if (field && grid_->EditorMode() && field == grid_->SelectedField()) {
    // Escape closes the editor without writing, and ShowEditor then opens it with the field's new
    // text. The qualified call goes past TwwDBGrid::SystemChar, and the record's other changes
    // stay, which Escape through SystemKeyDown would cancel.
    grid_->TCustomGrid::SystemChar('\x1B');
    grid_->ShowEditor();
  }
  grid_->Invalidate();
}
void TwwGridDataLink::EditingChanged() { grid_->Invalidate(); }
void TwwGridDataLink::UpdateData() { grid_->UpdateData(); }

void TwwGridDataLink::FocusControl(TField*& field) {
  for (int i = 0; i < grid_->FieldCount(); ++i)
    if (grid_->Fields(i) == field && grid_->CanFocus()) {
      grid_->SetSelectedIndex(i);
      grid_->SetFocus();
      // Clearing the caller's pointer reports that the request has been served.
      field = nullptr;
      return;
    }
}

// ---------------------------------------------------------------- the grid

XKV_DEFINE_CLASS(TwwDBGrid, TCustomGrid,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("DataSource", &TwwDBGrid::DataSource, &TwwDBGrid::SetDataSource)
                     .Property("Options", &TwwDBGrid::Options, &TwwDBGrid::SetOptions,
                               {"dgEditing", "dgAlwaysShowEditor", "dgTitles", "dgIndicator", "dgColumnResize",
                                "dgColLines", "dgRowLines", "dgTabs", "dgRowSelect", "dgAlwaysShowSelection",
                                "dgConfirmDelete", "dgCancelOnExit", "dgMultiSelect", "dgWordWrap", "dgShowFooter"},
                               "TwwDBGridOptions")
                     .Property("KeyOptions", &TwwDBGrid::KeyOptions, &TwwDBGrid::SetKeyOptions,
                               {"dgEnterToTab", "dgAllowDelete", "dgAllowInsert"}, "TwwDBGridKeyOptions")
                     .Property("ReadOnly", &TwwDBGrid::ReadOnly, &TwwDBGrid::SetReadOnly)
                     .Property("FixedCols", &TwwDBGrid::FixedCols, &TwwDBGrid::SetFixedCols)
                     .Property("TitleColor", &TwwDBGrid::TitleColor, &TwwDBGrid::SetTitleColor, {}, "TColor")
                     .Property("TitleButtons", &TwwDBGrid::TitleButtons, &TwwDBGrid::SetTitleButtons)
                     .Property("Selected", &TwwDBGrid::Selected, &TwwDBGrid::SetSelected)
                     .Property("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight)
                     .Event("OnCalcCellColors", &TwwDBGrid::OnCalcCellColors)
                     .Event("OnDrawDataCell", &TwwDBGrid::OnDrawDataCell)
                     .Event("OnTitleButtonClick", &TwwDBGrid::OnTitleButtonClick)
                     .Event("OnColEnter", &TwwDBGrid::OnColEnter)
                     .Event("OnColExit", &TwwDBGrid::OnColExit))

TwwDBGrid::TwwDBGrid(TComponent* owner) : TCustomGrid(owner), dataLink_(New<TwwGridDataLink>(this)) {
  // The defaults in options_ have not reached the base grid yet; SetOptions translates them.
  SetOptions(options_);
  LayoutChanged();
}

TwwDBGrid::~TwwDBGrid() { dataLink_->Free(); }

void TwwDBGrid::SetDataSource(TDataSource* v) {
  if (v == DataSource()) return;
  // The editors close while the old source is still linked, because they show a field of that
  // source.
  HideControls();
  dataLink_->SetDataSource(v);
  if (v) v->FreeNotification(this);
  LayoutChanged();
}

// Answers the FreeNotification requests of SetDataSource, ShowCustomEditor and SetTitleImageList.
// Without the reset of customEditor_, HideControls would later call Hide on a destroyed control.
void TwwDBGrid::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  if (dataLink_ && component == dataLink_->DataSource()) SetDataSource(nullptr);
  if (component == customEditor_) customEditor_ = nullptr;
  if (component == titleImageList_) titleImageList_ = nullptr;
}

void TwwDBGrid::SetOptions(TwwDBGridOptions v) {
  options_ = v;
  // The base options are rebuilt from an empty set, so an option left out of v is switched off.
  // Options without a base counterpart, such as dgConfirmDelete and dgShowFooter, are read from
  // options_ where they matter.
  TGridOptions grid;
  if (v.Contains(dgColLines)) grid.Include(goFixedVertLine), grid.Include(goVertLine);
  if (v.Contains(dgRowLines)) grid.Include(goFixedHorzLine), grid.Include(goHorzLine);
  if (v.Contains(dgEditing)) grid.Include(goEditing);
  if (v.Contains(dgAlwaysShowEditor)) grid.Include(goAlwaysShowEditor);
  if (v.Contains(dgTabs)) grid.Include(goTabs);
  if (v.Contains(dgRowSelect)) grid.Include(goRowSelect);
  if (v.Contains(dgColumnResize)) grid.Include(goColSizing);
  TCustomGrid::SetOptions(grid);
  LayoutChanged();
}

void TwwDBGrid::SetFixedCols(int v) {
  // Just the lower bound is applied here. The upper one depends on the number of columns, which
  // can change later, so LayoutChanged applies it.
  fixedDataCols_ = std::max(v, 0);
  LayoutChanged();
}

void TwwDBGrid::SetTitleColor(TColor v) {
  titleColor_ = v;
  Invalidate();
}

void TwwDBGrid::SetSelected(TStrings* v) {
  selected_->Assign(v);
  LayoutChanged();
}

// The result can be null for a valid index: a column listed in Selected keeps its place even when
// the data set has no such field.
TField* TwwDBGrid::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) throw EInvalidGridOperation("Grid index out of range");
  return columns_[index].Field;
}

// With an indicator offset of 1, column 0 gives index -1 and so null, and column 1 gives
// columns_[0]. Callers must expect null, also for the blank column of a grid without fields.
TField* TwwDBGrid::FieldOfCol(int col) const {
  int index = col - IndicatorOffset();
  return index >= 0 && index < FieldCount() ? columns_[index].Field : nullptr;
}

int TwwDBGrid::SelectedIndex() const { return std::max(Col() - IndicatorOffset(), 0); }

// An index out of range is ignored here, whereas Fields throws for it.
void TwwDBGrid::SetSelectedIndex(int v) {
  if (v >= 0 && v < FieldCount()) SetCol(v + IndicatorOffset());
}

TField* TwwDBGrid::SelectedField() const { return FieldOfCol(Col()); }

int TwwDBGrid::FooterHeight() const { return options_.Contains(dgShowFooter) ? DefaultRowHeight() : 0; }

int TwwDBGrid::RowHeightOf(int row) const { return row >= 0 && row < RowCount() ? RowHeights(row) : DefaultRowHeight(); }

// ---------------------------------------------------------------- record selection

namespace {
// Compares the ownership of the two record pointers: they match when neither owner orders before
// the other. Record numbers and field values play no part, and two empty pointers match as well.
bool SameRecord(const TBookmark& a, const TBookmark& b) {
  return !a.Record.owner_before(b.Record) && !b.Record.owner_before(a.Record);
}
}  // namespace

bool TwwDBGrid::IsSelectedRecord() const {
  TDataSet* ds = DataSet();
  if (!ds || !ds->Active() || ds->IsEmpty()) return false;
  const TBookmark current = ds->GetBookmark();
  return std::any_of(selectedRecords_.begin(), selectedRecords_.end(),
                     [&](const TBookmark& b) { return SameRecord(b, current); });
}

void TwwDBGrid::SelectRecord() {
  TDataSet* ds = DataSet();
  // The last test keeps a record from entering the list twice.
  if (!ds || !ds->Active() || ds->IsEmpty() || IsSelectedRecord()) return;
  selectedRecords_.push_back(ds->GetBookmark());
  Invalidate();
}

void TwwDBGrid::UnselectRecord() {
  TDataSet* ds = DataSet();
  if (!ds || !ds->Active() || ds->IsEmpty()) return;
  const TBookmark current = ds->GetBookmark();
  std::erase_if(selectedRecords_, [&](const TBookmark& b) { return SameRecord(b, current); });
  Invalidate();
}

void TwwDBGrid::SelectAll() {
  TDataSet* ds = DataSet();
  selectedRecords_.clear();
  if (!ds || !ds->Active()) return;
  const TBookmark current = ds->GetBookmark();
  // With controls disabled, the linked controls do not follow the walk through the records. The
  // walk moves the current record, so its bookmark is taken before and restored before the
  // controls are enabled again. The handler below keeps the disable and enable calls paired when a
  // step throws.
  ds->DisableControls();
  try {
    for (ds->First(); !ds->Eof(); ds->Next()) selectedRecords_.push_back(ds->GetBookmark());
    if (ds->BookmarkValid(current)) ds->GotoBookmark(current);
  } catch (...) {
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
  Invalidate();
}

void TwwDBGrid::UnselectAll() {
  selectedRecords_.clear();
  Invalidate();
}

// ---------------------------------------------------------------- layout

void TwwDBGrid::BuildColumns() {
  columns_.clear();
  TDataSet* ds = dataLink_->Active() ? DataSet() : nullptr;
  if (!ds) return;
  TCanvas* c = Canvas();
  // The font has to be set before the widths are measured with this canvas.
  c->SetFont(Font());
  auto widthOf = [&](TField* field, const AnsiString& title, int chars) {
    // The wider of text and title wins. With 10 characters, a "0" of 7 pixels and a title of 90
    // pixels, the width is max(70, 90) + 2 * 2 = 94. A count of 0 falls back to the field's
    // display width, or to 10 without a field.
    int text = (chars > 0 ? chars : field ? field->DisplayWidth() : 10) * c->TextWidth("0");
    return std::max(text, c->TextWidth(title)) + 2 * kCellMargin;
  };
  // Without a Selected list, the visible fields become the columns in the data set's own order.
  if (selected_->Count() == 0) {
    for (TField* f : ds->FieldList())
      if (f->Visible()) columns_.push_back({f, widthOf(f, f->DisplayLabel(), 0), f->DisplayLabel()});
    return;
  }
  for (int i = 0; i < selected_->Count(); ++i) {
    AnsiString line = selected_->Get(i);
    std::vector<AnsiString> parts;
    // A line holds field name, width in characters and title, separated by tabs. "CODE", "10" and
    // "Code" become parts 0 to 2, and further parts are ignored. The part is stored before the end
    // test, so even an empty line has a parts[0].
    for (size_t start = 0;;) {
      size_t tab = line.find('\t', start);
      parts.push_back(line.substr(start, tab == AnsiString::npos ? AnsiString::npos : tab - start));
      if (tab == AnsiString::npos) break;
      start = tab + 1;
    }
    TField* f = ds->FindField(Trim(parts[0]));
    // The title comes from the line, else from the field's label, else from the name as written. A
    // missing or unreadable width counts as 0.
    AnsiString title = parts.size() > 2 ? parts[2] : f ? f->DisplayLabel() : parts[0];
    int chars = parts.size() > 1 ? StrToIntDef(Trim(parts[1]), 0) : 0;
    columns_.push_back({f, widthOf(f, title, chars), title});
  }
}

void TwwDBGrid::UpdateRowCount() {
  int titles = TitleOffset();
  // For a client height of 200, one title row, rows of 17 with a line of 1 and no footer, room is
  // 200 - 18 = 182, and 182 / 18 gives 10 records. The inner max prevents a division by zero, and
  // the outer one keeps a window of at least one record in a very low grid.
  int room = ClientHeight() - titles * (DefaultRowHeight() + HorzLineWidth()) - FooterHeight();
  dataLink_->SetBufferCount(std::max(room / std::max(DefaultRowHeight() + HorzLineWidth(), 1), 1));
  // Read after SetBufferCount, because the size of the window limits how many records the link
  // holds.
  int records = dataLink_->Active() ? dataLink_->RecordCount() : 0;
  // An empty or closed data set still gets one blank row, so there is a row below the titles for
  // the current cell.
  SetRowCount(titles + std::max(records, 1));
  SetFixedRows(titles);
  // The base grid stays at its first data row; scrolling happens in the link's window instead.
  SetTopRow(titles);
}

void TwwDBGrid::LayoutChanged() {
  CountScope scope(syncing_);
  // Editors close before the columns they stand on are rebuilt. After that the order matters: the
  // column count comes from columns_, the widths need the column count, and UpdateActive needs the
  // final rows and fixed columns.
  HideControls();
  BuildColumns();
  int indicator = IndicatorOffset();
  SetColCount(indicator + std::max(FieldCount(), 1));
  if (indicator) SetColWidths(0, kIndicatorWidth);
  for (int i = 0; i < FieldCount(); ++i) SetColWidths(indicator + i, columns_[i].Width);
  // A fixed count that would cover the fields is dropped. With an indicator and 3 fields, 2 fixed
  // columns give min(1 + 2, 4 - 1) = 3 and leave one to scroll; 3 fixed columns count as 0, and
  // just the indicator stays fixed.
  int fixed = fixedDataCols_ < FieldCount() ? fixedDataCols_ : 0;
  TCustomGrid::SetFixedCols(std::min(indicator + fixed, ColCount() - 1));
  UpdateRowCount();
  UpdateActive();
  Invalidate();
}

// The current row follows the data set's current record.
void TwwDBGrid::UpdateActive() {
  CountScope scope(syncing_);
  activeRecord_ = dataLink_->Active() ? dataLink_->ActiveRecord() : 0;
  // With one title row, active record 2 stands in row 3. The column is kept unless it lies in the
  // fixed part. The raised syncing_ lets this move pass SelectCell without moving the data set in
  // return.
  int row = std::min(TitleOffset() + activeRecord_, RowCount() - 1);
  int col = std::max(Col(), TCustomGrid::FixedCols());
  if (row != Row() || col != Col()) MoveColRow(std::min(col, ColCount() - 1), row, true, false);
}

void TwwDBGrid::LinkActive() { LayoutChanged(); }

void TwwDBGrid::DataChanged() {
  CountScope scope(syncing_);
  UpdateRowCount();
  UpdateActive();
  Invalidate();
}

void TwwDBGrid::Scrolled() {
  // Another record may now stand under the cell, so open editors are closed, which DataChanged
  // alone does not do.
  HideControls();
  DataChanged();
}

void TwwDBGrid::Resize() {
  inherited::Resize();
  // During a layout the row count is worked out anyway, so a resize caused by it is not answered.
  if (!syncing_) DataChanged();
}

void TwwDBGrid::HideControls() {
  if (customEditor_) customEditor_->Hide();
  if (EditorMode()) SetEditorMode(false);
}

// ---------------------------------------------------------------- control types and editing

TwwDBGrid::TCellControl TwwDBGrid::ControlOf(TField* field, AnsiString* parameters) const {
  AnsiString type, params;
  // A null field or one without a control entry is a text cell. The caller's parameters are
  // written only when an entry exists, so callers pass in an empty string.
  if (!field || !wwDataSet_GetControl(DataSet(), field->FieldName(), type, params)) return ccText;
  if (parameters) *parameters = params;
  if (SameText(type, "CheckBox")) return ccCheckBox;
  if (SameText(type, "CustomEdit")) return ccCustomEdit;
  return ccText;
}

// Whether a check-box field shows checked: its text equals the first value of "checked;unchecked".
bool TwwDBGrid::CheckedValue(TField* field, bool& checked) const {
  AnsiString params;
  if (ControlOf(field, &params) != ccCheckBox) return false;
  // For "Y;N" the checked text is "Y". The comparison ignores case, so "y" shows checked, while
  // "N", "X" and an empty field do not. When this method returns false, checked is left unset and
  // must not be read.
  AnsiString on = params.substr(0, params.find(';'));
  checked = SameText(field->AsString(), on);
  return true;
}

bool TwwDBGrid::CanEditField(TField* field) const {
  // Asks without changing anything; callers start the edit themselves with dataLink_->Edit(). The
  // null test comes first, so SelectedField() can be passed in unchecked.
  return field && options_.Contains(dgEditing) && !readOnly_ && dataLink_->Active() && !dataLink_->ReadOnly &&
         field->CanModify();
}

bool TwwDBGrid::CanInsert() const {
  TDataSet* ds = DataSet();
  // The link's state is tested before ds is used, since ds is null without a data set.
  return dataLink_->Active() && ds->CanModify() && !readOnly_ && options_.Contains(dgEditing) &&
         keyOptions_.Contains(dgAllowInsert);
}

// Text is typed in place into text cells and into cells with a custom editor, whose own control
// opens by F2 or Enter.
bool TwwDBGrid::CanEditShow() {
  TField* field = SelectedField();
  return TCustomGrid::CanEditShow() && CanEditField(field) && ControlOf(field) != ccCheckBox;
}

// Edit comes last because it puts the data set into edit state, which must not happen for a field
// that cannot be edited.
bool TwwDBGrid::CanEditModify() { return CanEditField(SelectedField()) && dataLink_->Edit(); }

AnsiString TwwDBGrid::GetEditText(int col, int) {
  TField* field = FieldOfCol(col);
  return field ? field->Text() : AnsiString();
}

void TwwDBGrid::SetEditText(int col, int, const AnsiString& value) {
  TField* field = FieldOfCol(col);
  // Unchanged text returns before Edit, so closing an editor without typing does not put the
  // record into edit state.
  if (!field || value == field->Text() || !CanEditField(field) || !dataLink_->Edit()) return;
  field->SetText(value);
}

int TwwDBGrid::GetEditLimit() {
  TField* field = FieldOfCol(Col());
  // 0 stands for no limit; the size of a string field is its number of characters.
  return field && field->DataType() == ftString ? field->Size() : 0;
}

// The data set asks for pending changes: the open editor's text goes into its field.
void TwwDBGrid::UpdateData() {
  if (EditorMode()) SetEditText(Col(), Row(), EditorText());
}

void TwwDBGrid::ToggleCheckBox(TField* field) {
  AnsiString params;
  bool checked;
  if (!CanEditField(field) || !CheckedValue(field, checked) || !dataLink_->Edit()) return;
  ControlOf(field, &params);
  size_t semi = params.find(';');
  // With "Y;N" a checked cell gets "N" and an unchecked one "Y". With "Y" alone, a checked cell is
  // emptied. The record is not posted here.
  field->SetAsString(checked ? (semi == AnsiString::npos ? AnsiString() : params.substr(semi + 1)) : params.substr(0, semi));
}

// The component named by the "CustomEdit" control type is put over the current cell as a child of the
// grid, bound to the grid's data source and the cell's field, and shown.
TComponent* TwwDBGrid::CustomEditorOf(TField* field) const {
  AnsiString params;
  if (ControlOf(field, &params) != ccCustomEdit || !Owner()) return nullptr;
  // The name ends at the first semicolon and is looked up among the components of the grid's
  // owner, usually the form. An unknown name gives null.
  return Owner()->FindComponent(Trim(params.substr(0, params.find(';'))));
}

AnsiString TwwDBGrid::ShownText(TField* field) const {
  if (auto* combo = dynamic_cast<TwwDBComboBox*>(CustomEditorOf(field))) {
    const AnsiString value = field->AsString();
    for (int i = 0; i < combo->Items()->Count(); ++i) {
      const AnsiString item = combo->Items()->Strings(i);
      // Items can pair a shown text with a stored value, divided by a tab. For "Active", tab, "A"
      // and the value "A", the tab is at 6, the comparison starts at 7 and "Active" is shown. The
      // match is exact in case; without one, the field's display text is used.
      const size_t tab = item.find('\t');
      if (tab != AnsiString::npos && item.compare(tab + 1, AnsiString::npos, value) == 0) return item.substr(0, tab);
    }
  }
  return field->DisplayText();
}

void TwwDBGrid::ShowCustomEditor() {
  TField* field = SelectedField();
  if (!CanEditField(field)) return;
  auto* editor = dynamic_cast<TWinControl*>(CustomEditorOf(field));
  if (!editor) return;
  // The properties are set by name, so a control of another class can serve as editor, and one
  // without these properties is still shown.
  if (IsPublishedProp(editor, "DataSource")) SetObjectProp(editor, "DataSource", DataSource());
  if (IsPublishedProp(editor, "DataField")) SetStrProp(editor, "DataField", field->FieldName());
  TRect cell = CellRect(Col(), Row());
  // The parent is set before the bounds, because CellRect gives coordinates within the grid.
  editor->SetParent(this);
  editor->SetBounds(cell.Left, cell.Top, cell.Width(), cell.Height());
  customEditor_ = editor;
  editor->FreeNotification(this);
  editor->Show();
  // Focus comes last, since a hidden control cannot take it.
  if (editor->CanFocus()) editor->SetFocus();
}

// ---------------------------------------------------------------- moving

void TwwDBGrid::MoveRecord(int distance) {
  TDataSet* ds = DataSet();
  if (!dataLink_->Active() || distance == 0) return;
  // Leaving an unmodified new record drops it, as the user added nothing.
  if (ds->State() == dsInsert && !ds->Modified()) {
    // Must be read before Cancel, which changes the current record. Cancelling a new record with a
    // RecNo below 0 already ends on an existing record, so a downward move stops there.
    bool atEnd = ds->RecNo() < 0 && distance > 0;
    ds->Cancel();
    if (atEnd) return;
  }
  ds->MoveBy(distance);
}

// Moving to another row moves the data set; the current row then follows its current record.
bool TwwDBGrid::SelectCell(int col, int row) {
  // The grid is moving its own cell: accept it without events or a data set move.
  if (syncing_) return true;
  bool colChanged = col != Col();
  if (colChanged && OnColExit) OnColExit(this);
  HideControls();
  // The distance is counted in rows: from active row 3 to row 6 the data set moves 3 records. A
  // title row moves nothing.
  if (dataLink_->Active() && row != Row() && row >= TitleOffset()) MoveRecord(row - ActiveRow());
  {
    CountScope scope(syncing_);
    // The row is read again after the move, because the window may have scrolled or the data set
    // may have stopped early, so the chosen row need not be the current one.
    MoveColRow(col, std::min(ActiveRow(), RowCount() - 1), true, true);
  }
  if (colChanged && OnColEnter) OnColEnter(this);
  // The move is already done, so the base grid is told not to make it again.
  return false;
}

void TwwDBGrid::SystemKeyDown(Word key, TShiftState shift) {
  TDataSet* ds = DataSet();
  if (!dataLink_->Active()) return inherited::SystemKeyDown(key, shift);
  bool ctrl = shift.Contains(ssCtrl);
  int page = std::max(VisibleRowCount(), 1);
  switch (key) {
    case VK_UP: MoveRecord(-1); break;
    case VK_DOWN:
      // The open editor's text goes into its field first; otherwise Modified() below would miss
      // what was just typed and treat the new record as untouched.
      UpdateData();
      // An untouched new record at the end stays as it is, so repeated presses do not pile up
      // empty records.
      if (ds->State() == dsInsert && !ds->Modified() && ds->RecNo() < 0) break;
      // On the last record, such as number 5 of 5, a new one is appended directly.
      if (ds->RecNo() == ds->RecordCount() && CanInsert()) {
        ds->Append();
        break;
      }
      // A typed new record is posted by the move; past the last record a new one follows.
      MoveRecord(1);
      if (ds->Eof() && ds->State() == dsBrowse && CanInsert()) ds->Append();
      break;
    case VK_PRIOR: MoveRecord(-page); break;
    case VK_NEXT: MoveRecord(page); break;
    case VK_HOME:
      if (ctrl) ds->First();
      else inherited::SystemKeyDown(key, shift);
      break;
    case VK_END:
      if (ctrl) ds->Last();
      else inherited::SystemKeyDown(key, shift);
      break;
    case VK_INSERT:
      if (CanInsert()) ds->Insert();
      break;
    case VK_DELETE:
      // The refusals stand before the question, so the user is not asked about a deletion that
      // cannot take place.
      if (!ctrl || !keyOptions_.Contains(dgAllowDelete) || readOnly_ || !ds->CanModify() || ds->IsEmpty()) break;
      if (options_.Contains(dgConfirmDelete) &&
          MessageDlg("Delete record?", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk)
        break;
      ds->Delete();
      break;
    case VK_ESCAPE:
      // One press closes the editor and cancels the record's pending changes, including those made
      // in other cells.
      if (EditorMode()) {
        inherited::SystemChar('\x1B');  // the editor closes without writing its text
        dataLink_->DataSet()->Cancel();
      } else if (ds->State() == dsEdit || ds->State() == dsInsert) {
        ds->Cancel();
      }
      break;
    case VK_F2:
      if (ControlOf(SelectedField()) == ccCustomEdit) ShowCustomEditor();
      else inherited::SystemKeyDown(key, shift);
      break;
    default: inherited::SystemKeyDown(key, shift);
  }
}

void TwwDBGrid::SystemChar(char ch) {
  TField* field = SelectedField();
  // The space is used up by the check box; in other cells it goes on to the base grid as typed
  // text.
  if (ch == ' ' && ControlOf(field) == ccCheckBox) return ToggleCheckBox(field);
  if (ch == '\r' && ControlOf(field) == ccCustomEdit) return ShowCustomEditor();
  inherited::SystemChar(ch);
}

void TwwDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGridCoord cell = MouseCoord(x, y);
  bool title = cell.Y >= 0 && cell.Y < TitleOffset() && cell.X >= IndicatorOffset();
  // Worked out before the inherited call, which can move the current cell to the clicked one;
  // afterwards a first click would look like a second. So the first click selects the cell, and a
  // click on the current cell toggles it or opens its editor.
  bool again = cell.X == Col() && cell.Y == Row() && cell.Y >= TitleOffset();
  inherited::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  if (title && titleButtons_ && OnTitleButtonClick) {
    TField* field = FieldOfCol(cell.X);
    OnTitleButtonClick(this, field ? field->FieldName() : AnsiString());
    return;
  }
  if (!again) return;
  TField* field = SelectedField();
  switch (ControlOf(field)) {
    case ccCheckBox: ToggleCheckBox(field); break;
    case ccCustomEdit: ShowCustomEditor(); break;
    case ccText: break;
  }
}

void TwwDBGrid::DoExit() {
  inherited::DoExit();
  TDataSet* ds = DataSet();
  if (options_.Contains(dgCancelOnExit) && dataLink_->Active() && ds->State() == dsInsert && !ds->Modified())
    ds->Cancel();
}

// ---------------------------------------------------------------- painting

void TwwDBGrid::Paint() {
  // The records of the last painting are dropped here and filled again by DrawCell during the
  // inherited call.
  painted_.clear();
  paintedTitles_.clear();
  inherited::Paint();
}

void TwwDBGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
  // Titles are tested first, so the corner above the indicator goes to DrawTitleCell, which merely
  // fills it.
  if (row < TitleOffset()) DrawTitleCell(col, rect);
  else if (col < IndicatorOffset()) DrawIndicatorCell(row, rect);
  else DrawDataCellAt(col, row, rect, state);
}

void TwwDBGrid::SetTitleImageList(TCustomImageList* v) {
  if (titleImageList_ == v) return;
  if (titleImageList_) titleImageList_->RemoveFreeNotification(this);
  titleImageList_ = v;
  if (v) v->FreeNotification(this);
  Invalidate();
}

// A data column's title: the colours and the image its events give, the image at the right edge.
void TwwDBGrid::DrawTitleCell(int col, const TRect& rect) {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(titleColor_);
  int index = col - IndicatorOffset();
  if (index < 0 || index >= FieldCount()) {
    c->FillRect(rect);
    return;
  }
  const Column& column = columns_[index];
  int image = -1;
  if (column.Field) {
    // The events run before the cell is filled, so the colours they set take effect. An image left
    // at -1 means none.
    if (OnCalcTitleAttributes) OnCalcTitleAttributes(this, column.Field, c->Font(), c->Brush());
    if (OnCalcTitleImage) OnCalcTitleImage(this, column.Field, image);
  }
  c->FillRect(rect);
  c->TextRect(rect, rect.Left + kCellMargin, rect.Top + kCellMargin, column.Title);
  if (image >= 0 && titleImageList_)
    titleImageList_->Draw(c, rect.Right - titleImageList_->Width(), rect.Top, image);
  paintedTitles_.push_back({column.Title, c->Brush()->Color(), image});
}

// The indicator: ">" at the current record, "*" while it is being inserted, "I" while edited.
void TwwDBGrid::DrawIndicatorCell(int row, const TRect& rect) {
  TCanvas* c = Canvas();
  c->FillRect(rect);
  if (!dataLink_->Active() || row != ActiveRow()) return;
  TDataSetState st = DataSet()->State();
  c->TextRect(rect, rect.Left + 1, rect.Top + kCellMargin, st == dsInsert ? "*" : st == dsEdit ? "I" : ">");
}

void TwwDBGrid::DrawDataCellAt(int col, int row, const TRect& rect, TGridDrawState state) {
  TCanvas* c = Canvas();
  int record = row - TitleOffset();
  TField* field = FieldOfCol(col);
  // This also covers the blank row that UpdateRowCount keeps for an empty data set. Such cells are
  // not recorded in painted_.
  if (!dataLink_->Active() || !field || record >= dataLink_->RecordCount()) {
    c->Brush()->SetColor(Color());
    c->FillRect(rect);
    return;
  }
  int saved = dataLink_->ActiveRecord();
  // Fields now read the record of the painted row. The saved record has to be restored on both
  // ways out, or later reads and edits would meet the wrong record.
  dataLink_->SetActiveRecord(record);
  paintingRow_ = row;
  try {
    // The colours are asked for before the fill below uses the brush.
    DoCalcCellColors(field, state, state.Contains(gdSelected), c->Font(), c->Brush());
    bool checked;
    AnsiString text = ShownText(field);
    if (CheckedValue(field, checked)) {
      DrawCheckBoxCell(rect, checked);
    } else {
      c->FillRect(rect);
      c->TextRect(rect, rect.Left + kCellMargin, rect.Top + kCellMargin, text);
    }
    // Runs after the default drawing, so a handler can paint over it. The record below is taken
    // later still and holds the colours as the handler left them.
    DrawDataCell(rect, field, state);
    painted_.push_back({row, text, c->Brush()->Color(), c->Font()->Color(), c->Font()->Style()});
  } catch (...) {
    paintingRow_ = -1;
    dataLink_->SetActiveRecord(saved);
    throw;
  }
  paintingRow_ = -1;
  dataLink_->SetActiveRecord(saved);
}

void TwwDBGrid::DoCalcCellColors(TField* field, TGridDrawState state, bool highlight, TFont* font, TBrush* brush) {
  if (OnCalcCellColors) OnCalcCellColors(this, field, state, highlight, font, brush);
}

void TwwDBGrid::DrawCheckBoxCell(const TRect& rect, bool checked) {
  TCanvas* c = Canvas();
  // A handler may have left another brush style, so a solid one is set for the fill.
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(rect);
  // Centres the box: a cell of 20 by 17 at 0,0 puts it at 3,2, and the tick then runs from 6,8
  // over 8,11 to 13,5.
  int left = rect.Left + (rect.Width() - kCheckBoxSize) / 2, top = rect.Top + (rect.Height() - kCheckBoxSize) / 2;
  c->Rectangle(left, top, left + kCheckBoxSize, top + kCheckBoxSize);
  if (!checked) return;
  c->MoveTo(left + 3, top + 6);
  c->LineTo(left + 5, top + 9);
  c->LineTo(left + 10, top + 3);
}

void TwwDBGrid::DrawDataCell(const TRect& rect, TField* field, TGridDrawState state) {
  if (OnDrawDataCell) OnDrawDataCell(this, rect, field, state);
}

// The number of rows as painted last (and of the records the data link holds now, when the grid was
// not painted since they changed), then a line of the column titles and a line for each row, ">"
// before the current one. While colours are asked for, each cell shows its background and font
// colour and each title its background where it differs from the title colour, and its image.
AnsiString TwwDBGrid::DescribeValue() const {
  const bool colours = TDescribeColours::Shown();
  std::vector<TDescribedLine> lines;
  std::vector<AnsiString> titles;
  for (const PaintedTitle& title : paintedTitles_) {
    AnsiString text = title.Text;
    if (colours && title.Brush != titleColor_) text += "{" + ColorToString(title.Brush) + "}";
    if (colours && title.Image >= 0) text += " image " + IntToStr(title.Image);
    titles.push_back(text);
  }
  if (paintedTitles_.empty())
    for (const Column& column : columns_) titles.push_back(column.Title);
  if (!titles.empty()) lines.push_back({"    ", titles});
  int last = -1, rows = 0;
  for (const PaintedCell& cell : painted_) {
    // A change of row number starts a new line, which relies on the cells of a row being recorded
    // one after another.
    if (cell.Row != last) {
      lines.push_back({cell.Row == ActiveRow() ? "  > " : "    ", {}});
      ++rows;
    }
    last = cell.Row;
    AnsiString text = cell.Text;
    if (colours)
      text += "{" + ColorToString(cell.Brush) + "/" + ColorToString(cell.FontColor) +
              (cell.Style.Contains(fsBold) ? ",bold" : "") + (cell.Style.Contains(fsItalic) ? ",italic" : "") + "}";
    lines.back().Cells.push_back(text);
  }
  const int records = dataLink_->Active() ? dataLink_->RecordCount() : 0;
  AnsiString s = " " + IntToStr(rows) + (rows == 1 ? " row" : " rows");
  // After painting 3 rows with 4 records now in the window, the text is " 3 rows as last painted,
  // 4 records now".
  if (records != rows) s += " as last painted, " + IntToStr(records) + (records == 1 ? " record" : " records") + " now";
  const AnsiString listed = AlignColumns(lines);
  // The final character of the aligned text is cut off; the empty case is tested first, because
  // size() - 1 would wrap around there.
  return listed.empty() ? s : s + "\n" + listed.substr(0, listed.size() - 1);
}

}  // namespace xkv
