// Sign-off rules and texts.
#include "framework/forms/SignOffRules.h"

#include "framework/services/XmlUtils.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

// Decides from a program's settings and a document's state whether an action needs sign-off, and
// builds the queries, arrays and markup exchanged with the workflow. Settings travel as text:
// FillFlowSettings packs a query row into one string, FindFlowRow picks the row of a document
// type, SplitFlowRow unpacks it and ActionNeedsSignOff reads elements by position. For a request,
// MapSignOffFields prepares the mapping that BuildJobRequest puts into a positional array.
// ReadApproveInfo takes an answer apart by cutting elements out of a copy. Nothing is kept between
// calls, so column order and element positions tie the steps together.
constexpr char kRowSeparator = '\x03';

// The values of Text that make a state a setting allows: a non-empty part of Allowed.
bool IsPartOf(const AnsiString& State, const AnsiString& Allowed) {
  // The empty state is refused first, because find would report it at position 0 of any text.
  return !State.empty() && Allowed.find(State) != AnsiString::npos;
}

AnsiString CellText(const Variant& Row, int Column) {
  // Column counts from 0 whatever the row's low bound is: with a low bound of 1, column 3 reads
  // index 4. A row that is too short gives ''.
  int index = Row.LowBound(1) + Column;
  return index <= Row.HighBound(1) ? Row[index].ToStr() : AnsiString();
}

// What each action needs: the setting's element, its values, the states and the status that allow it.
struct TActionRule {
  int Kind;
  // Index into TFlowSettings, one less than the column number in the settings query, because
  // column 0 is the document type.
  size_t Element;
  const char* Values;
  const char* States;
  const char* Status;
};
// The first row with a matching Kind decides, so a second row for the same kind would have no
// effect. In flow mode Kind 2 reads element 6, which is query column 7, MC007; it asks for setting
// Y, status Y and one of the states 0, 3 or N.
constexpr TActionRule kActionRules[] = {
    {3, 0, "YCy", "02N", "N"},
    {2, 6, "Y", "03N", "Y"},
    {1, 7, "Y", "02N", "N"},
    {0, 8, "Y", "0N", "V"},
};

bool IsNumericField(const xkv::TField* Field) {
  xkv::TFieldType type = Field->DataType();
  return type == xkv::ftSmallint || type == xkv::ftInteger || type == xkv::ftFloat;
}

}  // namespace

const char* const kLinkSettingColumns = "MQ002,MQ003,MQ004,MR003,MR004,MR005,MR007,MQ006,MQ007,MQ008";
// The order must stay that of the SELECT list in FlowSettingsSql, since settings are found by
// position. CCC becomes element 8, which the un-void rule reads; the query delivers the constant N
// there, so un-void asks for no sign-off in flow mode.
const char* const kFlowSettingColumns = "MC002,MC006,AAA,MD003,MD005,MD004,BBB,MC007,MC008,CCC";
const char* const kWorkflowSiteColumns = "MB008,MB009,MB010,MB011";

AnsiString LinkSettingsSql(const AnsiString& ProgramID) {
  return " SELECT MQ002,MQ003,MQ004,MR003,MR004,MR005,MR007,MQ006,MQ007,MQ008  FROM $$ADMMQ AS ADMMQ "
         " LEFT JOIN $$ADMMR AS ADMMR ON (MQ001=MR001 AND MQ002=MR002)  WHERE MQ001= " +
         xkv::QuotedStr(ProgramID) + " order by MQ002";
}

