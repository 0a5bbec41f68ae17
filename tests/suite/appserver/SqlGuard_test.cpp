// Client texts under the authorizer: one read-only SELECT of the allowed tables, nothing else.
#include "suite/appserver/SqlGuard.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "support/TempFolder.h"
#include "tests/suite/appserver/TestSupport.h"

using namespace suite::appserver;

namespace {

// Runs client SQL through the guard over a new demo database and checks which texts prepare and
// with what message the others fail. The fixture opens the file read-only and allows two tables;
// Refusal turns the outcome into text, so one comparison covers both. The last test needs no
// database, since it judges bare condition and order fragments.
class SqlGuardTest : public ::testing::Test {
protected:
  SqlGuardTest() : file_(test::MakeDemoDatabase(dir_ / "demo.db")), db_(file_, TSqlDatabase::dmReadOnly), guard_(db_) {
    // One name is in lower case while the queries write VORMC, so these tests also need table
    // names to match regardless of case.
    guard_.AllowTables({"VORMB", "vormc"});
  }
  // The message of the refusal, or "" when the statement prepared.
  std::string Refusal(const char* sql) {
    try {
      guard_.PrepareSelect(sql);
      return "";
    } catch (const xkv::EDatabaseError& e) {
      return e.Message();
    }
  }
  // Members are initialised in this order: the folder before the file in it, then the connection,
  // then the guard that uses it.
  testsupport::TempFolder dir_;
  AnsiString file_;
  TSqlDatabase db_;
  TSqlGuard guard_;
};

}  // namespace

TEST_F(SqlGuardTest, AllowedTablesCanBeRead) {
  TSqlStatement st = guard_.PrepareSelect("SELECT MB002, count(*) FROM VORMB WHERE MB002 LIKE '5%' GROUP BY MB002");
  int rows = 0;
  while (st.Step()) ++rows;
  EXPECT_EQ(rows, 4);
  // Leading blanks, a lower-case keyword and a subquery on the other allowed table must not cause
  // a refusal.
  EXPECT_EQ(Refusal("  select count(*) from VORMB where (select count(*) from VORMC where MC002 = MB002) > 0"), "");
}

TEST_F(SqlGuardTest, EverythingElseIsRefusedWithAReason) {
  // Each reason is a fragment of the message. The last one, "only", fits more than one refusal, so
  // that case does not pin down which applies.
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT * FROM ADMMF", "no access to table ADMMF"},
      {"SELECT * FROM VORMB WHERE MB002 IN (SELECT MF001 FROM ADMMF)", "no access to table ADMMF"},
      {"SELECT * FROM VORMB UNION SELECT * FROM ADMMH", "no access to table ADMMH"},
      {"SELECT * FROM sqlite_master", "no access to table SQLITE_MASTER"},
      {"SELECT * FROM VORMB; DELETE FROM VORMB", "only one statement may run"},
      {"DELETE FROM VORMB", "only reading is allowed"},
      {"UPDATE VORMB SET FLAG = 0", "only reading is allowed"},
      {"INSERT INTO VORMB (MB001, MB002) VALUES ('X', 'Y')", "only reading is allowed"},
      {"ATTACH DATABASE '/tmp/x.db' AS x", "only reading is allowed"},
      {"PRAGMA table_info(VORMB)", "only reading is allowed"},
      {"DROP TABLE VORMC", "only reading is allowed"},
      {"SELECT load_extension('libx')", "function load_extension is not allowed"},
      {"SELECT readfile('/etc/passwd')", "no such function"},
      {"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x FROM n", "only"},
  };
  // An accepted statement yields "", in which no reason is found, so it fails here too.
  for (const auto& [sql, reason] : cases) EXPECT_NE(Refusal(sql).find(reason), std::string::npos) << sql << " -> " << Refusal(sql);
}

TEST_F(SqlGuardTest, TablesReadAreLearnedFromTrustedTexts) {
  std::set<AnsiString> tables =
      guard_.TablesRead("select VORMB.*, Q.MQ002 from VORMB VORMB left join CMSMQ Q on Q.MQ001 = VORMB.MB002");
  EXPECT_EQ(tables, (std::set<AnsiString>{"VORMB", "CMSMQ"}));
  // Learning that a text reads CMSMQ must not add it to the allowed tables.
  EXPECT_NE(Refusal("SELECT * FROM CMSMQ").find("no access"), std::string::npos);
}

TEST(SqlClauseCheck, ConditionsStayInsideTheirSelect) {
  const char* good[] = {
      "VORMB.MB001='Y4' and (VORMB.MB002 >= 'A' or MB019 like '%;%')",
      "(TA003>='20020101') and  ( select count(*) FROM ..TB TB where  (TA.TA001=TB.TB001) and  ( TB004='A' ) ) > 0 ",
      "",
  };
  for (const char* w : good) EXPECT_NO_THROW(CheckWhereText(w)) << w;
  // "1=1) or (1=1" has as many closing as opening parentheses, so comparing totals would not catch
  // it; the depth may not drop below zero at any point.
  const char* bad[] = {
      "1=1; DROP TABLE VORMB", "1=1 -- rest", "1=1 /* x */", "1=1) or (1=1", "(1=1", "1=1 UNION SELECT * FROM ADMMF",
      "1=1 ORDER BY 1", "1=1 LIMIT 1", "1=1 GROUP BY MB001", "MB001 IN (1) INTERSECT SELECT 1",
  };
  for (const char* w : bad) EXPECT_THROW(CheckWhereText(w), xkv::EDatabaseError) << w;
  EXPECT_NO_THROW(CheckOrderText("VORMB.MB001 desc, VORMB.MB002 asc"));
  for (const char* o : {"MB001; DELETE FROM VORMB", "MB001 LIMIT 1", "MB001 and 1", "(MB001"})
    EXPECT_THROW(CheckOrderText(o), xkv::EDatabaseError) << o;
}
