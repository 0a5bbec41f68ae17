// Masked edits. An edit mask is "mask;save literals;blank": the mask characters
//   L l  letter (required, optional)      A a  letter or digit     C c  any character
//   0 9  digit                            #    digit or sign (optional)
//   > <  upper / lower case what follows  <>   case as typed       \    next character literally
//   : /  time and date separators         _    a blank              !    (accepted, no effect)
// and any other character stands for itself. EditText shows the literals and a blank character for
// each empty position; Text leaves the literals out when the save-literals field is "0".
#pragma once

#include <vector>

#include "platform/ui/StdCtrls.h"

namespace xkv {

XKV_EXCEPTION(EDBEditError, Exception);

// A compiled edit mask.
class TEditMask {
public:
  TEditMask() = default;
  explicit TEditMask(const AnsiString& editMask);

  bool Empty() const { return slots_.empty(); }
  bool SaveLiterals() const { return saveLiterals_; }
  char Blank() const { return blank_; }
  int Length() const { return static_cast<int>(slots_.size()); }
  bool IsLiteral(int pos) const { return slots_[pos].literal; }
  // The character as it would be stored at the position (case applied), or 0 when it does not fit.
  char Accept(int pos, char ch) const;
  // The edit text with nothing entered.
  AnsiString EmptyEditText() const;
  // The edit text for a text: with literals (save literals) or only the entered characters.
  AnsiString EditTextFor(const AnsiString& text, bool withLiterals) const;
  // Text of an edit text: blanks become spaces; literals are left out unless saved.
  AnsiString TextOf(const AnsiString& editText) const;
  // The first required position left blank, or -1.
  int FirstMissing(const AnsiString& editText) const;

private:
  enum Kind { kLiteral, kLetter, kAlnum, kAny, kDigit, kDigitOrSign };
  struct Slot {
    bool literal = false;
    char ch = 0;          // the literal
    Kind kind = kLiteral;
    bool required = false;
    int caseMode = 0;     // 1 upper, -1 lower
  };
  std::vector<Slot> slots_;
  bool saveLiterals_ = true;
  char blank_ = '_';
};

class TCustomMaskEdit : public TCustomEdit {
  XKV_CLASS(TCustomMaskEdit, TCustomEdit)
public:
  explicit TCustomMaskEdit(TComponent* owner);

  const AnsiString& EditMask() const { return editMask_; }
  void SetEditMask(const AnsiString& v);
  bool IsMasked() const { return !mask_.Empty(); }
  // The window text: literals in place and blanks for empty positions.
  const AnsiString& EditText() const { return TControl::Text(); }
  void SetEditText(const AnsiString& v);
  // Without a mask the edit's text; with one, the edit text per the save-literals field.
  AnsiString Text() const;
  void SetText(const AnsiString& v);
  // Raises EDBEditError when the user changed the text and a required position is blank.
  virtual void ValidateEdit();
  // Puts back the edit text the control had when it took the focus.
  void Reset();

protected:
  bool TypeInto(const AnsiString& text) override;
  void SystemChar(char ch) override;
  void SystemKeyDown(Word key, TShiftState shift) override;
  void DoEnter() override;
  AnsiString DescribeValue() const override;

private:
  void CMExit(TMessage& msg);
  int NextInput(int pos) const;
  int PrevInput(int pos) const;
  AnsiString editMask_;
  TEditMask mask_;
  AnsiString oldValue_;
};

class TMaskEdit : public TCustomMaskEdit {
  XKV_CLASS(TMaskEdit, TCustomMaskEdit)
public:
  explicit TMaskEdit(TComponent* owner) : TCustomMaskEdit(owner) {}
};

// The text formatted by an edit mask, as the original's FormatMaskText.
AnsiString FormatMaskText(const AnsiString& editMask, const AnsiString& value);

}  // namespace xkv
