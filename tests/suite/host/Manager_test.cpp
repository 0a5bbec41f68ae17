// The workbench's Manager and its services over the demo database: messages, look-up definitions,
// system information, client SELECT texts under the application server's guard, and look-up windows
// answered through the dialog service.
#include "suite/host/Manager.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "suite/appserver/SqlDatabase.h"
#include "support/TempFolder.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;
using xkv::VarArrayOf;
using xkv::Variant;

namespace {

// The demo company's database with its look-up definitions, in a temporary folder.
AnsiString MakeDemoDatabase(const testsupport::TempFolder& folder) {
  // The database is complete before the path is returned, so a Manager built from the result can
  // use it at once.
  AnsiString file = folder / "DEMO.db";
  hosttest::MakeDemoDatabase(file);
  return file;
}

// Each test gets its own folder, database and Manager, and reaches the services by name through
// the Manager as a client would. Boxes are not shown to anyone: a test queues the answers first,
// and the dialog service records what was offered.
class ManagerTest : public ::testing::Test {
protected:
  // The dialog service is shared by the whole process, so a choice left in the queue or a recorded
  // box would otherwise reach the next test. Resetting on both sides also covers tests outside
  // this fixture.
  void SetUp() override { xkv::DialogService().Reset(); }
  void TearDown() override { xkv::DialogService().Reset(); }
  Variant Service(const char* name) { return manager.Call(name); }
  // Runs a statement on the database as its owner (not through the workbench).
  void Execute(const AnsiString& sql) {
    // The connection is local to this call, so it is gone before the Manager's services read the
    // changed rows.
    suite::appserver::TSqlDatabase db(file, suite::appserver::TSqlDatabase::dmReadWrite);
    db.Execute(sql);
  }
  bool Check(const char* table, const char* number, const Variant& params, Variant& result) {
    Variant database("DEMO"), p(params);
    xkv::VariantArgs args{table, number, database, p, Variant()};
    bool found = Service("Com_Validator").Call("CheckValue", args).AsBoolean();
    // The result is copied for a failed check too, so the caller can see that an old value was
    // replaced.
    result = args[4];
    return found;
  }
  Variant Counter(const char* function, const Variant& params) {
    // GETCOUNTER takes the name of the wanted function as its first argument and that function's
    // own parameters as the second, so one entry point serves both SimpleSql and QueryUDFData.
    xkv::VariantArgs args{function, params, VarArrayOf({"DEMO", "DEMO"})};
    return Service("Com_Counter").Call("GETCOUNTER", args);
  }
  // The nineteen look-up parameters with the fields this service reads.
  static Variant LookupParams(const char* table, const char* number, const Variant& values, bool completion) {
    // Entries not set below stay Empty, yet the array keeps its full length because the service
    // reads its fields by position, up to index 9 here.
    std::vector<Variant> p(19);
    p[0] = table;
    p[1] = number;
    p[2] = values;
    p[3] = false;
    p[9] = completion;
    return VarArrayOf(p);
  }
  // Answers an array of rows, each an array of columns, or Empty when nothing was chosen or
  // matched. With completion set, a single match is answered without a window.
  Variant F2(const char* table, const char* number, const Variant& values, bool completion = false) {
    xkv::VariantArgs args{LookupParams(table, number, values, completion)};
    return Service("Com_Pickwin").Call("F2GetData", args);
  }

  testsupport::TempFolder folder;
  AnsiString file = MakeDemoDatabase(folder);
  Variant manager = Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000, file)));
};

TEST_F(ManagerTest, MessagesComeFromTheMessageTable) {
  EXPECT_EQ(manager.Call("GetMessage", {"E", "000005"}).AsString(), "日期格式错误!");
  EXPECT_EQ(manager.Call("GetMessage", {"E", "000001"}).AsString(), "%s 输入的值不存在!");
  // An unknown message answers its type and number in brackets, so W and 999999 give [W999999].
  // The type with quotes in it is compared as plain text, matches nothing and ends the same way.
  EXPECT_EQ(manager.Call("GetMessage", {"W", "999999"}).AsString(), "[W999999]");
  EXPECT_EQ(manager.Call("GetMessage", {"E' OR '1'='1", "000005"}).AsString(), "[E' OR '1'='1000005]");
  EXPECT_EQ(manager.Get("ProductID").AsInteger(), suite::kWorkbenchProductID);
  EXPECT_EQ(manager.Call("DependencyVersion").AsInteger(), 8000);
  EXPECT_EQ(Service("Com_Counter").AsDispatch(), Service("Com_Counter").AsDispatch());  // one per Manager
}

