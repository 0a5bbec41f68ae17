// SQL tokenizer.
#include "suite/appserver/SqlLexer.h"

#include <cctype>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace suite::appserver {
namespace {

bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == '@' || c == '#' || c >= 0x80; }
// Digits and "$" may continue a word but not start one, so "A$1" is one word while "1A" gives a
// number and a word.
bool IsWordChar(unsigned char c) { return IsWordStart(c) || std::isdigit(c) || c == '$'; }

// Tried before the single characters, or "<=" would fall apart into "<" and "=".
const char* const kTwoCharOperators[] = {"<=", ">=", "<>", "!=", "||", "!<", "!>", "==", "<<", ">>"};

// Cuts the text at i_ without dropping or changing a byte, so the joined tokens give the text
// back. Next takes at least one character per call, which ends the loop in Run. The text is held
// by reference and must outlive the lexer.
class Lexer {
public:
  explicit Lexer(const AnsiString& s) : s_(s) {}

  std::vector<TSqlToken> Run() {
    std::vector<TSqlToken> out;
    while (i_ < s_.size()) out.push_back(Next());
    return out;
  }

private:
  // Answers 0 past the end, so the look-ahead below needs no length checks.
  unsigned char At(size_t k) const { return k < s_.size() ? static_cast<unsigned char>(s_[k]) : 0; }

  TSqlToken Take(TSqlTokenKind kind, size_t end) {
    TSqlToken t{kind, s_.substr(i_, end - i_)};
    i_ = end;
    return t;
  }

  // Answers the position after the closing character. A doubled '' stays inside a string: in
  // 'it''s' the quote at 3 is followed by another, both are skipped, and the quote at 6 closes,
  // giving 7.
  size_t Closing(size_t from, char close, const char* what) const {
    for (size_t k = from; k < s_.size(); ++k) {
      if (s_[k] != close) continue;
      if (close == '\'' && At(k + 1) == '\'') {
        ++k;
        continue;
      }
      return k + 1;
    }
    throw xkv::EDatabaseError(AnsiString("Unterminated ") + what + " in SQL text");
  }

  TSqlToken Next() {
    unsigned char c = At(i_);
    if (std::isspace(c)) {
      size_t k = i_;
      while (k < s_.size() && std::isspace(At(k))) ++k;
      return Take(stSpace, k);
    }
    if (c == '-' && At(i_ + 1) == '-') {
      // The line break is left for the next stSpace token.
      size_t k = s_.find('\n', i_);
      return Take(stComment, k == AnsiString::npos ? s_.size() : k);
    }
    if (c == '/' && At(i_ + 1) == '*') {
      size_t k = s_.find("*/", i_ + 2);
      if (k == AnsiString::npos) throw xkv::EDatabaseError("Unterminated comment in SQL text");
      return Take(stComment, k + 2);
    }
    if (c == '\'') return Take(stString, Closing(i_ + 1, '\'', "string"));
    // Must come before the word test, which would take the N as a name of its own.
    if ((c == 'N' || c == 'n') && At(i_ + 1) == '\'') return Take(stString, Closing(i_ + 2, '\'', "string"));
    if (c == '"') return Take(stQuoted, Closing(i_ + 1, '"', "quoted name"));
    if (c == '[') return Take(stQuoted, Closing(i_ + 1, ']', "bracketed name"));
    if (c == '`') return Take(stQuoted, Closing(i_ + 1, '`', "quoted name"));
    if (c == '$' && At(i_ + 1) == '$') return Take(stDatabase, i_ + 2);
    // ".5" is a number, while the point in "T.A" falls through to the operators.
    if (std::isdigit(c) || (c == '.' && std::isdigit(At(i_ + 1)))) return Take(stNumber, NumberEnd());
    if (IsWordStart(c)) {
      size_t k = i_;
      while (k < s_.size() && IsWordChar(At(k))) ++k;
      return Take(stWord, k);
    }
    for (const char* op : kTwoCharOperators)
      if (s_.compare(i_, 2, op) == 0) return Take(stOperator, i_ + 2);
    return Take(stOperator, i_ + 1);
  }

  size_t NumberEnd() const {
    size_t k = i_;
    while (std::isdigit(At(k))) ++k;
    if (At(k) == '.') {
      ++k;
      while (std::isdigit(At(k))) ++k;
    }
    // The exponent counts only when a digit follows it or its sign: "1.5E+3" is one number, "2E"
    // is the number 2 and the word E.
    if ((At(k) == 'e' || At(k) == 'E') &&
        (std::isdigit(At(k + 1)) || ((At(k + 1) == '+' || At(k + 1) == '-') && std::isdigit(At(k + 2))))) {
      k += 2;
      while (std::isdigit(At(k))) ++k;
    }
    return k;
  }

  const AnsiString& s_;
  size_t i_ = 0;
};

}  // namespace

bool TSqlToken::Is(const char* op) const { return Kind == stOperator && Text == op; }

// Quoted names do not match, so [SELECT] is not taken for the keyword.
bool TSqlToken::IsWord(const char* word) const { return Kind == stWord && xkv::SameText(Text, word); }

std::vector<TSqlToken> TokenizeSql(const AnsiString& text) { return Lexer(text).Run(); }

AnsiString JoinTokens(const std::vector<TSqlToken>& tokens) {
  AnsiString out;
  for (const TSqlToken& t : tokens) out += t.Text;
  return out;
}

}  // namespace suite::appserver
