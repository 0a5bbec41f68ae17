// Access to published properties and events by name.
#pragma once

#include "platform/classes/Object.h"

namespace xkv {

const TPropInfo* GetPropInfo(const TObject* object, const AnsiString& name);
bool IsPublishedProp(const TObject* object, const AnsiString& name);
bool PropIsType(const TObject* object, const AnsiString& name, TTypeKind kind);

// Values as variants: enumerations as their names when asked (preferStrings), sets as "[a,b]".
// Raise EPropertyError "Unknown property: 'X'" when the class does not publish the property.
Variant GetPropValue(const TObject* object, const AnsiString& name, bool preferStrings = true);
void SetPropValue(TObject* object, const AnsiString& name, const Variant& value);

Int64 GetOrdProp(const TObject* object, const AnsiString& name);
void SetOrdProp(TObject* object, const AnsiString& name, Int64 value);
AnsiString GetStrProp(const TObject* object, const AnsiString& name);
void SetStrProp(TObject* object, const AnsiString& name, const AnsiString& value);
TObject* GetObjectProp(const TObject* object, const AnsiString& name);
void SetObjectProp(TObject* object, const AnsiString& name, TObject* value);
TMethod GetMethodProp(const TObject* object, const AnsiString& name);
void SetMethodProp(TObject* object, const AnsiString& name, const TMethod& value);

// Names of enumeration values and sets.
AnsiString GetEnumName(const TPropInfo& info, int value);
int GetEnumValue(const TPropInfo& info, const AnsiString& name);   // -1 when unknown
AnsiString SetToString(const TPropInfo& info, Int64 value, bool brackets = true);
Int64 StringToSet(const TPropInfo& info, const AnsiString& text);  // EPropertyError on an unknown name

}  // namespace xkv