TEST_F(ManagerTest, AManagerWithoutADatabaseSaysSo) {
  // WriteOrkestelKey is not called here and the Manager is given no file, so it has no way to a
  // database. It can still tell its version; only asking for a service fails.
  testsupport::RegistryScope registry(folder);
  Variant bare(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000)));
  EXPECT_EQ(bare.Call("DependencyVersion").AsInteger(), 8000);
  EXPECT_THROW(bare.Call("Com_Validator"), xkv::EOleSysError);
}

// ------------------------------------------------------------------ validator

TEST_F(ManagerTest, ChecksAnswerTheFoundValuesOfTheirDefinition) {
  struct Case {
    const char* table;
    const char* number;
    Variant params;
    bool found;
    Variant result;
  };
  // A found check answers the columns of its definition, so the count differs: ten for ADMMB 06,
  // two for VORMB 01 and one for ACTMA 06. Values are given in the definition's own order, for
  // CMSMQ 70 the number before the type.
  const Case cases[] = {
      {"ADMMB", "06", VarArrayOf({"VORN74", "DEMO"}), true,
       VarArrayOf({"分录设置作业", "VORR74", "", "", "", "", "", "N", "Z", "Journal-Entry Settings"})},
      {"CMSMQ", "70", VarArrayOf({"5101", "Y4", "2"}), true, VarArrayOf({"领料单"})},
      {"CMSMQ", "70", VarArrayOf({"9101", "Y4", "2"}), false, Variant()},
      {"CMSMQ", "08", VarArrayOf({"5102", "Y4"}), true, VarArrayOf({"退料单"})},
      {"CMSMQ", "25", VarArrayOf({"9102", "91", "1"}), true, VarArrayOf({"转账凭证"})},
      {"VORMB", "01", VarArrayOf({"Y4", "5101", ""}), true, VarArrayOf({"Y4", "5101"})},
      {"VORMB", "01", VarArrayOf({"Y4", "5901", ""}), false, Variant()},
      {"ACTMA", "06", VarArrayOf({"1403"}), true, VarArrayOf({"原材料"})},
      {"ACTMA", "07", VarArrayOf({"5001", "D02"}), true, VarArrayOf({"生产成本"})},
      {"ACTMA", "07", VarArrayOf({"5001", "D01"}), false, Variant()},  // not for that department
      {"ACTMA", "07", VarArrayOf({"1403", "D01"}), true, VarArrayOf({"原材料"})},
      {"CMSME", "01", VarArrayOf({"D03"}), true, VarArrayOf({"生产二部"})},
      {"CMSME", "01", "D05", true, VarArrayOf({"财务部"})},  // a single value counts as one parameter
      {"ACTMA", "06", VarArrayOf({"1403' OR '1'='1"}), false, Variant()},
  };
  for (const Case& c : cases) {
    // Starting from "old" shows that a check which finds nothing empties the result instead of
    // leaving the caller's earlier value.
    Variant result("old");
    EXPECT_EQ(Check(c.table, c.number, c.params, result), c.found) << c.table << " " << c.number;
    EXPECT_TRUE(result.Identical(c.result) || result == c.result) << c.table << " " << c.number;
  }
  Variant result;
  // An undefined check is an error and not "not found", so a wrong definition number cannot pass
  // for a wrong value.
  EXPECT_THROW(Check("ACTMA", "99", VarArrayOf({"1403"}), result), xkv::EOleException);
  EXPECT_THROW(Check("ACTMA", "72", VarArrayOf({"1403"}), result), xkv::EOleException);  // a list only
}

