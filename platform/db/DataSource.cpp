// TDataSource and the data links.
#include "platform/db/DataSource.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"

namespace xkv {

namespace {

// Stays null until SetFocusControlHandler is called; until then TFieldDataLink::FocusControl
// leaves every focus request unanswered.
TFocusControlHandler focusHandler = nullptr;

bool EditModes(TDataSetState state) { return state == dsEdit || state == dsInsert || state == dsSetKey; }

}  // namespace

void SetFocusControlHandler(TFocusControlHandler handler) { focusHandler = handler; }

// ---- TDataSource

XKV_DEFINE_CLASS(TDataSource, TComponent,
                 meta.Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet)
                     .Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled)
                     .Field("AutoEdit", &TDataSource::AutoEdit)
                     .Event("OnStateChange", &TDataSource::OnStateChange)
                     .Event("OnDataChange", &TDataSource::OnDataChange)
                     .Event("OnUpdateData", &TDataSource::OnUpdateData))

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() { Detach(); }

// Destroying runs first so that the UpdateState inside SetDataSet(nullptr) still tells the links
// but stops before the user events. The later Detach then only has the links left to release.
void TDataSource::BeforeDestruction() {
  TComponent::Destroying();
  SetDataSet(nullptr);
  Detach();
  inherited::BeforeDestruction();
}

void TDataSource::Detach() {
  if (dataSet_) dataSet_->RemoveDataSource(this);
  dataSet_ = nullptr;
  // Walks a copy, because SetDataSource(nullptr) erases the link from links_ and would invalidate
  // an iterator over it.
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->SetDataSource(nullptr);
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == dataSet_) {
    dataSet_ = nullptr;
    UpdateState();
  }
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet_) {
    dataSet_->RemoveDataSource(this);
    RemoveFreeNotification(dataSet_);
  }
  dataSet_ = dataSet;
  if (dataSet) {
    dataSet->AddDataSource(this);
    FreeNotification(dataSet);
  }
  UpdateState();
}

void TDataSource::SetEnabled(bool value) {
  enabled_ = value;
  UpdateState();
}

void TDataSource::Edit() {
  if (AutoEdit && state_ == dsBrowse) dataSet_->Edit();
}

bool TDataSource::IsLinkedTo(const TDataSet* dataSet) const {
  for (TDataLink* link : links_)
    if (link->DataSet() == dataSet) return true;
  return false;
}

