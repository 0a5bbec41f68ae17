// Sign-off rules and texts: which flow row decides and which action it sends for sign-off, the field
// mapping and the job request, the approval rows of the workflow's answer, and the escaped texts of
// the opinion request and the message-centre link.
#include <gtest/gtest.h>

#include "framework/forms/SignOffRules.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/FieldClasses.h"

using xkv::AnsiString;
using xkv::Variant;
using xkv::VarArrayOf;

namespace {

// The items keep the order given here, which matters because the tests below compare row indexes.
// The caller owns the list.
std::unique_ptr<xkv::TStringList> List(std::initializer_list<const char*> items) {
  auto list = std::make_unique<xkv::TStringList>();
  for (const char* item : items) list->Add(item);
  return list;
}

// ------------------------------------------------------------------ flow settings

TEST(SignOffFlowTest, TheRowOfTheTypeOrOfEveryTypeIsFoundInAnUnsortedList) {
  // Loaded in the order of the query, which need not be the order a halving search expects.
  auto types = List({"Y4", "****", "A1", "b2"});
  // Row is the index expected in the list above. "B2" finds "b2", so case is ignored; "ZZ" has no
  // row and falls back to "****" at index 1. With AllTypesWins even "Y4" gives 1, although its own
  // row stands at 0.
  struct Case {
    const char* Type;
    bool AllTypesWins;
    int Row;
  } cases[] = {
      {"Y4", false, 0}, {"A1", false, 2}, {"B2", false, 3}, {"ZZ", false, 1},
      {"Y4", true, 1},  {"ZZ", true, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vorn::FindFlowRow(*types, c.Type, c.AllTypesWins), c.Row) << c.Type << " " << c.AllTypesWins;
  auto own = List({"C3", "A1"});
  EXPECT_EQ(vorn::FindFlowRow(*own, "A1", true), 1) << "without a \"****\" row the type's own row decides";
  // With neither an own row nor "****" the result is -1, which a caller must check before using it
  // as an index.
  EXPECT_EQ(vorn::FindFlowRow(*own, "Y4", false), -1);
  EXPECT_EQ(vorn::FindFlowRow(*List({}), "Y4", false), -1);
}

TEST(SignOffFlowTest, SettingsRowsKeepTheirNineElements) {
  // Each answer row has ten elements. The first goes to the list of types and the other nine,
  // joined as one text, to the list of rows at the same index, so both lists must stay in step.
  Variant answer = VarArrayOf({VarArrayOf({"Y4", "Y", "", "F1", "F2", "F3", "F4", "Y", "N", "N"}),
                               VarArrayOf({"****", "C", "", "", "", "", "", "N", "Y", "Y"})});
  xkv::TStringList types, rows;
  // This entry must vanish: filling replaces the earlier settings, otherwise the count below would
  // be 3.
  types.Add("stale");
  vorn::FillFlowSettings(answer, types, rows);
  ASSERT_EQ(types.Count(), 2);
  EXPECT_EQ(types[1], "****");
  vorn::TFlowSettings first = vorn::SplitFlowRow(rows[0]);
  EXPECT_EQ(first, (vorn::TFlowSettings{"Y", "", "F1", "F2", "F3", "F4", "Y", "N", "N"}));
  EXPECT_EQ(vorn::SplitFlowRow(rows[1])[8], "Y");
  // A row that is too short is filled up with empty elements, so index 8 can be read without a
  // length check.
  EXPECT_EQ(vorn::SplitFlowRow("Y")[0], "Y");
  EXPECT_EQ(vorn::SplitFlowRow("Y")[8], "");
  vorn::FillFlowSettings(xkv::NullVariant, types, rows);
  EXPECT_EQ(types.Count(), 0) << "a null answer leaves no settings";
}

TEST(SignOffFlowTest, EachActionAsksItsSettingStateAndStatus) {
  // The four switches stand at elements 0, 6, 7 and 8 of a flow row. Kind 3 reads the first of
  // them, kind 2 the second, kind 1 the third and kind 0 the last; kind 4 reads none and needs no
  // sign-off.
  auto settings = [](const char* confirm, const char* unconfirm, const char* invalid, const char* revive) {
    return vorn::TFlowSettings{confirm, "", "", "", "", "", unconfirm, invalid, revive};
  };
  // Setting, status and state must all fit. Kinds 3 and 1 expect status "N", kind 2 expects "Y"
  // and kind 0 expects "V". The setting ignores case but has to be a single letter, so "YC" counts
  // as neither "Y" nor "C". The empty state is refused, although a plain substring test would find
  // it in "02N".
  struct Case {
    int Kind;
    vorn::TFlowSettings Settings;
    const char* Status;
    const char* State;
    bool Needed;
  } cases[] = {
      {3, settings("Y", "N", "N", "N"), "N", "0", true},
      {3, settings("C", "N", "N", "N"), "N", "N", true},
      {3, settings("y", "N", "N", "N"), "N", "2", true},
      {3, settings("Y", "N", "N", "N"), "N", "02", true},   // consecutive characters of "02N"
      {3, settings("Y", "N", "N", "N"), "N", "20", false},  // not a part of "02N"
      {3, settings("Y", "N", "N", "N"), "N", "", false},
      {3, settings("Y", "N", "N", "N"), "N", "3", false},
      {3, settings("Y", "N", "N", "N"), "Y", "0", false},
      {3, settings("N", "Y", "Y", "Y"), "N", "0", false},
      {3, settings("YC", "N", "N", "N"), "N", "0", false},
      {2, settings("N", "Y", "N", "N"), "Y", "3", true},
      {2, settings("N", "Y", "N", "N"), "Y", "2", false},
      {2, settings("N", "y", "N", "N"), "Y", "0", false},
      {2, settings("N", "Y", "N", "N"), "N", "0", false},
      {1, settings("N", "N", "Y", "N"), "N", "2", true},
      {1, settings("N", "N", "Y", "N"), "Y", "2", false},
      {0, settings("N", "N", "N", "Y"), "V", "N", true},
      {0, settings("N", "N", "N", "Y"), "V", "2", false},
      {4, settings("Y", "Y", "Y", "Y"), "N", "0", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vorn::ActionNeedsSignOff(c.Kind, c.Settings, c.Status, c.State), c.Needed)
        << "kind " << c.Kind << " setting " << c.Settings[0] << " status " << c.Status << " state " << c.State;
}

TEST(SignOffFlowTest, SignOffStatesAndActionCodes) {
  using vorn::TSignOffState;
  // Here the whole text is compared, so "02" is Other, while the test above accepts the same "02"
  // as a part of "02N".
  const std::pair<const char*, TSignOffState> states[] = {
      {"0", TSignOffState::Open},     {"2", TSignOffState::Open},     {"3", TSignOffState::Open},
      {"1", TSignOffState::UnderWay}, {"6", TSignOffState::UnderWay}, {"S", TSignOffState::UnderWay},
      {"N", TSignOffState::Other},    {"", TSignOffState::Other},     {"02", TSignOffState::Other}};
  for (const auto& [text, state] : states) EXPECT_EQ(vorn::SignOffStateOf(text), state) << text;
  // This question cuts across the three groups: "0" is Open, "S" is UnderWay and "N" is Other, yet
  // none of them has approval information. It cannot be derived from SignOffStateOf.
  for (const char* none : {"0", "S", "N"}) EXPECT_TRUE(vorn::HasNoApprovalInfo(none));
  EXPECT_FALSE(vorn::HasNoApprovalInfo("1"));
  // For kinds 0 to 3 the code is 3 minus the kind, so the two numberings run in opposite
  // directions and must not be mixed up. The unknown kind 7 gives "-1".
  const std::pair<int, const char*> codes[] = {{3, "0"}, {2, "1"}, {1, "2"}, {0, "3"}, {7, "-1"}};
  for (const auto& [kind, code] : codes) EXPECT_EQ(vorn::SignOffActionCode(kind), code);
}

// ------------------------------------------------------------------ mapping and request

struct Document {
  // Head and body each hold one appended record that is not posted, so the mapping reads values
  // still being edited. MB002 is left without a value on purpose: its number has to come from the
  // auto-key argument.
  Document() {
    head->FieldDefs().Add("MB001", xkv::ftString, 4);
    head->FieldDefs().Add("MB002", xkv::ftString, 10);
    head->FieldDefs().Add("MB010", xkv::ftInteger);
    head->CreateDataSet();
    head->Append();
    head->FieldByName("MB001")->SetAsString("Y4");
    head->FieldByName("MB010")->SetAsInteger(7);
    body->FieldDefs().Add("MC003", xkv::ftString, 6);
    body->FieldDefs().Add("MC005", xkv::ftFloat);
    body->CreateDataSet();
    body->Append();
    body->FieldByName("MC003")->SetAsString("D01");
    body->FieldByName("MC005")->SetAsFloat(2.5);
  }
  // The datasets are created without an owner, so they have to be freed here.
  ~Document() {
    head->Free();
    body->Free();
  }
  // The lookup captures this document by pointer and must not outlive it. An unknown name gives a
  // null field, which the mapping has to accept, as the "NOPE" row shows.
  vorn::TMappedFieldLookup Lookup() {
    return [this](bool Head, const AnsiString& Name) { return (Head ? head : body)->FindField(Name); };
  }
  xkv::TClientDataSet* head = xkv::New<xkv::TClientDataSet>(nullptr);
  xkv::TClientDataSet* body = xkv::New<xkv::TClientDataSet>(nullptr);
};

// Only the last three elements vary: field, table and the name in the workflow. The first three
// are the same in each row.
Variant MappedRow(const char* field, const char* table, const char* column) {
  return VarArrayOf({"VORN74", "VORN74F", "Y4", field, table, column});
}

TEST(SignOffRequestTest, MappedFieldsGiveValuesTagsAndTheFieldMapping) {
  Document doc;
  Variant rows = VarArrayOf({MappedRow("MB001", "VORMB", "DocNature"), MappedRow("MB002", "VORMB", "DocNo"),
                             MappedRow("MB010", "VORMB", "Count"), MappedRow("MC005", "VORMC", "Rate"),
                             MappedRow("NOPE", "VORMB", "Gone"), MappedRow("MB001", "OTHER", "Other"), Variant(),
                             MappedRow("MC003", "VORMC", "AfterTheEnd")});
  // The field MB002 and "5109" are passed as a pair: wherever the mapping meets that field, it
  // takes this number in place of the field's own value.
  vorn::TSignOffMapping m =
      vorn::MapSignOffFields(rows, "VORMB", "VORMC", doc.Lookup(), doc.head->FieldByName("MB002"), "5109");
  // An entry is name, type and value, closed by ";". C stands with the string fields and N with
  // the integer and float ones. "NOPE" has no field and OTHER is neither of the two tables, so
  // neither gives an entry.
  EXPECT_EQ(m.Values, "DocNature,C,Y4;DocNo,C,5109;Count,N,7;Rate,N,2.5;");
  EXPECT_EQ(m.Tags, "M;MB001,C,DocNature||M;MB002,C,DocNo||M;MB010,N,Count||D;MC005,N,Rate||M;NOPE")
      << "a row of another table has no tag; the walk stops at an element that is no row";
  ASSERT_TRUE(m.Fields.IsArray());
  // The first index picks the name (0) or the value (1), the second the mapping row. Six rows
  // stand before the empty element, so the columns run from 0 to 5.
  EXPECT_EQ(m.Fields.HighBound(2), 5);
  EXPECT_EQ(m.Fields.At({0, 1}), Variant("MB002"));
  EXPECT_EQ(m.Fields.At({1, 1}), Variant("5109")) << "the new document number of the auto-key field";
  EXPECT_EQ(m.Fields.At({1, 2}), Variant(7));
  EXPECT_TRUE(m.Fields.At({0, 4}).IsEmpty()) << "a row without a field leaves its column empty";
  // No mapping rows give an empty variant, not an array without columns, so test for that before
  // asking for bounds.
  EXPECT_TRUE(vorn::MapSignOffFields(VarArrayOf({}), "VORMB", "VORMC", doc.Lookup(), nullptr, "").Fields.IsEmpty());
  EXPECT_TRUE(m.Unlisted.empty());
}

TEST(SignOffRequestTest, AValueThatWouldEndItsEntryIsNotListed) {
  // A department code saved as ";Z,N,9" must not become a field of its own.
  Document doc;
  // The text just fits the six characters of the field. Written out it would give
  // "Department,C,;Z,N,9;", which reads as an empty department followed by an entry Z.
  doc.body->FieldByName("MC003")->SetAsString(";Z,N,9");
  Variant rows = VarArrayOf({MappedRow("MB001", "VORMB", "DocNature"), MappedRow("MC003", "VORMC", "Department")});
  vorn::TSignOffMapping m = vorn::MapSignOffFields(rows, "VORMB", "VORMC", doc.Lookup(), nullptr, "");
  EXPECT_EQ(m.Values, "DocNature,C,Y4;");
  // The field left out is reported by name, so a caller can tell that the values are incomplete.
  EXPECT_EQ(m.Unlisted, "MC003");
}

TEST(SignOffRequestTest, TheRequestHasFourteenElementsOrSixteenWithImages) {
  vorn::TSignOffRequest r;
  r.WorkflowForm = "VORN74F";
  r.KeyWhere = "VORMB.MB001='Y4' and VORMB.MB002='5101'";
  r.Mapping.Values = "DocNature,C,Y4;";
  r.Mapping.Tags = "M;MB001,C,DocNature";
  r.ActionCode = "0";
  r.PrintProgramID = "VORR74";
  r.State = "N";
  r.KeyText = "Y4||5101";
  r.Ident = VarArrayOf({"Tranzor.TxnManager", "VORN74"});
  r.Info = VarArrayOf({2, "U02"});
  r.PrintFormat = "<New>";
  r.TableKeys = "VORMB;MB001,MB002||VORMC;MC001,MC002,MC003";
  // Ident and Info are spread into two elements each: seven elements come first, then Ident at 7
  // and 8, Info at 9 and 10, and the print format, table keys and tags at 11 to 13.
  Variant plain = vorn::BuildJobRequest(r);
  ASSERT_EQ(plain.HighBound(1), 13);
  const Variant expected[] = {"VORN74F", r.KeyWhere, "DocNature,C,Y4;", "0", "VORR74", "N", "Y4||5101",
                              "Tranzor.TxnManager", "VORN74", 2, "U02", "<New>", r.TableKeys, r.Mapping.Tags};
  for (int i = 0; i <= 13; ++i) EXPECT_EQ(plain[i], expected[i]) << "element " << i;

  r.WithImages = true;
  // The first image has a zero byte, so its length of 8 is given. With the six bytes of the second
  // this matches the sizes "8;6".
  r.Images = std::string("GIF89a\0\1", 8) + "GIF89a";
  r.ImageSizes = "8;6";
  Variant images = vorn::BuildJobRequest(r);
  ASSERT_EQ(images.HighBound(1), 15);
  // The images and their sizes are inserted at 12 and 13, not added at the end, which moves the
  // table keys and tags to 14 and 15. A reader has to look at the length of the request first.
  EXPECT_EQ(xkv::VarByteArrayBytes(images[12]), r.Images);
  EXPECT_EQ(images[13], Variant("8;6"));
  EXPECT_EQ(images[14], Variant(r.TableKeys));
  EXPECT_EQ(images[15], Variant(r.Mapping.Tags));
}

TEST(SignOffRequestTest, TheJobQueueQueryQuotesItsValues) {
  // The quote in O'Neil is doubled so that it stays inside the SQL literal instead of ending it.
  EXPECT_EQ(vorn::JobQueueSql("DEMO", "VORN74", "Y4||O'Neil"),
            "SELECT TOP 1 'Y' REC FROM $$YQJOBQUE WITH (NOLOCK) WHERE YQ001='DEMO' AND YQ002='VORN74' AND "
            "YQ003='Y4||O''Neil'");
}

// ------------------------------------------------------------------ approval rows

TEST(SignOffApprovalTest, CutXmlElementTakesTheFirstElementOut) {
  AnsiString text = "<a><b>1</b><b>2</b></a>", value;
  // The call changes its text argument: the element is removed and its content handed back.
  // Repeating the call therefore walks through equal elements, the next one here giving "2".
  vorn::CutXmlElement("b", text, value);
  EXPECT_EQ(value, "1");
  EXPECT_EQ(text, "<a><b>2</b></a>");
  vorn::CutXmlElement("c", text, value);
  // When nothing is found the value is cleared, so the "1" of the earlier call cannot be taken for
  // a new result, and the text stays as it was.
  EXPECT_EQ(value, "");
  EXPECT_EQ(text, "<a><b>2</b></a>");
}

// The same id and name serve as receiver and approver, so an expected row holds them twice. They
// are pasted in as they are, so a caller must pass them already escaped.
AnsiString Person(const char* id, const char* name, const char* ret) {
  return AnsiString("<RecTime>2024/03/12 14:20</RecTime><ApproveTime>2024/03/12 15:02</ApproveTime><ApproveRet>") +
         ret + "</ApproveRet><RecPersonId>" + id + "</RecPersonId><RecPersonName>" + name +
         "</RecPersonName><ApprovePersonId>" + id + "</ApprovePersonId><ApprovePersonName>" + name +
         "</ApprovePersonName>";
}

TEST(SignOffApprovalTest, EachReceiverOfEachBranchOfEachPassIsOneRow) {
  AnsiString xml = "<RetVal><RetInfo><ErrNum>0</ErrNum><ErrDis></ErrDis></RetInfo><ApproveInfo><PassNoInfoList>"
                   "<PassNoInfo><PassNo>1</PassNo><BranchInfoList><BranchInfo><BranchNo>1</BranchNo>"
                   "<FlowRole>R&amp;D</FlowRole>" +
                   Person("U02", "Lee &lt;boss&gt;", "OK") +
                   "</BranchInfo></BranchInfoList></PassNoInfo>"
                   "<PassNoInfo><PassNo>2</PassNo><BranchInfoList><BranchInfo><BranchNo>1</BranchNo>"
                   "<FlowRole>Finance</FlowRole>" +
                   Person("DS", "Admin", "") + Person("U01", "Zhang", "") +
                   "</BranchInfo></BranchInfoList></PassNoInfo></PassNoInfoList></ApproveInfo></RetVal>";
  vorn::TApproveInfo info = vorn::ReadApproveInfo(xml);
  EXPECT_EQ(info.ErrNum, "0");
  // Pass 1 has one receiver and pass 2 has two in a single branch, which makes rows 0 to 2. Index
  // 3 is the closing element, so a loop up to HighBound must expect an empty one.
  ASSERT_EQ(info.Rows.HighBound(1), 3) << "three rows and the closing empty element";
  // The order is pass, branch, role, time received, time approved, result, then id and name of
  // receiver and approver. Entities are decoded here: "R&amp;D" arrives as "R&D".
  EXPECT_EQ(info.Rows[0], VarArrayOf({"1", "1", "R&D", "2024/03/12 14:20", "2024/03/12 15:02", "OK", "U02",
                                      "Lee <boss>", "U02", "Lee <boss>"}));
  EXPECT_EQ(info.Rows[1][6], Variant("DS"));
  EXPECT_EQ(info.Rows[2][0], Variant("2"));
  EXPECT_EQ(info.Rows[2][6], Variant("U01"));
  EXPECT_TRUE(info.Rows[3].IsEmpty());
}

TEST(SignOffApprovalTest, AnErrorAnswerGivesItsNumberAndNoRows) {
  vorn::TApproveInfo info = vorn::ReadApproveInfo(
      "<RetVal><RetInfo><ErrNum>3</ErrNum><ErrDis>unknown form &quot;X&quot;</ErrDis></RetInfo></RetVal>");
  EXPECT_EQ(info.ErrNum, "3");
  EXPECT_EQ(info.ErrDis, "unknown form \"X\"");
  // Without approval rows the variant is empty rather than an array, so it has no bounds to ask
  // for.
  EXPECT_TRUE(info.Rows.IsEmpty());
  // The number stays empty and does not become "0", the number of the good answer above.
  EXPECT_EQ(vorn::ReadApproveInfo("not xml").ErrNum, "") << "an answer without RetVal is an error too";
}

// ------------------------------------------------------------------ opinion page and message link

TEST(SignOffTextsTest, TheOpinionRequestEscapesEveryValue) {
  AnsiString request =
      vorn::OpinionRequest({"10.0.0.1", "10.0.0.2", "A&B", "U<1>"}, "F\"1", "S'1");
  EXPECT_NE(request.find("<YQSiteName>A&amp;B</YQSiteName>"), AnsiString::npos);
  EXPECT_NE(request.find("<YQLogonID>U&lt;1&gt;</YQLogonID>"), AnsiString::npos);
  EXPECT_NE(request.find("<TargetFormID>F&quot;1</TargetFormID><TargetSheetNo>S&#39;1</TargetSheetNo>"),
            AnsiString::npos);
  // Position 0 means that the request begins with exactly this text; the other checks accept their
  // part anywhere.
  EXPECT_EQ(request.find("<Request><RequestMethod>GetApproveOpinion</RequestMethod><LogOnInfo><SenderIP>10.0.0.1"), 0u);
}

TEST(SignOffTextsTest, OnlyWebAddressesAreOpened) {
  const std::pair<const char*, bool> urls[] = {
      {"http://127.0.0.1:8080/opinion?form=F", true}, {"HTTPS://site/x", true},  {"http://", false},
      {"file:///etc/passwd", false},                  {"C:\\Windows\\calc.exe", false}, {"", false},
      {"javascript:alert(1)", false},                 {"/bin/sh", false}};
  for (const auto& [url, web] : urls) EXPECT_EQ(vorn::IsWebAddress(url), web) << url;
}

TEST(SignOffTextsTest, OpinionKeysJoinTheLaterKeysIntoTheFifth) {
  // Seven keys go into five places: a to d keep theirs, and e, f and g share the last one. With
  // fewer keys the remaining places are empty, as the "Y4" call shows.
  auto keys = vorn::OpinionKeyValues({"a", "b", "c", "d", "e", "f", "g"});
  EXPECT_EQ(keys[3], "d");
  EXPECT_EQ(keys[4], "e||f||g");
  EXPECT_EQ(vorn::OpinionKeyValues({"Y4"})[1], "");
  EXPECT_NE(vorn::OpinionSheetSql("VORN74", {"O'K", "", "", "", ""}).find("ME002 = 'O''K'"), AnsiString::npos);
}

// Quotes in the condition become entities, because a bare one would end the href attribute early.
// Field values are escaped too, so "<b>" shows as text.
TEST(SignOffTextsTest, TheMessageLinkEscapesItsValuesAndNestsTheFields) {
  AnsiString link = vorn::MessageLinkText("Settings", "DEMO", "VORN74", "VORMB.MB002='5\"1'",
                                          {{"Nature", "Y4"}, {"No", "<b>5101</b>"}});
  // One paragraph is opened per field before the first text, and each field closes one, so the
  // first field sits innermost. The whole text is compared, so a change in tag order fails here.
  EXPECT_EQ(link,
            "VEXA:Settings$$<font size=\"2\"><p>&nbsp</p> <A href=\"vexa://Lumora/DEMO/VORN74/query/"
            "VORMB.MB002=&#39;5&quot;1&#39;\"><p><p>Nature : Y4</p>No : &lt;b&gt;5101&lt;/b&gt;</p></font></A>");
}

}  // namespace
