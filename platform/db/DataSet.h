// TDataSet: a cursor over in-memory records with the original class library's state machine
// (browse, edit, insert), navigation with BOF/EOF, editing through record buffers, the events around
// every step, bookmarks, searching, nested detail data sets that follow their master, and the
// notifications to data sources. TCustomClientDataSet (ClientDataSet.h) fills it from providers and
// adds the change-log operations and indexes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/db/Field.h"
#include "platform/db/RecordStore.h"

namespace xkv {

class TDataSource;
class TDataSetField;

enum TDataSetState {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue, dsCurValue,
  dsBlockRead, dsInternalCalc, dsOpening
};

enum TDataEvent {
  deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange, deUpdateRecord, deUpdateState,
  deCheckBrowseMode, dePropertyChange, deFieldListChange, deFocusControl, deParentScroll
};

enum TLocateOption : int { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

// The names of a ";"-separated field list, trimmed, empty entries left out.
std::vector<AnsiString> SplitFieldNames(const AnsiString& names);

using TDataSetNotifyEvent = TEvent<TDataSet*>;

// A position that survives changes of the order: the record itself.
struct TBookmark {
  TRecordWeakPtr Record;
  bool Assigned() const { return !Record.expired(); }
};

// The definition of a column before or after opening.
struct TFieldDef {
  AnsiString Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  bool Required = false;
  std::vector<TFieldDef> ChildDefs;
};

class TFieldDefs {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  const TFieldDef& Items(int index) const;
  TFieldDef& Add(const AnsiString& name, TFieldType type, int size = 0, bool required = false);
  int IndexOf(const AnsiString& name) const;
  // The definition; raises EDatabaseError "Field 'X' not found".
  const TFieldDef& Find(const AnsiString& name) const;
  void Clear() { items_.clear(); }
  const std::vector<TFieldDef>& List() const { return items_; }
  void Assign(std::vector<TFieldDef> defs) { items_ = std::move(defs); }

private:
  std::vector<TFieldDef> items_;
};

class TDataSet : public TComponent {
  XKV_CLASS(TDataSet, TComponent)
public:
  explicit TDataSet(TComponent* owner);
  ~TDataSet() override;
  void BeforeDestruction() override;

  // ---- Opening and state
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return state_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool CanModify() const { return Active() && !readOnly_; }
  // A field was written since the record entered edit or insert state (not counting OnNewRecord), or
  // a detail line changed.
  bool Modified() const { return modified_; }

  // ---- Fields
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField* Fields(int index) const;
  const std::vector<TField*>& FieldList() const { return fields_; }
  // The field; raises EDatabaseError "<name>: Field 'X' not found".
  TField* FieldByName(const AnsiString& name) const;
  TField* FindField(const AnsiString& name) const;
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  // Values of ";"-separated fields: one value, or an array for several.
  Variant FieldValues(const AnsiString& fieldNames) const;
  void SetFieldValues(const AnsiString& fieldNames, const Variant& values);

  // ---- Navigation. BOF after First and after Prior at the first row; EOF after Last and after Next at
  // the last row; both on an empty data set.
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  int MoveBy(int distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  // Number of the current row counted from 1; -1 when empty or while a new row is being inserted.
  int RecNo() const;
  void SetRecNo(int value);
  int RecordCount() const;
  bool IsEmpty() const { return !Active() || RecordCount() == 0; }

  // ---- Editing
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  // Deletes the current row; the next row (or the new last) becomes current.
  void Delete();
  // Posts a modified record, cancels an unmodified one.
  void CheckBrowseMode();
  // Lets the controls write their pending edits into the fields.
  void UpdateRecord();

  // ---- Bookmarks
  TBookmark GetBookmark() const;
  void GotoBookmark(const TBookmark& bookmark);
  bool BookmarkValid(const TBookmark& bookmark) const;
  void FreeBookmark(TBookmark& bookmark) { bookmark = TBookmark(); }
  int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

  // ---- Searching. Key fields are separated by ";"; several values come as a variant array.
  bool Locate(const AnsiString& keyFields, const Variant& keyValues, TLocateOptions options = 0);
  Variant Lookup(const AnsiString& keyFields, const Variant& keyValues, const AnsiString& resultFields);

  // ---- Controls and constraints (counted, so calls nest)
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }
  void DisableConstraints() { ++constraintsDisabled_; }
  void EnableConstraints();
  bool ConstraintsDisabled() const { return constraintsDisabled_ > 0; }

