// Published property access by name.
#include "platform/classes/TypInfo.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {
namespace {

// Reads and writes an object's published properties by name. Accessors find the TPropInfo through
// RequireProp, which turns a null object or an unknown name into an EPropertyError, and the
// property's Kind then decides between its value, object and method access. Setters of values and
// objects call RequireWritable before they store. The enumeration and set helpers translate
// ordinals and bit masks to and from EnumNames, and GetPropValue and SetPropValue rely on them for
// text.
const TPropInfo& RequireProp(const TObject* object, const AnsiString& name) {
  const TPropInfo* p = GetPropInfo(object, name);
  if (!p) throw EPropertyError("Unknown property: '" + name + "'");
  return *p;
}

void RequireWritable(const TPropInfo& p) {
  if (!p.Writable()) throw EPropertyError("Property " + p.Name + " is read-only");
}

}  // namespace

// A null object gives null rather than an error, so IsPublishedProp answers false for it.
const TPropInfo* GetPropInfo(const TObject* object, const AnsiString& name) {
  return object ? object->ClassType()->FindProperty(name) : nullptr;
}

bool IsPublishedProp(const TObject* object, const AnsiString& name) { return GetPropInfo(object, name) != nullptr; }

// Throws for an unknown name instead of answering false, so ask IsPublishedProp first when the
// property may be missing.
bool PropIsType(const TObject* object, const AnsiString& name, TTypeKind kind) {
  return RequireProp(object, name).Kind == kind;
}

// An ordinal outside EnumNames comes back as its digits, which SetPropValue accepts again: with
// names a and b, 1 gives "b" and 7 gives "7".
AnsiString GetEnumName(const TPropInfo& info, int value) {
  if (value >= 0 && value < static_cast<int>(info.EnumNames.size())) return info.EnumNames[value];
  return IntToStr(value);
}

int GetEnumValue(const TPropInfo& info, const AnsiString& name) {
  for (size_t i = 0; i < info.EnumNames.size(); ++i)
    if (SameText(info.EnumNames[i], name)) return static_cast<int>(i);
  return -1;
}

AnsiString SetToString(const TPropInfo& info, Int64 value, bool brackets) {
  AnsiString out;
  // Bit i stands for EnumNames[i]: with names a, b and c, the value 5 has bits 0 and 2 set and
  // gives "a,c". The limit of 64 keeps the shift within an Int64.
  for (size_t i = 0; i < info.EnumNames.size() && i < 64; ++i)
    if (value & (Int64(1) << i)) out += (out.empty() ? "" : ",") + info.EnumNames[i];
  return brackets ? "[" + out + "]" : out;
}

Int64 StringToSet(const TPropInfo& info, const AnsiString& text) {
  AnsiString t = Trim(text);
  // Each bracket is optional, so text from SetToString reads back in either of its forms.
  if (!t.empty() && t.front() == '[') t.erase(0, 1);
  if (!t.empty() && t.back() == ']') t.pop_back();
  Int64 result = 0;
  size_t start = 0;
  // After a trailing comma start equals the length and substr yields an empty piece, which is
  // skipped; "[]" therefore gives 0. With names a, b and c, "a, c" sets bits 0 and 2 and gives 5.
  while (start <= t.size()) {
    size_t comma = t.find(',', start);
    AnsiString name = Trim(t.substr(start, comma == AnsiString::npos ? AnsiString::npos : comma - start));
    if (!name.empty()) {
      int v = GetEnumValue(info, name);
      if (v < 0) throw EPropertyError("Invalid property element: " + name);
      result |= Int64(1) << v;
    }
    if (comma == AnsiString::npos) break;
    start = comma + 1;
  }
  return result;
}

