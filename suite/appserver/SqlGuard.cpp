// SQLite authorizer and clause checks for client texts.
#include "suite/appserver/SqlGuard.h"

#include <sqlite3.h>

#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/SqlLexer.h"

namespace suite::appserver {
namespace {

// Functions a client text may call.
const char* const kAllowedFunctions[] = {
    "abs", "avg", "coalesce", "count", "group_concat", "ifnull", "iif", "instr", "length", "like", "lower",
    "ltrim", "max", "min", "nullif", "replace", "round", "rpad", "rtrim", "substr", "substring", "sum",
    "total", "trim", "upper", "xkv_add", "glob", "typeof",
};

// A null name matches nothing. The list holds xkv_add and rpad, which RegisterSqlFunctions
// installs, and like and glob because SQLite turns those operators into function calls and asks
// about them by these names.
bool IsAllowedFunction(const char* name) {
  for (const char* f : kAllowedFunctions)
    if (name && sqlite3_stricmp(name, f) == 0) return true;
  return false;
}

// Words that would end or extend the provider's statement if they stood outside parentheses.
const char* const kClauseWords[] = {
    "SELECT", "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "OFFSET", "UNION", "INTERSECT", "EXCEPT",
    "WINDOW", "INTO", "VALUES", "INSERT", "UPDATE", "DELETE", "PRAGMA", "ATTACH", "DETACH", "WITH", "RETURNING",
    "JOIN", "ON", "USING",
};

// Only bare words match: "ORDER" in double quotes is an stQuoted token and 'FROM' an stString, so
// both pass.
bool IsClauseWord(const TSqlToken& t) {
  for (const char* w : kClauseWords)
    if (t.IsWord(w)) return true;
  return false;
}

// Walks the text's tokens; calls onTopLevel for every token outside parentheses.
template <class F>
void CheckClause(const AnsiString& text, const char* what, F onTopLevel) {
  // Tested before the tokens because, outside quotes, the lexer would pass a zero byte on as a
  // one-character operator.
  if (text.find('\0') != AnsiString::npos) throw xkv::EDatabaseError(AnsiString(what) + " may not hold a zero byte");
  int depth = 0;
  for (const TSqlToken& t : TokenizeSql(text)) {
    if (t.Kind == stComment) throw xkv::EDatabaseError(AnsiString(what) + " may not hold a comment");
    if (t.Is(";")) throw xkv::EDatabaseError(AnsiString(what) + " may not hold a statement separator");
    if (t.Is("(")) ++depth;
    // Comparing totals at the end would not do: "A = 1) OR (B = 2" balances in number, but its
    // first ")" takes depth to -1 and would close a parenthesis of the surrounding statement.
    if (t.Is(")") && --depth < 0) throw xkv::EDatabaseError(AnsiString(what) + " has unbalanced parentheses");
    if (depth == 0 && t.Kind != stSpace) onTopLevel(t);
  }
  if (depth != 0) throw xkv::EDatabaseError(AnsiString(what) + " has unbalanced parentheses");
}

}  // namespace

// SQLite keeps this pointer and holds one authorizer per connection, so a second guard on the same
// connection would replace this one.
TSqlGuard::TSqlGuard(TSqlDatabase& db) : db_(db) {
  sqlite3_set_authorizer(db_.Handle(), &TSqlGuard::Authorize, this);
}

TSqlGuard::~TSqlGuard() { sqlite3_set_authorizer(db_.Handle(), nullptr, nullptr); }

// Replaces the former set. SQLite may prepare a statement again while it is stepped, for instance
// after a schema change, and then asks again, so the set must stay in place while its statements
// run.
void TSqlGuard::AllowTables(const std::set<AnsiString>& tables) {
  allowed_.clear();
  for (const AnsiString& t : tables) allowed_.insert(xkv::UpperCase(t));
}

// Stored in upper case like allowed_, because Decide upper-cases the names it gets. The WHERE of a
// DELETE or UPDATE reports its columns as SQLITE_READ, which is checked against allowed_ alone.
void TSqlGuard::AllowWrites(const std::set<AnsiString>& tables) {
  writable_.clear();
  for (const AnsiString& t : tables) writable_.insert(xkv::UpperCase(t));
}

int TSqlGuard::Authorize(void* self, int action, const char* a1, const char* a2, const char* db, const char*) {
  return static_cast<TSqlGuard*>(self)->Decide(action, a1, a2, db);
}

int TSqlGuard::Decide(int action, const char* a1, const char* a2, const char* db) {
  switch (action) {
    case SQLITE_SELECT: return SQLITE_OK;
    case SQLITE_READ: {
      AnsiString table = xkv::UpperCase(a1 ? a1 : "");
      // Comes before the collecting branch, so temp and attached databases are refused in
      // TablesRead too.
      if (db && std::strcmp(db, "main") != 0) {
        refusal_ = "no access to database " + AnsiString(db);
        return SQLITE_DENY;
      }
      if (collecting_) {
        read_.insert(table);
        return SQLITE_OK;
      }
      if (allowed_.count(table)) return SQLITE_OK;
      refusal_ = "no access to table " + table;
      return SQLITE_DENY;
    }
    case SQLITE_FUNCTION:
      if (IsAllowedFunction(a2)) return SQLITE_OK;
      refusal_ = "function " + AnsiString(a2 ? a2 : "") + " is not allowed";
      return SQLITE_DENY;
    case SQLITE_DELETE:
    case SQLITE_UPDATE:
    case SQLITE_INSERT: {
      AnsiString table = xkv::UpperCase(a1 ? a1 : "");
      if ((!db || std::strcmp(db, "main") == 0) && writable_.count(table)) return SQLITE_OK;
      refusal_ = writable_.empty() ? AnsiString("only reading is allowed") : "no writing to table " + table;
      return SQLITE_DENY;
    }
    // Also catches recursive WITH queries, which SQLite reports as an action of their own.
    default:
      refusal_ = "only reading is allowed";
      return SQLITE_DENY;
  }
}

TSqlStatement TSqlGuard::PrepareOne(const AnsiString& sql) {
  std::string text = ToDbText(sql);
  // SQLite would end the text at a zero byte, so what follows it would never be checked.
  if (text.find('\0') != std::string::npos) throw xkv::EDatabaseError("SQL text refused: it holds a zero byte");
  const char* tail = nullptr;
  sqlite3_stmt* st = nullptr;
  // A reason left from an earlier statement would otherwise be reported for a plain syntax error
  // in this one.
  refusal_.clear();
  int rc = sqlite3_prepare_v2(db_.Handle(), text.c_str(), static_cast<int>(text.size()), &st, &tail);
  TSqlStatement statement(st);
  if (rc != SQLITE_OK) {
    AnsiString reason = refusal_.empty() ? db_.LastError() : refusal_;
    throw xkv::EDatabaseError("SQL text refused: " + reason);
  }
  // tail starts after the first ";": "SELECT 1; " leaves a blank and passes, "SELECT 1; SELECT 2"
  // leaves text and is refused.
  if (tail && xkv::Trim(tail) != "") throw xkv::EDatabaseError("SQL text refused: only one statement may run");
  // An empty text or a lone comment prepares with SQLITE_OK and a null handle.
  if (!st) throw xkv::EDatabaseError("SQL text refused: it holds no statement");
  return statement;
}

TSqlStatement TSqlGuard::PrepareSelect(const AnsiString& sql) {
  TSqlStatement statement = PrepareOne(sql);
  // A query that opens with WITH is read-only as well, so the first word is tested too.
  if (!sqlite3_stmt_readonly(statement.Handle()) || !xkv::SameText(xkv::TrimLeft(sql).substr(0, 6), "SELECT"))
    throw xkv::EDatabaseError("SQL text refused: only a SELECT may run");
  return statement;
}

TSqlStatement TSqlGuard::PrepareWrite(const AnsiString& sql) {
  TSqlStatement statement = PrepareOne(sql);
  // The three verbs have six letters each, so one cut serves them all. REPLACE gives "REPLAC" and
  // is refused.
  AnsiString verb = xkv::UpperCase(xkv::TrimLeft(sql).substr(0, 6));
  if (verb != "DELETE" && verb != "UPDATE" && verb != "INSERT")
    throw xkv::EDatabaseError("SQL text refused: only a DELETE, UPDATE or INSERT may run");
  return statement;
}

std::set<AnsiString> TSqlGuard::TablesRead(const AnsiString& sql) {
  // While this is set, Decide records and permits reads of any table of the main database, so it
  // must be cleared on the failing path as well. The statement is prepared only, not stepped.
  collecting_ = true;
  read_.clear();
  try {
    db_.Prepare(sql);
  } catch (...) {
    collecting_ = false;
    throw;
  }
  collecting_ = false;
  return read_;
}

void CheckWhereText(const AnsiString& text) {
  // Words inside parentheses do not get here, so "ID IN (SELECT ...)" passes; which tables it may
  // read is then up to the authorizer.
  CheckClause(text, "A condition", [](const TSqlToken& t) {
    if (IsClauseWord(t)) throw xkv::EDatabaseError("A condition may not hold " + xkv::UpperCase(t.Text));
  });
}

void CheckOrderText(const AnsiString& text) {
  CheckClause(text, "A sort order", [](const TSqlToken& t) {
    if (IsClauseWord(t) || t.IsWord("AND") || t.IsWord("OR"))
      throw xkv::EDatabaseError("A sort order may not hold " + xkv::UpperCase(t.Text));
  });
}

}  // namespace suite::appserver
