// The data-aware component pack's client data set and data source: TwwClientDataSet adds the
// control-type list that tells the pack's controls how to edit each field ("FIELD;CheckBox;Y;N",
// "FIELD;CustomEdit;cboName"), read through wwDataSet_GetControl.
#pragma once

#include <memory>

#include "platform/classes/StringList.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"

namespace xkv {

class TwwClientDataSet : public TClientDataSet {
  XKV_CLASS(TwwClientDataSet, TClientDataSet)
public:
  explicit TwwClientDataSet(TComponent* owner);

  // Lines "FIELD;ControlType;parameters".
  TStrings* ControlType() const { return controlType_.get(); }
  void SetControlType(TStrings* lines) { controlType_->Assign(lines); }
  // The pack's controls check typed texts against their picture masks.
  bool ValidateWithMask = false;

private:
  std::unique_ptr<TStringList> controlType_ = std::make_unique<TStringList>();
};

class TwwDataSource : public TDataSource {
  XKV_CLASS(TwwDataSource, TDataSource)
public:
  explicit TwwDataSource(TComponent* owner) : TDataSource(owner) {}
};

// The control type of a field ("CheckBox", "CustomEdit", ...) and its parameters (the rest of the
// line: "Y;N", a component name); false with both empty when the data set has no line for the field.
bool wwDataSet_GetControl(const TDataSet* dataSet, const AnsiString& fieldName, AnsiString& controlType,
                          AnsiString& parameters);

}  // namespace xkv