  // ---- Nested data sets: the detail lines of the master's current record
  TDataSetField* DataSetField() const { return dataSetField_; }
  void SetDataSetField(TDataSetField* field);
  // The data set whose row holds this data set's rows (nested data sets and their clones), or nil.
  TDataSet* ParentDataSet() const;

  // ---- Data sources and events
  void DataEvent(TDataEvent event, std::intptr_t info = 0);
  const std::vector<TDataSource*>& DataSources() const { return sources_; }

  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;

protected:
  void Notification(TComponent* component, TOperation operation) override;

  // Fills the store and the layout of a master data set; the client data set reads its provider.
  virtual void InternalOpen();
  virtual void InternalClose() {}
  // The order of the cursor's rows: whether one row comes before another, ties broken by the natural
  // order (the records' Rank). Empty for the natural order, which is the default.
  using TRowLess = std::function<bool(const TRecord*, const TRecord*)>;
  virtual TRowLess RowOrder() const { return {}; }
  // Fetches more rows on demand when Next passes the last one; answers whether rows came.
  virtual bool FetchMoreOnDemand() { return false; }
  // Brings every row in before a search or Last.
  virtual void FetchAllOnDemand() {}

  // For the client data set: the shared records and the cursor's view of them.
  TRecordStore* Store() const;
  void SetStore(std::shared_ptr<TRecordStore> store) { store_ = std::move(store); }
  // Makes this (closed) data set a second cursor over the records another one shows.
  void ShareRecords(const TDataSet& source);
  std::shared_ptr<TRecordList> CurrentList() const;
  void SetLayout(std::shared_ptr<const TLayout> layout) { layout_ = std::move(layout); }
  // Rebuilds the view after changes through other cursors, keeping the current record.
  void SyncView() const;
  // Marks the view stale (the order changed) and rebuilds it, keeping the current record.
  void RefreshView();
  const std::vector<TRecord*>& Rows() const;
  TRecordPtr CurrentRecord() const;
  // Places the cursor on a record of the view (after a search); -1 when it is not in the view.
  int RowOf(const TRecord* record) const;
  void MoveToRow(int row);
  // A search with the scroll events: CheckBrowseMode, BeforeScroll, rows fetched on demand, then the
  // row the search answers (-1: none) becomes current and AfterScroll follows.
  bool SeekRow(const std::function<int()>& find);
  // Tells data sources and details that the rows changed; a resync (after cancelling or merging)
  // also sets BOF and EOF as a fresh positioning does, fetching keeps BOF and clears EOF.
  void RowsChanged(bool resync);
  // Takes the records appended to the cursor's list from position `first` into the rows, when the rows
  // were in step with the list at `version` (otherwise the next look rebuilds them).
  void RowsAppended(Int64 version, size_t first);
  // The slot of a field by name for ordering and searching; raises for calculated fields.
  int SlotOf(const AnsiString& fieldName) const;
  [[noreturn]] void DatabaseError(const AnsiString& message) const;
  void CheckActive() const;

private:
  friend class TField;
  friend class TDataSetField;
  friend class TDataSource;
  friend class TDataLink;

  // Field storage
  Variant GetFieldValue(const TField* field) const;
  void SetFieldValue(TField* field, const Variant& value);
  // Runs the field's OnValidate after a write to a record; `undo` takes a refused value back.
  template <typename Undo>
  void ValidateWrite(TField* field, Undo undo);
  Variant GetOldValue(const TField* field) const;
  Variant GetNewValue(const TField* field) const;
  void AddField(TField* field);
  void RemoveField(TField* field);
  void MoveField(TField* field, int index);
  TRecord* ActiveRecordPtr() const;
  void CalculateFields() const;
  // Fields: created from the layout unless persistent ones exist, then bound to the layout.
  void CreateFieldsFromLayout();
  void BindFields();
  void DestroyDynamicFields();
  TDataSetState SetTempState(TDataSetState state);
  void RestoreState(TDataSetState state) { state_ = state; }

