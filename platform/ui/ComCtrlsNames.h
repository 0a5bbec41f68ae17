// Names and text helpers shared by the common controls' source files (not for other units).
#pragma once

#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Menus.h"

namespace xkv::comctrls {

inline const std::vector<AnsiString> kAlignments{"taLeftJustify", "taRightJustify", "taCenter"};
inline const std::vector<AnsiString> kSortTypes{"stNone", "stData", "stText", "stBoth"};

// A caption matches the wanted text exactly or, without hot keys, ignoring case.
inline bool SameCaption(const AnsiString& caption, const AnsiString& wanted) {
  return caption == wanted || SameText(StripHotkey(caption), StripHotkey(wanted));
}

inline AnsiString Quoted(const AnsiString& s) { return "\"" + s + "\""; }

}  // namespace xkv::comctrls
