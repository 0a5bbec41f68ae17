// Rewriting of client SQL texts for SQLite, and the SQL functions the rewritten texts call.
#include "suite/appserver/SqlRewriter.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/SqlLexer.h"

namespace suite::appserver {
namespace {

using xkv::SameText;

// One item of a nesting level: a token, or a group: ( ... ) or CASE ... END.
struct Node {
  // For a group, Token is the opening "(" or CASE, Close the matching ")" or END, and Items what
  // stands between them. For a plain token only Token counts.
  TSqlToken Token{stSpace, {}};
  bool IsGroup = false;
  TSqlToken Close{stSpace, {}};
  std::vector<Node> Items;
};

bool IsBlank(const Node& n) { return !n.IsGroup && (n.Token.Kind == stSpace || n.Token.Kind == stComment); }

size_t SkipBlank(const std::vector<Node>& items, size_t i) {
  while (i < items.size() && IsBlank(items[i])) ++i;
  return i;
}

// Puts a group back together from its opener, its items and its closer, so the brackets survive
// although Items leaves them out.
AnsiString Text(const Node& n) {
  if (!n.IsGroup) return n.Token.Text;
  AnsiString s = n.Token.Text;
  for (const Node& c : n.Items) s += Text(c);
  return s + n.Close.Text;
}

AnsiString Text(const std::vector<Node>& items, size_t from, size_t to) {
  AnsiString s;
  for (size_t k = from; k < to; ++k) s += Text(items[k]);
  return xkv::Trim(s);
}

// Token-level rewrites: prefixes, N'..', [..], NOLOCK hints and function names.
const struct {
  const char* From;
  const char* To;
} kFunctionNames[] = {{"SUBSTRING", "substr"}, {"ISNULL", "ifnull"}, {"LEN", "length"}};

// Answers t.size() when nothing but blanks and comments follow; callers test for that before they
// index.
size_t NextSolid(const std::vector<TSqlToken>& t, size_t i) {
  while (i < t.size() && (t[i].Kind == stSpace || t[i].Kind == stComment)) ++i;
  return i;
}

bool IsName(const TSqlToken& t) { return t.Kind == stWord || t.Kind == stQuoted; }

// Drops "(NOLOCK)" or "WITH (NOLOCK)" starting at i; answers whether it did.
bool DropNoLock(std::vector<TSqlToken>& t, size_t i) {
  // The hint may start at WITH or directly at "(". Nothing is erased until the closing ")" is
  // found, so "(NOLOCK, X)" or a common table expression stays as it is.
  size_t open = t[i].IsWord("WITH") ? NextSolid(t, i + 1) : i;
  if (open >= t.size() || !t[open].Is("(")) return false;
  size_t word = NextSolid(t, open + 1);
  if (word >= t.size() || !t[word].IsWord("NOLOCK")) return false;
  size_t close = NextSolid(t, word + 1);
  if (close >= t.size() || !t[close].Is(")")) return false;
  t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(close) + 1);
  return true;
}

void RewriteTokens(std::vector<TSqlToken>& t) {
  // A branch that erases tokens makes tok invalid and must continue at once. Its --i cancels the
  // ++i of the loop, so the token that moved into this place is looked at too; at i = 0 the
  // unsigned index wraps round and comes back to 0.
  for (size_t i = 0; i < t.size(); ++i) {
    TSqlToken& tok = t[i];
    if (tok.Kind == stDatabase && i + 1 < t.size() && IsName(t[i + 1])) {
      t.erase(t.begin() + static_cast<long>(i));
      --i;
      continue;
    }
    // db..TABLE and ..TABLE
    if (IsName(tok) && i + 3 < t.size() && t[i + 1].Is(".") && t[i + 2].Is(".") && IsName(t[i + 3])) {
      t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(i) + 3);
      --i;
      continue;
    }
    if (tok.Is(".") && i + 2 < t.size() && t[i + 1].Is(".") && IsName(t[i + 2])) {
      t.erase(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(i) + 2);
      --i;
      continue;
    }
    // Drops the N of N'...', which is no string syntax in SQLite.
    if (tok.Kind == stString && tok.Text[0] != '\'') tok.Text.erase(0, 1);
    if (tok.Kind == stQuoted && tok.Text[0] == '[') {
      AnsiString inner = tok.Text.substr(1, tok.Text.size() - 2);
      AnsiString quoted = "\"";
      // A double quote inside the brackets is doubled, so [a"b] becomes "a""b" and stays one name.
      for (char c : inner) quoted += c == '"' ? AnsiString("\"\"") : AnsiString(1, c);
      tok.Text = quoted + "\"";
    }
    if ((tok.IsWord("WITH") || tok.Is("(")) && DropNoLock(t, i)) {
      --i;
      continue;
    }
    if (tok.Kind == stWord) {
      size_t next = NextSolid(t, i + 1);
      // A name is replaced only when a "(" follows, so a column called LEN keeps its name while
      // LEN(A) becomes length(A).
      if (next < t.size() && t[next].Is("("))
        for (const auto& f : kFunctionNames)
          if (SameText(tok.Text, f.From)) tok.Text = f.To;
    }
  }
}

