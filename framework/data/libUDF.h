// The descriptors of user-defined fields: each user field with the query that computes it and the
// fields whose texts the query takes. The form fills them from the definition tables and hooks the
// related fields; the data module has the server evaluate the queries.
#pragma once

#include "platform/classes/Collection.h"
#include "platform/db/Field.h"

namespace vorn {

using xkv::AnsiString;

// One related field of a user field: the TField (nil when the form has no such field), its name as
// the definition gives it (possibly TABLE.FIELD) and the OnChange handler it had before the form
// hooked it.
class TUDFRelatedField : public xkv::TCollectionItem {
  XKV_CLASS(TUDFRelatedField, xkv::TCollectionItem)
public:
  explicit TUDFRelatedField(xkv::TCollection* collection) : TCollectionItem(collection) {}

  xkv::TFieldNotifyEvent OldOnChange;
  xkv::TField* Field = nullptr;
  AnsiString FieldName;
};

class TUDFRelatedFields : public xkv::TCollection {
  XKV_CLASS(TUDFRelatedFields, xkv::TCollection)
public:
  TUDFRelatedFields() : TCollection(&TCollection::Factory<TUDFRelatedField>) {}
  TUDFRelatedField* Add() { return static_cast<TUDFRelatedField*>(TCollection::Add()); }
  TUDFRelatedField* Items(int Index) const { return static_cast<TUDFRelatedField*>(TCollection::Items(Index)); }
  // The first item holding exactly this field object; nil when none does (or Field is nil).
  TUDFRelatedField* FindByField(const xkv::TField* Field) const;
};

// One user field: the field that receives the value, the query text the server evaluates, and the
// related fields whose texts the query takes in order.
class TUDFField : public xkv::TCollectionItem {
  XKV_CLASS(TUDFField, xkv::TCollectionItem)
public:
  explicit TUDFField(xkv::TCollection* collection);
  ~TUDFField() override;

  AnsiString FieldName;
  TUDFRelatedFields* RelatedFields;  // owned
  AnsiString QueryText;
};

class TUDFFields : public xkv::TCollection {
  XKV_CLASS(TUDFFields, xkv::TCollection)
public:
  TUDFFields() : TCollection(&TCollection::Factory<TUDFField>) {}
  TUDFField* Add() { return static_cast<TUDFField*>(TCollection::Add()); }
  TUDFField* Items(int Index) const { return static_cast<TUDFField*>(TCollection::Items(Index)); }
};

}  // namespace vorn
