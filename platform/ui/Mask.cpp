// Edit masks and masked edits.
#include "platform/ui/Mask.h"

#include <cctype>

#include "platform/rtl/SysUtils.h"

namespace xkv {

// Parses an edit mask into slots, one per character position, and uses them to filter what the
// user types and to convert between two forms of the text. The base control stores the edit text,
// with literals and blanks in place, so an index into it is also a slot index. Reading the text
// strips that form down, and setting it builds the form up again. Typing, erasing and deleting
// work on a copy of the edit text and write it back in one step. The text saved on entry serves to
// undo changes, and a modified text with gaps stops the exit.
XKV_DEFINE_CLASS(TCustomMaskEdit, TCustomEdit, MessageHandler(meta, CM_EXIT, &TCustomMaskEdit::CMExit))
XKV_DEFINE_CLASS(TMaskEdit, TCustomMaskEdit,
                 PublishControlBasics(meta); PublishColorAndFont(meta); PublishCtl3D(meta);
                 PublishClickEvents(meta); PublishMouseEvents(meta); PublishFocusAndKeys(meta);
                 meta.Property("Text", &TCustomMaskEdit::Text, &TCustomMaskEdit::SetText)
                     .Property("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask)
                     .Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)
                     .Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly)
                     .Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase,
                               {"ecNormal", "ecUpperCase", "ecLowerCase"}, "TEditCharCase")
                     .Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect)
                     .Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar)
                     .Property("ImeName", &TCustomEdit::ImeName, &TCustomEdit::SetImeName)
                     .Event("OnChange", &TCustomEdit::OnChange))

namespace {
constexpr char kInvalidInput[] = "Invalid input value.  Use escape key to abandon changes";
}  // namespace

// ---------------------------------------------------------------- the mask

TEditMask::TEditMask(const AnsiString& editMask) {
  // The mask runs to the first unescaped semicolon; two optional fields follow. With "00-00;0;*"
  // there are five slots, the third a literal, literals are not saved, and the blank is *.
  size_t i = 0;
  int caseMode = 0;
  auto input = [&](Kind kind, bool required) {
    Slot s;
    s.kind = kind;
    s.required = required;
    // Each input slot takes the case mode in force when it is made, so > and < act on later slots
    // only.
    s.caseMode = caseMode;
    slots_.push_back(s);
  };
  auto literal = [&](char ch) {
    Slot s;
    s.literal = true;
    s.ch = ch;
    slots_.push_back(s);
  };
  for (; i < editMask.size() && editMask[i] != ';'; ++i) {
    char c = editMask[i];
    char next = i + 1 < editMask.size() ? editMask[i + 1] : 0;
    switch (c) {
      case '\\':
        // Skipping ahead here lets an escaped semicolon be a literal instead of ending the mask. A
        // backslash at the very end adds no slot.
        if (next) literal(editMask[++i]);
        break;
      case '>':
        // The pair <> or >< is consumed as one sign and switches case conversion off.
        if (next == '<') ++i;
        caseMode = next == '<' ? 0 : 1;
        break;
      case '<':
        if (next == '>') ++i;
        caseMode = next == '>' ? 0 : -1;
        break;
      case '!': break;
      case 'L': input(kLetter, true); break;
      case 'l': input(kLetter, false); break;
      case 'A': input(kAlnum, true); break;
      case 'a': input(kAlnum, false); break;
      case 'C': input(kAny, true); break;
      case 'c': input(kAny, false); break;
      case '0': input(kDigit, true); break;
      case '9': input(kDigit, false); break;
      case '#': input(kDigitOrSign, false); break;
      // The separators are read while parsing, so a mask already built keeps the old ones if the
      // format settings change later.
      case ':': literal(FormatSettings().TimeSeparator); break;
      case '/': literal(FormatSettings().DateSeparator); break;
      case '_': literal(' '); break;
      default: literal(c); break;
    }
  }
  if (i < editMask.size()) {
    AnsiString rest = editMask.substr(i + 1);
    size_t sep = rest.find(';');
    AnsiString save = rest.substr(0, sep);
    // Any text but "0" in this field keeps the literals.
    saveLiterals_ = save != "0";
    if (sep != AnsiString::npos && sep + 1 < rest.size()) blank_ = rest[sep + 1];
  }
}

