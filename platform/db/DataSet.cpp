// TDataSet: the state machine, navigation, editing and notifications over in-memory records.
#include "platform/db/DataSet.h"

#include <algorithm>
#include <utility>

#include "platform/db/DataSource.h"
#include "platform/db/FieldClasses.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

namespace {

constexpr const char* kNotEditing = "Dataset not in edit or insert mode";
constexpr const char* kClosed = "Cannot perform this operation on a closed dataset";
constexpr const char* kOpen = "Cannot perform this operation on an open dataset";

// Grows an edit buffer to the slots the bound fields need.
void EnsureSlots(std::vector<Variant>& values, size_t count) {
  // Only ever grows. With 4 columns and 2 internally calculated fields, a buffer of 4 becomes 6,
  // and the values already there keep their places.
  if (values.size() < count) values.resize(count);
}

// The edit buffer of a record.
std::vector<Variant> ToVariants(const TRecord& record) {
  std::vector<Variant> out;
  out.reserve(record.SlotCount());
  for (size_t slot = 0; slot < record.SlotCount(); ++slot) out.push_back(record.Slot(slot).ToVariant());
  return out;
}

// Compares a field's value with a search value by the rules of Locate.
bool MatchValue(const Variant& value, const Variant& key, TLocateOptions options) {
  // A null or empty key finds only null values, and a null value never matches any other key. Both
  // cases are settled here so that a null is not turned into text and found by an empty string.
  if (key.IsNull() || key.IsEmpty()) return value.IsNull();
  if (value.IsNull()) return false;
  // Text values, and any value once an option is given, are compared as text. With loPartialKey
  // the value is cut to the key's length: "Smith" matches "Smi", while "Sm" stays "Sm" and does
  // not match.
  if (value.IsString() || (options & (loCaseInsensitive | loPartialKey))) {
    AnsiString a = value.ToStr();
    AnsiString b = key.ToStr();
    if (options & loPartialKey) a = a.substr(0, std::min(a.size(), b.size()));
    return (options & loCaseInsensitive) ? AnsiSameText(a, b) : a == b;
  }
  return value == key;
}

}  // namespace

// Pieces are trimmed and empty ones dropped, so "A; B;" gives "A" and "B", and an empty string
// gives an empty list. The loop runs while start equals the size, where substr is still valid and
// yields an empty piece.
std::vector<AnsiString> SplitFieldNames(const AnsiString& names) {
  std::vector<AnsiString> out;
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(';', start);
    if (end == AnsiString::npos) end = names.size();
    AnsiString name = Trim(names.substr(start, end - start));
    if (!name.empty()) out.push_back(name);
    start = end + 1;
  }
  return out;
}

// ---- TFieldDefs

const TFieldDef& TFieldDefs::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return items_[index];
}

TFieldDef& TFieldDefs::Add(const AnsiString& name, TFieldType type, int size, bool required) {
  items_.push_back(TFieldDef{name, type, size, required, {}});
  return items_.back();
}

int TFieldDefs::IndexOf(const AnsiString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(items_[i].Name, name)) return i;
  return -1;
}

const TFieldDef& TFieldDefs::Find(const AnsiString& name) const {
  int i = IndexOf(name);
  if (i < 0) throw EDatabaseError("Field '" + name + "' not found");
  return items_[i];
}

namespace {

// Recurses through nested layouts, so the definition of a data set column carries the definitions
// of its detail columns as children.
std::vector<TFieldDef> DefsOf(const TLayout& layout) {
  std::vector<TFieldDef> defs;
  for (const TColumnDef& c : layout.Columns())
    defs.push_back(TFieldDef{c.Name, c.DataType, c.Size, c.Required, c.Nested ? DefsOf(*c.Nested) : std::vector<TFieldDef>{}});
  return defs;
}

}  // namespace

// ---- TDataSet: creation and destruction

XKV_DEFINE_CLASS(TDataSet, TComponent,
                 meta.Property("Active", &TDataSet::Active, &TDataSet::SetActive)
                     .Property("ReadOnly", &TDataSet::ReadOnly, &TDataSet::SetReadOnly)
                     .Event("BeforeOpen", &TDataSet::BeforeOpen)
                     .Event("AfterOpen", &TDataSet::AfterOpen)
                     .Event("BeforeClose", &TDataSet::BeforeClose)
                     .Event("AfterClose", &TDataSet::AfterClose)
                     .Event("BeforeInsert", &TDataSet::BeforeInsert)
                     .Event("AfterInsert", &TDataSet::AfterInsert)
                     .Event("BeforeEdit", &TDataSet::BeforeEdit)
                     .Event("AfterEdit", &TDataSet::AfterEdit)
                     .Event("BeforePost", &TDataSet::BeforePost)
                     .Event("AfterPost", &TDataSet::AfterPost)
                     .Event("BeforeCancel", &TDataSet::BeforeCancel)
                     .Event("AfterCancel", &TDataSet::AfterCancel)
                     .Event("BeforeDelete", &TDataSet::BeforeDelete)
                     .Event("AfterDelete", &TDataSet::AfterDelete)
                     .Event("BeforeScroll", &TDataSet::BeforeScroll)
                     .Event("AfterScroll", &TDataSet::AfterScroll)
                     .Event("OnNewRecord", &TDataSet::OnNewRecord)
                     .Event("OnCalcFields", &TDataSet::OnCalcFields))

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() = default;

// Destroying is announced first, so that the close below sees IsDestroying and raises no close
// events on an object that is going away. Fields with another owner outlive the data set, so they
// lose their pointer to it and leave the list; its own fields stay for the owner's cleanup.
void TDataSet::BeforeDestruction() {
  TComponent::Destroying();
  if (Active()) SetActive(false);
  SetDataSetField(nullptr);
  for (TField* f : std::vector<TField*>(fields_)) {
    if (f->Owner() == this) continue;
    f->dataSet_ = nullptr;
  }
  fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [&](TField* f) { return f->Owner() != this; }),
                fields_.end());
  // Works on a copy, because detaching a source can change sources_ during the loop.
  for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->SetDataSet(nullptr);
  inherited::BeforeDestruction();
}