TEST_F(ManagerTest, QueriesAnswerEveryRow) {
  Variant database("DEMO"), params(VarArrayOf({"Y4", "2"})), rows;
  xkv::VariantArgs args{"CMSMQ", "67", database, params, rows};
  // The definition's ?1 and ?2 take the parameters in order, here Y4 and 2. The row is added while
  // the Manager is already alive and must be found by the next call.
  Execute("INSERT INTO ADMLK (LK001, LK002, LK004) VALUES ('CMSMQ', '90', "
          "'SELECT MQ001 FROM CMSMQ WHERE MQ003 = ?1 AND MQ004 = ?2 ORDER BY MQ001')");
  // The arguments were built with 67; only the definition number is exchanged for the one just
  // inserted.
  args[1] = "90";
  ASSERT_TRUE(Service("Com_Validator").Call("QueryData", args).AsBoolean());
  // Rows stay arrays even with a single column, so a caller reads rows[i][0].
  EXPECT_EQ(args[4], VarArrayOf({VarArrayOf({"5101"}), VarArrayOf({"5102"}), VarArrayOf({"5801"}),
                                 VarArrayOf({"5802"}), VarArrayOf({"5901"}), VarArrayOf({"5902"})}));
}

TEST_F(ManagerTest, DocumentNumbersFollowTheTablesNumberingDefinition) {
  // Passes the seven arguments of QueryMaxSeq, the last of which receives the new number. MQ001 is
  // the column to be numbered, so its key value is passed blank.
  auto next = [&](const Variant& keyValues, AnsiString& number) {
    Variant table("CMSMQ"), keys("MQ003,MQ001"), values(keyValues), date("20240315"), program("VORN74"),
        database("DEMO"), out;
    xkv::VariantArgs args{table, keys, values, date, program, database, out};
    bool ok = Service("Com_Validator").Call("QueryMaxSeq", args).AsBoolean();
    number = args[6].ToStr();
    return ok;
  };
  AnsiString number;
  EXPECT_FALSE(next(VarArrayOf({"Y4", ""}), number));  // no numbering defined
  // The numbering rule is the look-up row with the table's name and SEQ. The doubled quotes store
  // the condition ?2 <> '', which a blank value would fail, leaving MAX without rows. The expected
  // 5903 therefore needs something other than the blank MQ001 value bound to ?2.
  Execute("INSERT INTO ADMLK (LK001, LK002, LK004) VALUES ('CMSMQ', 'SEQ', "
          "'SELECT MAX(MQ001) FROM CMSMQ WHERE MQ003 = ?1 AND ?2 <> ''''')");
  ASSERT_TRUE(next(VarArrayOf({"Y4", ""}), number));
  // The highest number of type Y4 is 5902, so the next is 5903. Type ZZ has no rows, MAX answers
  // null and the numbering begins at 0001.
  EXPECT_EQ(number, "5903");
  ASSERT_TRUE(next(VarArrayOf({"ZZ", ""}), number));
  EXPECT_EQ(number, "0001");
}

// ------------------------------------------------------------------ counter

TEST_F(ManagerTest, SystemInformationIsTheCompanysParameters) {
  Variant company("DEMO");
  xkv::VariantArgs args{company};
  Variant info = Service("Com_Counter").Call("GetSysInfo", args);
  // The first dimension has two entries, 0 for the parameter's name and 1 for its value; the
  // second counts the parameters.
  ASSERT_EQ(info.DimCount(), 2);
  ASSERT_EQ(info.HighBound(1), 1);
  // Stays false when SYS002 is missing as well as when its value is not "/", so one check covers
  // both.
  bool seen = false;
  for (int i = 0; i <= info.HighBound(2); ++i)
    if (info.At({0, i}).ToStr() == "SYS002") seen = info.At({1, i}).ToStr() == "/";
  EXPECT_TRUE(seen);
  xkv::VariantArgs none{Variant("NOBODY")};
  // An unknown company answers Empty, so callers have to test for that before asking for bounds.
  EXPECT_TRUE(Service("Com_Counter").Call("GetSysInfo", none).IsEmpty());
}

