// The guard over SQL that carries client texts. A connection's guard installs a SQLite authorizer
// that lets a statement read only the allowed tables of the main database and call only plain
// scalar and aggregate functions; every write, ATTACH, PRAGMA, transaction or schema change is
// refused when the statement is prepared. Client WHERE and ORDER texts are checked first so that
// they stay inside the provider's own SELECT; beneath that check, SQLite's own parser prepares the
// composed text, which must be exactly one read-only SELECT with nothing after it.
#pragma once

#include <set>

#include "suite/appserver/SqlDatabase.h"

namespace suite::appserver {

class TSqlGuard {
public:
  explicit TSqlGuard(TSqlDatabase& db);
  TSqlGuard(const TSqlGuard&) = delete;
  TSqlGuard& operator=(const TSqlGuard&) = delete;
  ~TSqlGuard();

  // The tables statements may read (names without letter case). Nothing is allowed at first.
  void AllowTables(const std::set<AnsiString>& tables);
  // The tables statements may delete from, update or insert into (names without letter case); they
  // must be readable too. Nothing is allowed at first.
  void AllowWrites(const std::set<AnsiString>& tables);
  // Prepares one DELETE, UPDATE or INSERT of the tables allowed for writing under the authorizer.
  // Raises EDatabaseError for a second statement, any other statement or anything the authorizer
  // refuses.
  TSqlStatement PrepareWrite(const AnsiString& sql);
  // Prepares one read-only SELECT under the authorizer. Raises EDatabaseError with a clear message
  // for a second statement, a statement that is no SELECT, or anything the authorizer refuses.
  TSqlStatement PrepareSelect(const AnsiString& sql);
  // The tables a trusted SELECT reads (upper case); used to learn a program's tables from its own
  // select texts. Raises EDatabaseError when the text does not prepare.
  std::set<AnsiString> TablesRead(const AnsiString& sql);

private:
  static int Authorize(void* self, int action, const char* a1, const char* a2, const char* db, const char*);
  int Decide(int action, const char* a1, const char* a2, const char* db);

  TSqlDatabase& db_;
  TSqlStatement PrepareOne(const AnsiString& sql);

  std::set<AnsiString> allowed_;
  std::set<AnsiString> writable_;
  std::set<AnsiString> read_;
  bool collecting_ = false;
  AnsiString refusal_;
};

// A WHERE text must be one condition: no ";", comment or zero byte, balanced parentheses (quoted
// names in "", [] and `` and strings are skipped as SQLite reads them), and no UNION,
// ORDER, GROUP, LIMIT or other clause word outside parentheses. An ORDER text must in addition hold
// no AND or OR outside parentheses. Both raise EDatabaseError.
void CheckWhereText(const AnsiString& text);
void CheckOrderText(const AnsiString& text);

}  // namespace suite::appserver