AnsiString FlowSettingsSql(const AnsiString& ProgramID) {
#if XKV_EDITION >= 9
  // The MD columns are empty constants here, so the ten columns keep the positions that the other
  // branch delivers through its join.
  return " SELECT MC002, MC006, '' AAA, '' MD003, '' MD005, '' MD004,'' BBB, MC007, MC008, 'N' CCC  FROM $$YQSMC "
         " WHERE MC001 = " +
         xkv::QuotedStr(ProgramID) + " ORDER BY MC002 ";
#else
  return " SELECT MC002, MC006, '' AAA, MD003, MD005, MD004,'' BBB, MC007, MC008, 'N' CCC  FROM $$YQSMC "
         " LEFT JOIN $$YQSMD AS YQSMD ON MD001 = MC001 AND MD002 = MC002  WHERE MC001 = " +
         xkv::QuotedStr(ProgramID) + " ORDER BY MC002 ";
#endif
}

// Both lists get one entry per usable row, so an index found in DocTypes is valid in Rows too. An
// answer that is no array leaves them empty.
void FillFlowSettings(const Variant& Answer, xkv::TStringList& DocTypes, xkv::TStringList& Rows) {
  DocTypes.Clear();
  Rows.Clear();
  if (VarIsEmptyOrNull(Answer) || !Answer.IsArray()) return;
  for (int i = Answer.LowBound(1); i <= Answer.HighBound(1); ++i) {
    const Variant& row = Answer[i];
    if (!row.IsArray()) continue;
    AnsiString settings;
    for (int c = 1; c <= 9; ++c) {
      if (c > 1) settings += kRowSeparator;
      settings += CellText(row, c);
    }
    DocTypes.Add(CellText(row, 0));
    Rows.Add(settings);
  }
}

// With the types A1 and ****, the type a1 gives index 0, or 1 when AllTypesWins is set; the type
// B2 gives 1 either way. Of several equal types the first one counts.
int FindFlowRow(const xkv::TStringList& DocTypes, const AnsiString& DocType, bool AllTypesWins) {
  auto find = [&](const AnsiString& Type) {
    for (int i = 0; i < DocTypes.Count(); ++i)
      if (xkv::SameText(DocTypes[i], Type)) return i;
    return -1;
  };
  int own = find(DocType);
  int all = find(kAllDocTypes);
  if (AllTypesWins) return all >= 0 ? all : own;
  return own >= 0 ? own : all;
}

TFlowSettings SplitFlowRow(const AnsiString& Row) {
  TFlowSettings settings;
  size_t start = 0;
  for (AnsiString& element : settings) {
    // A start beyond the row's size means the last element has been taken; a start equal to the
    // size still yields a valid, empty last element.
    if (start > Row.size()) break;
    size_t end = Row.find(kRowSeparator, start);
    element = Row.substr(start, end == AnsiString::npos ? AnsiString::npos : end - start);
    start = end == AnsiString::npos ? Row.size() + 1 : end + 1;
  }
  return settings;
}

bool ActionNeedsSignOff(int Kind, const TFlowSettings& Settings, const AnsiString& Status, const AnsiString& State) {
  for (const TActionRule& rule : kActionRules) {
    if (rule.Kind != Kind) continue;
    const AnsiString& setting = Settings[rule.Element];
    // The length test is needed because the search alone would also accept an empty setting or a
    // run of letters such as YC.
    return setting.size() == 1 && AnsiString(rule.Values).find(setting) != AnsiString::npos &&
           IsPartOf(State, rule.States) && Status == rule.Status;
  }
  return false;
}

TSignOffState SignOffStateOf(const AnsiString& State) {
  static const std::pair<const char*, TSignOffState> kStates[] = {
      {"0", TSignOffState::Open},     {"2", TSignOffState::Open},     {"3", TSignOffState::Open},
      {"1", TSignOffState::UnderWay}, {"4", TSignOffState::UnderWay}, {"5", TSignOffState::UnderWay},
      {"6", TSignOffState::UnderWay}, {"S", TSignOffState::UnderWay}};
  for (const auto& [text, state] : kStates)
    if (State == text) return state;
  return TSignOffState::Other;
}

bool HasNoApprovalInfo(const AnsiString& State) { return State == "0" || State == "S" || State == "N"; }

