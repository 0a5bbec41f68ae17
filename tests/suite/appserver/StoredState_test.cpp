// What the stored documents and the user's data rights forbid, the server refuses whatever a client
// sends, in-process and over the socket: changes of confirmed and void documents, confirm stamps and
// sign-off states written by ordinary saves, lines outside the user's base-data limits, documents of
// another company of the database.
#include <gtest/gtest.h>

#include "suite/appserver/DeltaResolver.h"
#include "suite/appserver/SqlDatabase.h"
#include "suite/appserver/StatusTransaction.h"
#include "tests/suite/appserver/DocumentDeltas.h"

using namespace suite::appserver;
using namespace suite::appserver::test;
using xkv::VarArrayOf;
using xkv::Variant;

namespace {

class StoredStateTest : public DocumentDeltaTest, public ::testing::WithParamInterface<bool> {
protected:
  StoredStateTest() {
    if (GetParam()) UseSocket();
  }
  // A new line of the requisition, with the status given when it is not ''.
  Variant NewLine(const AnsiString& number, const AnsiString& line, const AnsiString& status = {}) {
    std::map<AnsiString, Variant> values{{"TB001", "5101"}, {"TB002", number}, {"TB003", line},
                                         {"TB004", "M-1001"}, {"TB005", 1.0}, {"FLAG", 1.0}};
    if (!status.empty()) values["TB006"] = status;
    return xkv::DeltaChange(xkv::ukInsert, Variant(), Values(lines_, values));
  }
  // The document unchanged, with changes of its lines.
  Variant LinesOnly(const Variant& doc, const Variant& lines) {
    return xkv::DeltaChange(xkv::ukUnchanged, OldValues(doc, fields_), Values(fields_, {{"qryBody", lines}}));
  }
};

TEST_P(StoredStateTest, ConfirmedAndVoidDocumentsRefuseEveryChangeButTheUnvoid) {
  // DS may do everything; 20240116001 is confirmed, 20240118001 void.
  const std::pair<const char*, const char*> documents[] = {{"20240116001", "单据 5101-20240116001 已审核!"},
                                                           {"20240118001", "单据 5101-20240118001 已作废!"}};
  for (const auto& [number, message] : documents) {
    TServerClient ds = Connected("DS");
    Variant doc = Document(number);
    const std::pair<const char*, Variant> changes[] = {
        {"remark", Modify(doc, {{"TA005", "改"}})},
        {"quantity", LinesOnly(doc, VarArrayOf({ModifyLine(doc, 0, {{"TB005", 999.0}})}))},
        {"quantity with the head", Modify(doc, {}, VarArrayOf({ModifyLine(doc, 0, {{"TB005", 999.0}})}))},
        {"new line", LinesOnly(doc, VarArrayOf({NewLine(number, "0009", "N")}))},
        {"new line without status", LinesOnly(doc, VarArrayOf({NewLine(number, "0009")}))},
        {"delete", Delete(doc)},
    };
    const AnsiString before = Row(number);
    const AnsiString quantities = Query("SELECT group_concat(TB005) FROM INVTB WHERE TB002 = '" + AnsiString(number) + "'");
    for (const auto& [what, change] : changes) {
      EXPECT_EQ(Apply(ds, {change}, -1), ueNoRight) << number << " " << what;
      EXPECT_EQ(Message(), message) << number << " " << what;
    }
    EXPECT_EQ(Row(number), before);
    EXPECT_EQ(Query("SELECT group_concat(TB005) FROM INVTB WHERE TB002 = '" + AnsiString(number) + "'"), quantities);
  }
  // A void document may still be un-voided.
  TServerClient ds = Connected("DS");
  EXPECT_EQ(Apply(ds, {SetStatus(Document("20240118001"), "N")}), 0) << Message();
  EXPECT_EQ(Row("20240118001"), "N/3.0/作废/N");
}

TEST_P(StoredStateTest, NewLinesTakeTheStatusOfTheirDocument) {
  // 20240123001 had its confirmation withdrawn ("U"): its new lines are "U" too.
  TServerClient ds = Connected("DS");
  Variant doc = Document("20240123001");
  EXPECT_EQ(Apply(ds, {LinesOnly(doc, VarArrayOf({NewLine("20240123001", "0002")}))}), 0) << Message();
  EXPECT_EQ(Row("20240123001"), "U/3.0/待重审/UU");
  ds = Connected("DS");
  EXPECT_EQ(Apply(ds, {LinesOnly(Document("20240123001"), VarArrayOf({NewLine("20240123001", "0003", "N")}))}),
            ueNoRight);
  EXPECT_EQ(Row("20240123001"), "U/3.0/待重审/UU");
}

TEST_P(StoredStateTest, ConfirmStampsAndSignOffStateAreNotWrittenByOrdinarySaves) {
  // 20240115001: not confirmed, sign-off state "N"; 20240123001 had its confirmation withdrawn.
  const AnsiString stamps = "SELECT TA006 || '/' || TA007 || '/' || TA008 || '/' || TA009 FROM INVTA WHERE TA002 = ";
  TServerClient ds = Connected("DS");
  Variant doc = Document("20240115001");
  const std::map<AnsiString, Variant> forged[] = {
      {{"TA007", "20240301"}}, {{"TA008", "DS"}}, {{"TA009", "3"}}, {{"TA009", "S"}}, {{"TA009", "0"}}};
  for (const auto& values : forged) {
    EXPECT_EQ(Apply(ds, {Modify(doc, values)}), ueNoRight) << values.begin()->first;
    EXPECT_NE(Message().find(values.begin()->first), AnsiString::npos) << Message();
    std::map<AnsiString, Variant> inserted{{"TA001", "5101"}, {"TA002", "20240131001"}, {"FLAG", 1.0}};
    inserted.insert(*values.begin());
    EXPECT_EQ(Apply(ds, {xkv::DeltaChange(xkv::ukInsert, Variant(), Values(fields_, inserted))}), ueNoRight)
        << values.begin()->first;
  }
  EXPECT_EQ(Query(stamps + "'20240115001'"), "N///N");
  EXPECT_EQ(Query("SELECT count(*) FROM INVTA WHERE TA002 = '20240131001'"), "0");

  // The sign-off flow's own saves: "S" once the job waits, "0" to edit a document again.
  TSqlDatabase(file_, TSqlDatabase::dmReadWrite)
      .Execute("INSERT INTO YQJOBQUE (YQ001, YQ002, YQ003) VALUES ('DEMO', 'INVN01', '5101||20240115001')");
  EXPECT_EQ(Apply(ds, {Modify(doc, {{"TA009", "S"}})}), 0) << Message();
  EXPECT_EQ(Apply(ds, {Modify(Document("20240123001"), {{"TA009", "0"}})}), 0) << Message();
  EXPECT_EQ(Query(stamps + "'20240115001'"), "N///S");
  EXPECT_EQ(Query(stamps + "'20240123001'"), "U///0");
  // A new document without stamps, and one that gives them empty, are saved.
  EXPECT_EQ(Apply(ds, {xkv::DeltaChange(xkv::ukInsert, Variant(),
                                        Values(fields_, {{"TA001", "5101"}, {"TA002", "20240131001"}, {"TA007", ""},
                                                         {"TA009", "N"}, {"FLAG", 1.0}}))}),
            0)
      << Message();
}

TEST_P(StoredStateTest, LinesOutsideTheUsersBaseDataLimitsAreRefused) {
  // DS, of G02, may use the departments D01 and D02 only in the settings' lines (ADMMI); 5101 has a
  // line for D04 already, 5802 none.
  auto line = [this](const char* type, const char* department) {
    return xkv::DeltaChange(xkv::ukInsert, Variant(),
                            Values(lines_, {{"MC001", "Y4"}, {"MC002", type}, {"MC003", department}, {"FLAG", 1.0}}));
  };
  const AnsiString refusal = "您没有以下单身资料的基础资料权限:\r\n\r\n";
  const AnsiString lines = "SELECT group_concat(MC002 || MC003, ',') FROM (SELECT * FROM VORMC ORDER BY 1, 2, 3)";
  const AnsiString before = Query(lines);
  TServerClient ds = Connected("DS", "VORN74");
  Variant setting = Document("5802", "MB002");
  EXPECT_EQ(Apply(ds, {LinesOnly(setting, VarArrayOf({line("5802", "D05")}))}), ueNoRight);
  EXPECT_EQ(Message(), refusal + "Y4-5802-D05   ");
  EXPECT_EQ(Apply(ds, {Modify(Document("5101", "MB002"), {{"MB019", "改"}})}), ueNoRight);
  EXPECT_EQ(Message(), refusal + "Y4-5101-D04   ") << "a stored line the user may not use";
  EXPECT_EQ(Apply(ds, {Delete(Document("5101", "MB002"))}), ueNoRight);
  EXPECT_EQ(Message(), refusal + "Y4-5101-D04   ");
  EXPECT_EQ(Query(lines), before);

  EXPECT_EQ(Apply(ds, {LinesOnly(setting, VarArrayOf({line("5802", "D01")}))}), 0) << Message();
  ds = Connected("DS", "VORN74");
  setting = Document("5802", "MB002");
  const Variant moved = xkv::DeltaChange(xkv::ukModify, OldValues(ValueOf(setting, fields_, "qryBody")[0], lines_),
                                         Values(lines_, {{"MC003", "D05"}, {"FLAG", 2.0}}));
  EXPECT_EQ(Apply(ds, {LinesOnly(setting, VarArrayOf({moved}))}), ueNoRight);
  EXPECT_EQ(Message(), refusal + "Y4-5802-D05   ");
  // U01 has no limits.
  TServerClient u01 = Connected("U01", "VORN74");
  EXPECT_EQ(Apply(u01, {LinesOnly(Document("5102", "MB002"), VarArrayOf({line("5102", "D05")}))}), 0) << Message();
  EXPECT_EQ(Query(lines), "5101D01,5101D02,5101D04,5102D05,5802D01");
}

TEST_P(StoredStateTest, EachCompanyReadsAndWritesOnlyItsOwnDocuments) {
  // U05 works for DEMO2, whose rows the same database holds; its group gets every right.
  TSqlDatabase(file_, TSqlDatabase::dmReadWrite)
      .Execute("INSERT INTO ADMMH (MH001, MH002, MH003, MH004) VALUES "
               "('G03', 'VORN74', 'Y,Y,Y,YYYYYYYYYYYY,YYYYYYY,YYYYYYY', ''), "
               "('G03', 'INVN01', 'Y,Y,Y,YYYYYYYYYYYY,YYYYYYY,YYYYYYY', '')");
  Connected("DS", "VORN74");
  const Variant setting = Document("5801", "MB002");
  const AnsiString before = Query("SELECT MB019 || '/' || FLAG FROM VORMB WHERE MB002 = '5801'");

  TServerClient u05 = Connected("U05", "VORN74", "DEMO2", "DEMO2");
  EXPECT_EQ(xkv::ProtocolCount(Rows(packet_), "rows"), 0) << "DEMO's settings are not DEMO2's";
  EXPECT_EQ(u05.Call("GetRecCount").AsInteger(), 0);
  EXPECT_EQ(Apply(u05, {Modify(setting, {{"MB019", "改"}})}), ueNoRight);
  EXPECT_EQ(Apply(u05, {Delete(setting)}), ueNoRight);
  auto added = [this](const char* type, const std::map<AnsiString, Variant>& more) {
    std::map<AnsiString, Variant> values{{"MB001", "Y4"}, {"MB002", type}, {"MB003", "9101"}, {"FLAG", 1.0}};
    values.insert(more.begin(), more.end());
    return xkv::DeltaChange(xkv::ukInsert, Variant(), Values(fields_, values));
  };
  EXPECT_EQ(Apply(u05, {added("5901", {{"COMPANY", "DEMO"}})}), ueNoRight);
  EXPECT_EQ(Query("SELECT MB019 || '/' || FLAG FROM VORMB WHERE MB002 = '5801'"), before);
  EXPECT_EQ(Query("SELECT count(*) FROM VORMB WHERE MB002 = '5901'"), "0");

  // Its own setting is stored as DEMO2's, and only DEMO2 reads it.
  EXPECT_EQ(Apply(u05, {added("5901", {})}), 0) << Message();
  EXPECT_EQ(Query("SELECT COMPANY FROM VORMB WHERE MB002 = '5901'"), "DEMO2");
  Connected("U05", "VORN74", "DEMO2", "DEMO2");
  EXPECT_EQ(xkv::ProtocolCount(Rows(packet_), "rows"), 1);
  Connected("DS", "VORN74");
  EXPECT_EQ(xkv::ProtocolCount(Rows(packet_), "rows"), 4);

  // Nor does the transaction server confirm another company's document.
  Variant detail = VarArrayOf({"", "N", "DO", "5101", "20240115001", "1", "", "20240301", "INVN01"});
  Variant request = VarArrayOf({"TXNINVN01", "DEMO2", "S", "U05", "", detail, "936", "936", false, Variant()});
  TStatusResult result = RunStatusTransaction(file_, request, VarArrayOf({"Tranzor.TxnManager", "INVN01"}), true);
  EXPECT_EQ(result.ErrorCode, "200140");
  EXPECT_EQ(Row("20240115001"), "N/1.0/一号线领料/NN");
  // A company the database does not hold is refused at Connect.
  EXPECT_EQ(TServerClient(NewServer()).Connect("U05", "VORN74", "ACME", "ACME"), crWrongCompany);
}

INSTANTIATE_TEST_SUITE_P(InProcessAndSocket, StoredStateTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Socket" : "InProcess"; });

}  // namespace