// Builds the nesting of ( ) and CASE ... END.
std::vector<Node> Nest(const std::vector<TSqlToken>& t, size_t& i, const char* closer) {
  // i is shared by all nesting levels: a nested call reads on from its opener and leaves i after
  // its closer. The closer is handed back as the last item, from which the caller moves it to
  // Close.
  std::vector<Node> items;
  while (i < t.size()) {
    const TSqlToken& tok = t[i++];
    bool closesParen = closer && SameText(closer, ")") && tok.Is(")");
    bool closesCase = closer && SameText(closer, "END") && tok.IsWord("END");
    if (closesParen || closesCase) {
      Node end;
      end.Token = tok;
      items.push_back(end);
      return items;
    }
    // Reached for a ")" at the outermost level or inside a CASE still waiting for its END.
    if (tok.Is(")")) throw xkv::EDatabaseError("Unbalanced parentheses in SQL text");
    Node n;
    n.Token = tok;
    if (tok.Is("(") || tok.IsWord("CASE")) {
      n.IsGroup = true;
      n.Items = Nest(t, i, tok.Is("(") ? ")" : "END");
      // Items cannot be empty here, since Nest either returns with the closer at the end or
      // raises.
      n.Close = n.Items.back().Token;
      n.Items.pop_back();
    }
    items.push_back(std::move(n));
  }
  if (closer) throw xkv::EDatabaseError(SameText(closer, ")") ? "Unbalanced parentheses in SQL text"
                                                               : "CASE without END in SQL text");
  return items;
}

const char* const kKeywords[] = {
    "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "IS", "LIKE", "BETWEEN", "ESCAPE", "AS", "ON",
    "JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "CROSS", "FULL", "GROUP", "ORDER", "BY", "HAVING", "UNION",
    "ALL", "DISTINCT", "TOP", "LIMIT", "OFFSET", "ASC", "DESC", "WHEN", "THEN", "ELSE", "END", "COLLATE",
    "INTO", "VALUES", "SET", "UPDATE", "DELETE", "INSERT", "EXCEPT", "INTERSECT", "WITH", "GLOB", "REGEXP",
};

// Keeps ParsePrimary from taking a keyword for a column: in "SELECT A + B" the chain then starts
// at A. A word missing from the list would be read as a name or, before "(", as a call.
bool IsKeyword(const TSqlToken& t) {
  if (t.Kind != stWord) return false;
  for (const char* k : kKeywords)
    if (SameText(t.Text, k)) return true;
  return false;
}

bool IsParen(const Node& n) { return n.IsGroup && n.Token.Is("("); }

