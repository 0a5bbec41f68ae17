// TXkDBRadioGroup: the radio group bound to a data field; each button stands for a value (its entry
// of Values, or its caption).
#pragma once

#include "framework/controls/XkRadioGroup.h"
#include "platform/db/DataSource.h"

namespace vorn {

class TXkDBRadioGroup : public TXkRadioGroup {
  XKV_CLASS(TXkDBRadioGroup, TXkRadioGroup)
public:
  explicit TXkDBRadioGroup(xkv::TComponent* owner);
  ~TXkDBRadioGroup() override;

  xkv::TDataSource* DataSource() const { return dataLink_->DataSource(); }
  void SetDataSource(xkv::TDataSource* v);
  AnsiString DataField() const { return dataLink_->FieldName(); }
  void SetDataField(const AnsiString& v) { dataLink_->SetFieldName(v); }
  bool ReadOnly() const { return dataLink_->ReadOnly; }
  void SetReadOnly(bool v) { dataLink_->ReadOnly = v; }
  xkv::TField* Field() const { return dataLink_->Field(); }
  xkv::TFieldDataLink* DataLink() const { return dataLink_; }

  // Copy the strings, then show the field again.
  void SetItems(xkv::TStrings* v);
  xkv::TStrings* Values() const { return values_.get(); }
  void SetValues(xkv::TStrings* v);
  // The value last shown or chosen; setting selects the first button of that value (or none).
  const AnsiString& Value() const { return value_; }
  void SetValue(const AnsiString& v);
  // The value a button stands for.
  AnsiString ButtonValue(int index) const;

  // The data set must be put into edit state first.
  bool CanChangeSelection() override;
  void Click() override;
  void KeyPress(char& key) override;

  xkv::TNotifyEvent OnChange;

protected:
  virtual void Change();
  void Notification(xkv::TComponent* component, xkv::TOperation operation) override;
  AnsiString DescribeValue() const override;

private:
  void DataChange(xkv::TObject* sender);
  void UpdateData(xkv::TObject* sender);
  void CMExit(xkv::TMessage& msg);
  void CMGetDataLink(xkv::TMessage& msg);

  xkv::TFieldDataLink* dataLink_;
  std::unique_ptr<xkv::TStringList> values_;
  AnsiString value_;
  bool settingValue_ = false;
};

}  // namespace vorn