void TDataSet::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  std::erase_if(sources_, [component](TDataSource* source) { return source == component; });
  // The field that holds this cursor's rows is going away. The cursor is closed while the pointers
  // are still set, since CloseCursor decides by them what to release, and only then are they
  // cleared.
  if (component == dataSetField_ || component == parentField_) {
    if (Active()) SetActive(false);
    if (dataSetField_ == component) dataSetField_ = nullptr;
    parentField_ = nullptr;
  }
}

[[noreturn]] void TDataSet::DatabaseError(const AnsiString& message) const {
  throw EDatabaseError(Name().empty() ? message : Name() + ": " + message);
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(kClosed);
}

// ---- Fields

TField* TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) DatabaseError("Field index out of range");
  return fields_[index];
}

TField* TDataSet::FindField(const AnsiString& name) const {
  for (TField* f : fields_)
    if (SameText(f->FieldName(), name)) return f;
  return nullptr;
}

TField* TDataSet::FieldByName(const AnsiString& name) const {
  TField* f = FindField(name);
  if (!f) DatabaseError("Field '" + name + "' not found");
  return f;
}

// One name answers the plain value; several answer a variant array in the order of the names. "ID"
// gives the ID itself, "ID;Name" an array of two. SetFieldValues takes values in the same shape.
Variant TDataSet::FieldValues(const AnsiString& fieldNames) const {
  std::vector<AnsiString> names = SplitFieldNames(fieldNames);
  if (names.size() == 1) return FieldByName(names[0])->Value();
  std::vector<Variant> values;
  for (const AnsiString& n : names) values.push_back(FieldByName(n)->Value());
  return VarArrayOf(values);
}

void TDataSet::SetFieldValues(const AnsiString& fieldNames, const Variant& values) {
  std::vector<AnsiString> names = SplitFieldNames(fieldNames);
  if (names.size() == 1) return FieldByName(names[0])->SetValue(values);
  for (size_t i = 0; i < names.size(); ++i)
    FieldByName(names[i])->SetValue(ProtocolPart(values, static_cast<int>(i), "field values"));
}

void TDataSet::AddField(TField* field) {
  if (Active()) DatabaseError(kOpen);
  fields_.push_back(field);
  field->dataSet_ = this;
}

void TDataSet::RemoveField(TField* field) {
  // Losing a persistent field closes an open data set, because its slots were handed out with that
  // field in place. Dynamic fields are exempt.
  if (Active() && !field->dynamic_) SetActive(false);
  fields_.erase(std::remove(fields_.begin(), fields_.end(), field), fields_.end());
  field->dataSet_ = nullptr;
}

void TDataSet::MoveField(TField* field, int index) {
  auto it = std::find(fields_.begin(), fields_.end(), field);
  if (it == fields_.end()) return;
  fields_.erase(it);
  // The limit is taken after the field has left the list. With 4 fields and index 9, FieldCount is
  // now 3, so the field lands at 3, the last place.
  index = std::clamp(index, 0, FieldCount());
  fields_.insert(fields_.begin() + index, field);
  DataEvent(deLayoutChange);
}

// Runs only when there are no fields at all: a single persistent field means that columns without
// a field get none. The dynamic_ mark tells DestroyDynamicFields which fields to free on close.
void TDataSet::CreateFieldsFromLayout() {
  if (!fields_.empty()) return;
  for (const TColumnDef& c : layout_->Columns()) {
    TField* f = CreateField(c.DataType, this);
    f->fieldName_ = c.Name;
    f->dataType_ = c.DataType;
    if (c.Size > 0) f->SetSize(c.Size);
    f->required_ = c.Required;
    f->dynamic_ = true;
    fields_.push_back(f);
    f->dataSet_ = this;
  }
}

// Gives each field its place. Data fields use their column number, and internally calculated ones
// take the record slots after the columns. Calculated and lookup fields are numbered separately,
// as indexes into calcValues_. With 4 columns, two internally calculated fields get slots 4 and 5
// and slotCount_ becomes 6, while the first calculated field gets 0.
void TDataSet::BindFields() {
  slotCount_ = layout_->Count();
  calcCount_ = 0;
  detailFields_.clear();
  for (TField* f : fields_) {
    if (auto* d = dynamic_cast<TDataSetField*>(f)) detailFields_.push_back(d);
    f->column_ = -1;
    switch (f->FieldKind()) {
      case fkData: {
        int col = layout_->IndexOf(f->FieldName());
        if (col < 0) DatabaseError("Field '" + f->FieldName() + "' not found");
        bool nested = layout_->Columns()[col].DataType == ftDataSet;
        // A nested column needs a TDataSetField and every other column must not have one; either
        // mismatch stops the open.
        if (nested != (dynamic_cast<TDataSetField*>(f) != nullptr))
          DatabaseError("Type mismatch for field '" + f->FieldName() + "'");
        f->column_ = col;
        f->slot_ = col;
        if (f->DataType() == ftUnknown) f->SetDataType(layout_->Columns()[col].DataType);
        break;
      }
      case fkInternalCalc: f->slot_ = slotCount_++; break;
      case fkCalculated:
      case fkLookup: f->slot_ = calcCount_++; break;
      // A slot of -1 makes GetFieldValue answer null and SetFieldValue refuse the write.
      default: f->slot_ = -1; break;
    }
  }
  calcValues_.assign(calcCount_, NullVariant);
  calcFor_ = nullptr;
}

void TDataSet::DestroyDynamicFields() {
  // Loops over a copy, since freeing a field can take it out of fields_. Persistent fields survive
  // but lose their slot and column, so they read as null, and a detail under such a field resolves
  // to no list.
  for (TField* f : std::vector<TField*>(fields_)) {
    f->slot_ = -1;
    f->column_ = -1;
    if (f->dynamic_) f->Free();
  }
}

int TDataSet::SlotOf(const AnsiString& fieldName) const {
  TField* f = FieldByName(fieldName);
  // Only values stored in the record can order rows. Calculated and lookup values exist for one
  // row at a time in calcValues_, so a comparison of two records could not read them.
  if (f->FieldKind() != fkData && f->FieldKind() != fkInternalCalc)
    DatabaseError("Field '" + fieldName + "' cannot be used in an index");
  return f->slot_;
}

// ---- The view of the records

TRecordStore* TDataSet::Store() const {
  // A nested cursor climbs to the outermost data set, so all levels draw their change numbers from
  // the one Sequence.
  if (parentField_ && parentField_->DataSet()) return parentField_->DataSet()->Store();
  return store_.get();
}