// End of a primary starting at i (a literal, a possibly qualified name, a call, a group), or npos.
size_t ParsePrimary(const std::vector<Node>& items, size_t i) {
  if (i >= items.size()) return AnsiString::npos;
  const Node& n = items[i];
  // A parenthesised expression or a whole CASE ... END counts as one primary.
  if (n.IsGroup) return i + 1;
  const TSqlToken& t = n.Token;
  if (t.Kind == stNumber || t.Kind == stString || t.Is("?")) return i + 1;
  if (t.Kind != stQuoted && (t.Kind != stWord || IsKeyword(t))) return AnsiString::npos;
  size_t j = i + 1;
  // Takes in qualified names pair by pair: T.A covers three items and T.* as well.
  while (j + 1 < items.size() && !items[j].IsGroup && items[j].Token.Is(".") && !items[j + 1].IsGroup &&
         (IsName(items[j + 1].Token) || items[j + 1].Token.Is("*")))
    j += 2;
  // Blanks may stand before the argument list, so "SUM (A)" is one primary. Without a "(" the
  // answer is j, which leaves the blanks outside.
  size_t call = SkipBlank(items, j);
  if (call < items.size() && IsParen(items[call])) return call + 1;
  return j;
}

bool IsOperator(const Node& n, std::initializer_list<const char*> ops) {
  if (n.IsGroup) return false;
  for (const char* op : ops)
    if (n.Token.Is(op)) return true;
  return false;
}

// End of an operand of + and -: unary signs, then primaries joined by *, /, % and ||; or npos.
size_t ParseOperand(const std::vector<Node>& items, size_t i) {
  // The operators *, /, % and || are taken into the operand, so in "A + B * C" the second operand
  // is "B * C" and the precedence holds when the chain is rewritten.
  size_t j = SkipBlank(items, i);
  while (j < items.size() && IsOperator(items[j], {"+", "-", "~"})) j = SkipBlank(items, j + 1);
  j = ParsePrimary(items, j);
  while (j != AnsiString::npos) {
    size_t k = SkipBlank(items, j);
    if (k >= items.size() || !IsOperator(items[k], {"*", "/", "%", "||"})) break;
    size_t m = SkipBlank(items, k + 1);
    while (m < items.size() && IsOperator(items[m], {"+", "-", "~"})) m = SkipBlank(items, m + 1);
    size_t end = ParsePrimary(items, m);
    // An operator with nothing usable after it is left out, and the operand ends before it.
    if (end == AnsiString::npos) break;
    j = end;
  }
  return j;
}

// A leaf may carry a whole rewritten expression as its text. It is not tokenized again, and as a
// stWord that is no keyword it can serve as a primary.
Node Leaf(AnsiString text) {
  Node n;
  n.Token = {stWord, std::move(text)};
  return n;
}

// Turns every additive chain with a "+" into XKV_ADD calls.
void RewritePlus(std::vector<Node>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    size_t start = SkipBlank(items, i);
    size_t end = ParseOperand(items, start);
    // No operand starts here, as at a comma or keyword, so the search moves on by one item.
    if (end == AnsiString::npos) continue;
    AnsiString acc = Text(items, start, end);
    bool hasPlus = false;
    size_t k = end;
    while (true) {
      size_t op = SkipBlank(items, k);
      if (op >= items.size() || !IsOperator(items[op], {"+", "-"})) break;
      size_t next = ParseOperand(items, op + 1);
      if (next == AnsiString::npos) break;
      AnsiString operand = Text(items, op + 1, next);
      if (items[op].Token.Is("+")) {
        acc = "XKV_ADD(" + acc + "," + operand + ")";
        hasPlus = true;
      } else {
        acc += " - " + operand;
      }
      k = next;
    }
    if (!hasPlus) {
      // A chain without "+" stays as written; the search goes on right after its first operand.
      i = end - 1;
      continue;
    }
    items.erase(items.begin() + static_cast<long>(start), items.begin() + static_cast<long>(k));
    // The chain becomes one item in parentheses, so that the collation stays with it and operators
    // around it cannot split it. RTRIM makes comparisons ignore trailing blanks.
    items.insert(items.begin() + static_cast<long>(start), Leaf("(" + acc + " COLLATE RTRIM)"));
    // The loop's ++i then steps past the new leaf, which must not be rewritten again.
    i = start;
  }
}

