// Published property access by name over the platform's type information.
#include "framework/services/PropUtils.h"

namespace vorn {
namespace {

using xkv::TPropInfo;

// Reaches published properties by name through the platform's type information. Each call looks
// the name up with Find and, where the property's kind matters, tests it before touching the
// value. A setter also tests that the property can be written. When a test fails, the caller gets
// an empty result and the object stays as it was.
bool IsTextKind(TTypeKind k) {
  return k == xkv::tkString || k == xkv::tkLString || k == xkv::tkWString || k == xkv::tkChar || k == xkv::tkWChar;
}

// Character kinds are in both kind tests, so one tkChar property can be read as text and as a
// number. tkClass passes here too, which lets GetOrdPropByName answer for object properties.
bool IsOrdinalKind(TTypeKind k) {
  return k == xkv::tkInteger || k == xkv::tkEnumeration || k == xkv::tkSet || k == xkv::tkChar ||
         k == xkv::tkWChar || k == xkv::tkInt64 || k == xkv::tkClass;
}

// An empty name never reaches GetPropInfo. The result may be null, so callers test it before they
// use the record.
const TPropInfo* Find(const TObject* Obj, const AnsiString& Name) {
  return Name.empty() ? nullptr : xkv::GetPropInfo(Obj, Name);
}

}  // namespace

bool HasProperty(const TObject* Obj, const AnsiString& Name) { return Find(Obj, Name) != nullptr; }

TTypeKind GetPropKind(const TObject* Obj, const AnsiString& Name) {
  const TPropInfo* p = Find(Obj, Name);
  return p ? p->Kind : xkv::tkUnknown;
}

AnsiString GetPropTypeName(const TObject* Obj, const AnsiString& Name) {
  const TPropInfo* p = Find(Obj, Name);
  if (!p) return {};
  if (!p->TypeName.empty()) return p->TypeName;
  // Reached only when the record carries no type name. An object property can then still be named
  // by its class, provided it has a class getter.
  if (p->Kind == xkv::tkClass && p->ObjectClass) return p->ObjectClass()->ClassName();
  return {};
}

AnsiString GetStrPropByName(const TObject* Obj, const AnsiString& Name) {
  const TPropInfo* p = Find(Obj, Name);
  return p && IsTextKind(p->Kind) ? p->Get(Obj).AsString() : AnsiString();
}

Int64 GetOrdPropByName(const TObject* Obj, const AnsiString& Name) {
  const TPropInfo* p = Find(Obj, Name);
  return p && IsOrdinalKind(p->Kind) ? xkv::GetOrdProp(Obj, Name) : 0;
}

void SetStrPropByName(TObject* Obj, const AnsiString& Name, const AnsiString& Value) {
  const TPropInfo* p = Find(Obj, Name);
  // The kind test alone is not enough: a text property without a setter has a null Set, and
  // calling it would fail.
  if (p && IsTextKind(p->Kind) && p->Set) p->Set(Obj, xkv::Variant(Value));
}

void SetOrdPropByName(TObject* Obj, const AnsiString& Name, Int64 Value) {
  const TPropInfo* p = Find(Obj, Name);
  if (p && IsOrdinalKind(p->Kind) && p->Writable()) xkv::SetOrdProp(Obj, Name, Value);
}

TMethod GetMethodPropByName(const TObject* Obj, const AnsiString& Name) {
  const TPropInfo* p = Find(Obj, Name);
  return p && p->Kind == xkv::tkMethod ? p->GetMethod(Obj) : TMethod();
}

void SetMethodPropByName(TObject* Obj, const AnsiString& Name, const TMethod& Method) {
  const TPropInfo* p = Find(Obj, Name);
  if (p && p->Kind == xkv::tkMethod && p->SetMethod) p->SetMethod(Obj, Method);
}

TObject* GetClassProp(const TObject* Obj, const AnsiString& Name) {
  const TPropInfo* p = Find(Obj, Name);
  return p && p->Kind == xkv::tkClass ? p->GetObject(Obj) : nullptr;
}

}  // namespace vorn
