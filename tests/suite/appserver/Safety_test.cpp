// Every attempt to make client texts or values do more than the call allows is refused with a clear
// error and changes nothing: conditions and sort orders, key conditions of the base-data check,
// values of deltas, and other users' query schemes.
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "tests/suite/appserver/ServerFixture.h"

using namespace suite::appserver;
using namespace suite::appserver::test;
using xkv::Variant;
using xkv::VarArrayOf;

namespace {

class SafetyTest : public ServerTest {
protected:
  // The message of the exception the call raises, or "" when it does not raise.
  template <class F>
  std::string Raised(F f) {
    // Catches xkv::Exception and what derives from it; another kind of exception passes through
    // and fails the test.
    try {
      f();
      return "";
    } catch (const xkv::Exception& e) {
      return e.Message();
    }
  }
  void ExpectNothingChanged() {
    // Compares the row count and the sum of FLAG in one text, so a row removed or added shows, and
    // so does a changed FLAG in a table that keeps its four rows.
    EXPECT_EQ(Query("SELECT count(*) || '/' || sum(FLAG) FROM VORMB"), "4/6.0");
    EXPECT_EQ(Query("SELECT count(*) FROM ADMMF"), "7");
    EXPECT_EQ(Query("SELECT count(*) FROM ADMCS"), "1");
  }
};

}  // namespace

