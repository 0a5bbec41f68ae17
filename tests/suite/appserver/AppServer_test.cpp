// The server object at the packet level: connecting, parameters, reading documents by condition,
// row limits, the refused connection, and the small methods.
#include <gtest/gtest.h>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "tests/suite/appserver/ServerFixture.h"

using namespace suite::appserver;
using namespace suite::appserver::test;
using xkv::Variant;

// SvrData answers its parameters as lines of name and value. The checks search for whole lines
// where the exact value matters and for a beginning or a part where the rest is long.
TEST_F(ServerTest, ConnectAcceptsAKnownUserAndAnswersTheParameters) {
  TServerClient c = Client("U01");
  // The added line break lets the last parameter be matched like the others. Searching with the
  // break behind the value also makes "EX_POWER=" match only when the value is empty.
  AnsiString params = c.Call("SvrData").AsString() + "\r\n";
  for (const char* line : {"MAX_RECORD=40", "BaseLimited=Y", "M11_TABLE=VORMB", "M11_KEY=MB001,MB002",
                           "D11_TABLE=VORMC", "D11_KEY=MC001,MC002,MC003", "USER_GROUP=G01", "GROUP_LIST='G01'",
                           "POWER_DATA=Y,Y,Y,YYYYYYYYYYYY,YYYYYYY,NNNNNNN", "EX_POWER=", "H11_TABLE="})
    EXPECT_NE(params.find(AnsiString(line) + "\r\n"), AnsiString::npos) << line;
  EXPECT_NE(params.find("M11_SELECT=select VORMB.*"), AnsiString::npos);
  EXPECT_EQ(params.find("READ_TABLES"), AnsiString::npos) << "server-only parameters stay on the server";
  EXPECT_EQ(params.find("BaseLimited=N"), AnsiString::npos) << "the program's value wins";

  // DS is in several groups. The list names them all, but the rights are not merged: the third
  // flag is N here, where U01 has Y.
  TServerClient ds = Client("DS");
  params = ds.Call("SvrData").AsString();
  EXPECT_NE(params.find("GROUP_LIST='ADMIN','G01','G02'"), AnsiString::npos);
  EXPECT_NE(params.find("POWER_DATA=Y,Y,N,YYYYYYYYYYYY"), AnsiString::npos) << "the own group's rights";
}

TEST_F(ServerTest, RefusedConnectsGetNoData) {
  struct Case {
    const char* User;
    const char* Program;
    const char* Company;
    const char* Database;
    int Code;
  };
  // Each row spoils one argument or names a user, program, company or database that must be
  // refused, and expects the code belonging to it. The empty user counts as malformed and not as
  // unknown.
  const Case cases[] = {
      {"U01", "NOPROG", "DEMO", "DEMO", crUnknownProgram}, {"NOBODY", "VORN74", "DEMO", "DEMO", crUnknownUser},
      {"U04", "VORN74", "DEMO", "DEMO", crUserLocked},     {"U01", "VORN74", "OTHER", "DEMO", crWrongCompany},
      {"U01", "VORN74", "DEMO", "OTHERDB", crWrongDatabase}, {"", "VORN74", "DEMO", "DEMO", crMalformed},
  };
  for (const Case& k : cases) {
    TServerClient c(NewServer());
    EXPECT_EQ(c.Connect(k.User, k.Program, k.Company, k.Database), k.Code) << k.User << " " << k.Program;
    // After a refusal the server reacts in two ways. SvrData, GetRecCount and the record packets
    // answer empty, without field definitions even though grMetaData asks for them; saving, data
    // requests and the named methods raise an exception.
    EXPECT_EQ(c.Call("SvrData").AsString(), "");
    EXPECT_EQ(c.Call("GetRecCount").AsInteger(), 0);
    Variant packet = c.GetRecords("pvdMain", -1, xkv::grMetaData | xkv::grReset);
    EXPECT_EQ(xkv::ProtocolCount(Rows(packet), "rows"), 0);
    EXPECT_TRUE(Fields(packet).IsEmpty());
    EXPECT_EQ(xkv::ProtocolCount(Rows(c.GetRecords("pvdConSave", -1, xkv::grMetaData | xkv::grReset)), "rows"), 0);
    int errors = 0;
    EXPECT_THROW(c.Apply("pvdMain", xkv::VarArrayOf({}), 0, errors), xkv::Exception);
    for (const char* method : {"Whatis", "SetTopRow", "SetIsSeq", "GetFormat", "LoadTable", "GetBaseLimitedRecs"})
      EXPECT_THROW(c.Call(method, {Variant("TODAY")}), xkv::Exception) << method;
    EXPECT_THROW(c.Call("AS_DataRequest", {"pvdMain", xkv::VarArrayOf({Variant(""), Variant("")})}), xkv::Exception);
  }
  // One server object goes through malformed, accepted and refused in turn, to show that each
  // Connect replaces the state left by the one before.
  TServerClient c(NewServer());
  EXPECT_EQ(c.Call("Connect", {Variant("not an array")}).AsInteger(), crMalformed);
  EXPECT_EQ(c.Connect("U01"), crAccepted) << "a later Connect may still be accepted";
  c.Call("AS_DataRequest", {"pvdMain", xkv::VarArrayOf({Variant(u""), Variant("")})});
  EXPECT_EQ(xkv::ProtocolCount(Rows(c.GetRecords("pvdMain", 1, xkv::grMetaData | xkv::grReset)), "rows"), 1);
  EXPECT_EQ(c.Connect("U04"), crUserLocked);
  // Only one of the rows was fetched before the refused Connect and these options ask for the next
  // ones, so an empty packet means the open query was dropped too.
  EXPECT_EQ(xkv::ProtocolCount(Rows(c.GetRecords("pvdMain", 1, 0)), "rows"), 0) << "a refused Connect ends the access";
  EXPECT_EQ(c.Call("SvrData").AsString(), "");
}

