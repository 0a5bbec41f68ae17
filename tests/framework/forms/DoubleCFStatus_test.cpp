// The status changes' request, outcome and tally apart from the form: the request layout by kind,
// the server and program of the broker's setting, the FLAG counter, the automatic confirm date, what
// an outcome tells the user, the batch summary; and requests built here answered by the suite's
// transaction server over a demo database.
#include "framework/forms/DoubleCFStatus.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/services/libStrs.h"
#include "platform/com/ComObj.h"
#include "suite/appserver/SqlDatabase.h"
#include "support/TempFolder.h"

using namespace vorn;
using xkv::VarArrayOf;

namespace {

// Elements of a one-dimensional variant array as texts, nested arrays in brackets.
AnsiString Show(const Variant& V) {
  // An empty variant is shown as "<empty>" and an empty string as nothing, so an expected text can
  // tell an unset element from a blank one.
  if (!V.IsArray()) return V.IsEmpty() ? AnsiString("<empty>") : V.ToStr();
  AnsiString out = "[";
  // Nested arrays are shown by recursion. The separator depends on the array's own low bound, not
  // on zero, so a one-element array gets none and an array without elements shows as "[]".
  for (int i = V.LowBound(); i <= V.HighBound(); ++i) out += (i > V.LowBound() ? "|" : "") + Show(V[i]);
  return out + "]";
}

// Sample request shared by the layout test and the server tests; the kind is the one thing a
// caller chooses here, and tests overwrite single fields afterwards. The keys name a document of
// the demo seed.
TStatusRequest Request(Byte Kind) {
  TStatusRequest r;
  r.Kind = Kind;
  r.Ident = VarArrayOf({"Tranzor.TxnManager", "INVN01"});
  r.CompanyID = "DEMO";
  r.UserID = "U01";
  r.Keys = {"5101", "20240115001"};
  // The seeded document carries FLAG 1, so the first confirm in the server test is accepted with
  // this value and leaves 2 behind.
  r.Flag = "1";
  r.ConfirmDate = "20240201";
  r.ProgramID = "INVN01";
  r.UICodePage = "936";
  r.SystemCodePage = "950";
  r.ProgramFlag = true;
  return r;
}

// Pins the position of each element, because the server receives a bare array without names.
// Confirm and unconfirm differ by "DO" and "UNDO" in the nested array; void and unvoid leave that
// place blank.
TEST(StatusRequest, ParamsCarryTheDetailArrayWithTheActionOfTheKind) {
  const struct {
    Byte Kind;
    const char* Action;
  } rows[] = {{skConfirm, "DO"}, {skUnconfirm, "UNDO"}, {skVoid, ""}, {skUnvoid, ""}};
  for (const auto& row : rows) {
    Variant params = StatusTransactionParams(Request(row.Kind));
    // The sixth outer element is the nested detail: a blank, "N", the action, both key parts, the
    // FLAG, a blank, the confirm date and the program. The tenth outer element stays an empty
    // variant rather than an empty string.
    EXPECT_EQ(Show(params), AnsiString("[TXNINVN01|DEMO|S|U01||[|N|") + row.Action +
                                "|5101|20240115001|1||20240201|INVN01]|936|950|True|<empty>]")
        << int(row.Kind);
    // Show prints a boolean and the text "True" alike, so the type of the ninth element needs its
    // own check.
    EXPECT_TRUE(params[8].VarType() == xkv::varBoolean);
  }
}

// The setting reads "server;program". Blanks around a part are trimmed and a blank or absent part
// keeps the caller's value: "  ;INVX01" changes the program alone, "TranzorC.Class1" without a
// semicolon the server alone.
TEST(StatusRequest, BrokerSettingReplacesOnlyItsNonBlankParts) {
  const struct {
    const char* Setting;
    const char* Ident;
  } rows[] = {{"", "[Tranzor.TxnManager|INVN01]"},
              {"TranzorC.Class1;INVX01", "[TranzorC.Class1|INVX01]"},
              {"  ;INVX01", "[Tranzor.TxnManager|INVX01]"},
              {" TranzorC.Class1 ; ", "[TranzorC.Class1|INVN01]"},
              {"TranzorC.Class1", "[TranzorC.Class1|INVN01]"}};
  for (const auto& row : rows)
    EXPECT_EQ(Show(TransactionIdent("Tranzor.TxnManager", "INVN01", row.Setting)), row.Ident) << row.Setting;
}

// The counter wraps from 999 to 1, not to 0; a document still at 0 moves to 1.
TEST(StatusRequest, FlagRunsFromOneTo999AndBack) {
  const std::pair<int, int> rows[] = {{0, 1}, {1, 2}, {5, 6}, {998, 999}, {999, 1}};
  for (const auto& [flag, next] : rows) EXPECT_EQ(NextStatusFlag(flag), next) << flag;
}

// "1" in the first column picks today even without a document date; "0" or blank picks the
// document date. Blank dates and 20241301, whose month is 13, give an empty text. The date kinds
// and separators tried here leave the result as plain YYYYMMDD.
TEST(StatusRequest, AutomaticConfirmDateIsTodayOrTheDocumentDateAndNeverAnInvalidOne) {
  // A fixed day is passed in, so the expected texts don't depend on the clock.
  xkv::TDateTime today = xkv::EncodeDate(2026, 3, 9);
  const struct {
    const char* Sys025;
    const char* DocumentDate;
    int Kind;
    const char* Separator;
    const char* Date;
  } rows[] = {{"1", "20240115", 1, "/", "20260309"}, {"0", "20240115", 1, "/", "20240115"},
              {"", "20240115", 2, "-", "20240115"},  {"0", "20240115", 3, ".", "20240115"},
              {"0", "20240115", 4, "/", "20240115"}, {"0", "", 1, "/", ""},
              {"0", "   ", 1, "/", ""},              {"0", "20241301", 1, "/", ""},
              {"1", "", 1, "/", "20260309"}};
  for (const auto& row : rows)
    EXPECT_EQ(AutomaticConfirmDate(row.Sys025, row.DocumentDate, row.Kind, row.Separator, today), row.Date)
        << row.Sys025 << " " << row.DocumentDate << " " << row.Kind;
}

// ------------------------------------------------------------------ outcome

AnsiString Describe(const TStatusNotice& n) {
  switch (n.Kind) {
    case TStatusNotice::snNone: return "none";
    case TStatusNotice::snText: return "text " + n.Text;
    case TStatusNotice::snMessage: break;
  }
  AnsiString args;
  // The comma stands before each argument, so blank ones stay countable: ten arguments of which
  // one is filled print as "10,", the value and nine more commas.
  for (const Variant& a : n.Args) args += "," + a.ToStr();
  return "msg " + n.MsgType + " " + n.MsgCode + " " + xkv::IntToStr(static_cast<int>(n.Args.size())) + args;
}

// On success the third element is the text to show, and a blank one gives no notice. On failure an
// array as second element wins over that text and becomes a coded message, its arguments filled up
// to ten and "Error" shortened to "E". Anything else falls back to the text, and a result that is
// no array gives no notice.
TEST(StatusOutcome, NoticeBySuccessAndByTheShapeOfTheDescription) {
  Variant message = VarArrayOf({"Error", "200142", VarArrayOf({"5101-1", "x"})});
  const struct {
    Variant Result;
    bool Success;
    const char* Notice;
  } rows[] = {
      {VarArrayOf({Variant(), Variant(), "Posted as 7"}), true, "text Posted as 7"},
      {VarArrayOf({Variant(), Variant(), ""}), true, "none"},
      {Variant(), true, "none"},
      {VarArrayOf({"200142", message, "Document 5101-1 is confirmed"}), false,
       "msg E 200142 10,5101-1,x,,,,,,,,"},
      {VarArrayOf({"200142", VarArrayOf({"I", "200010"}), "text"}), false, "msg I 200010 10,,,,,,,,,,"},
      {VarArrayOf({"9", "no list", "The server is down"}), false, "text The server is down"},
      {VarArrayOf({"9", Variant(), ""}), false, "none"},
      {Variant("not a result"), false, "none"},
  };
  for (const auto& row : rows) EXPECT_EQ(Describe(StatusNoticeOf(row.Result, row.Success)), row.Notice);
}

// Without failures the summary uses the second format, which has no place for a list; after the
// first failure it switches to the format ending in %s.
TEST(StatusOutcome, BatchTallyListsFailedKeysFiveALine) {
  const char* failed = "%d total, %d done, %d abnormal, %d failed:%s";
  const char* done = "%d total, %d done, %d abnormal, %d failed.";
  TBatchStatusTally tally;
  tally.Total = 2;
  tally.Success = 2;
  EXPECT_EQ(tally.Summary(failed, done), "2 total, 2 done, 0 abnormal, 0 failed.");

  tally.AddFailure({"5101", "20240115001"});
  // The total is set by hand; AddFailure supplies the failed count and the listed key, which gives
  // 3 total, 2 done, 1 failed.
  tally.Total = 3;
  EXPECT_EQ(tally.Summary(failed, done), "3 total, 2 done, 0 abnormal, 1 failed: 5101-20240115001");

  // Key parts are joined with "-" and the list begins with a blank. Five keys fill the first line,
  // and the sixth follows a comma and a line break without a blank.
  for (int i = 2; i <= 5; ++i) tally.AddFailure({"A", xkv::IntToStr(i)});
  EXPECT_EQ(tally.FailureList(), " 5101-20240115001,A-2,A-3,A-4,A-5");
  tally.AddFailure({"B"});
  EXPECT_EQ(tally.FailureList(), " 5101-20240115001,A-2,A-3,A-4,A-5,\r\nB");
}

// ------------------------------------------------------------------ through the transaction server

class StatusServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    suite::appserver::TSqlDatabase demo(folder / "DEMO.db", suite::appserver::TSqlDatabase::dmReadWrite);
    demo.ExecuteFile(XKV_SOURCE_DIR "/suite/demo/schema.sql");
    demo.ExecuteFile(XKV_SOURCE_DIR "/suite/demo/seed.sql");
    // The stream is a temporary, so the registry text is written out and closed before the server
    // is registered on the next statement.
    std::ofstream(registry.File()) << "[HKEY_CLASSES_ROOT\\TranzorC.Class1]\nLibrary=" XKV_BINARY_DIR
                                      "/TranzorC.so\nDatabase=DEMO.db\n";
    xkv::RegisterComServer("TranzorC.Class1", nullptr);
  }
  // Runs the request as the form does; the notice of its outcome.
  AnsiString Run(const TStatusRequest& request) {
    Variant server = xkv::CreateOleObjectV("TranzorC.Class1");
    VariantArgs args{StatusTransactionParams(request), VarArrayOf({request.Ident[0].ToStr(), request.Ident[1].ToStr()})};
    bool ok = server.Invoke("DoIt2", xkv::ikMethod, args).AsBoolean();
    // The result is fetched from the server object after the call, hence before CloseCOM.
    Variant result = ReadStatusResult(ok, server);
    server.Call("CloseCOM");
    return AnsiString(ok ? "ok " : "refused ") + Describe(StatusNoticeOf(result, ok));
  }
  // Gives status, confirm date and FLAG joined by "/", read over a fresh connection so that it
  // shows what the server stored. The row is found by number alone, without the document type.
  AnsiString Head(const AnsiString& number) {
    suite::appserver::TSqlDatabase db(folder / "DEMO.db", suite::appserver::TSqlDatabase::dmReadOnly);
    auto st = db.Prepare("SELECT TA006 || '/' || TA007 || '/' || CAST(FLAG AS INTEGER) FROM INVTA WHERE TA002 = ?");
    st.BindText(1, number);
    return st.Step() ? st.Text(0) : AnsiString("(none)");
  }

  // Declared before the registry scope, which is built from it and therefore has to be destroyed
  // first.
  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
};

