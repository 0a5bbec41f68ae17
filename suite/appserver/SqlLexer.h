// Splits SQL texts into tokens for the rewriter and the clause checks. Bytes of 0x80 and above
// count as identifier letters, so double-byte names and aliases stay whole.
#pragma once

#include <vector>

#include "platform/rtl/Types.h"

namespace suite::appserver {

using xkv::AnsiString;

enum TSqlTokenKind {
  stSpace,        // blanks and line breaks
  stComment,      // -- to the end of the line, or /* ... */
  stString,       // '...' with '' inside; a leading N of N'...' is part of the token
  stQuoted,       // "...", [...] or `...`
  stNumber,       // digits, a decimal point and an exponent
  stWord,         // identifiers and keywords
  stDatabase,     // "$$", the database prefix
  stOperator,     // every other character or operator (<=, >=, <>, !=, ||, ...)
};

struct TSqlToken {
  TSqlTokenKind Kind;
  AnsiString Text;
  bool Is(const char* op) const;          // an operator with this text
  bool IsWord(const char* word) const;    // a word, without letter case
};

// Raises EDatabaseError for an unterminated string, quoted name or comment.
std::vector<TSqlToken> TokenizeSql(const AnsiString& text);

AnsiString JoinTokens(const std::vector<TSqlToken>& tokens);

}  // namespace suite::appserver
