// pvdMain and pvdColor.
#include "suite/appserver/DocumentProvider.h"

#include <pugixml.hpp>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/DeltaResolver.h"
#include "suite/appserver/SqlGuard.h"
#include "suite/appserver/SqlRewriter.h"

namespace suite::appserver {
namespace {

// The column names of a trusted select text, in order.
std::vector<AnsiString> ColumnNames(TSqlDatabase& db, const AnsiString& select) {
  // Preparing the statement is enough to learn the names, since it is never stepped and no row is
  // read. The text goes through RewriteSql, as the select texts do when rows are read.
  std::vector<AnsiString> names;
  TSqlStatement st = db.Prepare(RewriteSql(select));
  for (int c = 0; c < st.ColumnCount(); ++c) names.push_back(st.ColumnName(c));
  return names;
}

// Quotes a text as an SQL string constant by doubling its apostrophes: it's becomes 'it''s'.
AnsiString Literal(const AnsiString& text) {
  AnsiString out = "'";
  for (char c : text) out += c == '\'' ? AnsiString("''") : AnsiString(1, c);
  return out + "'";
}

}  // namespace

AnsiString TDocumentProvider::MasterSelect() { return Session().Tables().MasterSelect; }

AnsiString TDocumentProvider::DetailSelect() { return Session().Tables().DetailSelect; }

Variant TDocumentProvider::ApplyUpdates(const Variant& delta, int maxErrors, int& errorCount, Variant&,
                                        const AnsiString& applyId) {
  // The field lists are worked out anew for each apply from the program's select texts, and a
  // fresh resolver is made for each call, so nothing carries over between two applies.
  const TProgramTables& t = Session().Tables();
  if (t.MasterTable.empty())
    throw xkv::EDatabaseError("Program " + Session().ProgramId() + " has no master table (M11_TABLE)");
  // The order matters: these names must follow the packet's field order, so the nested field goes
  // behind the master's columns, where WriteRow also puts the detail rows.
  std::vector<AnsiString> master = ColumnNames(Session().Writer(), t.MasterSelect);
  std::vector<AnsiString> detail;
  if (t.HasDetail()) {
    master.push_back(NestedName());
    detail = ColumnNames(Session().Writer(), t.DetailSelect);
  }
  return TDeltaResolver(Session(), master, detail).Apply(delta, maxErrors, errorCount, applyId);
}

// A blank XML means no colours and gives an empty list; only a text that is there but does not
// parse raises. Components and their conditions keep the order of the XML.
std::vector<TColorColumn> ReadColorColumns(const AnsiString& xml, const char* area) {
  std::vector<TColorColumn> columns;
  if (xkv::Trim(xml).empty()) return columns;
  pugi::xml_document doc;
  if (!doc.load_string(xml.c_str())) throw xkv::EDatabaseError("The colour-manager XML does not parse");
  std::string path = std::string("//colormanager/") + area + "/component[@enable='Y']";
  for (const pugi::xpath_node& n : doc.select_nodes(path.c_str())) {
    TColorColumn column{n.node().attribute("name").value(), {}};
    for (pugi::xml_node c : n.node().children("condition")) {
      AnsiString spec;
      // Blank attributes are left out, and a semicolon is set only between parts: bkcolor 255, no
      // colorx and msg Late give "bkcolor=255;msg=Late".
      for (const char* key : {"bkcolor", "colorx", "msg"}) {
        AnsiString value = xkv::Trim(c.attribute(key).value());
        if (value.empty()) continue;
        if (!spec.empty()) spec += ';';
        spec.append(key).append("=").append(value);
      }
      column.Rules.push_back({c.attribute("value").value(), spec});
    }
    columns.push_back(std::move(column));
  }
  return columns;
}

// Reads the XML once per provider. loaded_ is set last, so a load that raised is tried again at
// the next call.
void TColorProvider::LoadColors() {
  if (loaded_) return;
  TSqlStatement st = Session().Writer().Prepare("SELECT NH003 FROM ADMNH WHERE NH001 = ?");
  st.BindText(1, xkv::UpperCase(Session().ProgramId()));
  // A program without a row in ADMNH gets an empty XML and so no colour columns; its colour select
  // then gives the keys alone.
  AnsiString xml = st.Step() ? st.Text(0) : AnsiString();
  head_ = ReadColorColumns(xml, "head");
  body_ = ReadColorColumns(xml, "body");
  loaded_ = true;
}

// Replaces the column list of the base select with the keys and one CASE per component, and keeps
// everything from its top-level FROM on. The colour rows thus come from the same joins and
// conditions as the document's rows.
AnsiString TColorProvider::ColorSelect(const AnsiString& base, const AnsiString& table,
                                       const std::vector<AnsiString>& keys, const std::vector<TColorColumn>& columns) {
  AnsiString list;
  for (const AnsiString& k : keys) list += (list.empty() ? "" : ", ") + QuoteName(table) + "." + QuoteName(k);
  for (const TColorColumn& c : columns) {
    AnsiString expression = "CASE";
    // The first condition that holds decides the colour, so the order of the rules counts. The
    // condition enters the text as SQL and is checked first; the spec enters as a quoted constant.
    for (const TColorRule& r : c.Rules) {
      CheckWhereText(r.Condition);
      expression += " WHEN (" + r.Condition + ") THEN " + Literal(r.Spec);
    }
    // A component without rules gets a constant empty text, because a CASE without any WHEN is a
    // syntax error.
    list += ", " + (c.Rules.empty() ? AnsiString("''") : expression + " ELSE '' END") + " AS " + QuoteName(c.Name);
  }
  return "SELECT " + list + " " + base.substr(FromClausePosition(base));
}

AnsiString TColorProvider::MasterSelect() {
  LoadColors();
  const TProgramTables& t = Session().Tables();
  return ColorSelect(t.MasterSelect, t.MasterTable, t.MasterKeys, head_);
}

AnsiString TColorProvider::DetailSelect() {
  LoadColors();
  const TProgramTables& t = Session().Tables();
  // The empty text tells Prepare and GetRecords that there are no detail rows to nest.
  return t.HasDetail() ? ColorSelect(t.DetailSelect, t.DetailTable, t.DetailKeys, body_) : AnsiString();
}

}  // namespace suite::appserver