TEST_F(ServerTest, WhatisAnswersTheServerItems) {
  TServerClient c = Client("U01");
  // The method is called as WhatIs here and as Whatis below; names are matched without regard to
  // case.
  AnsiString today = c.Call("WhatIs", {"TODAY"}).AsString();
  EXPECT_EQ(today.size(), 17u);
  // Finding no character outside the digits means that all 17 are digits.
  EXPECT_EQ(today.find_first_not_of("0123456789"), AnsiString::npos);
  EXPECT_EQ(c.Call("Whatis", {"SQLTYPE"}).AsInteger(), 0);
  EXPECT_EQ(c.Call("Whatis", {"SEQNO"}).AsString(), "");
  // An item the server does not know raises an error, whereas SEQNO is known and answers an empty
  // text.
  EXPECT_THROW(c.Call("Whatis", {"PASSWORD"}), xkv::EOleException);
}

TEST_F(ServerTest, MasterRowsCarryTheirLinesAndComeInPackets) {
  TServerClient c = Client("U01");
  // Descending order puts 5802 first and leaves 5101, the setting with lines, for the second
  // packet.
  c.Call("AS_DataRequest", {"pvdMain", xkv::VarArrayOf({Variant(u""), Variant("VORMB.MB002 desc")})});
  Variant first = c.GetRecords("pvdMain", 3, xkv::grMetaData | xkv::grReset);
  // A reference into the first packet, which must stay alive: the second packet brings no field
  // definitions, and its rows are read with these.
  const Variant& fields = Fields(first);
  std::vector<AnsiString> names = FieldNames(fields);
  ASSERT_EQ(names.back(), "qryBody");
  // The lines' own field definitions are nested inside the definition of the last master field,
  // qryBody.
  const Variant& nested = xkv::ProtocolPart(xkv::ProtocolPart(fields, static_cast<int>(names.size()) - 1, "f"), xkv::fdNested, "f");
  EXPECT_EQ(FieldNames(nested)[2], "MC003");
  EXPECT_EQ(FieldNames(nested).back(), "MC006C");
  const Variant& mb006 = xkv::ProtocolPart(fields, FieldIndex(fields, "MB006"), "f");
  EXPECT_EQ(mb006[xkv::fdType].AsInteger(), xkv::ftString);
  EXPECT_EQ(mb006[xkv::fdSize].AsInteger(), 20);
  EXPECT_EQ(xkv::ProtocolPart(fields, FieldIndex(fields, "FLAG"), "f")[xkv::fdType].AsInteger(), xkv::ftFloat);

  EXPECT_EQ(xkv::ProtocolCount(Rows(first), "rows"), 3);
  EXPECT_TRUE(first[xkv::pkMore].AsBoolean());
  EXPECT_EQ(ValueOf(Rows(first)[0], fields, "MB002").AsString(), "5802");
  // Without grReset the reading goes on where it stopped, and without grMetaData the definitions
  // are left out. Of four settings three were sent, so one remains and nothing follows it.
  Variant second = c.GetRecords("pvdMain", 3, 0);
  EXPECT_TRUE(Fields(second).IsEmpty());
  ASSERT_EQ(xkv::ProtocolCount(Rows(second), "rows"), 1);
  EXPECT_FALSE(second[xkv::pkMore].AsBoolean());

  Variant row = Rows(second)[0];
  EXPECT_EQ(ValueOf(row, fields, "MB002C").AsString(), "领料单");
  EXPECT_EQ(ValueOf(row, fields, "MB006C").AsString(), "原材料");
  EXPECT_EQ(ValueOf(row, fields, "FLAG").AsDouble(), 3.0);
  const Variant& lines = ValueOf(row, fields, "qryBody");
  ASSERT_EQ(xkv::ProtocolCount(lines, "lines"), 3);
  EXPECT_EQ(lines[2][FieldIndex(nested, "MC003")].AsString(), "D04");
  EXPECT_EQ(lines[0][FieldIndex(nested, "MC003C")].AsString(), "管理部");
  // Counts the settings of the whole query, not those of the last packet, which held one.
  EXPECT_EQ(c.Call("GetRecCount").AsInteger(), 4);
}