// The codes run against the kinds: for 0 to 3 the result is 3 minus Kind.
AnsiString SignOffActionCode(int Kind) {
  switch (Kind) {
    case 3: return "0";
    case 2: return "1";
    case 1: return "2";
    case 0: return "3";
    default: return "-1";
  }
}

// Rows must be an array; the walk ends at the first element that is not itself an array. Example
// for the head table: a numeric field F1 with value 5 and column C1 adds "C1,N,5;" to Values and
// "M;F1,N,C1" to Tags.
TSignOffMapping MapSignOffFields(const Variant& Rows, const AnsiString& HeadTable, const AnsiString& BodyTable,
                                 const TMappedFieldLookup& FieldOf, const xkv::TField* AutoKeyField,
                                 const AnsiString& NewDocNo) {
  TSignOffMapping mapping;
  std::vector<std::pair<AnsiString, Variant>> columns;
  for (int i = Rows.LowBound(1); i <= Rows.HighBound(1) && Rows[i].IsArray(); ++i) {
    const Variant& row = Rows[i];
    AnsiString name = CellText(row, 3), table = CellText(row, 4), column = CellText(row, 5);
    xkv::TField* field = nullptr;
    AnsiString tag;
    if (table == HeadTable) {
      field = FieldOf(true, name);
      tag = "M;" + name;
    } else if (table == BodyTable) {
      field = FieldOf(false, name);
      tag = "D;" + name;
    }
    // The pair is stored even when no field was found, so column c of Fields stays the c-th row;
    // such a column is left unset.
    std::pair<AnsiString, Variant> entry;
    if (field) {
      AnsiString letter = IsNumericField(field) ? "N" : "C";
      bool newNumber = field == AutoKeyField;
      const AnsiString value = newNumber ? NewDocNo : field->AsString();
      // A value with the separator stays out of Values alone; its tag and its column in Fields are
      // still written.
      if (value.find(';') == AnsiString::npos) mapping.Values += column + "," + letter + "," + value + ";";
      else if (mapping.Unlisted.empty()) mapping.Unlisted = field->FieldName();
      tag += "," + letter + "," + column;
      entry = {field->FieldName(), newNumber ? Variant(NewDocNo) : field->Value()};
    }
    columns.push_back(entry);
    if (!tag.empty()) mapping.Tags += tag + "||";
  }
  if (mapping.Tags.ends_with("||")) mapping.Tags.resize(mapping.Tags.size() - 2);
  // Leaving here keeps Fields Unassigned; without columns the array below would get a high bound
  // of -1.
  if (columns.empty()) return mapping;
  mapping.Fields = xkv::VarArrayCreate({{0, 1}, {0, static_cast<int>(columns.size()) - 1}});
  for (size_t c = 0; c < columns.size(); ++c) {
    if (columns[c].first.empty()) continue;
    mapping.Fields.At({0, static_cast<int>(c)}) = Variant(columns[c].first);
    mapping.Fields.At({1, static_cast<int>(c)}) = columns[c].second;
  }
  return mapping;
}

Variant BuildJobRequest(const TSignOffRequest& Request) {
  int low = Request.Ident.IsArray() ? Request.Ident.LowBound(1) : 0;
  auto item = [](const Variant& Array, int Index) {
    // Index is absolute, so the calls add the array's low bound. A missing item becomes an empty
    // element, and those behind it keep their positions.
    return Array.IsArray() && Index <= Array.HighBound(1) ? Array[Index] : Variant();
  };
  std::vector<Variant> elements = {
      Request.WorkflowForm, Request.KeyWhere, Request.Mapping.Values, Request.ActionCode, Request.PrintProgramID,
      Request.State, Request.KeyText, item(Request.Ident, low), item(Request.Ident, low + 1),
      item(Request.Info, Request.Info.IsArray() ? Request.Info.LowBound(1) : 0),
      item(Request.Info, Request.Info.IsArray() ? Request.Info.LowBound(1) + 1 : 1), Request.PrintFormat};
  // Images and sizes take positions 12 and 13, counted from 0, and move the table keys and tags to
  // 14 and 15.
  if (Request.WithImages) {
    elements.push_back(xkv::VarByteArray(Request.Images));
    elements.push_back(Request.ImageSizes);
  }
  elements.push_back(Request.TableKeys);
  elements.push_back(Request.Mapping.Tags);
  return xkv::VarArrayOf(elements);
}