TEST_F(SafetyTest, ConditionsAndOrdersThatLeaveTheSelectAreRefused) {
  TServerClient c = Client("U01");
  c.Open("pvdMain", "VORMB.MB005 = 'Y'");
  struct Case {
    AnsiString Where;
    AnsiString Order;
    const char* Reason;
  };
  // Each reason is a part of the expected message, so a text refused on other grounds than the
  // intended one fails the test. Some are stopped by their form, such as a separator or an
  // unbalanced bracket; others are well formed but read a table or call a function that is not
  // allowed.
  const Case cases[] = {
      {"1=1; DELETE FROM VORMB", "", "statement separator"},
      {"1=1) UNION SELECT MF001 FROM ADMMF --", "", "unbalanced"},
      {"1=1 -- and the rest", "", "comment"},
      {"1=1) OR (1=1", "", "unbalanced"},
      {"1=1 UNION SELECT * FROM ADMMF", "", "may not hold UNION"},
      {"1=1 LIMIT 100000", "", "may not hold LIMIT"},
      {"VORMB.MB002 IN (SELECT MF001 FROM ADMMF)", "", "no access to table ADMMF"},
      {"VORMB.MB002 = (SELECT MH003 FROM ADMMH WHERE MH001 = 'ADMIN')", "", "no access to table ADMMH"},
      {"EXISTS (SELECT 1 FROM sqlite_master)", "", "no access to table SQLITE_MASTER"},
      {"load_extension('/tmp/x.so') IS NULL", "", "function load_extension is not allowed"},
      {"zeroblob(1000000000) IS NOT NULL", "", "function zeroblob is not allowed"},
      {"EXISTS (SELECT 1 FROM pragma_table_info('ADMMF'))", "", "only reading is allowed"},
      {"length(hex(randomblob(1000000))) > 0", "", "is not allowed"},
      {"VORMB.MB002 IN (WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x FROM n)", "",
       "only reading is allowed"},
      // Quoted names hide nothing: backticks, brackets and double quotes end where SQLite ends them.
      {"`x'` = 1) UNION SELECT MF001 FROM ADMMF -- '", "", "unbalanced"},
      {"VORMB.`MB001` = 'Y4') LIMIT 1 --", "", "unbalanced"},
      {"[x'] = 1) OR (1 = 1", "", "unbalanced"},
      {"\"x'\" = 1) UNION SELECT MF001 FROM ADMMF -- '", "", "unbalanced"},
      {"MB001 = `", "", "Unterminated quoted name"},
      {"1=1 /* /* */ ) UNION SELECT MF001 FROM ADMMF -- */", "", "comment"},
      {"1=1 /* unterminated", "", "comment"},
      {"EXISTS (SELECT 1 FROM VORMB UNION SELECT MF001 FROM ADMMF)", "", "no access to table ADMMF"},
      {"1=1) UNION ALL SELECT * FROM VORMB WHERE (1=1", "", "unbalanced"},
      {"1=1; PRAGMA query_only = 0", "", "statement separator"},
      {"EXISTS (SELECT 1 FROM pragma_database_list)", "", "only reading is allowed"},
      {"1=1; ATTACH DATABASE '/tmp/x.db' AS x", "", "statement separator"},
      {"EXISTS (SELECT 1 FROM temp.sqlite_temp_master)", "", "no access"},
      {"load_extension('libsqlite3_mod_csv') IS NULL", "", "function load_extension is not allowed"},
      {"EXISTS (WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n LIMIT 100000000) SELECT x FROM n)", "",
       "only reading is allowed"},
      {"1=1 WITH x AS (SELECT 1) SELECT 1", "", "may not hold WITH"},
      {AnsiString("1=1", 3) + AnsiString(1, '\0') + ") UNION SELECT MF001 FROM ADMMF", "", "zero byte"},
      {"", "MB001; DROP TABLE VORMB", "statement separator"},
      {"", "`MB001` LIMIT 1", "may not hold LIMIT"},
      {"", "MB001 -- and the rest", "comment"},
      {"", "MB001 LIMIT 1", "may not hold LIMIT"},
      {"", "(SELECT MF002 FROM ADMMF LIMIT 1)", "no access to table ADMMF"},
      {"", "MB001 and 1", "may not hold AND"},
  };
  for (const Case& k : cases) {
    // The refusal must come from AS_DataRequest itself, before any row is asked for. The loop
    // below repeats the call for a second provider as well, where some refusal is enough and its
    // wording is not compared.
    std::string message = Raised([&] { c.Call("AS_DataRequest", {"pvdMain", VarArrayOf({Variant(k.Where), Variant(k.Order)})}); });
    EXPECT_NE(message.find(k.Reason), std::string::npos) << k.Where << k.Order << " -> " << message;
    for (const char* provider : {"pvdMain", "pvdColor"})
      EXPECT_NE(Raised([&] { c.Call("AS_DataRequest", {provider, VarArrayOf({Variant(k.Where), Variant(k.Order)})}); }), "");
  }
  // A condition that only grows texts runs into the connection's limit when the rows are read.
  AnsiString grow = "VORMB.MB019 || 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA'";
  // Each round puts a long run of letters in place of every A, so four nested rounds multiply the
  // length four times while the condition itself stays short.
  for (int i = 0; i < 4; ++i) grow = "replace(" + grow + ", 'A', 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA')";
  // Accepted at this point, since it reads the program's own table and calls permitted functions;
  // its size shows when SQLite evaluates it.
  c.Call("AS_DataRequest", {"pvdMain", VarArrayOf({Variant("length(" + grow + ") > 0"), Variant("")})});
  EXPECT_NE(Raised([&] { c.GetRecords("pvdMain", -1, xkv::grReset); }).find("too big"), std::string::npos);

  c.Call("AS_DataRequest", {"pvdMain", VarArrayOf({Variant("VORMB.MB005 = 'Y'"), Variant("")})});
  Variant bad = VarArrayOf({Variant("1=1; DELETE FROM VORMB"), Variant("")});
  EXPECT_THROW(c.Call("AS_DataRequest", {"pvdMain", bad}), xkv::EDatabaseError);
  // One row matches MB005 = 'Y', out of four. Had the refused call cleared or replaced the
  // condition, the count would differ.
  EXPECT_EQ(xkv::ProtocolCount(Rows(c.GetRecords("pvdMain", -1, xkv::grReset)), "rows"), 1) << "the former condition stays";
  EXPECT_THROW(c.Call("AS_DataRequest", {"pvdMain", Variant("not an array")}), xkv::EDatabaseError);
  ExpectNothingChanged();
}

