// Registration of the field classes.
#include "framework/services/RegFields.h"

#include "platform/classes/Component.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldClasses.h"

namespace vorn {
namespace {

using namespace xkv;

// A constant table: the unload step may run after the module's static destructors.
constexpr TMetaClassGetter kFieldClasses[] = {
    &TADTField::StaticClass,      &TAggregateField::StaticClass, &TArrayField::StaticClass,
    &TAutoIncField::StaticClass,  &TBCDField::StaticClass,       &TBinaryField::StaticClass,
    &TBlobField::StaticClass,     &TBooleanField::StaticClass,   &TBytesField::StaticClass,
    &TCurrencyField::StaticClass, &TDateField::StaticClass,      &TDataSetField::StaticClass,
    &TDateTimeField::StaticClass, &TFloatField::StaticClass,     &TGraphicField::StaticClass,
    &TIntegerField::StaticClass,  &TLargeintField::StaticClass,  &TMemoField::StaticClass,
    &TNumericField::StaticClass,  &TObjectField::StaticClass,    &TReferenceField::StaticClass,
    &TSmallintField::StaticClass, &TStringField::StaticClass,    &TTimeField::StaticClass,
    &TVarBytesField::StaticClass, &TWordField::StaticClass};

}  // namespace

// The span views the constant table without copying it, so it stays valid as long as the module is
// loaded.
std::span<const TMetaClassGetter> FieldClasses() { return kFieldClasses; }

// The table holds getters, not class objects, so each class is asked for only when this step runs.
// A field class added to the table is picked up here and in UnregisterFieldClasses without further
// change.
void RegisterFieldClasses() {
  for (TMetaClassGetter c : kFieldClasses) xkv::RegisterClass(c());
}

// Walks the same table as RegisterFieldClasses, so the two steps cover the same classes, and calls
// the getters again instead of relying on pointers kept from loading.
void UnregisterFieldClasses() {
  for (TMetaClassGetter c : kFieldClasses) xkv::UnRegisterClass(c());
}

}  // namespace vorn
