// Saved query schemes through pvdConSave and the four scheme methods.
#include <gtest/gtest.h>

#include "platform/rtl/CodePage.h"
#include "tests/suite/appserver/ServerFixture.h"

using namespace suite::appserver;
using namespace suite::appserver::test;
using xkv::Variant;
using xkv::VarArrayOf;

namespace {

Variant Wide(const AnsiString& text) { return Variant(xkv::AnsiToWide(text)); }

// The seven parts go by position: name, user, date, programme, text, page and the replace flag.
// Key repeats the name, user and programme, so a scheme saved here can be addressed by Key with
// the same name.
Variant Scheme(const AnsiString& name, const AnsiString& text, int page, bool replace) {
  return VarArrayOf({Wide(name), Wide("DS"), Wide("20240301"), Wide("VORN74"), Wide(text), page, replace});
}

Variant Key(const AnsiString& name) { return VarArrayOf({Wide(name), Wide("DS"), Wide("VORN74")}); }

std::vector<AnsiString> Names(TServerClient& c) {
  // LoadTable gets the user and programme first, then the packet is fetched; keep this order.
  c.Call("LoadTable", {VarArrayOf({Wide("DS"), Wide("VORN74")})});
  Variant packet = c.GetRecords("pvdConSave", -1, xkv::grMetaData | xkv::grReset);
  std::vector<AnsiString> names;
  // Column 0 is NCONDITION, the first field in the list the test checks below.
  for (int i = 0; i < xkv::ProtocolCount(Rows(packet), "rows"); ++i) names.push_back(Rows(packet)[i][0].AsString());
  return names;
}

}  // namespace

TEST_F(ServerTest, SchemesAreSavedRenamedAndDeleted) {
  TServerClient c = Client("DS");
  EXPECT_EQ(Names(c), (std::vector<AnsiString>{"材料类单别"}));
  Variant packet = c.GetRecords("pvdConSave", -1, xkv::grMetaData | xkv::grReset);
  EXPECT_EQ(FieldNames(Fields(packet)),
            (std::vector<AnsiString>{"NCONDITION", "CREATOR", "PROGRAMME", "VCONDITION", "ActivePage", "CREATE_DATE"}));
  EXPECT_EQ(Rows(packet)[0][3].AsString(), "500\a单别\r\n起始于\r\n5\r\nAND\b");

  // The literal is split before "0" because a hex escape takes every hex digit after it: "\x030"
  // would be one character, not \x03 and then 0.
  AnsiString text = "500\a(VORMB.MB005 = 'Y')\r\n\x03单别\b1\t\x03" "0\x03";
  EXPECT_EQ(c.Call("InsertConTable", {Scheme("区分部门", text, 1, false)}).AsString(), "");
  EXPECT_EQ(c.Call("InsertConTable", {Scheme("区分部门", "other", 1, false)}).AsString(), "查询方案名已存在");
  EXPECT_EQ(c.Call("InsertConTable", {Scheme("区分部门", text + " ", 2, true)}).AsString(), "");
  // Page 2 is joined to length 35: the text has 34 characters and the replacement adds a trailing
  // space, so "235" also shows that the space is kept.
  EXPECT_EQ(Query("SELECT ActivePage || length(VCONDITION) FROM ADMCS WHERE NCONDITION = '区分部门'"), "235");
  // Eleven characters break a limit of 20 only if each Chinese character counts as two, giving 22.
  EXPECT_EQ(c.Call("InsertConTable", {Scheme("一二三四五六七八九十一", "x", 0, false)}).AsString(), "查询方案名长度不可大于20");
  EXPECT_EQ(c.Call("InsertConTable", {Scheme("  ", "x", 0, false)}).AsString(), "查询方案名不可空白");
  EXPECT_EQ(c.Call("InsertConTable", {Scheme("页次", "x", 7, false)}).AsString(), "查询方案的页次无效");

  xkv::VariantArgs rename{Key("区分部门"), Key("部门方案")};
  EXPECT_EQ(c.Call("ChangeConName", rename).AsString(), "");
  EXPECT_EQ(c.Call("ChangeConName", {Key("部门方案"), Key("材料类单别")}).AsString(), "查询方案名已存在");
  EXPECT_EQ(c.Call("ChangeConName", {Key("没有"), Key("新名")}).AsString(), "查询方案不存在");
  // Only the renamed scheme has joined the first one, so the refused inserts and renames left no
  // rows.
  EXPECT_EQ(Names(c), (std::vector<AnsiString>{"材料类单别", "部门方案"}));

  EXPECT_EQ(c.Call("DeleteConTable", {Key("部门方案")}).AsString(), "");
  EXPECT_EQ(c.Call("DeleteConTable", {Key("部门方案")}).AsString(), "查询方案不存在");
  EXPECT_EQ(Names(c), (std::vector<AnsiString>{"材料类单别"}));
}