// The new cursor gets parentField_ but not dataSetField_. This difference is how CloseCursor later
// tells a shared cursor on nested rows from a real detail. The free notification lets Notification
// close the cursor when that field is destroyed.
void TDataSet::ShareRecords(const TDataSet& source) {
  store_ = source.store_;
  layout_ = source.layout_;
  parentField_ = source.parentField_;
  if (parentField_) FreeNotification(parentField_);
}

TDataSet* TDataSet::ParentDataSet() const { return parentField_ ? parentField_->DataSet() : nullptr; }

std::shared_ptr<TRecordList> TDataSet::ResolveList() const {
  // A top-level cursor shows the store's root list; a nested one shows the list inside the
  // master's current record. The master is synchronized first, because its cur_ may be stale, and
  // that call climbs through every level above. The result is null when the master is closed, has
  // no row, or its field is unbound.
  if (!parentField_) return store_ ? store_->Root : nullptr;
  TDataSet* master = parentField_->DataSet();
  if (!master || !master->Active() || parentField_->column_ < 0) return nullptr;
  master->SyncView();
  if (master->cur_ < 0) return nullptr;
  TRecord* r = master->rows_[master->cur_];
  return r->Nested()[master->layout_->NestedOrdinal(parentField_->column_)];
}

std::shared_ptr<TRecordList> TDataSet::CurrentList() const {
  SyncView();
  return viewList_;
}

void TDataSet::SetCur(int row) const {
  // The row number and the record change together. Rebuild relies on curRecord_ to find the same
  // record again after the rows have been filtered or sorted anew, so cur_ should not be set
  // without it. -1 stands for no row.
  cur_ = row;
  curRecord_ = row >= 0 ? rows_[row] : nullptr;
}

void TDataSet::Rebuild(const std::shared_ptr<TRecordList>& list) const {
  // Must be read before viewList_ is replaced below: it decides whether the cursor stays on its
  // record or starts at the top.
  bool sameList = list == viewList_;
  rows_.clear();
  if (list) {
    rows_.reserve(list->Items.size() + 1);
    // A list without changes holds no deleted records, so its records need not be looked at.
    bool deletes = list->Changes != 0;
    for (const auto& r : list->Items)
      if (!deletes || r->Status != rsDeleted) rows_.push_back(r.get());
    if (TRowLess less = RowOrder()) std::sort(rows_.begin(), rows_.end(), less);
  }
  // The row being inserted is not in the list yet, so it has to be put back by hand, at the
  // cursor's old row limited to the new size. With cur_ 5 and 3 rows left it goes to 3, the end.
  int pendingRow = -1;
  if (pending_) {
    pendingRow = std::clamp(cur_, 0, static_cast<int>(rows_.size()));
    rows_.insert(rows_.begin() + pendingRow, pending_.get());
  }
  viewList_ = list;
  viewVersion_ = list ? list->Version : -1;
  // Rows may have changed, so values calculated for the earlier generation no longer count.
  ++const_cast<TDataSet*>(this)->generation_;
  if (pendingRow >= 0) return SetCur(pendingRow);
  // For the same list the cursor follows its record. If that record is gone the row number is
  // kept, limited to the last row: row 7 with 7 rows left becomes 6, and with no rows left it
  // becomes -1.
  if (sameList) {
    auto it = std::find(rows_.begin(), rows_.end(), curRecord_);
    if (it != rows_.end()) return SetCur(static_cast<int>(it - rows_.begin()));
    return SetCur(std::min(cur_, static_cast<int>(rows_.size()) - 1));
  }
  SetCur(rows_.empty() ? -1 : 0);
  bof_ = true;
  eof_ = rows_.empty();
}

void TDataSet::ViewUpdated() {
  // For callers that have already brought rows_ in line with the list themselves. It adopts the
  // list's version so that SyncView skips the full rebuild; calling it with rows_ out of line
  // would hide the difference.
  viewVersion_ = viewList_ ? viewList_->Version : -1;
  ++generation_;
}

int TDataSet::ReorderRow(int row) {
  // Moves one changed row to its place by binary search, and answers its new position. All the
  // other rows must already be in order. Without an index the rank decides. Keys 10 20 30 15 with
  // row 3 become 10 15 20 30 and the answer is 1.
  TRowLess less = RowOrder();
  if (!less) less = [](const TRecord* a, const TRecord* b) { return a->Rank < b->Rank; };
  auto at = rows_.begin() + row;
  TRecord* r = *at;
  if (row > 0 && less(r, at[-1])) {
    auto to = std::upper_bound(rows_.begin(), at, r, less);
    std::rotate(to, at, at + 1);
    return static_cast<int>(to - rows_.begin());
  }
  if (at + 1 != rows_.end() && less(at[1], r)) {
    // Moving down closes the gap the row leaves, hence the minus one. Keys 50 20 30 with row 0:
    // the search ends at 3, the rows become 20 30 50 and the answer is 2.
    auto to = std::lower_bound(at + 1, rows_.end(), r, less);
    std::rotate(at, at + 1, to);
    return static_cast<int>(to - rows_.begin()) - 1;
  }
  return row;
}