  // Steps of the state machine
  void SetState(TDataSetState state);
  void OpenCursor();
  void CloseCursor();
  void BeginInsertAppend();
  void StartInsert(int row);
  void EndInsertAppend();
  void CheckCanModify() const;
  void CheckParentState();
  void CheckRequiredFields();
  void CommitEdit();
  void CommitInsert();
  void DropPending();
  void ChildChanged();
  void NotifyDetails();
  void ParentChanged();
  void CloseDetails();
  std::vector<TDataSet*> Details() const;
  std::shared_ptr<TRecordList> ResolveList() const;
  int FindRow(const std::vector<int>& fieldIndexes, const std::vector<Variant>& values, TLocateOptions options) const;
  void DoEvent(const TDataSetNotifyEvent& event) { if (event) event(this); }
  void SetCur(int row) const;
  void Rebuild(const std::shared_ptr<TRecordList>& list) const;
  // The view is up to date with its list after this cursor changed the list and its rows in step.
  void ViewUpdated();
  // Moves a row to where the cursor's order puts it (the other rows being in order); answers its new
  // position.
  int ReorderRow(int row);
  // The row of the record being inserted, or -1.
  int PendingRow() const;
  bool IsDestroying() const { return HasState(csDestroying); }

  // Linked components
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);
  void SetDisplayRow(int row) { display_ = row == cur_ ? -1 : row; }

  TDataSetState state_ = dsInactive;
  bool readOnly_ = false;
  bool modified_ = false;
  mutable bool bof_ = true;
  mutable bool eof_ = true;
  int disableCount_ = 0;
  TDataSetState disableState_ = dsInactive;
  TDataEvent enableEvent_ = deDataSetChange;
  int constraintsDisabled_ = 0;

  std::vector<TField*> fields_;
  TFieldDefs fieldDefs_;
  std::vector<TDataSource*> sources_;
  std::vector<TDataSetField*> detailFields_;   // the nested fields among the bound fields
  TDataSetField* dataSetField_ = nullptr;
  TDataSetField* parentField_ = nullptr;   // the nested field whose lines this cursor shows

  std::shared_ptr<TRecordStore> store_;
  std::shared_ptr<const TLayout> layout_;
  int slotCount_ = 0;        // record slots: the columns, then the internal-calculated fields
  int calcCount_ = 0;        // calculated and lookup fields

  // The cursor's view: the rows of its list in its order, the current row and the row being shown
  // (a grid paints other rows by moving it), a record being inserted and the edit buffer.
  mutable std::shared_ptr<TRecordList> viewList_;
  mutable Int64 viewVersion_ = -1;
  mutable std::vector<TRecord*> rows_;
  mutable int cur_ = -1;
  mutable const TRecord* curRecord_ = nullptr;
  int display_ = -1;
  TRecordPtr pending_;
  TRecordPtr insertBefore_;
  std::vector<Variant> editBuffer_;
  std::vector<TListSnapshot> editSnapshot_;
  mutable std::vector<Variant> calcValues_;
  mutable const void* calcFor_ = nullptr;
  mutable Int64 calcGeneration_ = -1;
  Int64 generation_ = 0;     // grows with every field write and view rebuild
};

// The field of a master that holds the detail lines of each record.
class TDataSetField : public TObjectField {
  XKV_CLASS(TDataSetField, TObjectField)
public:
  explicit TDataSetField(TComponent* owner);
  // The data set showing the detail lines (its DataSetField is this field).
  TDataSet* NestedDataSet() const { return nested_; }

protected:
  AnsiString GetText(bool displayText) const override;
  Variant Coerce(const Variant& value) const override;

private:
  friend class TDataSet;
  TDataSet* nested_ = nullptr;
};

}  // namespace xkv
