// The user-defined-field descriptor collections.
#include "framework/data/libUDF.h"

namespace vorn {

// Registers the classes that describe user-defined fields, finds a related field by its field
// object, and ties each user field's list of related fields to its own lifetime.
XKV_DEFINE_CLASS(TUDFRelatedField, xkv::TCollectionItem)
XKV_DEFINE_CLASS(TUDFRelatedFields, xkv::TCollection)
XKV_DEFINE_CLASS(TUDFField, xkv::TCollectionItem)
XKV_DEFINE_CLASS(TUDFFields, xkv::TCollection)

TUDFRelatedField* TUDFRelatedFields::FindByField(const xkv::TField* Field) const {
  // An item may hold a nil Field, so a nil argument would otherwise match the first such item.
  if (!Field) return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Field == Field) return Items(i);
  return nullptr;
}

TUDFField::TUDFField(xkv::TCollection* collection)
    : TCollectionItem(collection), RelatedFields(xkv::New<TUDFRelatedFields>()) {}

TUDFField::~TUDFField() { RelatedFields->Free(); }

}  // namespace vorn
