// The one place where SQL texts of clients become SQLite texts.
//
// Clients write SQL-Server-flavoured texts; by the SQL type the server reports they use either "+"
// for text concatenation (type 0) or "||" and RPAD (type 1). The rewriter turns either into SQLite:
//   "$$TABLE", "db..TABLE", "..TABLE"   the database prefixes are dropped (one database per file)
//   N'text', [name]                     'text', "name"
//   WITH (NOLOCK), (NOLOCK)             dropped (SQLite readers never block)
//   SELECT [DISTINCT] TOP n ...         SELECT [DISTINCT] ... LIMIT n, at the end of that SELECT's level
//   SUBSTRING, ISNULL, LEN              substr, ifnull, length
//   a + b (type 0)                      (XKV_ADD(a,b) COLLATE RTRIM): texts concatenate, numbers add,
//                                       and the comparison ignores trailing blanks as the original
//                                       database's CHAR comparison did
//   RPAD(a, n, c), a || b (type 1)      kept: RPAD is installed by RegisterSqlFunctions, || is SQLite's
// Text columns of the database are declared COLLATE RTRIM for the same trailing-blank rule.
#pragma once

#include "platform/rtl/Types.h"

struct sqlite3;

namespace suite::appserver {

using xkv::AnsiString;

// The SQL type the server reports to its clients (Whatis "SQLTYPE").
constexpr int kServerSqlType = 0;

// Raises EDatabaseError for texts that do not tokenize (unterminated strings or comments).
AnsiString RewriteSql(const AnsiString& text, int sqlType = kServerSqlType);

// Installs XKV_ADD(a, b) and RPAD(text, length[, pad]) on a connection.
void RegisterSqlFunctions(sqlite3* db);

}  // namespace suite::appserver
