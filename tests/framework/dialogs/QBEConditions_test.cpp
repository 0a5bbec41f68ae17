// Condition texts of the query dialog, character for character: one grid row's condition (operators,
// quoting, numbers, IN lists, dates, pick lists and what gives no condition), the WHERE text of the
// grid, the detail count subquery, the ORDER BY text, and the field expressions of the select list.
#include <gtest/gtest.h>

#include "framework/data/dmBase.h"
#include "framework/dialogs/QBEConditions.h"

using namespace vorn;
using xkv::AnsiString;

namespace {

// Each line is the shown label, a tab and the operator. LLIKE, RLIKE and ILIKE do not reach the
// condition as such: they become like with the wildcard behind the value, before it, or on both
// sides.
const char* const kOperatorLines[] = {"等于\t=",      "大于或等于\t>=", "小于或等于\t<=", "大于\t>",   "小于\t<",
                                      "不等于\t<>",   "起始于\tLLIKE",  "终止于\tRLIKE",  "包含\tILIKE", "存在于\tIN"};

class ConditionTest : public ::testing::Test {
protected:
  // Prepares five field descriptions that differ in what shapes the value: plain text, number,
  // pick list, date and year with month.
  void SetUp() override {
    for (const char* line : kOperatorLines) operators.Add(line);
    // The context holds a pointer to the fixture's list, so the list has to live as long as the
    // context is used.
    context.Operators = &operators;
    context.DateEditMask = "!9999/99/99;0;_";
    context.YMEditMask = "!9999/99;0;_";
    Describe(text, "T.F", xkv::ftString);
    Describe(number, "T.N", xkv::ftInteger);
    Describe(mapped, "T.P", xkv::ftString);
    // A line pairs the shown text with the stored value. A row with "a" therefore compares with
    // '1', while "b", which is not listed, is taken as typed.
    mapped.PickList->Add("a\t1");
    mapped.PickList->Add("甲\t2");
    Describe(date, "T.D", xkv::ftString);
    // The date fields have the string type like the text field. What sets them apart is an edit
    // mask equal to one of the context's two masks.
    date.EditMask = context.DateEditMask;
    Describe(yearMonth, "T.Y", xkv::ftString);
    yearMonth.EditMask = context.YMEditMask;
  }
  static void Describe(TRecordInfo& info, const char* expression, xkv::TFieldType type) {
    info.DisplayLabel = expression;
    info.Expression = expression;
    info.DataType = type;
  }
  // A null description stands for a row whose field is no longer known, and it has to give no
  // condition.
  AnsiString Row(const TRecordInfo* info, const AnsiString& op, const AnsiString& value,
                 const AnsiString& connector = "AND") const {
    return RowConditionText(info ? info->DisplayLabel : "Gone", op, value, connector, info, context);
  }