TEST_F(ManagerTest, SimpleSqlRunsTheClientsSelectTextAsTheServerWouldRewriteIt) {
  Variant rows = Counter("SimpleSql", VarArrayOf({"SELECT MB002,MB011,MB012,MB013 FROM $$ADMMB WHERE MB001='VORN74'",
                                                  "MB002,MB011,MB012,MB013", "DEMO", "N"}));
  EXPECT_EQ(rows, VarArrayOf({VarArrayOf({"分录设置作业", "Journal-Entry Settings", "分錄設置作業", "VORN74C"})}));
  // TOP 2 with a descending order must give the two highest accounts, 6711 and 6602. Cutting to
  // two rows before sorting would give others. One closing semicolon is accepted.
  for (const char* sql : {"SELECT TOP 2 MA001 FROM db..ACTMA ORDER BY MA001 DESC",
                          "SELECT TOP 2 MA001 FROM db..ACTMA ORDER BY MA001 DESC;"}) {
    rows = Counter("SimpleSql", VarArrayOf({sql, "MA001", "DEMO", "N"}));
    EXPECT_EQ(rows, VarArrayOf({VarArrayOf({"6711"}), VarArrayOf({"6602"})})) << sql;
  }
  // No matching row answers Empty and not an array without elements.
  EXPECT_TRUE(Counter("SimpleSql", VarArrayOf({"SELECT MA001 FROM ACTMA WHERE MA001='none'", "MA001", "DEMO", "N"}))
                  .IsEmpty());
}

TEST_F(ManagerTest, SimpleSqlAnswersTheListedColumnsInTheListsOrder) {
  // The list decides both choice and order of the columns: MR006 comes before MR004 whatever their
  // place in the table. Lower case and the blank after the comma make no difference.
  const char* sql = "SELECT * FROM ADMMR AS ADMMR WHERE MR001='VORN74' ORDER BY MR011";
  EXPECT_EQ(Counter("SimpleSql", VarArrayOf({sql, "mr006, MR004", "DEMO", "N"})),
            VarArrayOf({VarArrayOf({"INVN01", "MB002"}), VarArrayOf({"INVN01", "MC003"})}));
  EXPECT_EQ(Counter("SimpleSql", VarArrayOf({sql, "", "DEMO", "N"}))[0].HighBound(1), 10) << "every column";
  // One unknown name sets the whole list aside: all eleven columns come back (high bound 10), not
  // just MR004.
  EXPECT_EQ(Counter("SimpleSql", VarArrayOf({sql, "MR004,MR099", "DEMO", "N"}))[0].HighBound(1), 10)
      << "a list naming a column the answer lacks";
}

TEST_F(ManagerTest, SimpleSqlRefusesEverythingButOneReadOnlySelect) {
  // Looking at the first word is not enough for these: some begin with SELECT and carry a second
  // statement or call load_extension, and the last hides a DELETE inside a WITH whose final part
  // is a SELECT.
  const char* refused[] = {
      "DELETE FROM ACTMA",
      "UPDATE ACTMA SET MA002 = 'x'",
      "SELECT 1; DELETE FROM ACTMA",
      "SELECT MA001 FROM ACTMA; SELECT 1",
      "ATTACH DATABASE '/tmp/x.db' AS x",
      "PRAGMA writable_schema = 1",
      "DROP TABLE ACTMA",
      "SELECT load_extension('x')",
      "WITH d AS (DELETE FROM ACTMA RETURNING 1) SELECT 1",
  };
  for (const char* sql : refused)
    EXPECT_THROW(Counter("SimpleSql", VarArrayOf({sql, "", "DEMO", "N"})), xkv::Exception) << sql;
  // The eight accounts are counted after all refusals, which shows that no DELETE ran before its
  // text was turned down.
  Variant count = Counter("SimpleSql", VarArrayOf({"SELECT COUNT(*) FROM ACTMA", "", "DEMO", "N"}));
  EXPECT_EQ(count[0][0].AsInteger(), 8);
  EXPECT_THROW(Counter("SimpleSql", Variant()), xkv::EOleException);
}