// Returns the character to store, with its case converted, or 0 when it is refused. Positions past
// the end and literals are refused too, which is what ends typing at the end of the mask.
char TEditMask::Accept(int pos, char ch) const {
  if (pos < 0 || pos >= Length() || slots_[pos].literal) return 0;
  const Slot& s = slots_[pos];
  auto u = static_cast<unsigned char>(ch);
  bool ok = false;
  switch (s.kind) {
    case kLetter: ok = std::isalpha(u); break;
    case kAlnum: ok = std::isalnum(u); break;
    case kAny: ok = u >= 32; break;
    case kDigit: ok = std::isdigit(u); break;
    case kDigitOrSign: ok = std::isdigit(u) || ch == '+' || ch == '-'; break;
    case kLiteral: break;
  }
  if (!ok) return 0;
  if (s.caseMode > 0) return static_cast<char>(std::toupper(u));
  if (s.caseMode < 0) return static_cast<char>(std::tolower(u));
  return ch;
}

AnsiString TEditMask::EmptyEditText() const { return EditTextFor({}, true); }

// Here withLiterals says whether the incoming text contains the literals. For the mask 00-00,
// "1234" without them and "12-34" with them both give "12-34". A refused character still uses up
// its slot, so later ones keep their places: "1x34" gives a blank in the second slot.
AnsiString TEditMask::EditTextFor(const AnsiString& text, bool withLiterals) const {
  AnsiString out;
  size_t next = 0;
  for (int i = 0; i < Length(); ++i) {
    if (slots_[i].literal) {
      out += slots_[i].ch;
      if (withLiterals) ++next;
      continue;
    }
    char c = next < text.size() ? text[next] : 0;
    ++next;
    // A space counts as a blank even where the slot would accept one, because TextOf writes blanks
    // as spaces and its result has to read back the same.
    char accepted = c && c != blank_ && c != ' ' ? Accept(i, c) : 0;
    out += accepted ? accepted : blank_;
  }
  return out;
}

AnsiString TEditMask::TextOf(const AnsiString& editText) const {
  AnsiString out;
  for (int i = 0; i < Length() && i < static_cast<int>(editText.size()); ++i) {
    if (slots_[i].literal) {
      if (saveLiterals_) out += slots_[i].ch;
      continue;
    }
    out += editText[i] == blank_ ? ' ' : editText[i];
  }
  return out;
}

// Gives the index of the first required slot that is blank or beyond the text, or -1 if there is
// none; optional slots may stay blank.
int TEditMask::FirstMissing(const AnsiString& editText) const {
  for (int i = 0; i < Length(); ++i)
    if (!slots_[i].literal && slots_[i].required && (i >= static_cast<int>(editText.size()) || editText[i] == blank_))
      return i;
  return -1;
}

AnsiString FormatMaskText(const AnsiString& editMask, const AnsiString& value) {
  TEditMask mask(editMask);
  AnsiString edit = mask.EditTextFor(value, mask.SaveLiterals());
  for (char& c : edit)
    if (c == mask.Blank()) c = ' ';
  return edit;
}

// ---------------------------------------------------------------- the masked edit

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

void TCustomMaskEdit::SetEditMask(const AnsiString& v) {
  if (editMask_ == v) return;
  // The base class text is taken, since Text() would already pass it through the mask.
  AnsiString old = TControl::Text();
  editMask_ = v;
  mask_ = TEditMask(v);
  TControl::SetText(IsMasked() ? mask_.EditTextFor(old, mask_.SaveLiterals()) : old);
}

void TCustomMaskEdit::SetEditText(const AnsiString& v) {
  TControl::SetText(IsMasked() ? mask_.EditTextFor(v, true) : v);
}

AnsiString TCustomMaskEdit::Text() const {
  return IsMasked() ? mask_.TextOf(TControl::Text()) : TControl::Text();
}

void TCustomMaskEdit::SetText(const AnsiString& v) {
  TControl::SetText(IsMasked() ? mask_.EditTextFor(v, mask_.SaveLiterals()) : v);
}

// A position that is an input slot is returned unchanged; with none left the result is the mask's
// length. PrevInput starts one to the left and gives -1 when it finds none.
int TCustomMaskEdit::NextInput(int pos) const {
  while (pos < mask_.Length() && mask_.IsLiteral(pos)) ++pos;
  return pos;
}

int TCustomMaskEdit::PrevInput(int pos) const {
  --pos;
  while (pos >= 0 && mask_.IsLiteral(pos)) --pos;
  return pos;
}