Variant GetPropValue(const TObject* object, const AnsiString& name, bool preferStrings) {
  const TPropInfo& p = RequireProp(object, name);
  switch (p.Kind) {
    case tkClass: {
      TObject* o = p.GetObject(object);
      // The pointer travels as an integer, and SetPropValue turns the same number back into a
      // pointer.
      return Variant(static_cast<long long>(reinterpret_cast<std::intptr_t>(o)));
    }
    case tkMethod: throw EPropertyError("Invalid property type: " + p.Name);
    case tkEnumeration: {
      Variant v = p.Get(object);
      if (preferStrings && !p.EnumNames.empty()) return Variant(GetEnumName(p, v.AsInteger()));
      return v;
    }
    case tkSet: {
      Variant v = p.Get(object);
      return preferStrings ? Variant(SetToString(p, v.AsInt64(), false)) : v;
    }
    default: return p.Get(object);
  }
}

void SetPropValue(TObject* object, const AnsiString& name, const Variant& value) {
  const TPropInfo& p = RequireProp(object, name);
  RequireWritable(p);
  switch (p.Kind) {
    case tkClass: {
      auto* o = reinterpret_cast<TObject*>(static_cast<std::intptr_t>(value.AsInt64()));
      p.SetObject(object, o);
      return;
    }
    case tkMethod: throw EPropertyError("Invalid property type: " + p.Name);
    case tkEnumeration:
      if (value.IsString()) {
        // Names are tried before digits, so an enumeration value whose name looks like a number
        // wins over the ordinal.
        int v = GetEnumValue(p, value.AsString());
        if (v < 0) {
          Integer n;
          if (!TryStrToInt(value.AsString(), n))
            throw EPropertyError("Invalid property value " + value.AsString() + " for " + p.Name);
          v = n;
        }
        p.Set(object, Variant(v));
        return;
      }
      p.Set(object, value);
      return;
    case tkSet:
      p.Set(object, value.IsString() ? Variant(static_cast<long long>(StringToSet(p, value.AsString()))) : value);
      return;
    default: p.Set(object, value);
  }
}

Int64 GetOrdProp(const TObject* object, const AnsiString& name) {
  const TPropInfo& p = RequireProp(object, name);
  if (p.Kind == tkClass) return reinterpret_cast<std::intptr_t>(p.GetObject(object));
  return p.Get(object).AsInt64();
}

void SetOrdProp(TObject* object, const AnsiString& name, Int64 value) {
  const TPropInfo& p = RequireProp(object, name);
  RequireWritable(p);
  // The number is taken as a pointer here, the counterpart of what GetOrdProp returns for an
  // object property.
  if (p.Kind == tkClass) {
    p.SetObject(object, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(value)));
    return;
  }
  p.Set(object, Variant(static_cast<long long>(value)));
}

AnsiString GetStrProp(const TObject* object, const AnsiString& name) {
  return RequireProp(object, name).Get(object).AsString();
}

// Hands the text to the property as it is, without the name lookup that SetPropValue does for
// enumerations and sets.
void SetStrProp(TObject* object, const AnsiString& name, const AnsiString& value) {
  const TPropInfo& p = RequireProp(object, name);
  RequireWritable(p);
  p.Set(object, Variant(value));
}

TObject* GetObjectProp(const TObject* object, const AnsiString& name) {
  const TPropInfo& p = RequireProp(object, name);
  if (p.Kind != tkClass) throw EPropertyError("Invalid property type: " + p.Name);
  return p.GetObject(object);
}

void SetObjectProp(TObject* object, const AnsiString& name, TObject* value) {
  const TPropInfo& p = RequireProp(object, name);
  if (p.Kind != tkClass) throw EPropertyError("Invalid property type: " + p.Name);
  RequireWritable(p);
  p.SetObject(object, value);
}

// Events are read here, since GetPropValue refuses tkMethod.
TMethod GetMethodProp(const TObject* object, const AnsiString& name) {
  const TPropInfo& p = RequireProp(object, name);
  if (p.Kind != tkMethod) throw EPropertyError("Invalid property type: " + p.Name);
  return p.GetMethod(object);
}

void SetMethodProp(TObject* object, const AnsiString& name, const TMethod& value) {
  const TPropInfo& p = RequireProp(object, name);
  if (p.Kind != tkMethod) throw EPropertyError("Invalid property type: " + p.Name);
  p.SetMethod(object, value);
}

}  // namespace xkv