int TDataSet::PendingRow() const {
  if (!pending_) return -1;
  // The pending row is normally the current one, so this avoids the search through all rows.
  if (cur_ >= 0 && cur_ < static_cast<int>(rows_.size()) && rows_[cur_] == pending_.get()) return cur_;
  auto it = std::find(rows_.begin(), rows_.end(), pending_.get());
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

void TDataSet::SyncView() const {
  // Reads go through here, so it must be cheap when nothing has changed: the same list at the same
  // version returns at once. Otherwise the rows are rebuilt. display_ is dropped first, because
  // its row number may now mean another record.
  if (!Active() && state_ != dsOpening) return;
  std::shared_ptr<TRecordList> list = ResolveList();
  if (list == viewList_ && (!list || list->Version == viewVersion_)) return;
  const_cast<TDataSet*>(this)->display_ = -1;
  Rebuild(list);
}

void TDataSet::RefreshView() {
  // Spoils the remembered version so that SyncView rebuilds even when the list itself reports no
  // change, as after a new sort order.
  viewVersion_ = -2;
  SyncView();
}

const std::vector<TRecord*>& TDataSet::Rows() const {
  SyncView();
  return rows_;
}

TRecordPtr TDataSet::CurrentRecord() const {
  SyncView();
  return cur_ >= 0 ? TRecordPtr(rows_[cur_]) : nullptr;
}

int TDataSet::RowOf(const TRecord* record) const {
  SyncView();
  // A null record ends here too when nothing is pending, and gets -1.
  if (record == pending_.get()) return PendingRow();
  if (!pending_ && !RowOrder()) {
    // The natural order keeps the rows by rank.
    auto it = std::lower_bound(rows_.begin(), rows_.end(), record->Rank,
                               [](const TRecord* r, std::uint64_t rank) { return r->Rank < rank; });
    return it != rows_.end() && *it == record ? static_cast<int>(it - rows_.begin()) : -1;
  }
  auto it = std::find(rows_.begin(), rows_.end(), record);
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

void TDataSet::MoveToRow(int row) {
  // Moves the cursor silently: no scroll events, no notice to data sources or details. The caller
  // has to send those.
  SyncView();
  SetCur(row);
  display_ = -1;
  bof_ = eof_ = rows_.empty();
}

bool TDataSet::SeekRow(const std::function<int()>& find) {
  // The common path of a search. An open edit is posted or cancelled, then all rows are fetched,
  // because find sees only rows that have arrived. When find answers a negative row the cursor,
  // bof_ and eof_ stay as they were and AfterScroll is not raised, although BeforeScroll was.
  CheckBrowseMode();
  DoEvent(BeforeScroll);
  FetchAllOnDemand();
  SyncView();
  int row = find();
  if (row < 0) return false;
  SetCur(row);
  display_ = -1;
  bof_ = eof_ = false;
  DataEvent(deDataSetChange);
  NotifyDetails();
  DoEvent(AfterScroll);
  return true;
}

void TDataSet::RowsAppended(Int64 version, size_t first) {
  // Adds rows without a rebuild, which is valid only if the view was built from the given version
  // and has no pending row. Otherwise nothing is done here, and the next SyncView can rebuild from
  // the list.
  if (!viewList_ || viewVersion_ != version || pending_) return;
  auto start = static_cast<std::ptrdiff_t>(rows_.size());
  const auto& items = viewList_->Items;
  for (size_t i = first; i < items.size(); ++i)
    if (items[i]->Status != rsDeleted) rows_.push_back(items[i].get());
  if (TRowLess less = RowOrder()) {
    // Only the new tail is sorted and then merged with the rows already in order, which spares
    // sorting the whole view for each packet. The cursor is then looked up again, as rows may have
    // been merged in before it.
    std::sort(rows_.begin() + start, rows_.end(), less);
    std::inplace_merge(rows_.begin(), rows_.begin() + start, rows_.end(), less);
    if (cur_ >= 0) SetCur(RowOf(curRecord_));
  }
  ViewUpdated();
}

void TDataSet::RowsChanged(bool resync) {
  if (resync) RefreshView();
  else SyncView();
  if (resync) bof_ = eof_ = rows_.empty();
  else if (!rows_.empty()) eof_ = false;
  DataEvent(deDataSetChange);
  NotifyDetails();
}

// ---- Field values

TRecord* TDataSet::ActiveRecordPtr() const {
  SyncView();
  // display_ lets FindRow and Lookup read the fields of another row without moving the cursor;
  // while it is negative the cursor's row counts.
  int row = display_ >= 0 ? display_ : cur_;
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[row] : nullptr;
}

Variant TDataSet::GetFieldValue(const TField* field) const {
  if (!Active() || field->slot_ < 0) return NullVariant;
  switch (field->FieldKind()) {
    case fkCalculated:
    case fkLookup:
      // While the calculation itself runs, a calculated field answers what has been filled in so
      // far. Starting another calculation from here would recurse.
      if (state_ != dsCalcFields) CalculateFields();
      return calcValues_[field->slot_];
    case fkAggregate: return NullVariant;
    default: break;
  }
  TRecord* r = ActiveRecordPtr();
  if (!r) return NullVariant;
  // The edit buffer while editing, also while fields are calculated for the edited row.
  size_t slot = static_cast<size_t>(field->slot_);
  if (!editBuffer_.empty() && display_ < 0) return slot < editBuffer_.size() ? editBuffer_[slot] : NullVariant;
  return r->Slot(slot).ToVariant();
}

Variant TDataSet::GetOldValue(const TField* field) const {
  TRecord* r = ActiveRecordPtr();
  if (!r || field->column_ < 0) return field->Value();
  // A record the server has not seen has no earlier value.
  if (r == pending_.get() || r->Status == rsInserted) return NullVariant;
  return r->Original()[field->column_].ToVariant();
}

Variant TDataSet::GetNewValue(const TField* field) const {
  TRecord* r = ActiveRecordPtr();
  if (!r || field->column_ < 0) return field->Value();
  Variant value = field->Value();
  if (r->Status == rsInserted || r == pending_.get()) return value;
  Variant old = r->Original()[field->column_].ToVariant();
  // Unassigned tells the caller that the field was not changed, as distinct from a change to null.
  // Old 5 and now 5 gives Unassigned; old 5 and now null gives null. A null equals only another
  // null.
  bool same = old.IsNull() || value.IsNull() ? old.IsNull() == value.IsNull() : old == value;
  return same ? Unassigned : value;
}

void TDataSet::SetFieldValue(TField* field, const Variant& value) {
  TFieldKind kind = field->FieldKind();
  if (state_ == dsCalcFields && (kind == fkCalculated || kind == fkLookup)) {
    calcValues_[field->slot_] = value;
    return;
  }
  if (state_ != dsEdit && state_ != dsInsert) DatabaseError(kNotEditing);
  if (field->ReadOnly()) throw EDatabaseError("Field '" + field->DisplayName() + "' cannot be modified");
  if (field->slot_ < 0) throw EDatabaseError("Field '" + field->DisplayName() + "' cannot be modified");
  if (kind == fkCalculated || kind == fkLookup) {
    calcValues_[field->slot_] = value;
  } else if (state_ == dsEdit) {
    EnsureSlots(editBuffer_, field->slot_ + 1);
    Variant old = std::exchange(editBuffer_[field->slot_], value);
    ValidateWrite(field, [&] { editBuffer_[field->slot_] = std::move(old); });
  } else {
    TStoredValue& cell = pending_->MutableSlot(field->slot_);
    TStoredValue old = std::exchange(cell, TStoredValue(value));
    ValidateWrite(field, [&] { pending_->MutableSlot(field->slot_) = std::move(old); });
  }
  // A new generation makes the calculated fields of the row be worked out again on their next
  // read, before controls and handlers look at them.
  ++generation_;
  DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
  field->Change();
}

template <typename Undo>
void TDataSet::ValidateWrite(TField* field, Undo undo) {
  // The new value is already stored while Validate runs, so code called from there reads it. If
  // validation raises, undo restores the old value and modified_ keeps its state.
  try {
    field->Validate();
  } catch (...) {
    undo();
    throw;
  }
  modified_ = true;
}

void TDataSet::CalculateFields() const {
  TRecord* r = ActiveRecordPtr();
  // The results are kept for one record at one generation. Reading ten calculated fields of a row
  // computes them once; moving to another row or changing a field computes them again.
  if (calcFor_ == r && calcGeneration_ == generation_) return;
  calcFor_ = r;
  calcGeneration_ = generation_;
  std::fill(calcValues_.begin(), calcValues_.end(), NullVariant);
  if (!r) return;
  auto* self = const_cast<TDataSet*>(this);
  TDataSetState saved = self->SetTempState(dsCalcFields);
  try {
    // Lookups are filled before OnCalcFields, so the handler can use their results. A lookup whose
    // data set is closed stays null.
    for (TField* f : fields_)
      if (f->FieldKind() == fkLookup && f->LookupDataSet() && f->LookupDataSet()->Active())
        calcValues_[f->slot_] =
            f->LookupDataSet()->Lookup(f->LookupKeyFields, FieldValues(f->KeyFields), f->LookupResultField);
    if (OnCalcFields) OnCalcFields(self);
  } catch (...) {
    self->RestoreState(saved);
    throw;
  }
  self->RestoreState(saved);
}

TDataSetState TDataSet::SetTempState(TDataSetState state) {
  // Unlike SetState this sends no event and leaves modified_ alone, so that calculating a row in
  // the middle of an edit goes unnoticed. Pair it with RestoreState, also when an exception
  // passes.
  TDataSetState saved = state_;
  state_ = state;
  return saved;
}

// ---- Opening and closing

void TDataSet::InternalOpen() {
  if (!store_ || !layout_) DatabaseError("Missing data provider or data packet");
}

void TDataSet::SetActive(bool value) {
  if (value == Active()) return;
  if (value) {
    DoEvent(BeforeOpen);
    try {
      OpenCursor();
    } catch (...) {
      // CloseCursor clears whatever a failed open has set up, so a later attempt starts afresh. No
      // close events are raised, as the data set never became active.
      CloseCursor();
      state_ = dsInactive;
      throw;
    }
    SetState(dsBrowse);
    DoEvent(AfterOpen);
    if (!IsEmpty()) DoEvent(AfterScroll);
  } else {
    bool events = !IsDestroying();
    if (events) DoEvent(BeforeClose);
    // Details close first, while this data set is still active: their rows lie inside its records,
    // which CloseCursor lets go.
    CloseDetails();
    SetState(dsInactive);
    CloseCursor();
    if (events) DoEvent(AfterClose);
  }
}

void TDataSet::OpenCursor() {
  state_ = dsOpening;
  // The records come from one of three places: the master's nested column, a store shared earlier
  // through ShareRecords, or InternalOpen. For a nested data set the master must be open and the
  // field bound, because the layout is taken from its column.
  if (dataSetField_) {
    TDataSet* master = dataSetField_->DataSet();
    if (!master) DatabaseError("Missing data set field");
    master->CheckActive();
    if (dataSetField_->column_ < 0) DatabaseError("Field '" + dataSetField_->FieldName() + "' is not bound");
    layout_ = master->layout_->Columns()[dataSetField_->column_].Nested;
    parentField_ = dataSetField_;
  } else if (!parentField_ && !(store_ && layout_)) {
    InternalOpen();
  }
  fieldDefs_.Assign(DefsOf(*layout_));
  CreateFieldsFromLayout();
  BindFields();
  // With no remembered list or row, Rebuild treats the list as a new one and starts on its first
  // row.
  viewList_.reset();
  cur_ = -1;
  curRecord_ = nullptr;
  Rebuild(ResolveList());
}

void TDataSet::CloseCursor() {
  InternalClose();
  pending_.reset();
  insertBefore_.reset();
  editBuffer_.clear();
  editSnapshot_.clear();
  rows_.clear();
  viewList_.reset();
  viewVersion_ = -1;
  SetCur(-1);
  display_ = -1;
  bof_ = eof_ = true;
  modified_ = false;
  // Dropping the store sends the next top-level open through InternalOpen again. A cursor that got
  // its parentField_ from ShareRecords keeps its store.
  if (!parentField_ || dataSetField_) store_.reset();
  detailFields_.clear();
  DestroyDynamicFields();
}

std::vector<TDataSet*> TDataSet::Details() const {
  // Built as a separate list, so callers can close or change details while looping over it. Closed
  // details are left out.
  std::vector<TDataSet*> out;
  for (TDataSetField* d : detailFields_)
    if (d->nested_ && d->nested_->Active()) out.push_back(d->nested_);
  return out;
}

void TDataSet::CloseDetails() {
  for (TDataSet* d : Details()) d->SetActive(false);
}

// ---- State

void TDataSet::SetState(TDataSetState state) {
  // Staying in the same state also leaves modified_ untouched, which is why Delete clears the flag
  // itself.
  if (state_ == state) return;
  state_ = state;
  modified_ = false;
  DataEvent(deUpdateState);
}

void TDataSet::DataEvent(TDataEvent event, std::intptr_t info) {
  // Details settle their edits before this data set does, and they do so even while controls are
  // disabled.
  if (event == deCheckBrowseMode)
    for (TDataSet* d : Details()) d->CheckBrowseMode();
  if (disableCount_ == 0) {
    for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->DataEvent(event, info);
  } else if ((event == deUpdateState && state_ == dsInactive) || event == deLayoutChange) {
    // While controls are disabled, events are dropped. A close or a layout change is remembered,
    // because a plain data refresh on enabling would not be enough.
    enableEvent_ = deLayoutChange;
  }
}

void TDataSet::DisableControls() {
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  // Calls nest: two disables need two enables. The last one sends a single catch-up: the state if
  // it differs, then the remembered event if the data set was open at the start and is still open.
  if (--disableCount_ > 0) return;
  if (disableState_ != state_) DataEvent(deUpdateState);
  if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_);
}

void TDataSet::EnableConstraints() {
  if (constraintsDisabled_ > 0) --constraintsDisabled_;
}

void TDataSet::AddDataSource(TDataSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

// ---- Navigation

int TDataSet::RecordCount() const {
  CheckActive();
  SyncView();
  // A row being inserted is not counted until it is posted: three posted rows and one pending
  // still give 3.
  return static_cast<int>(rows_.size()) - (pending_ ? 1 : 0);
}

int TDataSet::RecNo() const {
  CheckActive();
  SyncView();
  int row = display_ >= 0 ? display_ : cur_;
  // Numbers start at 1 and skip the pending row, which itself answers -1. With rows A, pending, B,
  // the record B at index 2 has number 2.
  if (row < 0 || rows_[row] == pending_.get()) return -1;
  bool pendingBefore = pending_ && PendingRow() < row;
  return row + (pendingBefore ? 0 : 1);
}

void TDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  if (value < 1 || value > RecordCount() || value == RecNo()) return;
  DoEvent(BeforeScroll);
  SetCur(value - 1);
  display_ = -1;
  bof_ = eof_ = false;
  DataEvent(deDataSetChange);
  NotifyDetails();
  DoEvent(AfterScroll);
}

void TDataSet::First() {
  CheckBrowseMode();
  DoEvent(BeforeScroll);
  SyncView();
  SetCur(rows_.empty() ? -1 : 0);
  display_ = -1;
  bof_ = true;
  eof_ = rows_.empty();
  DataEvent(deDataSetChange);
  NotifyDetails();
  DoEvent(AfterScroll);
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoEvent(BeforeScroll);
  // The last row is known only once everything has been fetched.
  FetchAllOnDemand();
  SyncView();
  SetCur(static_cast<int>(rows_.size()) - 1);
  display_ = -1;
  eof_ = true;
  bof_ = rows_.empty();
  DataEvent(deDataSetChange);
  NotifyDetails();
  DoEvent(AfterScroll);
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  DoEvent(BeforeScroll);
  SyncView();
  // Fetches a packet when the cursor stands on the last fetched row. The row count is checked
  // again afterwards, because a packet may bring no visible row.
  auto hasNext = [this] {
    if (cur_ + 1 < static_cast<int>(rows_.size())) return true;
    if (!FetchMoreOnDemand()) return false;
    SyncView();
    return cur_ + 1 < static_cast<int>(rows_.size());
  };
  int moved = 0;
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    bof_ = eof_ = false;
    // eof_ is set only by trying to step past the last row, not by reaching it. On the second of 3
    // rows, MoveBy(5) moves one row, fails on the next, sets eof_ and answers 1. Backward moves
    // answer a negative count.
    for (; distance > 0; --distance, ++moved) {
      if (!hasNext()) {
        eof_ = true;
        break;
      }
      SetCur(cur_ + 1);
    }
    for (; distance < 0; ++distance, --moved) {
      if (cur_ <= 0) {
        bof_ = true;
        break;
      }
      SetCur(cur_ - 1);
    }
    display_ = -1;
    DataEvent(deDataSetScroll, moved);
    if (moved) NotifyDetails();
    DoEvent(AfterScroll);
  }
  return moved;
}