// Follows one document through FLAG 1, 2, 3 and 4. Each accepted change raises it by one, so later
// requests must carry the new value, while refusals leave it alone.
TEST_F(StatusServerTest, ConfirmUnconfirmAndRefusalsByMessageCode) {
  TStatusRequest confirm = Request(skConfirm);
  EXPECT_EQ(Run(confirm), "ok none");
  EXPECT_EQ(Head("20240115001"), "Y/20240201/2");
  // Confirmed already, with the old FLAG or the new one.
  EXPECT_EQ(Run(confirm), "refused msg E 200142 10,5101-20240115001,,,,,,,,,");
  // The current FLAG changes nothing: the document's state alone is enough for the refusal.
  confirm.Flag = "2";
  EXPECT_EQ(Run(confirm), "refused msg E 200142 10,5101-20240115001,,,,,,,,,");

  TStatusRequest unconfirm = Request(skUnconfirm);
  unconfirm.Flag = "1";
  EXPECT_EQ(Run(unconfirm), "refused msg E 200144 10,5101-20240115001,,,,,,,,,");
  unconfirm.Flag = "2";
  unconfirm.ConfirmDate = "";
  EXPECT_EQ(Run(unconfirm), "ok none");
  EXPECT_EQ(Head("20240115001"), "U//3");

  // An empty confirm date: the server dates the confirm itself.
  TStatusRequest again = Request(skConfirm);
  again.Flag = "3";
  again.ConfirmDate = "";
  EXPECT_EQ(Run(again), "ok none");
  AnsiString head = Head("20240115001");
  // The head reads "Y/YYYYMMDD/4". Cutting out positions 2 to 9 leaves "Y//4", and the next check
  // looks at the removed date, whose day depends on when the test runs.
  EXPECT_EQ(head.substr(0, 2) + head.substr(10), "Y//4") << head;
  EXPECT_TRUE(IsValidYYYYMMDD(head.substr(2, 8)) && head[2] != '/') << head;

  // U03 may only query: its own document is refused by the right.
  TStatusRequest refused = Request(skConfirm);
  refused.UserID = "U03";
  refused.Keys = {"5101", "20240120001"};
  EXPECT_EQ(Run(refused), "refused msg E 200145 10,5101-20240120001,,,,,,,,,");
  EXPECT_EQ(Head("20240120001"), "N//1");
}

}  // namespace