TEST_F(ManagerTest, QueryUDFDataBindsTheValues) {
  const char* query = "SELECT MA002 FROM $$ACTMA WHERE MA001 = ?1";
  // The fifth element holds the values for ?1 and onwards. They are bound, not pasted into the
  // text, so quotes in a value are compared as data and find no account.
  EXPECT_EQ(Counter("QueryUDFData", VarArrayOf({query, "", "DEMO", "N", VarArrayOf({"1403"})})),
            VarArrayOf({VarArrayOf({"原材料"})}));
  EXPECT_TRUE(Counter("QueryUDFData", VarArrayOf({query, "", "DEMO", "N", VarArrayOf({"x' OR '1'='1"})})).IsEmpty());
}

// ------------------------------------------------------------------ look-up window

TEST_F(ManagerTest, LookUpWindowsOfferTheDefinitionsRowsAndAnswerTheChosenOne) {
  // The choice has to be queued before the call, because the window is answered from the queue
  // while F2GetData runs. An empty queue counts as cancelling.
  xkv::DialogService().QueueChoice("6602");
  EXPECT_EQ(F2("ACTMA", "72", VarArrayOf({"66"})), VarArrayOf({VarArrayOf({"6602", "管理费用"})}));
  // This refers to an entry of the growing record list, so it is read before the next look-up adds
  // another.
  const xkv::TDialogRecord& box = xkv::DialogService().Records().back();
  EXPECT_EQ(box.Describe(), "Choice \"会计科目信息\": ACTMA 72 [6601,6602] -> 6602");
  EXPECT_EQ(box.ButtonCaptions, (std::vector<AnsiString>{"6601 销售费用", "6602 管理费用"}));

  EXPECT_TRUE(F2("CMSME", "01", "").IsEmpty());  // nothing chosen: cancelled
  EXPECT_EQ(xkv::DialogService().Records().back().Buttons.size(), 5u);

  xkv::DialogService().QueueChoice("5101");
  EXPECT_EQ(F2("CMSMQ", "67", VarArrayOf({"Y4", "2", "DS"}))[0][0], Variant("5101"));
  xkv::DialogService().QueueChoice("6601");
  EXPECT_EQ(F2("ACTMA", "76", VarArrayOf({"6", "", "D04"}))[0][0], Variant("6601"));
  // A queued choice must be among the rows offered. Account 6602 is not offered for D04, so the
  // dialog service raises EInputError instead of returning it.
  xkv::DialogService().QueueChoice("6602");  // not for department D04
  EXPECT_THROW(F2("ACTMA", "76", VarArrayOf({"6", "", "D04"})), xkv::EInputError);
}

TEST_F(ManagerTest, CodeCompletionAnswersASingleMatchWithoutAsking) {
  // The number of boxes is kept to show that neither the single match nor the search without a
  // match opened a window.
  size_t boxes = xkv::DialogService().Records().size();
  EXPECT_EQ(F2("ACTMA", "72", VarArrayOf({"1403"}), true), VarArrayOf({VarArrayOf({"1403", "原材料"})}));
  EXPECT_TRUE(F2("ACTMA", "72", VarArrayOf({"9"}), true).IsEmpty());
  EXPECT_EQ(xkv::DialogService().Records().size(), boxes);
  // The start 140 fits both 1403 and 1405, so completion cannot decide alone and the window is
  // asked after all.
  xkv::DialogService().QueueChoice("1405");
  EXPECT_EQ(F2("ACTMA", "72", VarArrayOf({"140"}), true)[0][0], Variant("1405"));
}

