// TDataSource and the data links: how data-aware controls follow a data set. A data source passes
// the data set's events to its links and fires OnStateChange, OnDataChange and OnUpdateData; a link
// keeps a window of BufferCount rows around the current one, so a grid can move ActiveRecord to read
// the row it paints; a field data link ties one control to one field.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/db/DataSet.h"

namespace xkv {

class TDataLink;

using TDataChangeEvent = TEvent<TObject*, TField*>;

class TDataSource : public TComponent {
  XKV_CLASS(TDataSource, TComponent)
public:
  explicit TDataSource(TComponent* owner);
  ~TDataSource() override;
  void BeforeDestruction() override;

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* dataSet);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Editing through a control puts a browsing data set into edit state.
  bool AutoEdit = true;
  // The data set's state, dsInactive while disabled or without a data set.
  TDataSetState State() const { return state_; }
  // AutoEdit and browse state: Edit on the data set.
  void Edit();
  bool IsLinkedTo(const TDataSet* dataSet) const;
  // The links in the order they were attached.
  const std::vector<TDataLink*>& DataLinks() const { return links_; }

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnUpdateData;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  // Leaves the data set and the links without a call to anything virtual of this source.
  void Detach();
  friend class TDataSet;
  friend class TDataLink;
  void DataEvent(TDataEvent event, std::intptr_t info);
  void NotifyDataLinks(TDataEvent event, std::intptr_t info);
  void UpdateState();

  TDataSet* dataSet_ = nullptr;
  bool enabled_ = true;
  TDataSetState state_ = dsInactive;
  std::vector<TDataLink*> links_;
};

class TDataLink : public TPersistent {
  XKV_CLASS(TDataLink, TPersistent)
public:
  TDataLink() = default;
  ~TDataLink() override;

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }
  // The source is enabled and its data set open.
  bool Active() const { return active_; }
  // The data set is in edit or insert state.
  bool Editing() const { return editing_; }
  bool ReadOnly = false;

  // The row of the window the data set shows its fields for; setting it lets a grid read other rows.
  int ActiveRecord() const;
  void SetActiveRecord(int value);
  int BufferCount() const { return bufferCount_; }
  void SetBufferCount(int value);
  // Rows in the window (at most BufferCount).
  int RecordCount() const;

  // Puts the data set into edit state through the source (AutoEdit); answers Editing.
  bool Edit();
  // Writes the control's pending change into the field (UpdateData).
  void UpdateRecord();

protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int) { DataSetChanged(); }
  // Takes the focus for the field and sets it to nil when it did.
  virtual void FocusControl(TField*&) {}
  virtual void EditingChanged() {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField*) {}
  virtual void UpdateData() {}

private:
  friend class TDataSource;
  void DataEvent(TDataEvent event, std::intptr_t info);
  void UpdateState();
  void MoveWindow(int distance);

  TDataSource* dataSource_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool updating_ = false;
  int bufferCount_ = 1;
  int firstRecord_ = 0;
};

class TFieldDataLink : public TDataLink {
  XKV_CLASS(TFieldDataLink, TDataLink)
public:
  TField* Field() const { return field_; }
  const AnsiString& FieldName() const { return fieldName_; }
  void SetFieldName(const AnsiString& name);
  // The control the link serves (what FocusControl focuses).
  TComponent* Control = nullptr;
  // Not read-only, and the field can be modified.
  bool CanModify() const;
  bool Edit();
  // The control changed its text; UpdateRecord will ask it for the value.
  void Modified() { modified_ = true; }
  // The control drops its change and shows the field again.
  void Reset() { RecordChanged(nullptr); }

  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnUpdateData;
  TNotifyEvent OnActiveChange;

protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField*& field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void UpdateData() override;

private:
  void UpdateField();
  void SetField(TField* field);

  TField* field_ = nullptr;
  AnsiString fieldName_;
  bool modified_ = false;
};

// Focuses a control when it can; answers whether it did. The data-aware controls install it.
using TFocusControlHandler = bool (*)(TComponent* control);
void SetFocusControlHandler(TFocusControlHandler handler);

}  // namespace xkv