// ---- Details

void TDataSet::NotifyDetails() {
  for (TDataSet* d : Details()) d->ParentChanged();
}

void TDataSet::ParentChanged() {
  std::shared_ptr<TRecordList> list = ResolveList();
  // The master sends this for many events. If it still points to the same unchanged list, an edit
  // in progress here must survive, so nothing happens.
  if (list == viewList_ && (!list || list->Version == viewVersion_)) return;
  // The edit belongs to the previous list, so it is cancelled before SyncView switches the rows.
  // The change is then passed down to this data set's own details.
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
  SyncView();
  DataEvent(deDataSetChange);
  NotifyDetails();
  DoEvent(AfterScroll);
}

void TDataSet::CheckParentState() {
  TDataSet* master = ParentDataSet();
  if (!master) return;
  master->CheckActive();
  // A detail changes only while its master is in edit or insert mode, because the master's Cancel
  // restores the detail lines from its snapshot. Edit repeats this check, so the request climbs to
  // the outermost master.
  if (master->state_ != dsEdit && master->state_ != dsInsert) master->Edit();
}

void TDataSet::ChildChanged() {
  // Marks the master as modified even if none of its own fields changed. Otherwise its
  // CheckBrowseMode would cancel instead of post and the new detail lines would be lost.
  if (TDataSet* master = ParentDataSet()) master->modified_ = true;
}

