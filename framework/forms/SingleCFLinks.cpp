// The single-table form's links and data import: grid columns that start another program with a
// condition made from the clicked record (table ADMMR: the link marks, the hint, the hand pointer
// with Ctrl and the Ctrl+click), and the import of documents from the XML the host hands over in
// open mode homImport.
#include <regex>

#include "framework/base/CompUtils.h"
#include "framework/data/KnlBase.h"
#include "framework/forms/ImportXml.h"
#include "framework/forms/SingleCF.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

// LoadLinkFieldNames joins the names with this character and IsLinkField splits them at it, so
// both must keep to the same one.
constexpr char kLinkSeparator = '\x03';
// The columns of a row are read by position, so this list and LinkColumn must change together.
// Counting from 0, MR002 is 0, MR003 is lcSelector (1), MR006 is lcProgram (4) and MR010 is
// lcSelectorValue (8).
constexpr char kLinkColumns[] = "MR002,MR003,MR004,MR005,MR006,MR007,MR008,MR009,MR010,MR011";
// Positions in a link row of kLinkColumns.
enum LinkColumn { lcSelector = 1, lcSource1, lcSource2, lcProgram, lcTarget1, lcTarget2, lcSeparator, lcSelectorValue };
// Limit for the source text compared with two target columns joined without a separator.
constexpr int kJoinedValueLength = 15;

// Index counts from the row's own low bound. A row that is no array or is too short gives empty
// text, so callers need no bounds check: with bounds 0 to 1, Index 2 yields "".
AnsiString Column(const Variant& Row, int Index) {
  return Row.IsArray() && Row.LowBound(1) + Index <= Row.HighBound(1) ? xkv::Trim(Row[Row.LowBound(1) + Index].ToStr())
                                                                       : AnsiString();
}

// A column name, optionally qualified by its table: nothing else may enter a condition unquoted.
bool IsColumnName(const AnsiString& Name) {
  // Built once, on the first call. regex_match must cover the whole text, so "TAB.COL" passes
  // while "A.B.C" and "A B" do not.
  static const std::regex name("[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?");
  return std::regex_match(Name, name);
}

bool IsBlank(const AnsiString& S) { return xkv::Trim(S).empty(); }

// Only Value is quoted. Left enters the condition as it stands, so it must be built from names
// that IsColumnName has accepted.
AnsiString Equals(const AnsiString& Left, const AnsiString& Value) { return Left + "=" + xkv::QuotedStr(Value); }

// An empty or unknown field name counts as empty text, which the link code treats like a blank
// value.
AnsiString FieldText(TDataSet* DataSet, const AnsiString& Name) {
  TField* field = Name.empty() ? nullptr : DataSet->FindField(Name);
  return field ? field->AsString() : AnsiString();
}

// The values of an import row into the current record of DataSet, as typed text.
void AssignImportRow(const TImportRow& Row, TDataSet* DataSet) {
  for (const auto& [name, text] : Row) AssignFieldText(DataSet->FieldByName(name), text, true);
}

}  // namespace

std::vector<Variant> ServerRows(const Variant& Answer) {
  std::vector<Variant> rows;
  if (!Answer.IsArray()) return rows;
  for (int i = Answer.LowBound(1); i <= Answer.HighBound(1); ++i) rows.push_back(Answer[i]);
  return rows;
}