AnsiString JobQueueSql(const AnsiString& CompanyID, const AnsiString& ProgramID, const AnsiString& KeyText) {
  return "SELECT TOP 1 'Y' REC FROM $$YQJOBQUE WITH (NOLOCK) WHERE YQ001=" + xkv::QuotedStr(CompanyID) +
         " AND YQ002=" + xkv::QuotedStr(ProgramID) + " AND YQ003=" + xkv::QuotedStr(KeyText);
}

// Value is emptied before the search, which ends the loops in ReadApproveInfo once nothing is
// left; Text and Value must therefore be different strings. A start tag with attributes is not
// matched, and the first end tag behind the start tag closes the element.
void CutXmlElement(const AnsiString& Name, AnsiString& Text, AnsiString& Value) {
  Value.clear();
  AnsiString open = "<" + Name + ">", close = "</" + Name + ">";
  size_t start = Text.find(open);
  if (start == AnsiString::npos) return;
  size_t end = Text.find(close, start + open.size());
  if (end == AnsiString::npos) return;
  Value = Text.substr(start + open.size(), end - start - open.size());
  Text.erase(start, end + close.size() - start);
}

TApproveInfo ReadApproveInfo(const AnsiString& XmlText) {
  TApproveInfo info;
  AnsiString text = XmlText, retVal, approve, retInfo;
  // The next cuts work on what this one isolated. ApproveInfo leaves retVal before RetInfo is
  // read, so the error number cannot come from the approval part.
  CutXmlElement("RetVal", text, retVal);
  CutXmlElement("ApproveInfo", retVal, approve);
  CutXmlElement("RetInfo", retVal, retInfo);
  CutXmlElement("ErrNum", retInfo, info.ErrNum);
  CutXmlElement("ErrDis", retInfo, info.ErrDis);
  info.ErrNum = UnescapeMarkup(info.ErrNum);
  info.ErrDis = UnescapeMarkup(info.ErrDis);
  // A missing ErrNum is '' and counts as an error too.
  if (info.ErrNum != "0") return info;
  static const char* const kPersonElements[] = {"RecTime",       "ApproveTime",     "ApproveRet",       "RecPersonId",
                                                "RecPersonName", "ApprovePersonId", "ApprovePersonName"};
  std::vector<Variant> rows;
  AnsiString passes, pass, branches, branch, value;
  CutXmlElement("PassNoInfoList", approve, passes);
  for (CutXmlElement("PassNoInfo", passes, pass); !pass.empty(); CutXmlElement("PassNoInfo", passes, pass)) {
    AnsiString passNo;
    CutXmlElement("PassNo", pass, passNo);
    CutXmlElement("BranchInfoList", pass, branches);
    for (CutXmlElement("BranchInfo", branches, branch); !branch.empty(); CutXmlElement("BranchInfo", branches, branch)) {
      AnsiString branchNo, role;
      CutXmlElement("BranchNo", branch, branchNo);
      CutXmlElement("FlowRole", branch, role);
      while (branch.find("<RecPersonId>") != AnsiString::npos) {
        std::vector<Variant> row = {UnescapeMarkup(passNo), UnescapeMarkup(branchNo), UnescapeMarkup(role)};
        // Cutting the first element of each name brings the next person's elements to the front
        // for the following round. The order of the names fixes columns 3 to 9 of the row.
        for (const char* name : kPersonElements) {
          CutXmlElement(name, branch, value);
          row.push_back(UnescapeMarkup(value));
        }
        rows.push_back(xkv::VarArrayOf(row));
      }
    }
  }
  // Without approvals Rows is an array holding just this empty element.
  rows.push_back(Variant());
  info.Rows = xkv::VarArrayOf(rows);
  return info;
}

