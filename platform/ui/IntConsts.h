// Identifier conversions of integer property types: "clRed" for a TColor, "crHourGlass" for a TCursor,
// "GB2312_CHARSET" for a TFontCharset. Text readers of properties look the conversion up by the
// property's type name; other units may register conversions of their own types.
#pragma once

#include "platform/rtl/Types.h"

namespace xkv {

using TIdentToInt = bool (*)(const AnsiString& ident, Integer& value);
using TIntToIdent = bool (*)(Integer value, AnsiString& ident);

bool IdentToColor(const AnsiString& ident, Integer& value);
bool ColorToIdent(Integer value, AnsiString& ident);
bool IdentToCursor(const AnsiString& ident, Integer& value);
bool CursorToIdent(Integer value, AnsiString& ident);
bool IdentToCharset(const AnsiString& ident, Integer& value);
bool CharsetToIdent(Integer value, AnsiString& ident);

// The conversion of the type (letter case ignored), or nil when the type has none.
TIdentToInt FindIdentToInt(const AnsiString& typeName);
TIntToIdent FindIntToIdent(const AnsiString& typeName);
// Adds (or replaces) the conversions of a type.
void RegisterIntegerConsts(const AnsiString& typeName, TIdentToInt identToInt, TIntToIdent intToIdent);

}  // namespace xkv