// The effective state is dsInactive when disabled or without a data set, so any other value
// implies dataSet_ was set. state_ is stored before the links are told because they read it back
// through State(). Going from inactive to browse fires OnStateChange and then OnDataChange with
// null; going from browse to edit fires only OnStateChange.
void TDataSource::UpdateState() {
  TDataSetState state = enabled_ && dataSet_ ? dataSet_->State() : dsInactive;
  if (state == state_) return;
  TDataSetState prior = state_;
  state_ = state;
  NotifyDataLinks(deUpdateState, 0);
  if (HasState(csDestroying)) return;
  if (OnStateChange) OnStateChange(this);
  if (prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

void TDataSource::NotifyDataLinks(TDataEvent event, std::intptr_t info) {
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->DataEvent(event, info);
}

void TDataSource::DataEvent(TDataEvent event, std::intptr_t info) {
  // Handled before the inactive test, since this event is what brings the source out of
  // dsInactive.
  if (event == deUpdateState) return UpdateState();
  if (state_ == dsInactive) return;
  NotifyDataLinks(event, info);
  switch (event) {
    case deFieldChange:
      if (OnDataChange) OnDataChange(this, reinterpret_cast<TField*>(info));
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) OnDataChange(this, nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default: break;
  }
}

// ---- TDataLink

XKV_DEFINE_CLASS(TDataLink, TPersistent)

TDataLink::~TDataLink() {
  // Leaves the list directly instead of through SetDataSource, so no ActiveChanged or
  // EditingChanged hook runs on a link being destroyed.
  if (dataSource_) {
    auto& links = dataSource_->links_;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == dataSource_) return;
  if (dataSource_) {
    auto& links = dataSource_->links_;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  dataSource_ = source;
  if (source) source->links_.push_back(this);
  UpdateState();
}

void TDataLink::UpdateState() {
  bool active = dataSource_ && dataSource_->State() != dsInactive;
  if (active != active_) {
    active_ = active;
    firstRecord_ = 0;
    // The window is placed before ActiveChanged, so the hook already finds valid row numbers.
    if (active) MoveWindow(0);
    ActiveChanged();
  }
  bool editing = active_ && EditModes(dataSource_->State());
  if (editing != editing_) {
    editing_ = editing;
    EditingChanged();
  }
}

// Shifts the window by distance, then pulls it back so the current row is inside and no space is
// left below the last row while rows exist above. With 5 buffers, 10 rows and first 0, current row
// 7 gives last 4, so first becomes 3. With first 8 and current row 9, 8 + 5 exceeds 10 and first
// drops to 5. An empty view gives 0.
void TDataLink::MoveWindow(int distance) {
  TDataSet* ds = DataSet();
  ds->SyncView();
  int active = std::max(ds->cur_, 0);
  int first = std::max(firstRecord_ + distance, 0);
  int last = first + bufferCount_ - 1;
  if (active > last) first += active - last;
  else if (active < first) first = active;
  int rows = static_cast<int>(ds->rows_.size());
  if (first + bufferCount_ > rows) first = std::max(rows - bufferCount_, 0);
  firstRecord_ = std::min(first, active);
}

void TDataLink::DataEvent(TDataEvent event, std::intptr_t info) {
  if (event == deUpdateState) return UpdateState();
  if (!active_) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      // While UpdateRecord runs, the control's own field writes are not echoed back to it as
      // changes.
      if (!updating_) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange:
      MoveWindow(0);
      DataSetChanged();
      break;
    case deDataSetScroll: {
      int before = firstRecord_;
      MoveWindow(0);
      // Passes how many rows the window moved, not the cursor: 0 while the cursor stays inside.
      // With 5 buffers from row 0, moving from row 4 to 5 passes 1.
      DataSetScrolled(firstRecord_ - before);
      break;
    }
    case deLayoutChange:
      MoveWindow(0);
      LayoutChanged();
      break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: FocusControl(*reinterpret_cast<TField**>(info)); break;
    default: break;
  }
}

int TDataLink::ActiveRecord() const {
  if (!active_) return 0;
  TDataSet* ds = DataSet();
  int row = ds->display_ >= 0 ? ds->display_ : ds->cur_;
  return std::max(row - firstRecord_, 0);
}

// Moves only the row being shown, so a grid can read other rows while the cursor stays put;
// choosing the current row resets display_ to -1. The range test covers the whole view, not just
// the window.
void TDataLink::SetActiveRecord(int value) {
  if (!active_) return;
  TDataSet* ds = DataSet();
  ds->SyncView();
  int row = firstRecord_ + value;
  if (row < 0 || row >= static_cast<int>(ds->rows_.size())) throw EListError("Data link row out of range");
  ds->SetDisplayRow(row);
}

void TDataLink::SetBufferCount(int value) {
  bufferCount_ = std::max(value, 1);
  if (active_) MoveWindow(0);
}

int TDataLink::RecordCount() const {
  if (!active_) return 0;
  TDataSet* ds = DataSet();
  ds->SyncView();
  int rows = static_cast<int>(ds->rows_.size());
  return std::clamp(rows - firstRecord_, 0, bufferCount_);
}

bool TDataLink::Edit() {
  if (!ReadOnly && dataSource_) dataSource_->Edit();
  // Answers the state reached, not the request: a read-only link or AutoEdit switched off can
  // leave it false.
  return editing_;
}

void TDataLink::UpdateRecord() {
  updating_ = true;
  try {
    UpdateData();
  } catch (...) {
    // Reset on failure too, otherwise the link would ignore field and record changes from then on.
    updating_ = false;
    throw;
  }
  updating_ = false;
}

// ---- TFieldDataLink

XKV_DEFINE_CLASS(TFieldDataLink, TDataLink)

void TFieldDataLink::SetFieldName(const AnsiString& name) {
  if (name == fieldName_) return;
  fieldName_ = name;
  UpdateField();
}

bool TFieldDataLink::CanModify() const { return !ReadOnly && field_ && field_->CanModify(); }

bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  return Editing();
}

void TFieldDataLink::UpdateField() {
  // FieldByName raises for an unknown name, but only while active; an inactive link just holds no
  // field.
  SetField(Active() && !fieldName_.empty() ? DataSet()->FieldByName(fieldName_) : nullptr);
}

void TFieldDataLink::SetField(TField* field) {
  if (field == field_) return;
  field_ = field;
  EditingChanged();
  RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() {
  if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

// A null field means the whole record changed. modified_ is cleared after the handler, so a mark
// set while the control reloads is dropped as well.
void TFieldDataLink::RecordChanged(TField* field) {
  if (field && field != field_) return;
  if (OnDataChange) OnDataChange(this);
  modified_ = false;
}

void TFieldDataLink::UpdateData() {
  if (!modified_) return;
  if (field_ && OnUpdateData) OnUpdateData(this);
  // Not reached when the handler throws, so the edit stays pending and the next UpdateRecord tries
  // it again.
  modified_ = false;
}

void TFieldDataLink::FocusControl(TField*& field) {
  if (!field || field != field_ || !Control || !focusHandler) return;
  // Nulling the caller's pointer marks the request as taken; links told later see null and leave
  // the focus alone.
  if (focusHandler(Control)) field = nullptr;
}

}  // namespace xkv