TEST_F(ManagerTest, DatePickerAnswersACalendarDateInTheCallersYears) {
  Variant pickwin = Service("Com_Pickwin");
  struct Case {
    bool roc;
    std::vector<const char*> typed;  // what the user types, in order
    const char* answer;
    size_t refusals;                 // error boxes shown
  };
  // A refused entry shows an error box and asks again. In the second case 2023 has no 29 February
  // and the dashes are not accepted, so the third entry counts. With roc set, years run from 1912
  // as year 1, so 1130301 is 1 March 2024, while eight digits or year 0 are refused.
  const Case cases[] = {
      {false, {"20240301"}, "20240301", 0},
      {false, {"20230229", "2024-03-01", "20240229"}, "20240229", 2},
      {true, {"1130301"}, "1130301", 0},
      {true, {"20240301", "0000101"}, "", 2},  // refused twice, then cancelled
      {false, {}, "", 0},
  };
  for (const Case& c : cases) {
    // Each case counts its own error boxes and reads the first record, so records of the case
    // before must be gone.
    xkv::DialogService().Reset();
    for (const char* t : c.typed) xkv::DialogService().QueueChoice(t);
    EXPECT_EQ(pickwin.Call("ShowInputDay", {VarArrayOf({c.roc, "20240229", "DEMO"})}).AsString(), c.answer)
        << c.typed.size();
    size_t errors = 0;
    for (const xkv::TDialogRecord& r : xkv::DialogService().Records()) errors += r.Kind == "MessageBox";
    EXPECT_EQ(errors, c.refusals);
    // The window opens with the date as the caller passed it, in four-digit years even when roc is
    // set.
    EXPECT_EQ(xkv::DialogService().Records().front().Text, "20240229");
  }
  EXPECT_THROW(pickwin.Call("ShowInputDay", {Variant("20240229")}), xkv::EOleException);
}

TEST_F(ManagerTest, PhrasePickerOffersTheCompanysPhrasesAndKeepsTheTextWhenCancelled) {
  Variant pickwin = Service("Com_Pickwin");
  // The fourth argument is both input and output: a choice replaces it and answers 0, while
  // cancelling answers -1 and leaves the text alone.
  xkv::VariantArgs phrase{"U01", "DEMO", 0, Variant("old")};
  EXPECT_EQ(pickwin.Call("GetPhrase2", phrase).AsInteger(), -1);
  EXPECT_EQ(phrase[3], Variant("old"));
  EXPECT_EQ(xkv::DialogService().Records().back().Buttons,
            (std::vector<AnsiString>{"张伟复核", "领料按部门分摊", "月末结转", "按单据汇总"}));

  xkv::DialogService().QueueChoice("月末结转");
  EXPECT_EQ(pickwin.Call("GetPhrase2", phrase).AsInteger(), 0);
  EXPECT_EQ(phrase[3], Variant("月末结转"));

  xkv::VariantArgs other{"U02", "DEMO", 0, Variant("")};  // another user's phrase is not offered
  xkv::DialogService().QueueChoice("张伟复核");
  EXPECT_THROW(pickwin.Call("GetPhrase2", other), xkv::EInputError);
  // Quotes in the user and company are compared as text, so no phrase belongs to them. The window
  // still opens, with nothing to choose, and counts as cancelled.
  xkv::VariantArgs hostile{"' OR ''='", "DEMO' OR '1'='1", 0, Variant("")};
  EXPECT_EQ(pickwin.Call("GetPhrase2", hostile).AsInteger(), -1);
  EXPECT_TRUE(xkv::DialogService().Records().back().Buttons.empty());
}

TEST_F(ManagerTest, CharacterPickerAnswersTheChosenCharacterOfTheKind) {
  Variant pickwin = Service("Com_Pickwin");
  // The third argument is the kind, which decides the characters offered. The answer is an array
  // with the one chosen character, or Empty when cancelled.
  auto pick = [&pickwin](const Variant& kind) {
    xkv::VariantArgs args{"DS", "DEMO", kind, false, "0"};
    return pickwin.Call("ShowCharaters", args);
  };
  xkv::DialogService().QueueChoice("℃");
  EXPECT_EQ(pick(2), VarArrayOf({"℃"}));
  const xkv::TDialogRecord& box = xkv::DialogService().Records().back();
  EXPECT_EQ(box.Buttons.size(), 8u);
  EXPECT_EQ(box.ButtonCaptions[5], "℃ 摄氏度");
  EXPECT_TRUE(pick(2).IsEmpty());  // cancelled
  xkv::DialogService().QueueChoice("→");
  EXPECT_EQ(pick(1), VarArrayOf({"→"}));
  xkv::DialogService().QueueChoice("→");  // not a character of kind 2
  EXPECT_THROW(pick(2), xkv::EInputError);
}