// ---- Editing

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset");
}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  CheckActive();
  // Editing an empty data set starts an insert.
  if (RecordCount() == 0) return Insert();
  CheckBrowseMode();
  CheckCanModify();
  DoEvent(BeforeEdit);
  CheckParentState();
  // The handlers and the master's switch to edit mode may have changed the rows, so the view is
  // synchronized before cur_ is used.
  SyncView();
  TRecord* r = rows_[cur_];
  editBuffer_ = ToVariants(*r);
  EnsureSlots(editBuffer_, slotCount_);
  // The edit buffer does not protect nested lists, which details change in place. The snapshot is
  // what Cancel puts back.
  if (layout_->NestedCount()) editSnapshot_ = SnapshotNested(*r);
  display_ = -1;
  SetState(dsEdit);
  DataEvent(deRecordChange);
  DoEvent(AfterEdit);
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoEvent(BeforeInsert);
  CheckParentState();
  SyncView();
}

void TDataSet::StartInsert(int row) {
  // The new record stands only in rows_, not in the list, until CommitInsert. Details are told at
  // once, so that they show the lines of the new record and not those of the row before.
  pending_ = NewRecord(layout_);
  rows_.insert(rows_.begin() + row, pending_.get());
  SetCur(row);
  display_ = -1;
  NotifyDetails();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoEvent(OnNewRecord);
  } catch (...) {
    // If OnNewRecord raises, the row is taken out again, unless the handler had already posted or
    // cancelled it.
    if (state_ == dsInsert) {
      DropPending();
      SetState(dsBrowse);
      DataEvent(deDataSetChange);
      NotifyDetails();
    }
    throw;
  }
  // Defaults set in OnNewRecord do not count as input, so leaving the row untouched makes
  // CheckBrowseMode cancel it.
  modified_ = false;
  DataEvent(deDataSetChange);
  DoEvent(AfterInsert);
}

