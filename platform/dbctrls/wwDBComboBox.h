// The component pack's data-aware combo box: shows one field of the current record and writes the
// chosen item or the typed text back into it.
#pragma once

#include "platform/db/DataSource.h"
#include "platform/ui/StdCtrls.h"

namespace xkv {

class TwwDBComboBox : public TCustomComboBox {
  XKV_CLASS(TwwDBComboBox, TCustomComboBox)
public:
  explicit TwwDBComboBox(TComponent* owner);
  ~TwwDBComboBox() override;

  TDataSource* DataSource() const { return dataLink_->DataSource(); }
  void SetDataSource(TDataSource* v);
  AnsiString DataField() const { return dataLink_->FieldName(); }
  void SetDataField(const AnsiString& v) { dataLink_->SetFieldName(v); }
  bool ReadOnly() const { return dataLink_->ReadOnly; }
  void SetReadOnly(bool v) { dataLink_->ReadOnly = v; }
  TField* Field() const { return dataLink_->Field(); }
  TFieldDataLink* DataLink() const { return dataLink_; }

  void KeyPress(char& key) override;

protected:
  bool EditCanModify() override { return dataLink_->Edit(); }
  void Change() override;
  void Select() override;
  void Notification(TComponent* component, TOperation operation) override;
  AnsiString DescribeValue() const override;

private:
  void DataChange(TObject* sender);
  void UpdateData(TObject* sender);
  void CMExit(TMessage& msg);
  void CMGetDataLink(TMessage& msg);

  TFieldDataLink* dataLink_;
};

}  // namespace xkv