// The conditions use SQL Server spellings such as + between texts, SUBSTRING and the table name
// ..VORMC. They must select the right rows on the test database as they stand.
TEST_F(ServerTest, ConditionsInBothTextFormsSelectRows) {
  TServerClient c = Client("U01");
  struct Case {
    const char* Where;
    int Rows;
  };
  // 'Y45801' compares the document nature Y4 joined with the type, so 5801 and 5802 match. The row
  // after it adds blanks at the end and expects the same two, since trailing blanks must not count
  // in a comparison.
  const Case cases[] = {
      {"VORMB.MB005 = 'Y'", 1},
      {"(VORMB.MB019 like '%分摊%')", 1},
      {"VORMB.MB001+VORMB.MB002>='Y45801'", 2},
      {"VORMB.MB001+VORMB.MB002>='Y45801  '", 2},
      {"(SUBSTRING(VORMB.CREATE_DATE ,1,8 ) >= '20240106')", 2},
      {"(Q1.MQ002 = '领料单')", 1},
      {"(VORMB.MB002 like '5%') and  ( select count(*) FROM ..VORMC VORMC left join CMSME E1 on E1.ME001 = VORMC.MC003 "
       "where  (VORMB.MB001=VORMC.MC001) and  (VORMB.MB002=VORMC.MC002) and  ( E1.ME002 = '销售部' ) ) > 0 ",
       1},
  };
  for (const Case& k : cases) {
    Variant packet = c.Open("pvdMain", k.Where, "");
    EXPECT_EQ(xkv::ProtocolCount(Rows(packet), "rows"), k.Rows) << k.Where;
  }
  // One of the four settings uses the split, so three are left, and the count follows the
  // condition.
  c.Open("pvdMain", "VORMB.MB005 = 'N'", "");
  EXPECT_EQ(c.Call("GetRecCount").AsInteger(), 3);
}

TEST_F(ServerTest, TheRowLimitAppliesToTheMasterQueries) {
  TServerClient c = Client("U01");
  // The limit stays in force for later openings until it is set again. It holds for the data and
  // the colour query alike and lowers the record count as well; 0 lifts it, which brings back all
  // four settings.
  c.Call("SetTopRow", {2});
  EXPECT_EQ(xkv::ProtocolCount(Rows(c.Open("pvdMain")), "rows"), 2);
  EXPECT_EQ(c.Call("GetRecCount").AsInteger(), 2);
  EXPECT_EQ(xkv::ProtocolCount(Rows(c.Open("pvdColor")), "rows"), 2);
  c.Call("SetTopRow", {0});
  EXPECT_EQ(xkv::ProtocolCount(Rows(c.Open("pvdMain")), "rows"), 4);
}

