// The suite's transaction server "TranzorC.Class1", loaded as a plug-in through the registry file
// over a fresh demo database: confirm and unconfirm of stock requisitions posted with their lines,
// every refusal with its message and nothing written, and a failure halfway rolled back whole.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/com/ComObj.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/SqlDatabase.h"
#include "support/TempFolder.h"

using namespace xkv;
using suite::appserver::TSqlDatabase;

namespace {

constexpr const char* kProgId = "TranzorC.Class1";

// Each Run overwrites code, desc, text and seq, so a test has to check them before its next Run.
// Every test gets its own folder and database, so nothing posted in one is seen by another.
class TranzorTest : public ::testing::Test {
protected:
  void SetUp() override {
    AnsiString db = folder / "DEMO.db";
    TSqlDatabase demo(db, TSqlDatabase::dmReadWrite);
    demo.ExecuteFile(XKV_SOURCE_DIR "/suite/demo/schema.sql");
    demo.ExecuteFile(XKV_SOURCE_DIR "/suite/demo/seed.sql");
    // The database is given by bare file name, while the tests open it as folder / "DEMO.db"; both
    // must mean the same file, or the checks would read data the server never touched.
    std::ofstream(registry.File()) << "[HKEY_CLASSES_ROOT\\TranzorC.Class1]\nLibrary=" XKV_BINARY_DIR
                                      "/TranzorC.so\nDatabase=DEMO.db\n";
    RegisterComServer(kProgId, nullptr);
    server = CreateOleObjectV(kProgId);
  }