void TDataSet::Insert() {
  BeginInsertAppend();
  int row = std::max(cur_, 0);
  // The neighbour is remembered as a record, not as a row number, so that it still marks the right
  // place if rows shift before the post.
  insertBefore_ = cur_ >= 0 ? TRecordPtr(rows_[cur_]) : nullptr;
  StartInsert(row);
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  insertBefore_.reset();
  StartInsert(static_cast<int>(rows_.size()));
  bof_ = false;
  eof_ = true;
  EndInsertAppend();
}

void TDataSet::DropPending() {
  int row = PendingRow();
  if (row >= 0) rows_.erase(rows_.begin() + row);
  else row = static_cast<int>(rows_.size());
  pending_.reset();
  insertBefore_.reset();
  // The cursor goes to the row that followed the dropped one, or to the last. An insert at row 2
  // returns to the record that was there; an append after 4 rows returns to row 3.
  SetCur(std::min(row, static_cast<int>(rows_.size()) - 1));
}

void TDataSet::UpdateRecord() {
  if (state_ != dsEdit && state_ != dsInsert && state_ != dsSetKey && state_ != dsCalcFields) DatabaseError(kNotEditing);
  DataEvent(deUpdateRecord);
}

void TDataSet::CheckRequiredFields() {
  for (TField* f : fields_)
    if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->IsNull()) {
      f->FocusControl();
      throw EDatabaseError("Field '" + f->DisplayName() + "' must have a value");
    }
}

void TDataSet::CommitInsert() {
  std::shared_ptr<TRecordList> list = ResolveList();
  if (!list) DatabaseError("Cannot perform this operation on a closed dataset");
  // Has to be read before Touch changes the version: it tells whether rows_ still matches the list
  // and can be adjusted instead of rebuilt.
  bool inStep = list == viewList_ && list->Version == viewVersion_;
  int row = PendingRow();
  // Emptying pending_ here matters for the rebuild below, which would otherwise add the record a
  // second time, once from the list and once as pending.
  TRecordPtr r = std::move(pending_);
  r->Status = rsInserted;
  r->ChangeSeq = ++Store()->Sequence;
  InsertRecord(list, r, insertBefore_.get());
  insertBefore_.reset();
  LogChange(*list, *r);
  list->Touch();
  if (inStep && row >= 0) {
    SetCur(ReorderRow(row));
    ViewUpdated();
    return;
  }
  // Rebuild looks for curRecord_, so this puts the cursor on the new record wherever the order
  // places it.
  curRecord_ = r.get();
  RefreshView();
}

void TDataSet::CommitEdit() {
  TRecord* r = rows_[cur_];
  int columns = layout_->Count();
  // An edit that leaves every column the same is not logged as a change. A different variant type
  // counts as a change even if the values look alike. MarkModified is called while the record
  // still holds its old values, before the copy below.
  for (int c = 0; c < columns; ++c) {
    Variant a = r->Columns()[c].ToVariant();
    const Variant& b = editBuffer_[c];
    bool same = a.IsNull() || b.IsNull() ? a.IsNull() == b.IsNull() : a.VarType() == b.VarType() && a.Identical(b);
    if (!same) {
      MarkModified(*viewList_, *r, Store()->Sequence);
      break;
    }
  }
  for (size_t slot = 0; slot < editBuffer_.size(); ++slot) r->MutableSlot(slot) = TStoredValue(editBuffer_[slot]);
  editBuffer_.clear();
  editSnapshot_.clear();
  bool inStep = viewList_->Version == viewVersion_;
  viewList_->Touch();
  if (!inStep) return RefreshView();
  SetCur(ReorderRow(cur_));
  ViewUpdated();
}

void TDataSet::Post() {
  // The order matters: controls hand in their values, details post theirs, and BeforePost may fill
  // in fields before the required ones are checked. An exception in any of these leaves the edit
  // open with its input intact.
  UpdateRecord();
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode);
  DoEvent(BeforePost);
  CheckRequiredFields();
  if (state_ == dsInsert) CommitInsert();
  else CommitEdit();
  SetState(dsBrowse);
  bof_ = eof_ = rows_.empty();
  DataEvent(deDataSetChange);
  NotifyDetails();
  ChildChanged();
  DoEvent(AfterPost);
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  // Details cancel first, while the nested lists they work on are still in place; RestoreSnapshot
  // then replaces those lists.
  for (TDataSet* d : Details()) d->Cancel();
  DoEvent(BeforeCancel);
  if (state_ == dsInsert) {
    DropPending();
  } else {
    editBuffer_.clear();
    RestoreSnapshot(editSnapshot_);
    editSnapshot_.clear();
  }
  SetState(dsBrowse);
  SyncView();
  bof_ = eof_ = rows_.empty();
  DataEvent(deDataSetChange);
  NotifyDetails();
  DoEvent(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  // A row that was never posted is removed by cancelling the insert.
  if (state_ == dsInsert || state_ == dsSetKey) return Cancel();
  if (RecordCount() == 0) DatabaseError("Cannot perform this operation on an empty dataset");
  CheckCanModify();
  CheckParentState();
  DataEvent(deCheckBrowseMode);
  DoEvent(BeforeDelete);
  DoEvent(BeforeScroll);
  for (TDataSet* d : Details()) d->Cancel();
  editBuffer_.clear();
  editSnapshot_.clear();
  SyncView();
  std::shared_ptr<TRecordList> list = viewList_;
  // Holds the record while it leaves the list, since rows_ has only plain pointers.
  TRecordPtr r(rows_[cur_]);
  int row = cur_;
  // A record inserted locally disappears without trace, as the server never knew it. Any other
  // stays in the list marked as deleted, so that the change log still has it, and Rebuild hides
  // it.
  if (r->Status == rsInserted) RemoveRecord(*list, *r);
  else MarkDeleted(*list, *r, Store()->Sequence);
  list->Touch();
  rows_.erase(rows_.begin() + row);
  SetCur(std::min(row, static_cast<int>(rows_.size()) - 1));
  ViewUpdated();
  SetState(dsBrowse);
  modified_ = false;
  bof_ = eof_ = rows_.empty();
  DataEvent(deDataSetChange);
  NotifyDetails();
  ChildChanged();
  DoEvent(AfterDelete);
  DoEvent(AfterScroll);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode);
  if (state_ != dsEdit && state_ != dsInsert) return;
  // Controls may still hold input, and writing it to the fields can set modified_, so this comes
  // before the choice between posting and cancelling.
  UpdateRecord();
  if (modified_) Post();
  else Cancel();
}