// Removes "TOP n" after SELECT [DISTINCT|ALL]; answers n, or an empty text when there is none.
AnsiString TakeTop(std::vector<Node>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].IsGroup || !items[i].Token.IsWord("SELECT")) continue;
    size_t j = SkipBlank(items, i + 1);
    if (j < items.size() && !items[j].IsGroup && (items[j].Token.IsWord("DISTINCT") || items[j].Token.IsWord("ALL")))
      j = SkipBlank(items, j + 1);
    if (j >= items.size() || items[j].IsGroup || !items[j].Token.IsWord("TOP")) continue;
    size_t n = SkipBlank(items, j + 1);
    if (n >= items.size()) continue;
    AnsiString count = Text(items[n]);
    // TOP (10) gives "10" like TOP 10.
    if (IsParen(items[n])) count = xkv::Trim(count.substr(1, count.size() - 2));
    // Only plain digits can move to the LIMIT; with anything else, such as an expression or a
    // parameter, TOP stays in the text.
    if (count.empty() || count.find_first_not_of("0123456789") != AnsiString::npos) continue;
    // The blanks after the number go too, so "SELECT TOP 10 A FROM T" becomes "SELECT A FROM T"
    // and AppendLimit makes it "SELECT A FROM T LIMIT 10".
    items.erase(items.begin() + static_cast<long>(j), items.begin() + static_cast<long>(SkipBlank(items, n + 1)));
    return count;
  }
  return {};
}

void AppendLimit(std::vector<Node>& items, const AnsiString& count) {
  // Steps back over blanks, comments and ";" at the end. After a ";" the LIMIT would belong to a
  // second statement, and after a "--" comment it would be part of the comment.
  size_t at = items.size();
  while (at > 0 && (IsBlank(items[at - 1]) || (!items[at - 1].IsGroup && items[at - 1].Token.Is(";")))) --at;
  items.insert(items.begin() + static_cast<long>(at), Leaf(" LIMIT " + count));
}

// Inner levels come first, because RewritePlus turns a chain into flat text whose groups can no
// longer be reached. As each subselect is a level of its own, its LIMIT lands inside its own
// parentheses.
void RewriteLevel(std::vector<Node>& items, int sqlType) {
  for (Node& n : items)
    if (n.IsGroup) RewriteLevel(n.Items, sqlType);
  AnsiString top = TakeTop(items);
  if (!top.empty()) AppendLimit(items, top);
  if (sqlType == 0) RewritePlus(items);
}

// SQL functions.

bool ReadNumber(sqlite3_value* v, sqlite3_int64& i, double& d, bool& isInt) {
  int type = sqlite3_value_type(v);
  if (type == SQLITE_INTEGER) {
    i = sqlite3_value_int64(v);
    isInt = true;
    return true;
  }
  if (type == SQLITE_FLOAT) {
    d = sqlite3_value_double(v);
    isInt = false;
    return true;
  }
  const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
  AnsiString s = xkv::Trim(text ? text : "");
  xkv::Int64 asInt;
  if (xkv::TryStrToInt64(s, asInt)) {
    i = asInt;
    isInt = true;
    return true;
  }
  char* end = nullptr;
  d = std::strtod(s.c_str(), &end);
  isInt = false;
  return !s.empty() && end && *end == '\0' && std::isfinite(d);
}