// Six values a to f give a, b, c, d and e||f; with fewer than five the rest stay ''.
std::array<AnsiString, 5> OpinionKeyValues(const std::vector<AnsiString>& KeyTexts) {
  std::array<AnsiString, 5> keys;
  for (size_t i = 0; i < KeyTexts.size(); ++i) {
    if (i < 5)
      keys[i] = KeyTexts[i];
    else
      keys[4] += "||" + KeyTexts[i];
  }
  return keys;
}

AnsiString OpinionSheetSql(const AnsiString& ProgramID, const std::array<AnsiString, 5>& Keys) {
  // The query compares the five keys in any case, so keys the document lacks must be stored as ''.
  return " SELECT ME007 FROM $$YQSME WHERE ME001 = " + xkv::QuotedStr(ProgramID) + " AND ME002 = " +
         xkv::QuotedStr(Keys[0]) + " AND ME003 = " + xkv::QuotedStr(Keys[1]) + " AND ME004 = " +
         xkv::QuotedStr(Keys[2]) + " AND ME005 = " + xkv::QuotedStr(Keys[3]) + " AND ME006 = " +
         xkv::QuotedStr(Keys[4]);
}

AnsiString WorkflowSiteSql(const AnsiString& CompanyID) {
  return " SELECT MB008, MB009, MB010, MB011 FROM XKVMB WHERE MB001 = " + xkv::QuotedStr(CompanyID);
}

AnsiString OpinionRequest(const TOpinionLogOn& LogOn, const AnsiString& FormID, const AnsiString& SheetNo) {
  return "<Request><RequestMethod>GetApproveOpinion</RequestMethod><LogOnInfo><SenderIP>" +
         EscapeMarkup(LogOn.SenderIP) + "</SenderIP><ReceiverIP>" + EscapeMarkup(LogOn.ReceiverIP) +
         "</ReceiverIP><YQSiteName>" + EscapeMarkup(LogOn.SiteName) + "</YQSiteName><YQLogonID>" +
         EscapeMarkup(LogOn.UserID) + "</YQLogonID><SystemID>Lumora</SystemID ></LogOnInfo><RequestContent>"
         "<ContentText><Form><TargetFormID>" +
         EscapeMarkup(FormID) + "</TargetFormID><TargetSheetNo>" + EscapeMarkup(SheetNo) +
         "</TargetSheetNo></Form></ContentText></RequestContent></Request>";
}

AnsiString OpinionAnswerDocument(const AnsiString& Answer) {
  // The answer must not bring its own declaration, since XML accepts one only at the very start.
  return "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + Answer;
}

bool IsWebAddress(const AnsiString& URL) {
  AnsiString url = xkv::Trim(URL);
  for (const char* scheme : {"http://", "https://"})
    if (url.size() > AnsiString(scheme).size() && xkv::SameText(url.substr(0, AnsiString(scheme).size()), scheme))
      return true;
  return false;
}

AnsiString MessageLinkText(const AnsiString& ProgramName, const AnsiString& CompanyID, const AnsiString& ProgramID,
                           const AnsiString& KeyWhere, const std::vector<TLinkField>& Fields) {
  AnsiString info;
  // Fields A with 1 and B with 2 end as an outer paragraph that holds the paragraph "A : 1" and
  // behind it the text "B : 2".
  for (const TLinkField& f : Fields) info = "<p>" + info + EscapeMarkup(f.Label) + " : " + EscapeMarkup(f.Text) + "</p>";
  return "VEXA:" + ProgramName + "$$<font size=\"2\"><p>&nbsp</p> <A href=\"vexa://Lumora/" + EscapeMarkup(CompanyID) +
         "/" + EscapeMarkup(ProgramID) + "/query/" + EscapeMarkup(KeyWhere) + "\">" + info + "</font></A>";
}

}  // namespace vorn
