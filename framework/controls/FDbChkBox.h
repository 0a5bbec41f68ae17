// TFDbCheckBox: the glyph check box bound to a data field; field texts map onto its three states
// through the lists ValueChecked and ValueUnchecked.
#pragma once

#include "framework/controls/BtChkBox.h"
#include "platform/db/DataSource.h"

namespace vorn {

class TFDbCheckBox : public TBitCheckBox {
  XKV_CLASS(TFDbCheckBox, TBitCheckBox)
public:
  explicit TFDbCheckBox(xkv::TComponent* owner);
  ~TFDbCheckBox() override;

  xkv::TDataSource* DataSource() const { return dataLink_->DataSource(); }
  void SetDataSource(xkv::TDataSource* v);
  AnsiString DataField() const { return dataLink_->FieldName(); }
  void SetDataField(const AnsiString& v) { dataLink_->SetFieldName(v); }
  bool ReadOnly() const { return dataLink_->ReadOnly; }
  void SetReadOnly(bool v) { dataLink_->ReadOnly = v; }
  xkv::TField* Field() const { return dataLink_->Field(); }
  xkv::TFieldDataLink* DataLink() const { return dataLink_; }

  // Field texts meaning checked and unchecked, separated by ";"; setting reads the field again.
  const AnsiString& ValueChecked() const { return valueChecked_; }
  void SetValueChecked(const AnsiString& v);
  const AnsiString& ValueUnchecked() const { return valueUnchecked_; }
  void SetValueUnchecked(const AnsiString& v);
  // Setting True while a field is bound takes the field's display label as the caption.
  bool AutoCaption() const { return autoCaption_; }
  void SetAutoCaption(bool v);

  // Toggles only when the data set can be put into edit state.
  void Toggle() override;
  void KeyPress(char& key) override;

protected:
  void Notification(xkv::TComponent* component, xkv::TOperation operation) override;
  AnsiString DescribeValue() const override;

private:
  void DataChange(xkv::TObject* sender);
  void UpdateData(xkv::TObject* sender);
  xkv::TCheckBoxState StateOfField() const;
  void CMExit(xkv::TMessage& msg);
  void CMGetDataLink(xkv::TMessage& msg);

  xkv::TFieldDataLink* dataLink_;
  AnsiString valueChecked_ = "Y";
  AnsiString valueUnchecked_ = "N";
  bool autoCaption_ = true;
};

}  // namespace vorn