TEST_F(ServerTest, ColourDataHasOneTextPerComponent) {
  TServerClient c = Client("U01");
  Variant packet = c.Open("pvdColor");
  const Variant& fields = Fields(packet);
  // The key fields come first so that a client can find the row of its current setting. Then
  // follow columns named after the components to colour, and last the nested rows of the lines.
  EXPECT_EQ(FieldNames(fields), (std::vector<AnsiString>{"MB001", "MB002", "gdHead", "edMB006", "qryBodyColor"}));
  Variant split = FindRow(packet, "MB002", "5101");
  EXPECT_EQ(ValueOf(split, fields, "gdHead").AsString(), "bkcolor=15794175;colorx=8388608;msg=区分部门");
  EXPECT_EQ(ValueOf(FindRow(packet, "MB002", "5801"), fields, "gdHead").AsString(),
            "bkcolor=16777215;colorx=32768;msg=汇总开立");
  // 5102 meets neither condition, and its text is empty rather than missing.
  EXPECT_EQ(ValueOf(FindRow(packet, "MB002", "5102"), fields, "gdHead").AsString(), "");
  const Variant& nestedDefs = xkv::ProtocolPart(fields, 4, "f")[xkv::fdNested];
  EXPECT_EQ(FieldNames(nestedDefs), (std::vector<AnsiString>{"MC001", "MC002", "MC003", "gdBody1"}));
  const Variant& lines = ValueOf(split, fields, "qryBodyColor");
  ASSERT_EQ(xkv::ProtocolCount(lines, "lines"), 3);
  // Index 3 is gdBody1, behind the three key fields of a line. The first line meets no condition;
  // the third, D04, has its own colours and message.
  EXPECT_EQ(lines[0][3].AsString(), "");
  EXPECT_EQ(lines[2][3].AsString(), "bkcolor=16777215;colorx=255;msg=未设贷方科目");
  // The master condition narrows the colour rows just as it narrows the data, so both stay in step
  // on the client.
  EXPECT_EQ(xkv::ProtocolCount(Rows(c.Open("pvdColor", "VORMB.MB005 = 'Y'")), "rows"), 1);
}

TEST_F(ServerTest, ScreenFormatsComeAsWideTextOfTheConnectedCompany) {
  TServerClient c = Client("U01");
  Variant format = c.Call("GetFormat", {Variant(u"DEMO"), Variant(u"VORN74")});
  EXPECT_EQ(format.VarType(), xkv::varOleStr);
  AnsiString text = xkv::WideToAnsi(format.AsWideString());
  EXPECT_NE(text.find("<MT_User CompanyID=\"DEMO\" ProgID=\"VORN74\">"), AnsiString::npos);
  EXPECT_NE(text.find("[F2]常用语查询"), AnsiString::npos);
  // A program without a format answers an empty text, which is a normal case. Asking for a company
  // other than the connected one is an error.
  EXPECT_EQ(c.Call("GetFormat", {Variant(u"DEMO"), Variant(u"OTHER")}).AsWideString(), u"");
  EXPECT_THROW(c.Call("GetFormat", {Variant(u"ACME"), Variant(u"VORN74")}), xkv::EOleException);

  // The seeded document renames a caption and gives a user field its default; the second company has none.
  EXPECT_NE(text.find("<DisplayLabel>部门备注</DisplayLabel>"), AnsiString::npos);
  EXPECT_NE(text.find("<DefaultText>常规</DefaultText>"), AnsiString::npos);
  // Needs its own server object, connected to the second company, because GetFormat answers for
  // the connected company only.
  TServerClient other(NewServer());
  ASSERT_EQ(other.Connect("U05", "VORN74", "DEMO2", "DEMO2"), 0);
  EXPECT_EQ(other.Call("GetFormat", {Variant(u"DEMO2"), Variant(u"VORN74")}).AsWideString(), u"");
}