// The shape of the condition depends on whether the two source fields are the same and whether the
// two target fields are the same. An empty result means that there is nothing to look for, and
// OpenLinkOfColumn then starts no program.
AnsiString BuildLinkCondition(const TProgramLink& Link, const AnsiString& Value1, const AnsiString& Value2,
                              xkv::Byte SqlType) {
  const AnsiString& t1 = Link.TargetField1;
  const AnsiString& t2 = Link.TargetField2;
  if (!IsColumnName(t1) || !IsColumnName(t2)) return {};
  const AnsiString concat = SqlType == 0 ? "+" : "||";
  // With one source field the caller reads the same text twice, so this branch works from Value1
  // alone.
  if (xkv::SameText(Link.SourceField1, Link.SourceField2)) {
    if (xkv::SameText(t1, t2)) return IsBlank(Value1) ? AnsiString() : Equals(t1, Value1);
    // Without a separator the value cannot be split, so the joined columns are compared with it as
    // a whole: for SqlType 0 and the value "310A1" the result is T1+T2='310A1'.
    if (Link.Separator.empty())
      return IsBlank(Value1) ? AnsiString() : Equals(t1 + concat + t2, Value1.substr(0, kJoinedValueLength));
    const AnsiString part1 = GetToken(Value1, Link.Separator, 1);
    const AnsiString part2 = GetToken(Value1, Link.Separator, 2);
    // One blank part is accepted; only two blank parts give no condition.
    if (IsBlank(part1) && IsBlank(part2)) return {};
    const AnsiString separator = xkv::QuotedStr(Link.Separator);
    const AnsiString joined = part1 + Link.Separator + part2;
    if (SqlType != 0) return Equals(t1 + "||" + separator + "||" + t2, joined);
    // Each column is cut to the length of its part, so what it holds behind that length takes no
    // part in the comparison. "310-0001" with "-" gives
    // SUBSTRING(T1,1,3)+'-'+SUBSTRING(T2,1,4)='310-0001'.
    return Equals("SUBSTRING(" + t1 + ",1," + xkv::IntToStr(static_cast<int>(part1.size())) + ")+" + separator +
                      "+SUBSTRING(" + t2 + ",1," + xkv::IntToStr(static_cast<int>(part2.size())) + ")",
                  joined);
  }
  // Two source fields: one blank value still gives a condition, in which that value is compared as
  // it is.
  if (IsBlank(Value1) && IsBlank(Value2)) return {};
  // Both values go into one column, so they are joined first: "310" and "0001" with "-" give
  // T1='310-0001'.
  if (xkv::SameText(t1, t2)) return Equals(t1, Value1 + Link.Separator + Value2);
  return Equals(t1, Value1) + " AND " + Equals(t2, Value2);
}

// ------------------------------------------------------------------ link columns

