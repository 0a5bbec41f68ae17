// Client SQL texts of both SQL types rewritten for SQLite, and the functions they rely on.
#include "suite/appserver/SqlRewriter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/rtl/Exceptions.h"

using namespace suite::appserver;

namespace {

// Checks the rewriting of client SQL into SQLite's dialect in two ways. The table compares the
// rewritten text character by character, while the later tests run statements on an in-memory
// database to check the functions that rewritten texts call. Db registers those functions on its
// own connection and reduces a result or failure to one string.
struct RewriteCase {
  const char* In;
  int SqlType;
  const char* Out;
};

// With type 0, TOP n becomes a LIMIT n at the end of its own SELECT: inside the closing
// parenthesis for a subquery, before a final semicolon or trailing blanks otherwise. A binary plus
// becomes XKV_ADD, nested from the left, so A * 2 + B - C + 1 adds B to the product, subtracts C
// and then adds 1. Signs, exponents and quoted text keep their plus. With type 1, the plus and ||
// stay as written.
const RewriteCase kCases[] = {
    {"SELECT NH003 FROM $$ADMNH WHERE NH001 = 'VORN74'", 0, "SELECT NH003 FROM ADMNH WHERE NH001 = 'VORN74'"},
    {" select count(*) FROM ..TB TB where  (TA.TA001=TB.TB001)", 0,
     " select count(*) FROM TB TB where  (TA.TA001=TB.TB001)"},
    {"select * from DEMO..ADMMB where MB001 in (select MB001 from $$ADMMB)", 0,
     "select * from ADMMB where MB001 in (select MB001 from ADMMB)"},
    {"SELECT TOP 1 'X' REC FROM YQJOBQUE WITH (NOLOCK) WHERE YQ001='A'", 0,
     "SELECT 'X' REC FROM YQJOBQUE  WHERE YQ001='A' LIMIT 1"},
    {" SELECT top  1  MQ003,MQ004 \r FROM  $$ADMMQ  \r ORDER  BY  MQ002 DESC  ", 0,
     " SELECT MQ003,MQ004 \r FROM  ADMMQ  \r ORDER  BY  MQ002 DESC LIMIT 1  "},
    {"SELECT TOP 2 A FROM T ORDER BY A; ", 0, "SELECT A FROM T ORDER BY A LIMIT 2; "},
    {"select a from t where b in (select distinct top (3) c from u order by c)", 0,
     "select a from t where b in (select distinct c from u order by c LIMIT 3)"},
    {"(SUBSTRING(TA.CREATE_DATE ,1,8 ) >= '20020105')", 0, "(substr(TA.CREATE_DATE ,1,8 ) >= '20020105')"},
    {"isnull(A,'') + len(B)", 0, "(XKV_ADD(ifnull(A,''),length(B)) COLLATE RTRIM)"},
    {"VORMB.MB001+VORMB.MB002>='Y4A1  '", 0, "(XKV_ADD(VORMB.MB001,VORMB.MB002) COLLATE RTRIM)>='Y4A1  '"},
    {"substr(T.A,1,2)+'-'+T.B = 'x-y'", 0, "(XKV_ADD(XKV_ADD(substr(T.A,1,2),'-'),T.B) COLLATE RTRIM) = 'x-y'"},
    {"A * 2 + B - C + 1 > 0", 0, "(XKV_ADD(XKV_ADD(A * 2,B) - C,1) COLLATE RTRIM) > 0"},
    {"X = -1 AND Y >= +2 AND Z - 1 < 3", 0, "X = -1 AND Y >= +2 AND Z - 1 < 3"},
    {"(A + (B + C)) = 'abc'", 0, "((XKV_ADD(A,((XKV_ADD(B,C) COLLATE RTRIM))) COLLATE RTRIM)) = 'abc'"},
    {"CASE WHEN A = 1 THEN B + 'x' ELSE C END", 0, "CASE WHEN A = 1 THEN (XKV_ADD(B,'x') COLLATE RTRIM) ELSE C END"},
    {"A + 'it''s + not an operator'", 0, "(XKV_ADD(A,'it''s + not an operator') COLLATE RTRIM)"},
    {"1e+5 < X", 0, "1e+5 < X"},
    {"RPAD(T.A,4,' ')||RPAD(T.B,2,' ')>='x'", 1, "RPAD(T.A,4,' ')||RPAD(T.B,2,' ')>='x'"},
    {"A + B", 1, "A + B"},
    {"[Order Details].[Unit \"Price\"] = N'价格'", 0, "\"Order Details\".\"Unit \"\"Price\"\"\" = '价格'"},
};

class Db {
public:
  Db() {
    sqlite3_open(":memory:", &db_);
    // SQLite keeps functions per connection, so each new Db has to register them again.
    RegisterSqlFunctions(db_);
  }
  ~Db() { sqlite3_close(db_); }
  // The single value of a one-row query, as text; "NULL" for Null; "ERROR: ..." when it fails.
  std::string Value(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    // A failed prepare leaves no statement, so there is nothing to finalize on this path.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return "ERROR: " + Err();
    std::string out;
    int rc = sqlite3_step(st);
    // The type is tested first because SQLite returns a null pointer as the text of NULL, and a
    // std::string cannot be built from that.
    if (rc == SQLITE_ROW)
      out = sqlite3_column_type(st, 0) == SQLITE_NULL ? "NULL"
                                                       : reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    else
      out = "ERROR: " + Err();
    // The column text belongs to the statement, so it must be copied into out before this call.
    sqlite3_finalize(st);
    return out;
  }

private:
  std::string Err() { return sqlite3_errmsg(db_); }
  sqlite3* db_ = nullptr;
};

}  // namespace