  xkv::TStringList operators;
  TConditionContext context;
  TRecordInfo text, number, mapped, date, yearMonth;
};

TEST_F(ConditionTest, ARowGivesItsConditionAndConnectorOrNothing) {
  struct Case {
    const TRecordInfo* info;
    // The operator may be given by its label or as the operator itself, so "=" works. "LIKE" and
    // free text are not among the list's operators and give nothing, which keeps typed SQL out of
    // the condition.
    const char* op;
    // Numbers are rewritten before use, 007 to 7 and -2.5e-3 to -0.0025, and a comparison with a
    // text that is no number gives nothing. In a numeric IN list one bad item drops the whole row.
    // Quotes in texts are doubled, so ab'c becomes ab''c.
    const char* value;
    // An empty connector counts as AND, while an unknown one such as XOR drops the row.
    const char* connector;
    const char* expected;
  } cases[] = {
      {&text, "等于", "1001", "AND", "T.F = '1001' AND"},
      {&text, "包含", "ab'c", "AND", "T.F like '%ab''c%' AND"},
      {&text, "起始于", "A1", "OR", "T.F like 'A1%' OR"},
      {&text, "终止于", "x ", "AND", "T.F like '%x ' AND"},
      {&text, "存在于", "x,y'", "AND", "T.F IN ('x','y''') AND"},
      {&number, "起始于", "05", "AND", "T.N like '5%' AND"},
      {&number, "存在于", "1, 2 ,3", "AND", "T.N IN (1,2,3) AND"},
      {&mapped, "存在于", "a, b", "AND", "T.P IN ('1','b') AND"},
      {&mapped, "等于", "甲", "AND", "T.P = '2' AND"},
      {&number, "大于", "007", "AND", "T.N > 7 AND"},
      {&number, "等于", "1.50", "AND", "T.N = 1.5 AND"},
      {&number, "等于", "0.1", "AND", "T.N = 0.1 AND"},
      {&number, "等于", "12345678901234567890.123", "AND", "T.N = 12345678901234567890.123 AND"},
      {&number, "小于", "-2.5e-3", "AND", "T.N < -0.0025 AND"},
      {&number, "等于", "abc", "AND", ""},
      {&number, "等于", "1.2.3", "AND", ""},
      {&number, "起始于", "abc", "AND", "T.N like '%' AND"},
      {&number, "包含", "abc", "AND", "T.N like '%%' AND"},
      {&number, "存在于", "1,x", "AND", ""},
      {&number, "存在于", "1,2); DROP TABLE T; --", "AND", ""},
      {&date, "大于或等于", "2002/01/05", "AND", "T.D >= '20020105' AND"},
      {&date, "等于", "2002/01", "AND", ""},
      {&yearMonth, "等于", "2002/1", "AND", "T.Y = '200201' AND"},
      {&text, "等于", "x", "", "T.F = 'x' AND"},
      {&text, "等于", "x", "XOR", ""},
      {&text, "= 'x' OR 1=1 --", "x", "AND", ""},
      {&text, "LIKE", "x", "AND", ""},
      {&text, "=", "x", "AND", "T.F = 'x' AND"},
      {&text, "等于", "  ", "AND", ""},
      {&text, "", "x", "AND", ""},
      {nullptr, "等于", "x", "AND", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(AnsiString(c.op) + " " + c.value);
    EXPECT_EQ(Row(c.info, c.op, c.value, c.connector), c.expected);
  }
}

TEST_F(ConditionTest, DatesFollowTheLayoutOfTheDateCode) {
  struct Case {
    // The code fixes the order of the parts: 1 is year first, 2 month first and 3 day first, so
    // 01/05/2002 and 05-01-2002 are both 5 January. Codes 4 and 5 count years from 1911, so 91 and
    // 091 give 91 + 1911 = 2002. Code 6 gives an empty result.
    int code;
    const char* separator;
    const char* text;
    const char* expected;
  } cases[] = {
      {1, "/", "2002/1/5", "20020105"}, {2, "/", "01/05/2002", "20020105"}, {3, "-", "05-01-2002", "20020105"},
      {4, "/", "91/1/5", "20020105"},   {5, "/", "091/01/05", "20020105"},  {1, "/", "2002/01", ""},
      {1, "/", "2002/x/05", ""},        {6, "/", "2002/01/05", ""},         {1, "/", "  ", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NormalizeConditionDate(c.text, c.code, c.separator), c.expected) << c.text << " code " << c.code;
}

TEST_F(ConditionTest, TheGridWhereKeepsTheConnectorsBetweenItsRowsOnly) {
  context.Operators = &operators;
  Describe(text, "TA.TA004", xkv::ftString);
  Describe(date, "TA.TA003", xkv::ftString);
  date.EditMask = context.DateEditMask;
  Describe(number, "TA.TA010", xkv::ftInteger);
  // The connector moves out of the row's brackets to stand before the next row. The blanks fit a
  // cut of the last three characters: "AND" leaves its blank inside the bracket, while " OR" takes
  // it along, hence the two blanks before OR.
  EXPECT_EQ(JoinRowConditions({Row(&text, "等于", "1001", "AND"), Row(&date, "大于或等于", "2002/01/05", "OR"),
                               Row(&number, "存在于", "1,2", "AND")}),
            " (TA.TA004 = '1001' ) AND (TA.TA003 >= '20020105')  OR (TA.TA010 IN (1,2) ) ");
  Describe(text, "T.F", xkv::ftString);
  // The last row's connector joins nothing and is dropped.
  EXPECT_EQ(JoinRowConditions({Row(&text, "等于", "x", "OR")}), " (T.F = 'x') ");
  EXPECT_EQ(JoinRowConditions({Row(&text, "等于", "x", "AND")}), " (T.F = 'x' ) ");
  // Rows without a condition are skipped. The value "no" is no number, so the AND of the row
  // before it has nothing left to join and goes as well.
  EXPECT_EQ(JoinRowConditions({"", Row(&text, "等于", "x", "AND"), Row(&number, "等于", "no", "OR")}), " (T.F = 'x' ) ");
  EXPECT_EQ(JoinRowConditions({Row(&text, "等于", "x", "")}), " (T.F = 'x' ) ");
  EXPECT_EQ(JoinRowConditions({}), "");
}

TEST(DetailFilter, TheDetailConditionBecomesACountSubquery) {
  // The key lists are paired by position, TA001 with TB001 and TA002 with TB002, so both need the
  // same order.
  TDetailFilter filter{"TA", "TA001,TA002", "TB", "TB001,TB002", ""};
  EXPECT_EQ(DetailFullWhere("TA003>='20020101'", "TB004='A'", filter),
            "(TA003>='20020101') and  ( select count(*) FROM ..TB TB where  (TA.TA001=TB.TB001) and  "
            "(TA.TA002=TB.TB002) and  ( TB004='A' ) ) > 0 ");
  // Without table names the keys stand unqualified, and without a master condition the text begins
  // at the subquery.
  EXPECT_EQ(DetailFullWhere("", "TB004='A'", {"", "K", "", "L", " J"}),
            " ( select count(*) FROM ..  J where  (K=L) and  ( TB004='A' ) ) > 0 ");
  // Without a detail condition the master text comes back unchanged, without brackets or subquery.
  EXPECT_EQ(DetailFullWhere("TA003>='20020101'", "", filter), "TA003>='20020101'");
}

TEST(SortClause, ItemsAreQualifiedUnlessTheyAreExpressionsOfTheSelectList) {
  // The field name is the part after the tab, and the flag set to true means descending.
  EXPECT_EQ(SortClause({{"日期      \tTA003", true}, {"单号      \tTA004", false}}, "TA", ""),
            "TA.TA003 desc,TA.TA004 asc");
  EXPECT_EQ(SortClause({{"名称\tMB00", false}, {"代号\tMB001", true}}, "MB", "A.MB001 MB001,B.MA002 MB00"),
            "MB.MB00 asc,MB.MB001 desc");
  EXPECT_EQ(SortClause({{"名称\tMB00", false}}, "MB", "B.MA002 MB00,A.MB001 MB001"), "MB00 asc");
  // A table name of blanks counts as none, so no qualifier is written.
  EXPECT_EQ(SortClause({{"x\tC1", false}}, " ", "C"), "C1 asc");
  EXPECT_EQ(SortClause({}, "TA", ""), "");
}

TEST(SelectList, AFieldFindsItsOwnAliasAsAWholeWord) {
  struct Case {
    const char* field;
    const char* table;
    const char* selectList;
    bool offered;
    const char* expression;
  } cases[] = {
      {"MB001", "MB", "", true, "MB.MB001"},
      {"TA100", "TA", "", false, ""},
      {"TA100", "TA", "X.Y OTHER", true, "TA.TA100"},
      {"Status", "ATTACH", "", true, "ATTACH.Status"},
      {"UserName", "X", "XKVMA.MA002 UserName, ADM.MB002 ProgName", true, "XKVMA.MA002"},
      {"ProgName", "X", "XKVMA.MA002 UserName, ADM.MB002 ProgName", true, " ADM.MB002 "},
      {"MB00", "X", "A.MB001 MB001, B.MA002 MB00", true, " B.MA002 "},
  };
  for (const Case& c : cases) {
    AnsiString expression;
    EXPECT_EQ(GridFieldExpression(c.field, c.table, c.selectList, expression), c.offered) << c.field;
    // The expression is compared just for offered fields. Blanks are part of the comparison: "
    // ADM.MB002 " is the text between the comma and the alias.
    if (c.offered) {
      EXPECT_EQ(expression, c.expression) << c.field;
    }
  }
  // Positions count from 1, and 0 means not found. MB00 also occurs inside MB001 at 3 and 9, but
  // those are parts of longer words, so the answer is 24.
  EXPECT_EQ(FindWholeWord("MB00", "A.MB001 MB001, B.MA002 MB00"), 24);
  EXPECT_EQ(FindWholeWord("MB00", "A.MB001"), 0);
  EXPECT_EQ(IsWholeWordIn("MB00", "A.MB001 MB001, B.MA002 MB00"), 0);
  EXPECT_EQ(IsWholeWordIn("X", "X"), 1);
  // A comma and a line break end a word just as a blank does.
  EXPECT_EQ(IsWholeWordIn("X", "A,X\r\n"), 3);
}

// The digits must not pass through a floating-point number: 99999999999999999.9 has 18 digits,
// more than a double keeps. An exponent moves the point instead, so 1.5E-2 becomes 0.015, while
// 1e99999 is refused.
TEST(Numbers, TheShortestFormKeepsEveryTypedDigit) {
  struct Case {
    const char* text;
    const char* number;  // nullptr: no number
  } cases[] = {{"007", "7"},        {"1.50", "1.5"},   {".5", "0.5"},    {"5.", "5"},        {"-0", "0"},
               {"+3", "3"},         {" 42 ", "42"},    {"1e3", "1000"},  {"1.5E-2", "0.015"}, {"0.1", "0.1"},
               {"99999999999999999.9", "99999999999999999.9"},            {"", nullptr},      {".", nullptr},
               {"1e", nullptr},     {"1e99999", nullptr}, {"0x10", nullptr}, {"1,5", nullptr}, {"--1", nullptr}};
  for (const Case& c : cases) {
    AnsiString number;
    EXPECT_EQ(ShortestNumber(c.text, number), c.number != nullptr) << c.text;
    if (c.number) {
      EXPECT_EQ(number, c.number) << c.text;
    }
  }
}

TEST(RecordInfoList, FindsByLabelIgnoringCaseAndFreesItsDescriptions) {
  TRecordInfoList list;
  // The test does not free the description, because ClearRecordInfo below frees it together with
  // the list's lines.
  auto* info = xkv::New<TRecordInfo>();
  info->DisplayLabel = "Code";
  list.AddObject("MB001=Code", info);
  EXPECT_EQ(list.FindRecordInfo("CODE"), info);
  EXPECT_EQ(list.FindRecordInfo("Name"), nullptr);
  list.ClearRecordInfo();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
