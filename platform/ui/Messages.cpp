// Key names of the virtual-key codes.
#include "platform/ui/Messages.h"

#include "platform/rtl/SysUtils.h"

namespace xkv {

namespace {

// Translates virtual-key codes to names and back. Both directions read the same table first and
// then cover F1 to F12, the numeric pad digits, and plain letters and digits. KeyFromName finds
// the function and pad keys by comparing with what KeyName writes, so the two stay in step.
struct KeyNameEntry {
  Word Key;
  const char* Name;
};

// The first name of a key is the one KeyName writes; the others are accepted as well.
constexpr KeyNameEntry kKeyNames[] = {
    {VK_BACK, "Backspace"}, {VK_BACK, "BkSp"},     {VK_BACK, "Back"},     {VK_TAB, "Tab"},
    {VK_RETURN, "Enter"},   {VK_RETURN, "Return"}, {VK_SHIFT, "Shift"},   {VK_CONTROL, "Ctrl"},
    {VK_CONTROL, "Control"}, {VK_MENU, "Alt"},     {VK_PAUSE, "Pause"},   {VK_ESCAPE, "Esc"},
    {VK_ESCAPE, "Escape"},  {VK_SPACE, "Space"},   {VK_PRIOR, "PgUp"},    {VK_PRIOR, "PageUp"},
    {VK_NEXT, "PgDn"},      {VK_NEXT, "PageDown"}, {VK_END, "End"},       {VK_HOME, "Home"},
    {VK_LEFT, "Left"},      {VK_UP, "Up"},         {VK_RIGHT, "Right"},   {VK_DOWN, "Down"},
    {VK_INSERT, "Ins"},     {VK_INSERT, "Insert"}, {VK_DELETE, "Del"},    {VK_DELETE, "Delete"},
    {VK_MULTIPLY, "Num*"},  {VK_ADD, "Num+"},      {VK_SUBTRACT, "Num-"}, {VK_DECIMAL, "Num."},
    {VK_DIVIDE, "Num/"},
};

}  // namespace

AnsiString KeyName(Word key) {
  for (const auto& k : kKeyNames)
    if (k.Key == key) return k.Name;
  // VK_F5 is 0x74, so 0x74 - 0x70 + 1 gives "F5".
  if (key >= VK_F1 && key <= VK_F12) {
    const AnsiString number = IntToStr(key - VK_F1 + 1);
    return "F" + number;
  }
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return "Num" + IntToStr(key - VK_NUMPAD0);
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return AnsiString(1, static_cast<char>(key));
  // A code without a name still gets a distinct text, but KeyFromName answers 0 for it.
  const AnsiString number = IntToStr(key);
  return "$" + number;
}

Word KeyFromName(const AnsiString& name) {
  for (const auto& k : kKeyNames)
    if (SameText(k.Name, name)) return k.Key;
  for (Word key = VK_F1; key <= VK_F12; ++key)
    if (SameText(KeyName(key), name)) return key;
  for (Word key = VK_NUMPAD0; key <= VK_NUMPAD9; ++key)
    if (SameText(KeyName(key), name)) return key;
  // The codes of letters are their upper-case characters, so "a" is raised to 'A' before the range
  // test.
  if (name.size() == 1) {
    char c = UpperCase(name)[0];
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return static_cast<Word>(c);
  }
  return 0;
}

}  // namespace xkv