TEST(SqlRewriter, ClientTextsBecomeSqliteTexts) {
  for (const RewriteCase& c : kCases) EXPECT_EQ(RewriteSql(c.In, c.SqlType), c.Out) << c.In;
}

TEST(SqlRewriter, UnbalancedTextsAreRefused) {
  for (const char* text : {"A = 'open", "(A = 1", "A = 1)", "CASE WHEN A THEN 1", "A /* comment"})
    EXPECT_THROW(RewriteSql(text), xkv::EDatabaseError) << text;
}

TEST(SqlRewriter, PlusConcatenatesTextsAndAddsNumbers) {
  Db db;
  // The plus joins two texts but adds once an operand is a number, so '5' + 3 gives 8. In the
  // comparisons RTRIM ignores trailing blanks: 'Y4A1' equals 'Y4A1  ' and >= gives 1, where a
  // plain comparison would rank the shorter text lower and give 0.
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT 'Y4' + 'A1'", "Y4A1"},
      {"SELECT 2 + 3", "5"},
      {"SELECT '5' + 3", "8"},
      {"SELECT 1.5 + 1", "2.5"},
      {"SELECT 'a' + NULL", "NULL"},
      {"SELECT 'Y4' + 'A1' >= 'Y4A1  '", "1"},
      {"SELECT 'Y4' + 'A2' >= 'Y4A1  '", "1"},
      {"SELECT 'Y4' + 'A0' >= 'Y4A1  '", "0"},
  };
  for (const auto& [sql, want] : cases) EXPECT_EQ(db.Value(RewriteSql(sql)), want) << sql;
  // Text that is no number must raise an error when added to one, not count as zero as in SQLite's
  // own addition.
  EXPECT_NE(db.Value(RewriteSql("SELECT 'abc' + 1")).find("Conversion failed"), std::string::npos);
}

TEST(SqlRewriter, RpadPadsAndCutsByCharacters) {
  Db db;
  EXPECT_EQ(db.Value("SELECT RPAD('ab', 4, ' ') || '|'"), "ab  |");
  EXPECT_EQ(db.Value("SELECT RPAD('abcdef', 3)"), "abc");
  std::string word(reinterpret_cast<const char*>(u8"文字"));
  // The word has two characters but six bytes in UTF-8. Width 3 therefore adds one star; counting
  // bytes would cut the word instead.
  EXPECT_EQ(db.Value("SELECT RPAD('" + word + "', 3, '*')"), word + "*");
  EXPECT_EQ(db.Value("SELECT RPAD(NULL, 3)"), "NULL");
  EXPECT_EQ(db.Value("SELECT RPAD('x', -1)"), "");
}