// ---- Bookmarks

TBookmark TDataSet::GetBookmark() const {
  // A bookmark holds a weak reference to the record, not a row number. It survives sorting and
  // inserts, and does not keep a removed record alive.
  TRecord* r = Active() ? ActiveRecordPtr() : nullptr;
  return r ? TBookmark{TRecordWeakPtr(r)} : TBookmark();
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
  TRecordPtr r = bookmark.Record.lock();
  return Active() && r && r->Status != rsDeleted && RowOf(r.get()) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  CheckBrowseMode();
  DoEvent(BeforeScroll);
  TRecordPtr r = bookmark.Record.lock();
  int row = r ? RowOf(r.get()) : -1;
  if (row < 0) DatabaseError("Record not found");
  SetCur(row);
  display_ = -1;
  bof_ = eof_ = false;
  DataEvent(deDataSetChange);
  NotifyDetails();
  DoEvent(AfterScroll);
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
  TRecordPtr ra = a.Record.lock();
  TRecordPtr rb = b.Record.lock();
  // A bookmark whose record is gone or not shown counts as row -1, before all rows; two such
  // bookmarks compare as equal.
  int ia = ra ? RowOf(ra.get()) : -1;
  int ib = rb ? RowOf(rb.get()) : -1;
  return ia < ib ? -1 : ia > ib ? 1 : 0;
}

// ---- Searching

int TDataSet::FindRow(const std::vector<int>& fieldIndexes, const std::vector<Variant>& values,
                      TLocateOptions options) const {
  SyncView();
  int savedDisplay = display_;
  auto* self = const_cast<TDataSet*>(this);
  int found = -1;
  for (int row = 0; row < static_cast<int>(rows_.size()) && found < 0; ++row) {
    if (rows_[row] == pending_.get()) continue;
    // Fields are read through display_, so calculated and lookup fields can be searched as well
    // and the cursor stays put. The pending row is skipped.
    self->display_ = row;
    bool match = true;
    for (size_t i = 0; i < fieldIndexes.size() && match; ++i)
      match = MatchValue(fields_[fieldIndexes[i]]->Value(), values[i], options);
    if (match) found = row;
  }
  self->display_ = savedDisplay;
  return found;
}

namespace {

void SearchKeys(const TDataSet& ds, const AnsiString& keyFields, const Variant& keyValues, std::vector<int>& indexes,
                std::vector<Variant>& values) {
  std::vector<AnsiString> names = SplitFieldNames(keyFields);
  for (const AnsiString& n : names) indexes.push_back(ds.FieldByName(n)->Index());
  // A single field takes the value as it is, but a one-element array is unpacked: for "ID", both 7
  // and an array holding 7 search for 7. Several fields take one array element each.
  if (names.size() == 1 && !(keyValues.IsArray() && ProtocolCount(keyValues, "key values") == 1)) {
    values.push_back(keyValues);
    return;
  }
  for (size_t i = 0; i < names.size(); ++i) values.push_back(ProtocolPart(keyValues, static_cast<int>(i), "key values"));
}

}  // namespace

bool TDataSet::Locate(const AnsiString& keyFields, const Variant& keyValues, TLocateOptions options) {
  std::vector<int> indexes;
  std::vector<Variant> values;
  // Unknown field names raise here, before any edit is posted or row fetched.
  SearchKeys(*this, keyFields, keyValues, indexes, values);
  return SeekRow([&] { return FindRow(indexes, values, options); });
}

Variant TDataSet::Lookup(const AnsiString& keyFields, const Variant& keyValues, const AnsiString& resultFields) {
  CheckBrowseMode();
  std::vector<int> indexes;
  std::vector<Variant> values;
  SearchKeys(*this, keyFields, keyValues, indexes, values);
  FetchAllOnDemand();
  int row = FindRow(indexes, values, 0);
  if (row < 0) return NullVariant;
  int saved = display_;
  // Reads the result from the found row without moving the cursor or raising scroll events.
  // display_ is restored on failure too, as otherwise later reads would show the wrong row.
  display_ = row;
  Variant result;
  try {
    result = FieldValues(resultFields);
  } catch (...) {
    display_ = saved;
    throw;
  }
  display_ = saved;
  return result;
}

// ---- Nested data sets

void TDataSet::SetDataSetField(TDataSetField* field) {
  if (field == dataSetField_) return;
  if (Active()) DatabaseError(kOpen);
  if (field && field->DataSet() == this) DatabaseError("Circular references are not permitted");
  if (dataSetField_) {
    dataSetField_->nested_ = nullptr;
    RemoveFreeNotification(dataSetField_);
  }
  dataSetField_ = field;
  parentField_ = field;
  if (field) {
    // A field serves one nested data set at a time, so the previous one is detached. That call
    // raises if the previous one is still open.
    if (field->nested_) field->nested_->SetDataSetField(nullptr);
    field->nested_ = this;
    FreeNotification(field);
  }
}

// ---- TDataSetField

XKV_DEFINE_CLASS(TDataSetField, TObjectField)

TDataSetField::TDataSetField(TComponent* owner) : TObjectField(owner, ftDataSet) {}

AnsiString TDataSetField::GetText(bool) const { return "(DATASET)"; }

Variant TDataSetField::Coerce(const Variant&) const {
  // Raises for every value: nested rows are changed through the nested data set, not by assigning
  // to the field.
  throw EDatabaseError("Field '" + DisplayName() + "' cannot be modified");
}

}  // namespace xkv
