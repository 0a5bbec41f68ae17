// Published properties and events reached by name, ignoring case. What an object does not publish is
// skipped silently: readers give the empty value, writers do nothing. A nil object counts as one that
// publishes nothing.
#pragma once

#include "platform/classes/TypInfo.h"

namespace vorn {

using xkv::AnsiString;
using xkv::Int64;
using xkv::TMethod;
using xkv::TObject;
using xkv::TTypeKind;

bool HasProperty(const TObject* Obj, const AnsiString& Name);
// tkUnknown when the property is absent.
TTypeKind GetPropKind(const TObject* Obj, const AnsiString& Name);
// The name of the property's type ("TFont", "TStrings", "TComboBoxStyle", "TColor"); '' when absent or
// the type has no name.
AnsiString GetPropTypeName(const TObject* Obj, const AnsiString& Name);

// The value of a text property; '' when absent or not a text.
AnsiString GetStrPropByName(const TObject* Obj, const AnsiString& Name);
// The value of an ordinal property (integers, enumerations, sets, characters; an object property gives
// the object's address); 0 when absent or not an ordinal.
Int64 GetOrdPropByName(const TObject* Obj, const AnsiString& Name);
// Set a writable text (ordinal) property; nothing for an absent, read-only or other property.
void SetStrPropByName(TObject* Obj, const AnsiString& Name, const AnsiString& Value);
void SetOrdPropByName(TObject* Obj, const AnsiString& Name, Int64 Value);
// The handler of a published event; the nil handler when absent.
TMethod GetMethodPropByName(const TObject* Obj, const AnsiString& Name);
void SetMethodPropByName(TObject* Obj, const AnsiString& Name, const TMethod& Method);

// The object held by a published object property; nil when absent or not an object property.
TObject* GetClassProp(const TObject* Obj, const AnsiString& Name);

}  // namespace vorn