// Two texts are joined, so '5' and '3' give '53'. When at least one side is a number both are read
// as numbers: '5' and 3 give 8, while 'abc' and 3 raise an error. NULL on either side gives NULL.
void XkvAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
  int ta = sqlite3_value_type(argv[0]);
  int tb = sqlite3_value_type(argv[1]);
  if (ta == SQLITE_NULL || tb == SQLITE_NULL) return sqlite3_result_null(ctx);
  bool textA = ta == SQLITE_TEXT || ta == SQLITE_BLOB;
  bool textB = tb == SQLITE_TEXT || tb == SQLITE_BLOB;
  if (textA && textB) {
    std::string s(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    s += reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed as s ends with this call.
    return sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  sqlite3_int64 ia = 0, ib = 0;
  double da = 0, db = 0;
  bool intA = false, intB = false;
  if (!ReadNumber(argv[0], ia, da, intA) || !ReadNumber(argv[1], ib, db, intB))
    return sqlite3_result_error(ctx, "Conversion failed when converting a text to a number", -1);
  sqlite3_int64 sum;
  // A sum that does not fit into 64 bits falls through to the double addition instead of wrapping,
  // at the price of exact digits.
  if (intA && intB && !__builtin_add_overflow(ia, ib, &sum)) return sqlite3_result_int64(ctx, sum);
  sqlite3_result_double(ctx, (intA ? static_cast<double>(ia) : da) + (intB ? static_cast<double>(ib) : db));
}

// Characters of a UTF-8 text (the database's storage form).
size_t NextChar(const std::string& s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// Lengths count characters, not bytes. RPAD('ab', 5, 'xy') copies "ab" and then adds x, y, x to
// give 'abxyx'; RPAD('abcdef', 4) cuts to 'abcd'. A length of zero or less gives an empty text.
void Rpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  std::string s(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
  sqlite3_int64 length = sqlite3_value_int64(argv[1]);
  // One blank is the padding when the third argument is absent or NULL.
  std::string pad = " ";
  if (argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL)
    pad = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
  // Bounds the memory one call can take, since the length comes from the SQL text.
  if (length > 100000) return sqlite3_result_error(ctx, "RPAD length too large", -1);
  std::string out;
  size_t i = 0;
  sqlite3_int64 chars = 0;
  for (; chars < length && i < s.size(); ++chars) {
    size_t next = NextChar(s, i);
    out.append(s, i, next - i);
    i = next;
  }
  // An empty pad would add nothing, so the loop is skipped and the result may be shorter than
  // length.
  for (size_t p = 0; chars < length && !pad.empty(); ++chars) {
    size_t next = NextChar(pad, p);
    out.append(pad, p, next - p);
    p = next >= pad.size() ? 0 : next;
  }
  sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

// The token rewrites come before the nesting, so hints in parentheses are gone before groups are
// built. Blanks and comments stay in the tree, which keeps untouched parts of the text as they
// were. Raises EDatabaseError for unterminated quotes or comments and for unbalanced groups.
AnsiString RewriteSql(const AnsiString& text, int sqlType) {
  std::vector<TSqlToken> tokens = TokenizeSql(text);
  RewriteTokens(tokens);
  size_t i = 0;
  std::vector<Node> items = Nest(tokens, i, nullptr);
  RewriteLevel(items, sqlType);
  AnsiString out;
  for (const Node& n : items) out += Text(n);
  return out;
}

// Must run on a connection before rewritten texts are prepared there, as SQLite looks functions up
// at that point. RPAD is registered for two and for three arguments; other counts fail to prepare.
// The deterministic flag lets SQLite evaluate a call with constant arguments once per statement.
void RegisterSqlFunctions(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function(db, "XKV_ADD", 2, flags, nullptr, XkvAdd, nullptr, nullptr);
  sqlite3_create_function(db, "RPAD", 2, flags, nullptr, Rpad, nullptr, nullptr);
  sqlite3_create_function(db, "RPAD", 3, flags, nullptr, Rpad, nullptr, nullptr);
}

}  // namespace suite::appserver