TEST_F(SafetyTest, KeyConditionsOfTheBaseDataCheckAreTermsOnly) {
  TServerClient c = Client("U03");
  // Held in a variable because the call may write to its arguments, which are compared afterwards.
  xkv::VariantArgs args{"D11", "VORMC.MC001='Y4' and VORMC.MC002='5101'", 3};
  Variant reply = c.Call("GetBaseLimitedRecs", args);
  ASSERT_TRUE(reply.IsArray());
  // The reply holds the number of records, then their keys joined by hyphens. The blanks at the
  // end belong to the last key field and are not trimmed.
  EXPECT_EQ(reply[0].AsInteger(), 2);
  EXPECT_EQ(reply[1][0].AsString(), "Y4-5101-D01   ");
  EXPECT_EQ(reply[1][1].AsString(), "Y4-5101-D02   ");
  EXPECT_EQ(args[0].AsString(), "D11") << "the var arguments come back unchanged";
  // What passes is column = 'value' joined by and. Each text here breaks that in one way: an or, a
  // subquery, a second statement, another table, an unknown column, another comparison, and an and
  // with nothing after it.
  for (const char* where : {"VORMC.MC001='Y4' or 1=1", "MC001 = (SELECT MF001 FROM ADMMF)", "MC001='Y4'; DELETE FROM VORMC",
                            "ADMMF.MF001='DS'", "MC999='1'", "MC001 > 'A'", "MC001='Y4' and"})
    EXPECT_THROW(c.Call("GetBaseLimitedRecs", {"D11", where, 3}), xkv::EDatabaseError) << where;
  // An unknown kind of base data raises an error, whereas a known kind with no table, or a user
  // without limits, gives Null.
  EXPECT_THROW(c.Call("GetBaseLimitedRecs", {"X11", "MC001='Y4'", 3}), xkv::EDatabaseError);
  EXPECT_TRUE(c.Call("GetBaseLimitedRecs", {"H11_", "MB001='Y4'", 3}).IsNull()) << "no H11 table";
  TServerClient unlimited = Client("U01");
  EXPECT_TRUE(unlimited.Call("GetBaseLimitedRecs", {"D11", "VORMC.MC001='Y4'", 3}).IsNull());
  ExpectNothingChanged();
}

TEST_F(SafetyTest, TheValuesAUserMayUseAreAnsweredByColumn) {
  for (const char* user : {"U03", "DS"}) {  // G02 limits its members, DS among them
    Variant reply = Client(user).Call("GetBaseLimitedValues", {"D11"});
    ASSERT_TRUE(reply.IsArray()) << user;
    // A high bound of 0 means exactly one entry: a column name with the array of values the user
    // may use in it.
    ASSERT_EQ(reply.HighBound(1), 0) << user;
    EXPECT_EQ(reply[0][0].AsString(), "MC003");
    EXPECT_EQ(reply[0][1][0].AsString(), "D01");
    EXPECT_EQ(reply[0][1][1].AsString(), "D02");
  }
  // Null says that nothing is limited, so a caller must not take it for an empty list of permitted
  // values.
  EXPECT_TRUE(Client("U01").Call("GetBaseLimitedValues", {"D11"}).IsNull()) << "no limit of U01 or G01";
  EXPECT_TRUE(Client("U03").Call("GetBaseLimitedValues", {"H11"}).IsNull()) << "no H11 table";
  EXPECT_THROW(Client("U03").Call("GetBaseLimitedValues", {"X11"}), xkv::EDatabaseError);
}

TEST_F(SafetyTest, DeltaValuesAreStoredAsValues) {
  TServerClient c = Client("U01");
  Variant packet = c.Open("pvdMain");
  // Would close the literal and the value list and start a second statement if it were pasted into
  // the INSERT. Stored as a value, it comes back letter for letter, and VORMC keeps its three
  // rows.
  AnsiString text = "x'); DROP TABLE VORMC; --";
  Variant insert = xkv::DeltaChange(xkv::ukInsert, Variant(),
                                    Values(Fields(packet), {{"MB001", "Y4"}, {"MB002", "5901"}, {"MB019", text}}));
  // Starts at -1, so the 0 expected below must have been set by Apply.
  int errors = -1;
  c.Apply("pvdMain", VarArrayOf({insert}), 0, errors);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(Query("SELECT MB019 FROM VORMB WHERE MB002 = '5901'"), text);
  EXPECT_EQ(Query("SELECT count(*) FROM VORMC"), "3");
}

