// Data-aware edit: TDBEdit shows one field of the current record (its display text, or its edit
// text while focused and editable) and writes what is typed back into the field when the record
// is written or the edit is left.
#pragma once

#include "platform/db/DataSource.h"
#include "platform/ui/Mask.h"
#include "platform/ui/StdCtrls.h"

namespace xkv {

class TDBEdit : public TCustomMaskEdit {
  XKV_CLASS(TDBEdit, TCustomMaskEdit)
public:
  explicit TDBEdit(TComponent* owner);
  ~TDBEdit() override;

  TDataSource* DataSource() const { return dataLink_->DataSource(); }
  void SetDataSource(TDataSource* v);
  AnsiString DataField() const { return dataLink_->FieldName(); }
  void SetDataField(const AnsiString& v) { dataLink_->SetFieldName(v); }
  // The link's read-only flag: the field is shown but never edited.
  bool ReadOnly() const { return dataLink_->ReadOnly; }
  void SetReadOnly(bool v) { dataLink_->ReadOnly = v; }
  TField* Field() const { return dataLink_->Field(); }
  TFieldDataLink* DataLink() const { return dataLink_; }

  void KeyPress(char& key) override;

protected:
  // Typing puts the data set into edit state first.
  bool EditCanModify() override { return dataLink_->Edit(); }
  void Change() override;
  void Notification(TComponent* component, TOperation operation) override;
  AnsiString DescribeValue() const override;

private:
  void DataChange(TObject* sender);
  void UpdateData(TObject* sender);
  void CMEnter(TMessage& msg);
  void CMExit(TMessage& msg);
  void CMGetDataLink(TMessage& msg);

  TFieldDataLink* dataLink_;
  bool focused_ = false;
};

// Data-aware text label: shows the display text of one field of the current record as its caption
// (empty without a field or an open data set).
class TDBText : public TCustomLabel {
  XKV_CLASS(TDBText, TCustomLabel)
public:
  explicit TDBText(TComponent* owner);
  ~TDBText() override;

  TDataSource* DataSource() const { return dataLink_->DataSource(); }
  void SetDataSource(TDataSource* v);
  AnsiString DataField() const { return dataLink_->FieldName(); }
  void SetDataField(const AnsiString& v) { dataLink_->SetFieldName(v); }
  TField* Field() const { return dataLink_->Field(); }

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  void DataChange(TObject* sender);
  TFieldDataLink* dataLink_;
};

}  // namespace xkv
