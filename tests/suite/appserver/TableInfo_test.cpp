// Result columns as packet values: each value read by its field's kind, texts turned from the
// database's UTF-8 into the process code page, and NULL as Null in every kind.
#include "suite/appserver/TableInfo.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

using namespace suite::appserver;
using xkv::Variant;

namespace {

class PacketValuesTest : public ::testing::Test {
protected:
  PacketValuesTest() : db_(dir_ / "values.db", TSqlDatabase::dmReadWrite) {
    db_.Execute("CREATE TABLE T (S VARCHAR(20), M TEXT, I INT, L BIGINT, F FLOAT, B BLOB)");
  }
  // The packet values of the one row the SQL expressions make, in the table's column kinds.
  std::vector<Variant> Row(const char* values) {
    db_.Execute("DELETE FROM T; INSERT INTO T VALUES (" + AnsiString(values) + ")");
    TSqlStatement st = db_.Prepare("SELECT * FROM T");
    EXPECT_TRUE(st.Step());
    std::vector<Variant> out;
    AppendPacketValues(st, StatementFields(st), out);
    return out;
  }
  testsupport::TempFolder dir_;
  TSqlDatabase db_;
};

TEST_F(PacketValuesTest, EveryKindKeepsItsTypeAndNullStaysNull) {
  std::vector<Variant> row = Row("'ABC', '', 7, 9000000000, 2.5, X'0102'");
  ASSERT_EQ(row.size(), 6u);
  const Variant expected[] = {Variant("ABC"), Variant(""), Variant(7), Variant::OfType(xkv::varInt64, 9000000000),
                              Variant(2.5), xkv::VarByteArray("\x01\x02")};
  for (size_t c = 0; c < row.size(); ++c) EXPECT_TRUE(row[c].Identical(expected[c])) << "column " << c;

  for (const Variant& v : Row("NULL, NULL, NULL, NULL, NULL, NULL")) EXPECT_TRUE(v.IsNull());
}

TEST_F(PacketValuesTest, TextsComeInTheProcessCodePage) {
  struct Case {
    const char* Sql;        // the stored value of the text column S
    const char* Expected;   // what the packet holds (GBK)
  };
  const Case cases[] = {
      {"'领料单 D01'", "领料单 D01"},
      {"'部门备注与会计凭证录入的摘要文字，比一个短文本更长'", "部门备注与会计凭证录入的摘要文字，比一个短文本更长"},
      {"42", "42"},                                   // a number in a text column comes as its text
      {"CAST(X'41F09F9880' AS TEXT)", "A?"},          // beyond the basic plane: no GBK character
      {"CAST(X'41E6' AS TEXT)", "A?"},                // a sequence cut off at the end
      {"CAST(X'FF42' AS TEXT)", "?B"},                // a byte that starts no sequence
      {"'€ 12'", "\x80 12"},
  };
  for (const Case& k : cases) {
    std::vector<Variant> row = Row((AnsiString(k.Sql) + ", NULL, NULL, NULL, NULL, NULL").c_str());
    EXPECT_EQ(row[0].VarType(), xkv::varString) << k.Sql;
    EXPECT_EQ(row[0].AsString(), k.Expected) << k.Sql;
  }
}

}  // namespace