  // The request as the status commands build it for a requisition of type 5101 of program INVN01.
  static Variant Params(const AnsiString& user, const AnsiString& action, const AnsiString& number,
                        const AnsiString& flag, const AnsiString& date = {}, const AnsiString& codePage = "936") {
    // The request is positional, so the order and number of entries matter. The flag is the FLAG
    // value the caller last saw in the document; the server compares it to detect a change made in
    // between.
    Variant detail = VarArrayOf({"", "N", action, "5101", number, flag, "", date, "INVN01"});
    return VarArrayOf({"TXNINVN01", "DEMO", "S", user, "", detail, codePage, "936", false, Variant()});
  }
  // DoIt2 (post) or DoCheck with the request; the outcome's properties land in the members below.
  bool Run(const Variant& params, bool post = true) {
    // The second argument names the transaction manager and the program; DoIt2 and DoCheck take
    // the same pair, so one call serves both.
    VariantArgs args{params, VarArrayOf({"Tranzor.TxnManager", "INVN01"})};
    bool ok = server.Invoke(post ? "DoIt2" : "DoCheck", ikMethod, args).AsBoolean();
    code = server.Get("ErrorCode").AsString();
    desc = server.Get("ResultDesc");
    text = server.Get("ErrorDescript").AsString();
    seq = server.Get("ReturnSeq").AsString();
    return ok;
  }
  // Head: status/confirm date/confirmer/FLAG/MODIFIER; then each line's status and FLAG.
  AnsiString Document(const AnsiString& number) {
    // A confirmed document with two lines reads "Y/20240201/U01/2.0/U01 Y2.0 Y2.0". The ifnull
    // keeps a document without lines from turning the whole string into NULL; its result simply
    // ends in a blank.
    return Query("SELECT TA006 || '/' || TA007 || '/' || TA008 || '/' || FLAG || '/' || MODIFIER || ' ' || "
                 "ifnull((SELECT group_concat(TB006 || FLAG, ' ') FROM INVTB WHERE TB002 = TA002), '') "
                 "FROM INVTA WHERE TA002 = '" + number + "'");
  }
  // Returns only the first column of the first row, or "(none)" without a row. The fresh read-only
  // connection sees committed data only, so a change left in an open transaction would not show
  // up.
  AnsiString Query(const AnsiString& sql) {
    TSqlDatabase db(folder / "DEMO.db", TSqlDatabase::dmReadOnly);
    auto st = db.Prepare(sql);
    return st.Step() ? st.Text(0) : AnsiString("(none)");
  }
  // Puts the status fields and FLAG of all heads and lines into one string, so a single comparison
  // before and after shows whether a refused call wrote to them.
  AnsiString Everything() {
    return Query("SELECT group_concat(x, ';') FROM (SELECT TA002 || TA006 || TA007 || TA008 || FLAG || MODIFIER AS x "
                 "FROM INVTA UNION ALL SELECT TB002 || TB003 || TB006 || FLAG FROM INVTB)");
  }

  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  Variant server;
  AnsiString code, text, seq;
  Variant desc;
};

TEST_F(TranzorTest, ConfirmAndUnconfirmPostTheHeadAndItsLines) {
  // The request carries FLAG 1 and posting raises it to 2, in the head and in its lines; the next
  // request must therefore send 2.
  ASSERT_TRUE(Run(Params("U01", "DO", "20240115001", "1", "20240201"))) << text;
  EXPECT_EQ(code, "");
  EXPECT_TRUE(desc.IsEmpty());
  EXPECT_EQ(seq, "");
  EXPECT_EQ(Document("20240115001"), "Y/20240201/U01/2.0/U01 Y2.0 Y2.0");

  ASSERT_TRUE(Run(Params("U01", "UNDO", "20240115001", "2"))) << text;
  // Withdrawing clears the date and the confirmer but doesn't return the status to N: it becomes
  // U, and FLAG still goes up, from 2 to 3.
  EXPECT_EQ(Document("20240115001"), "U///3.0/U01 U3.0 U3.0");

  // A withdrawn confirmation may be confirmed again; without a date the server's today counts.
  ASSERT_TRUE(Run(Params("U02", "DO", "20240115001", "3"))) << text;
  EXPECT_EQ(Document("20240115001"), "Y/" + FormatDateTime("yyyymmdd", Date()) + "/U02/4.0/U02 Y4.0 Y4.0");

  // FLAG wraps from 999 to 0; a document without creator is everyone's own.
  ASSERT_TRUE(Run(Params("U06", "DO", "20240125001", "999", "20240126"))) << text;
  // The trailing blank belongs to the expected value: this document has no lines, so nothing
  // follows the separator.
  EXPECT_EQ(Document("20240125001"), "Y/20240126/U06/0.0/U06 ");
  // U06 may confirm documents of other groups (and of its own), nothing more.
  EXPECT_TRUE(Run(Params("U06", "DO", "20240120001", "1", "20240121"))) << text;
  // FLAG 4 is the document's current value after the three postings above, so the refusal comes
  // from the missing right and not from an outdated request.
  EXPECT_FALSE(Run(Params("U06", "UNDO", "20240115001", "4")));
  EXPECT_EQ(code, "200146");
}

TEST_F(TranzorTest, EveryRefusalAnswersItsMessageAndWritesNothing) {
  // Post selects the entry point: true runs DoIt2, false runs DoCheck.
  struct Case {
    const char* User;
    const char* Action;
    const char* Number;
    const char* Flag;
    const char* Date;
    bool Post;
    const char* Code;
    const char* Text;
  };
  // The rows differ in as little as possible. A FLAG of 5 and an empty one both count as outdated
  // against the stored 1. The date 20240230 has the right form but isn't a calendar day, and
  // 2024-2-1 has the wrong form. An empty action is understood by DoCheck, where it concerns
  // voiding, but DoIt2 refuses it with 200149.
  const Case cases[] = {
      {"U01", "DO", "20249999999", "1", "", true, "200140", "单据 5101-20249999999 不存在!"},
      {"U01", "DO", "20240118001", "2", "", true, "200141", "单据 5101-20240118001 已作废!"},
      {"DS", "UNDO", "20240118001", "2", "", true, "200141", "单据 5101-20240118001 已作废!"},
      {"U01", "DO", "20240116001", "2", "", true, "200142", "单据 5101-20240116001 已审核!"},
      {"U01", "UNDO", "20240115001", "1", "", true, "200143", "单据 5101-20240115001 尚未审核, 不可取消审核!"},
      {"U01", "UNDO", "20240123001", "3", "", true, "200143", "单据 5101-20240123001 尚未审核, 不可取消审核!"},
      {"U01", "DO", "20240115001", "5", "", true, "200144", "单据 5101-20240115001 已被其他用户修改, 请重新查询!"},
      {"U01", "DO", "20240115001", "", "", true, "200144", "单据 5101-20240115001 已被其他用户修改, 请重新查询!"},
      {"U03", "DO", "20240120001", "1", "", true, "200145", "您没有审核单据 5101-20240120001 的权限!"},
      {"U02", "DO", "20240120001", "1", "", true, "200145", "您没有审核单据 5101-20240120001 的权限!"},
      {"U01", "UNDO", "20240116001", "2", "", true, "200146", "您没有取消审核单据 5101-20240116001 的权限!"},
      {"U02", "", "20240120001", "1", "", false, "200147", "您没有作废单据 5101-20240120001 的权限!"},
      {"U01", "DO", "20240115001", "1", "20240230", true, "200148", "审核日期 20240230 无效!"},
      {"U01", "DO", "20240115001", "1", "2024-2-1", true, "200148", "审核日期 2024-2-1 无效!"},
      {"U99", "DO", "20240115001", "1", "", true, "200149", "审核交易无法执行! (U99 INVN01)"},
      {"U04", "DO", "20240115001", "1", "", true, "200149", "审核交易无法执行! (U04 INVN01)"},
      {"U01", "", "20240115001", "1", "", true, "200149", "审核交易无法执行! ()"},
      {"U01", "VOID", "20240115001", "1", "", false, "200149", "审核交易无法执行! (VOID)"},
  };
  const AnsiString before = Everything();
  for (const Case& c : cases) {
    EXPECT_FALSE(Run(Params(c.User, c.Action, c.Number, c.Flag, c.Date), c.Post)) << c.Code << " " << c.User;
    EXPECT_EQ(code, c.Code) << text;
    EXPECT_EQ(text, c.Text);
    // An assertion and not an expectation, because the lines below index into desc and need an
    // array.
    ASSERT_TRUE(desc.IsArray()) << c.Code;
    EXPECT_EQ(desc[0].AsString(), "E");
    EXPECT_EQ(desc[1].AsString(), c.Code);
    EXPECT_TRUE(desc[2].IsArray());
    EXPECT_EQ(seq, "");
  }
  // One comparison after the loop covers all the refusals, since none of them may have changed a
  // row.
  EXPECT_EQ(Everything(), before);

  // A malformed request, the English texts, and CloseCOM forgetting the outcome.
  VariantArgs args{Variant("not a request"), Variant()};
  // Called directly because Run would also pass the manager's names; here neither argument is a
  // usable request, and the answer must still be a code and not an exception.
  EXPECT_FALSE(server.Invoke("DoIt2", ikMethod, args).AsBoolean());
  EXPECT_EQ(server.Get("ErrorCode").AsString(), "200149");
  // The same refusal as 200142 above; only the code page in the request differs, and 437 selects
  // the English text over the Chinese one.
  EXPECT_FALSE(Run(Params("U01", "DO", "20240116001", "2", "", "437")));
  EXPECT_EQ(text, "Document 5101-20240116001 is already confirmed.");
  // Without this call the properties would still show the last refusal, since they keep their
  // values between requests.
  server.Call("CloseCOM");
  EXPECT_EQ(server.Get("ErrorCode").AsString(), "");
  EXPECT_TRUE(server.Get("ResultDesc").IsEmpty());
}

TEST_F(TranzorTest, DoCheckPostsNothing) {
  // The same confirmation succeeds through DoIt2 in the first test, so the unchanged document at
  // the end is due to DoCheck and not to a refusal.
  EXPECT_TRUE(Run(Params("U01", "DO", "20240115001", "1"), false)) << text;
  EXPECT_TRUE(Run(Params("DS", "", "20240118001", "2"), false)) << "un-void checked: " << text;
  EXPECT_EQ(Document("20240115001"), "N///1.0/ N1.0 N1.0");
}

TEST_F(TranzorTest, AFailureHalfwayLeavesTheDocumentAsItWas) {
  // The trigger is stored in the database file, so it also acts on the server's connection. It
  // makes every update of a line fail while the head table INVTA can still be written, which is
  // the halfway state the test needs.
  TSqlDatabase(folder / "DEMO.db", TSqlDatabase::dmReadWrite)
      .Execute("CREATE TRIGGER lines_locked BEFORE UPDATE ON INVTB BEGIN SELECT RAISE(ABORT, 'lines locked'); END");
  EXPECT_FALSE(Run(Params("U01", "DO", "20240115001", "1", "20240201")));
  EXPECT_EQ(code, "200149");
  // The database's own reason must be carried through into the message, not just the general code.
  EXPECT_NE(text.find("lines locked"), AnsiString::npos) << text;
  // Status N and FLAG 1.0 in the head as well as the lines show that no part of the posting was
  // kept.
  EXPECT_EQ(Document("20240115001"), "N///1.0/ N1.0 N1.0");
}

}  // namespace
