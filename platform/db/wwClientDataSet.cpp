// The component pack's client data set, data source and control-type lookup.
#include "platform/db/wwClientDataSet.h"

#include "platform/rtl/SysUtils.h"

namespace xkv {

// Publishes the data set and data source classes with their properties, and finds how a field is
// to be edited. The lookup reads the same list that the ControlType property fills and parses it
// anew on each call, so a changed line counts from the next call.
XKV_DEFINE_CLASS(TwwClientDataSet, TClientDataSet,
                 meta.Property("ControlType", &TwwClientDataSet::ControlType, &TwwClientDataSet::SetControlType)
                     .Field("ValidateWithMask", &TwwClientDataSet::ValidateWithMask))
XKV_DEFINE_CLASS(TwwDataSource, TDataSource)

TwwClientDataSet::TwwClientDataSet(TComponent* owner) : TClientDataSet(owner) {}

bool wwDataSet_GetControl(const TDataSet* dataSet, const AnsiString& fieldName, AnsiString& controlType,
                          AnsiString& parameters) {
  controlType.clear();
  parameters.clear();
  auto* ds = dynamic_cast<const TwwClientDataSet*>(dataSet);
  if (!ds) return false;
  for (int i = 0; i < ds->ControlType()->Count(); ++i) {
    AnsiString line = ds->ControlType()->Get(i);
    size_t first = line.find(';');
    // A line without a semicolon is skipped, and among several lines for one field the first wins.
    if (first == AnsiString::npos || !SameText(Trim(line.substr(0, first)), fieldName)) continue;
    size_t second = line.find(';', first + 1);
    // "FIELD;CheckBox;Y;N" has its semicolons at 5 and 14, so 8 characters are taken, "CheckBox",
    // and "Y;N" is left as the parameters.
    controlType = line.substr(first + 1, second == AnsiString::npos ? AnsiString::npos : second - first - 1);
    if (second != AnsiString::npos) parameters = line.substr(second + 1);
    return true;
  }
  return false;
}

}  // namespace xkv
