// What the stored documents and the user's data rights forbid, the server refuses whatever a client
// sends, in-process and over the socket: changes of confirmed and void documents.
#include <gtest/gtest.h>

#include "suite/appserver/DeltaResolver.h"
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

INSTANTIATE_TEST_SUITE_P(InProcessAndSocket, StoredStateTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Socket" : "InProcess"; });

}  // namespace