bool TCustomMaskEdit::TypeInto(const AnsiString& text) {
  if (!IsMasked()) return inherited::TypeInto(text);
  if (ReadOnly() || !EditCanModify()) return false;
  AnsiString edit = EditText();
  int caret = SelStart();
  // The selection is blanked in the copy first, so the new characters land in cleared slots and
  // the rest of the text does not shift.
  for (int i = SelStart(); i < SelStart() + SelLength(); ++i)
    if (!mask_.IsLiteral(i)) edit[i] = mask_.Blank();
  bool typed = false;
  // With mask 00-00, the text "1_-__" (blank _) and the caret at 1, typing "23" fills slots 1 and
  // 3, jumps the literal and gives "12-3_". The first refused character ends the loop, but those
  // before it stay.
  for (char ch : text) {
    int pos = NextInput(caret);
    char accepted = mask_.Accept(pos, ch);
    if (!accepted) break;
    edit[pos] = accepted;
    caret = NextInput(pos + 1);
    typed = true;
  }
  // If no character was accepted, nothing is written and the selection survives. Empty text passes
  // on purpose: SystemChar uses it to clear a selection.
  if (!typed && !text.empty()) return false;
  ReplaceText(edit, caret);
  return true;
}

void TCustomMaskEdit::SystemChar(char ch) {
  // These three codes go to the base control even with a mask; other codes below 32, except 27 and
  // 8, are swallowed further down.
  if (!IsMasked() || ch == 3 || ch == 22 || ch == 24) {
    inherited::SystemChar(ch);
    return;
  }
  if (ch == 27) {
    Reset();
    return;
  }
  if (ch != 8) {
    if (static_cast<unsigned char>(ch) >= 32) TypeInto(AnsiString(1, ch));
    return;
  }
  if (ReadOnly() || !EditCanModify()) return;
  if (SelLength() > 0) {
    TypeInto({});
    return;
  }
  // Erasing steps back over literals: in "12-34" with the caret at 3, slot 1 is blanked and the
  // caret moves to 1.
  int pos = PrevInput(SelStart());
  if (pos < 0) return;
  AnsiString edit = EditText();
  edit[pos] = mask_.Blank();
  ReplaceText(edit, pos);
}

void TCustomMaskEdit::SystemKeyDown(Word key, TShiftState shift) {
  if (!IsMasked() || key != VK_DELETE || shift.Contains(ssShift)) {
    inherited::SystemKeyDown(key, shift);
    return;
  }
  if (ReadOnly() || !EditCanModify()) return;
  // The caret is saved before SetSelection moves it, so it stays put after deleting. In "12-34"
  // with the caret at 2, slot 3 is blanked; with no input slot ahead, the loop bound leaves the
  // text alone.
  int caret = SelStart();
  if (SelLength() == 0) SetSelection(NextInput(caret), 1);
  AnsiString edit = EditText();
  for (int i = SelStart(); i < SelStart() + SelLength() && i < mask_.Length(); ++i)
    if (!mask_.IsLiteral(i)) edit[i] = mask_.Blank();
  ReplaceText(edit, caret);
}

void TCustomMaskEdit::DoEnter() {
  // Saved before the inherited call, so Reset goes back to the text as it stood before that call
  // could change it.
  oldValue_ = EditText();
  inherited::DoEnter();
  // An existing selection is left alone; otherwise the caret goes to the first input slot.
  if (IsMasked() && SelLength() == 0) SetSelection(NextInput(0), 0);
}

void TCustomMaskEdit::Reset() {
  if (!Modified()) return;
  // The saved value includes the literals, so it must go through SetEditText, not SetText.
  SetEditText(oldValue_);
  SetModified(false);
}

void TCustomMaskEdit::ValidateEdit() {
  // A text that was not modified is not checked, so a field left incomplete can still be left
  // again.
  if (!IsMasked() || !Modified()) return;
  int missing = mask_.FirstMissing(EditText());
  if (missing < 0) return;
  // The caret goes to the gap before the exception, so the user sees what is missing.
  SetSelection(missing, 0);
  throw EDBEditError(kInvalidInput);
}

void TCustomMaskEdit::CMExit(TMessage& msg) {
  // An exception here skips the inherited exit handling.
  ValidateEdit();
  InheritedMessage(StaticClass(), msg);
}

AnsiString TCustomMaskEdit::DescribeValue() const {
  AnsiString s = " \"" + EditText() + "\"";
  if (IsMasked()) s += " mask " + editMask_;
  if (ReadOnly()) s += " readonly";
  return s;
}

}  // namespace xkv
