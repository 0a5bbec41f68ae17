// Identifier tables of colours, cursors and character sets, and the table of types that have them.
#include "platform/ui/IntConsts.h"

#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Graphics.h"

namespace xkv {
namespace {

// Turns names of colours, cursors and character sets into integers and back, and finds the pair of
// converters that belongs to a type name. Cursors and character sets are searched in constant
// tables from the front; colours go through the string conversions of the graphics unit. On top
// sits one registry of function pointers for the whole program, which starts with three types and
// can be extended or changed by callers. A failed conversion returns false and leaves the output
// argument as it was.
struct IdentValue {
  const char* Name;
  Integer Value;
};

constexpr IdentValue kCursors[] = {
    {"crDefault", crDefault},     {"crNone", crNone},         {"crArrow", crArrow},
    {"crCross", crCross},         {"crIBeam", crIBeam},       {"crSizeNESW", crSizeNESW},
    {"crSizeNS", crSizeNS},       {"crSizeNWSE", crSizeNWSE}, {"crSizeWE", crSizeWE},
    {"crUpArrow", crUpArrow},     {"crHourGlass", crHourGlass}, {"crDrag", crDrag},
    {"crNoDrop", crNoDrop},       {"crHSplit", crHSplit},     {"crVSplit", crVSplit},
    {"crMultiDrag", crMultiDrag}, {"crSQLWait", crSQLWait},   {"crNo", crNo},
    {"crAppStart", crAppStart},   {"crHelp", crHelp},         {"crHandPoint", crHandPoint},
    {"crSizeAll", crSizeAll},
};

constexpr IdentValue kCharsets[] = {
    {"ANSI_CHARSET", 0},        {"DEFAULT_CHARSET", 1},     {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},        {"SHIFTJIS_CHARSET", 128},  {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},     {"GB2312_CHARSET", 134},    {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},     {"TURKISH_CHARSET", 162},   {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},    {"ARABIC_CHARSET", 178},    {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204},   {"THAI_CHARSET", 222},      {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255},
};

// The array is taken by reference so that N, and with it the end of the loop, follows from the
// table: a new row needs no other change.
template <size_t N>
bool Lookup(const IdentValue (&table)[N], const AnsiString& ident, Integer& value) {
  for (const IdentValue& e : table)
    if (SameText(e.Name, ident)) {
      value = e.Value;
      return true;
    }
  return false;
}

// The first entry with the value wins, so if two names share a value, the earlier row decides
// which one is written out.
template <size_t N>
bool ReverseLookup(const IdentValue (&table)[N], Integer value, AnsiString& ident) {
  for (const IdentValue& e : table)
    if (e.Value == value) {
      ident = e.Name;
      return true;
    }
  return false;
}

struct TypeConsts {
  AnsiString TypeName;
  TIdentToInt IdentToInt;
  TIntToIdent IntToIdent;
};

// The local static is built on the first call, so other units can register types from their own
// static initialisers whatever the start-up order.
std::vector<TypeConsts>& Registry() {
  static std::vector<TypeConsts> registry{{"TColor", &IdentToColor, &ColorToIdent},
                                          {"TCursor", &IdentToCursor, &CursorToIdent},
                                          {"TFontCharset", &IdentToCharset, &CharsetToIdent}};
  return registry;
}

// The result points into the registry's vector and holds only until an entry is added there; the
// two callers copy the function pointer out at once.
const TypeConsts* Find(const AnsiString& typeName) {
  for (const TypeConsts& t : Registry())
    if (SameText(t.TypeName, typeName)) return &t;
  return nullptr;
}

}  // namespace

bool IdentToColor(const AnsiString& ident, Integer& value) {
  // "cl" alone is too short, and text without that prefix never reaches StringToColor.
  if (ident.size() < 3 || !SameText(ident.substr(0, 2), "cl")) return false;
  try {
    value = StringToColor(ident);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

bool ColorToIdent(Integer value, AnsiString& ident) {
  AnsiString name = ColorToString(value);
  // Text starting with $ is a number, not a name, so such a colour counts as having no identifier.
  if (name.empty() || name[0] == '$') return false;
  ident = name;
  return true;
}

bool IdentToCursor(const AnsiString& ident, Integer& value) { return Lookup(kCursors, ident, value); }
bool CursorToIdent(Integer value, AnsiString& ident) { return ReverseLookup(kCursors, value, ident); }
bool IdentToCharset(const AnsiString& ident, Integer& value) { return Lookup(kCharsets, ident, value); }
bool CharsetToIdent(Integer value, AnsiString& ident) { return ReverseLookup(kCharsets, value, ident); }

TIdentToInt FindIdentToInt(const AnsiString& typeName) {
  const TypeConsts* t = Find(typeName);
  return t ? t->IdentToInt : nullptr;
}

TIntToIdent FindIntToIdent(const AnsiString& typeName) {
  const TypeConsts* t = Find(typeName);
  return t ? t->IntToIdent : nullptr;
}

void RegisterIntegerConsts(const AnsiString& typeName, TIdentToInt identToInt, TIntToIdent intToIdent) {
  // A match in any letter case is overwritten in place, built-in types too, so a type keeps one
  // entry and Find can stop at the first hit.
  for (TypeConsts& t : Registry())
    if (SameText(t.TypeName, typeName)) {
      t = {typeName, identToInt, intToIdent};
      return;
    }
  Registry().push_back({typeName, identToInt, intToIdent});
}

}  // namespace xkv