void TfrmSingle::LoadLinkFieldNames() {
  LinkFieldNames.clear();
  const AnsiString query = "SELECT MR004,MR005 FROM ADMMR WHERE MR001= " + xkv::QuotedStr(Brokers->ProgramID);
  const Variant answer =
      Brokers->CallServerFunction("SimpleSql", xkv::VarArrayOf({query, "MR004,MR005", Brokers->DatabaseName, "N"}));
  std::vector<AnsiString> names;
  for (const Variant& row : ServerRows(answer))
    for (int c : {0, 1}) {
      // A link row can name two source fields, and several rows can name the same one; each
      // spelling is kept once, in the order found.
      const AnsiString name = Column(row, c);
      if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  for (const AnsiString& name : names) LinkFieldNames += (LinkFieldNames.empty() ? "" : AnsiString(1, kLinkSeparator)) + name;
  // A click armed under the former list must not open a link under the new one.
  LinkCursorOn = false;
}

bool TfrmSingle::IsLinkField(const AnsiString& FieldName) const {
  for (const AnsiString& name : SplitNonEmpty(LinkFieldNames, AnsiString(1, kLinkSeparator)))
    if (xkv::SameText(name, FieldName)) return true;
  return false;
}

// Sets hint, pointer and LinkCursorOn together. TrackLinkCell then overrides the pointer and the
// flag, so this call has to come first there.
void TfrmSingle::SetLinkHint(xkv::TwwDBGrid* Grid, bool On) {
  AnsiString hint;
  if (On) GetLangMsg("TfrmSingle", "sGridHint", "按住CTRL并单击鼠标以跟踪链接", true, hint);
  Grid->SetHint(hint);
  Grid->SetShowHint(On);
  Grid->SetCursor(On ? xkv::crHandPoint : xkv::crDefault);
  LinkCursorOn = On;
}

TField* TfrmSingle::DataCellField(xkv::TwwDBGrid* Grid, int X, int Y) {
  const xkv::TGridCoord cell = Grid->MouseCoord(X, Y);
  const int column = cell.X - Grid->IndicatorOffset();
  // Rules out the indicator column and the title rows before Fields is asked. With an indicator
  // offset of 1 and a title offset of 1, cell (3, 1) is field 2, while cell (3, 0) is a title and
  // gives nullptr.
  const bool dataCell = cell.X > 0 && column >= 0 && column < Grid->FieldCount() && cell.Y >= Grid->TitleOffset();
  return dataCell ? Grid->Fields(column) : nullptr;
}

// Decides on each mouse move whether the next click follows a link: LinkCursorOn ends up true only
// with Ctrl held over a filled link cell in browse state. In other edit states pointer, hint and
// flag are left alone.
void TfrmSingle::TrackLinkCell(xkv::TwwDBGrid* Grid, xkv::TShiftState Shift, int X, int Y) {
  if (EditState != esBrowse) return;
  const bool ctrl = Shift.Contains(xkv::ssCtrl);
  if (!ctrl) Grid->SetCursor(xkv::crDefault);
  TField* field = DataCellField(Grid, X, Y);
  if (!field || field->AsString().empty() || !IsLinkField(field->FieldName())) {
    SetLinkHint(Grid, false);
    return;
  }
  SetLinkHint(Grid, true);
  // Without Ctrl the hint stays, to tell the user about the key, but the pointer and the flag just
  // set are taken back.
  Grid->SetCursor(ctrl ? xkv::crHandPoint : xkv::crDefault);
  LinkCursorOn = ctrl;
}

void TfrmSingle::gdHeadMouseMove(xkv::TObject*, xkv::TShiftState Shift, int X, int Y) {
  TrackLinkCell(gdHead, Shift, X, Y);
#if XKV_EDITION >= 9
  ShowColorHint(X, Y);
#endif
}

// Relies on the flag left by the last mouse move and not on the Shift state of the click. The flag
// is dropped after the launch, so another click needs a new mouse move first.
void TfrmSingle::gdHeadMouseDown(xkv::TObject*, xkv::TMouseButton Button, xkv::TShiftState, int, int) {
  if (Button != xkv::mbLeft || !LinkCursorOn) return;
  OpenLinkedProgram(gdHead, MasterDataSet());
  LinkCursorOn = false;
}

// The release of whichever key disarms the click; the next mouse move with Ctrl held arms it
// again.
void TfrmSingle::gdHeadKeyUp(xkv::TObject*, Word&, xkv::TShiftState) {
  LinkCursorOn = false;
  gdHead->SetCursor(xkv::crDefault);
}

void TfrmSingle::OpenLinkedProgram(xkv::TwwDBGrid* Grid, TDataSet* DataSet) {
  if (TField* selected = Grid->SelectedField()) OpenLinkOfColumn(DataSet, selected->FieldName());
}

void TfrmSingle::OpenLinkOfColumn(TDataSet* DataSet, const AnsiString& FieldName) {
  if (!DataSet || IsBlank(FieldText(DataSet, FieldName))) return;
  TCursorScope hourglass(xkv::crHourGlass);
  const AnsiString program = xkv::QuotedStr(Brokers->ProgramID);
  const AnsiString query = "SELECT * FROM ADMMR AS ADMMR  WHERE MR001=" + program + " and (MR004=" +
                           xkv::QuotedStr(FieldName) + " or MR005=" + xkv::QuotedStr(FieldName) + ")  order by MR011";
  const std::vector<Variant> rows = ServerRows(
      Brokers->CallServerFunction("SimpleSql", xkv::VarArrayOf({query, kLinkColumns, Brokers->DatabaseName, "N"})));
  if (rows.empty()) return;
  // The first row in MR011 order speaks for all: if it names no selector field, it is the link
  // itself. Otherwise the record's value in that field picks the row, so "2" takes the first row
  // whose MR010 is "2", and no match opens nothing.
  const Variant* chosen = &rows.front();
  if (const AnsiString selector = Column(rows.front(), lcSelector); !selector.empty()) {
    const AnsiString value = xkv::Trim(FieldText(DataSet, selector));
    auto match = std::find_if(rows.begin(), rows.end(), [&](const Variant& row) {
      const AnsiString candidate = Column(row, lcSelectorValue);
      return !candidate.empty() && candidate == value;
    });
    if (match == rows.end()) return;
    chosen = &*match;
  }
  // Filled by position, so the order here must follow the members of TProgramLink.
  TProgramLink link{Column(*chosen, lcSource1), Column(*chosen, lcSource2), Column(*chosen, lcProgram),
                    Column(*chosen, lcTarget1), Column(*chosen, lcTarget2), Column(*chosen, lcSeparator)};
  const AnsiString condition = BuildLinkCondition(link, FieldText(DataSet, link.SourceField1),
                                                  FieldText(DataSet, link.SourceField2), SqlType);
  if (!condition.empty()) LaunchProgram(link.Program, condition);
}

// ------------------------------------------------------------------ data import

void TfrmSingle::ImportData(const AnsiString& Xml) {
  if (Xml.empty()) {
    CloseAfterImport = false;
    return;
  }
  // Both flags are set before the parsing, so they also hold when the XML is rejected.
  IsKeepOnAdd = false;
  CloseAfterImport = true;
  // Always leaves by an exception, so the code after a call of fail runs only if there was no
  // fault.
  auto fail = [this](const char* Ident, const char* Default, std::initializer_list<Variant> Args) {
    AnsiString text;
    GetLangMsg("TfrmSingle", Ident, Default, true, text);
    throw xkv::Exception(xkv::Format(text, Args));
  };
  const TImportXml import = ParseImportXml(Xml);
  if (import.Fault == TImportXml::ifNotXml) fail("sImportNoXml", "导入资料不是有效的XML: %s", {import.Reason});
  if (import.Fault == TImportXml::ifNoSettings) fail("sImportNoFields", "导入资料缺少dataimport元素", {});
  int number = 0;
  for (const TImportDocument& document : import.Documents) {
    // Counted from 1 for the message: if the third document fails, the text names 3, documents 1
    // and 2 are saved and the later ones are not tried.
    ++number;
    try {
      ImportDocument(document);
    } catch (const xkv::Exception& e) {
      // Nothing of the failed document stays pending; the documents before it are saved.
      if (EditState != esBrowse) DoCancel(false);
      fail("sImportFailed", "第%d张单据导入失败(之前的单据已保存): %s", {number, e.Message()});
    }
  }
}

void TfrmSingle::ImportDocument(const TImportDocument& Document) {
  TdmSingle* dm = SingleModule();
  if (!Document.Head) throw xkv::Exception("no head/row");
  auto* detail = dynamic_cast<TDataSet*>(dm->FindComponent("cdsBody1"));
  // Checked before DoAdd, so a document that cannot fit leaves no started record to cancel.
  if (!Document.Lines.empty() && !detail) throw xkv::Exception("this program keeps no detail lines");
  if (!DoAdd(true)) throw xkv::Exception("the document cannot be added");
  // The head is filled before the first detail line is appended.
  AssignImportRow(*Document.Head, dm->cdsMain);
  for (const TImportRow& line : Document.Lines) {
    detail->Append();
    AssignImportRow(line, detail);
    detail->Post();
  }
  // A refused save becomes an exception, which makes ImportData cancel the record and stop.
  if (!DoSave()) throw xkv::Exception("the document was not saved");
}

}  // namespace vorn