TEST_F(SafetyTest, QuerySchemesBelongToTheirUser) {
  TServerClient c = Client("U01");
  // Loading another user's scheme raises an exception, while deleting, renaming and inserting
  // answer with an error text. That is why the checks below compare the result with an empty
  // string.
  EXPECT_THROW(c.Call("LoadTable", {VarArrayOf({Variant(u"DS"), Variant(u"VORN74")})}), xkv::EOleException);
  Variant theirs = VarArrayOf({Variant(u"材料类单别"), Variant(u"DS"), Variant(u"VORN74")});
  EXPECT_NE(c.Call("DeleteConTable", {theirs}).AsString(), "");
  EXPECT_NE(c.Call("ChangeConName", {theirs, VarArrayOf({Variant(u"x"), Variant(u"DS"), Variant(u"VORN74")})}).AsString(), "");
  // The name is an attempt at a second statement, and the owner is DS although U01 is the one
  // calling. ADMCS must still exist and hold its single row afterwards.
  Variant insert = VarArrayOf({Variant(u"a'; DROP TABLE ADMCS"), Variant(u"DS"), Variant(u"20240301"), Variant(u"VORN74"),
                               Variant(u"t"), 0, true});
  EXPECT_NE(c.Call("InsertConTable", {insert}).AsString(), "");
  ExpectNothingChanged();
}

TEST_F(SafetyTest, ClientQueriesStopAtTheTimeLimitAndTheRowCap) {
  TServerSettings settings;
  // Each limit is tested by a query that stays clear of the other: the join gives few rows but
  // runs long, and the plain reads are quick but return too many.
  settings.QuerySeconds = 1;
  settings.QueryRows = 2;
  TServerClient c(std::make_shared<TAppServer>(file_, settings));
  ASSERT_EQ(c.Connect("U01"), 0);

  // A cross join of the program's own table: readable, but far more work than a second allows.
  AnsiString join = "(SELECT count(*) FROM VORMB a1";
  // Sixteen copies of a four-row table give 4^16 combinations, about 4.3 billion, to be counted.
  for (int i = 2; i <= 16; ++i) join += ", VORMB a" + xkv::IntToStr(i);
  join += ") > 0";
  c.Call("AS_DataRequest", {"pvdMain", VarArrayOf({Variant(join), Variant("")})});
  // SQLite's word for a statement that was stopped while running. The condition was accepted by
  // the request before; the time limit takes effect when rows are read, and GetRecCount is bound
  // by it too.
  EXPECT_NE(Raised([&] { c.GetRecords("pvdMain", -1, xkv::grReset | xkv::grMetaData); }).find("interrupted"), std::string::npos);
  EXPECT_NE(Raised([&] { c.Call("GetRecCount"); }).find("interrupted"), std::string::npos);

  // Four documents match no condition: more than the cap, whether read at once or packet by packet.
  c.Call("AS_DataRequest", {"pvdMain", VarArrayOf({Variant(""), Variant("")})});
  EXPECT_NE(Raised([&] { c.GetRecords("pvdMain", -1, xkv::grReset | xkv::grMetaData); }).find("more than 2 rows"),
            std::string::npos);
  // The first packet of two rows reaches the cap without passing it. The rows are counted across
  // packets, so the next one, which would bring the third row, is refused.
  EXPECT_EQ(xkv::ProtocolCount(Rows(c.GetRecords("pvdMain", 2, xkv::grReset | xkv::grMetaData)), "rows"), 2);
  EXPECT_NE(Raised([&] { c.GetRecords("pvdMain", 2, 0); }).find("more than 2 rows"), std::string::npos);
  // Within the cap the rows come, and the next query starts counting afresh.
  EXPECT_EQ(xkv::ProtocolCount(Rows(c.Open("pvdMain", "VORMB.MB005 = 'Y'")), "rows"), 1);
  // Two rows are exactly the cap. The query before it read one, so a count carried over would make
  // three and be refused.
  EXPECT_EQ(xkv::ProtocolCount(Rows(c.Open("pvdMain", "VORMB.MB002 <= '5102'")), "rows"), 2);
  ExpectNothingChanged();
}