TEST_F(ManagerTest, CalculatorEvaluatesTheTypedArithmeticOnly) {
  Variant pickwin = Service("Com_Pickwin");
  struct Case {
    std::vector<const char*> typed;
    const char* answer;
  };
  // Refused input makes the calculator ask again, so a case ends at its first valid entry, at ""
  // or when the queue is empty. In the sixth case the function call, the hexadecimal number and
  // the exponent are turned down, then 12.5*2 gives 25. 1/3 shows that results are cut to ten
  // decimals.
  const Case cases[] = {
      {{"1+2*3"}, "7"},
      {{"(1+2)*3 - -1"}, "10"},
      {{"10/4"}, "2.5"},
      {{"1/3"}, "0.3333333333"},
      {{"system('rm')", "1;2", "2**3", "1/0", "(1+2", "", "3*3"}, ""},  // "" cancels before 3*3
      {{"abs(1)", "0x10", "1e3", "12.5*2"}, "25"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    // The fifth case leaves 3*3 in the queue, which would otherwise answer the next case's window.
    xkv::DialogService().Reset();
    for (const char* t : c.typed) xkv::DialogService().QueueChoice(t);
    xkv::VariantArgs calc{Variant("12.5"), 0};
    EXPECT_EQ(pickwin.Call("GetCalcValue", calc).AsString(), c.answer) << (c.typed.empty() ? "" : c.typed[0]);
    EXPECT_EQ(xkv::DialogService().Records().front().Text, "12.5");
  }
}

}  // namespace

// ------------------------------------------------------------------ host services of the form

TEST(ManagerServices, HelpAndProgramStartsArePrintedAndAnswered) {
  testsupport::TempFolder folder;
  AnsiString file = MakeDemoDatabase(folder);
  // Declared before the manager, whose callback refers to it, so that it outlives the manager.
  std::vector<AnsiString> lines;
  Variant manager(xkv::DispatchPtr(
      std::make_shared<suite::TManager>(8000, file, [&lines](const AnsiString& l) { lines.push_back(l); })));
  manager.Call("Connect");
  manager.Call("CallHelp", {VarArrayOf({"VOR", "11740000"})});

  struct Case {
    const char* program;
    Variant param;
    xkv::Integer answer;
  };
  // Only a program found in the database answers as started; the other two answer that the file is
  // missing.
  const Case cases[] = {{"VORN74", "MB001='Y4'", suite::kProgramStarted},
                        {"NOPE01", VarArrayOf({"0", 1}), suite::kProgramFileMissing},
                        {"X' OR '1'='1", "", suite::kProgramFileMissing}};
  for (const Case& c : cases) {
    // Job number 0 at the start of the third argument starts a program; the second argument is the
    // parameter passed to it.
    xkv::VariantArgs args{VarArrayOf({"DS", "DEMO", c.program, 0}), c.param, VarArrayOf({0, 4, Variant()}), 2,
                          Variant()};
    EXPECT_EQ(manager.Call("ExecWork", args).AsInteger(), c.answer) << c.program;
  }
  // Starts are printed whether or not the program exists. An array parameter is written as [0, 1],
  // and an empty one leaves the blank after the program's name.
  EXPECT_EQ(lines, (std::vector<AnsiString>{"connect", "help VOR 11740000", "run VORN74 MB001='Y4'",
                                            "run NOPE01 [0, 1]", "run X' OR '1'='1 "}));
  // An unknown job number such as 99 throws instead of answering a code that could be taken for a
  // program's result.
  xkv::VariantArgs print{VarArrayOf({}), Variant(), VarArrayOf({99, 0, Variant()}), 0, Variant()};
  EXPECT_THROW(manager.Call("ExecWork", print), xkv::EOleException);
}
