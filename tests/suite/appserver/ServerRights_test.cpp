// Rights the application server enforces whatever the client gates: POWER_DATA read per action and
// per document (own, group, other), and deltas sent straight to the server by demo users of two
// groups: modify, delete, void and un-void refused or applied, status changes kept for the
// transaction server, and a refused change rolling back the whole apply.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "suite/appserver/SqlDatabase.h"
#include "suite/appserver/DeltaResolver.h"
#include "suite/appserver/Rights.h"
#include "tests/suite/appserver/DocumentDeltas.h"

using namespace suite::appserver;
using namespace suite::appserver::test;
using xkv::VarArrayOf;
using xkv::Variant;

namespace {

using A = TServerRights::TAction;

TEST(ServerRights, PowerDataDecidesEachActionForOwnGroupAndOtherDocuments) {
  struct Case {
    const char* Power;
    A Action;
    const char* Creator;
    const char* Group;
    bool Allowed;
  };
  // The user is U01 of groups G01 and G05.
  const Case cases[] = {
      // Per document (field 2 "Y"): field 3 for own documents, an empty creator counting as own.
      {"Y,Y,Y,NYNNNNNNNNNN,NNNNNNN,NNNNNNN", A::raModify, "U01", "G09", true},
      {"Y,Y,Y,NYNNNNNNNNNN,NNNNNNN,NNNNNNN", A::raModify, "", "", true},
      {"Y,Y,Y,NYNNNNNNNNNN,NNNNNNN,NNNNNNN", A::raDelete, "U01", "G01", false},
      {"Y,Y,Y,NNYNNNNNNNNN,NNNNNNN,NNNNNNN", A::raDelete, "U01", "G01", true},
      {"Y,Y,Y,NNNYNNNNNNNN,NNNNNNN,NNNNNNN", A::raConfirm, "U01", "G01", true},
      {"Y,Y,Y,NNNNYNNNNNNN,NNNNNNN,NNNNNNN", A::raUnconfirm, "U01", "G01", true},
      {"Y,Y,Y,NNNNNNNNNNNY,NNNNNNN,NNNNNNN", A::raVoid, "U01", "G01", true},
      {"Y,Y,Y,YYYYYYYYYYYN,NNNNNNN,NNNNNNN", A::raVoid, "U01", "G01", false},
      // Field 4 for documents of the user's groups, field 5 for the others.
      {"Y,Y,Y,YYYYYYYYYYYY,NYNNNNN,NNNNNNN", A::raModify, "U02", "G05", true},
      {"Y,Y,Y,YYYYYYYYYYYY,NYNNNNN,NNNNNNN", A::raDelete, "U02", "G05", false},
      {"Y,Y,Y,YYYYYYYYYYYY,NNNYNNN,NNNNNNN", A::raConfirm, "U02", "G01", true},
      {"Y,Y,Y,YYYYYYYYYYYY,NNNNYNN,NNNNNNN", A::raUnconfirm, "U02", "G01", true},
      {"Y,Y,Y,YYYYYYYYYYYY,NNNNNNY,NNNNNNN", A::raVoid, "U02", "G01", true},
      {"Y,Y,Y,YYYYYYYYYYYY,YYYYYYY,NNNNNNN", A::raModify, "U03", "G02", false},
      {"Y,Y,Y,NNNNNNNNNNNN,NNNNNNN,NYNNNNN", A::raModify, "U03", "G02", true},
      {"Y,Y,Y,NNNNNNNNNNNN,NNNNNNN,NNNYNNN", A::raConfirm, "U03", "G02", true},
      {"Y,Y,Y,NNNNNNNNNNNN,NNNNNNN,NNNNNNY", A::raVoid, "U03", "G02", true},
      // Field 2 not "Y": field 3 decides for every document; "y" counts as "Y".
      {"Y,Y,N,NYNNNNNNNNNN,NNNNNNN,NNNNNNN", A::raModify, "U03", "G02", true},
      {"Y,Y,,NNNNNNNNNNNN,YYYYYYY,YYYYYYY", A::raModify, "U02", "G01", false},
      {"Y,Y,y,NNNNNNNNNNNN,NYNNNNN,NNNNNNN", A::raModify, "U02", "G01", true},
      // Only an upper-case "Y" grants; missing fields grant nothing; no POWER_DATA, no right.
      {"Y,Y,Y,YyYYYYYYYYYY,NNNNNNN,NNNNNNN", A::raModify, "U01", "G01", false},
      {"Y,Y,Y,YYYYYYYYYYYY", A::raModify, "U02", "G01", false},
      {"", A::raModify, "U01", "G01", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TServerRights(c.Power, "U01", {"G01", "G05"}).Can(c.Action, c.Creator, c.Group), c.Allowed)
        << c.Power << " action " << c.Action << " on " << c.Creator << "/" << c.Group;
  EXPECT_TRUE(TServerRights("Y,Y,Y,NNNNNNNNYNNN", "U01", {}).CanAdd());
  EXPECT_FALSE(TServerRights("Y,Y,Y,YYYYYYYYNYYY", "U01", {}).CanAdd());
}

class ServerRightsTest : public DocumentDeltaTest {};

TEST_F(ServerRightsTest, AUserWithoutDeleteRightsIsRefusedByTheServer) {
  TServerClient u06 = Connected("U06");
  // Its own requisition, then a journal-entry setting: neither may go, nor anything applied with it.
  EXPECT_EQ(Apply(u06, {Delete(Document("20240122001"))}, -1), ueNoRight);
  EXPECT_NE(Message().find("删除"), AnsiString::npos) << Message();
  EXPECT_EQ(Query("SELECT count(*) FROM INVTA WHERE TA002 = '20240122001'"), "1");
  EXPECT_EQ(Query("SELECT count(*) FROM INVTB WHERE TB002 = '20240122001'"), "1");

  EXPECT_EQ(Apply(u06, {Modify(Document("20240122001"), {{"TA005", "先改"}}), Delete(Document("20240120001"))}, -1),
            ueNoRight);
  EXPECT_EQ(Row("20240122001"), "N/1.0//N") << "the allowed change before the refused one is rolled back";

  TServerClient settings = Connected("U06", "VORN74");
  EXPECT_EQ(Apply(settings, {Delete(Document("5802", "MB002"))}), ueNoRight);
  EXPECT_EQ(Query("SELECT count(*) FROM VORMB WHERE MB002 = '5802'"), "1");
}

TEST_F(ServerRightsTest, OwnGroupAndOtherDocumentsOfTwoGroups) {
  struct Case {
    const char* User;
    const char* Number;
    const char* What;   // "modify", "delete", "void"
    int Code;
  };
  // U01 created 20240115001 (G01), U03 20240120001 (G02), U06 20240122001 (G02), DS 20240118001 (ADMIN).
  const Case cases[] = {
      {"U02", "20240115001", "modify", 0},           // group document, group may modify
      {"U02", "20240120001", "modify", ueNoRight},   // other group: nothing
      {"U02", "20240120001", "delete", ueNoRight},
      {"U02", "20240120001", "void", ueNoRight},
      {"U06", "20240120001", "modify", 0},           // G02's document for U06: modify, void, no delete
      {"U06", "20240120001", "void", 0},
      {"U06", "20240115001", "modify", ueNoRight},   // other group: U06 may only confirm
      {"U06", "20240115001", "void", ueNoRight},
      {"U03", "20240120001", "modify", ueNoRight},   // the read-only user, own document
      {"U03", "20240120001", "void", ueNoRight},
      {"U03", "20240120001", "delete", ueNoRight},
      {"DS", "20240120001", "delete", 0},            // the administrator may do everything
      {"U01", "20240115001", "delete", 0},
  };
  for (const Case& c : cases) {
    testsupport::TempFolder dir;
    file_ = MakeDemoDatabase(dir / "demo.db");
    TServerClient client = Connected(c.User);
    Variant doc = Document(c.Number);
    AnsiString what = c.What;
    Variant change = what == "modify" ? Modify(doc, {{"TA005", "改"}}) : what == "void" ? SetStatus(doc, "V") : Delete(doc);
    AnsiString before = Row(c.Number);
    EXPECT_EQ(Apply(client, {change}), c.Code) << c.User << " " << c.What << " " << c.Number;
    if (c.Code) {
      EXPECT_EQ(Row(c.Number), before) << c.User << " " << c.What;
    } else if (what == "void") {
      EXPECT_EQ(Row(c.Number), "V/2.0/退料/V") << "head and lines voided, FLAG advanced";
    }
  }
}

TEST_F(ServerRightsTest, VoidAndUnvoidAreTheOnlyStatusChangesASaveMakes) {
  TServerClient ds = Connected("DS");
  // Confirm, unconfirm and withdrawals belong to the transaction server, whoever sends them.
  const std::pair<const char*, const char*> refused[] = {
      {"20240115001", "Y"}, {"20240116001", "N"}, {"20240116001", "U"}, {"20240123001", "V"}, {"20240118001", "Y"}};
  for (const auto& [number, status] : refused) {
    AnsiString before = Row(number);
    EXPECT_EQ(Apply(ds, {SetStatus(Document(number), status)}), ueNoRight) << number << " to " << status;
    EXPECT_NE(Message().find("审核交易"), AnsiString::npos) << Message();
    EXPECT_EQ(Row(number), before);
  }
  // A new document is not confirmed; lines take the status of their head.
  EXPECT_EQ(Apply(ds, {xkv::DeltaChange(xkv::ukInsert, Variant(),
                                        Values(fields_, {{"TA001", "5101"}, {"TA002", "20240130001"},
                                                         {"TA006", "Y"}, {"FLAG", 1.0}}))}),
            ueNoRight);
  Variant doc = Document("20240115001");
  Variant line = ValueOf(doc, fields_, "qryBody")[0];
  Variant forgedLine = xkv::DeltaChange(xkv::ukModify, OldValues(line, lines_),
                                        Values(lines_, {{"TB006", "Y"}, {"FLAG", 2.0}}));
  EXPECT_EQ(Apply(ds, {Modify(doc, {{"TA005", "改"}}, VarArrayOf({forgedLine}))}), ueNoRight);
  EXPECT_EQ(Row("20240115001"), "N/1.0/一号线领料/NN");

  // Un-void, then void again.
  EXPECT_EQ(Apply(ds, {SetStatus(Document("20240118001"), "N")}), 0) << Message();
  EXPECT_EQ(Row("20240118001"), "N/3.0/作废/N");
  EXPECT_EQ(Query("SELECT MODIFIER FROM INVTA WHERE TA002 = '20240118001'"), "DS");
  ds = Connected("DS");
  EXPECT_EQ(Apply(ds, {SetStatus(Document("20240118001"), "V")}), 0) << Message();
  EXPECT_EQ(Row("20240118001"), "V/4.0/作废/V");
}

TEST_F(ServerRightsTest, AVoidNeedsTheVoidRightAndNoModifyRight) {
  TSqlDatabase(file_, TSqlDatabase::dmReadWrite)
      .Execute("UPDATE ADMMH SET MH003 = 'Y,Y,N,NNNNNNNNNNNY,NNNNNNN,NNNNNNN' WHERE MH001 = 'U03' AND MH002 = 'INVN01'");
  TServerClient u03 = Connected("U03");
  EXPECT_EQ(Apply(u03, {Modify(Document("20240120001"), {{"TA005", "改"}, {"TA006", "V"}})}), ueNoRight)
      << "a void that edits more needs the modify right too";
  EXPECT_EQ(Apply(u03, {SetStatus(Document("20240120001"), "V")}), 0) << Message();
  EXPECT_EQ(Row("20240120001"), "V/2.0/退料/V");
}

}  // namespace
