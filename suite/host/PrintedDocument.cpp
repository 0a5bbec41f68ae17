// Rendering a document as plain text.
#include "suite/host/PrintedDocument.h"

#include <regex>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace suite {

namespace {

// Builds the plain text of one document from tables that are named in the database itself.
// RenderDocument finds the program behind the print program, reads its table and key names through
// Parameter and Names, and selects the master row and then the detail lines with conditions from
// KeyCondition. Both queries share one parameter list, company first and key values after it.
// Every refusal goes through Fail, which raises EOleException under the server's name.
constexpr const char* kServerName = "VantorWorkCenter.Manager";

[[noreturn]] void Fail(const AnsiString& reason) { throw xkv::EOleException(reason, 0, kServerName); }

// The program's server parameter, '' when it has none.
AnsiString Parameter(THostDatabase& db, const AnsiString& program, const char* name) {
  Variant rows = db.Select("SELECT MS004 FROM ADMMS WHERE MS001 = ?1 AND MS002 = '' AND MS003 = ?2", {program, name});
  // A missing row and a blank value both come back as '', so callers treat them alike as not
  // configured.
  return rows.IsEmpty() ? AnsiString() : xkv::Trim(rows[0][0].ToStr());
}

// Names of a configured list ("A,B"); each must be a plain identifier, as SQL takes it.
std::vector<AnsiString> Names(const AnsiString& list, const char* what) {
  static const std::regex kIdentifier("[A-Za-z_][A-Za-z0-9_]*");
  std::vector<AnsiString> names;
  size_t start = 0;
  // Running while start <= size gives an empty list one empty name, which the identifier test
  // refuses, so a result always has at least one element. "A,B" gives A and B; "A," is refused for
  // its empty second name.
  for (size_t comma; start <= list.size(); start = comma + 1) {
    comma = list.find(',', start);
    if (comma == AnsiString::npos) comma = list.size();
    AnsiString name = xkv::Trim(list.substr(start, comma - start));
    // These names are joined into SQL text, where table and column names cannot be bound as
    // parameters, so the whole name has to match.
    if (!std::regex_match(name, kIdentifier)) Fail(AnsiString("The ") + what + " \"" + list + "\" is not configured");
    names.push_back(name);
  }
  return names;
}

// The key condition over the first count names, bound to ?2, ?3, ... (?1 is the company).
AnsiString KeyCondition(const std::vector<AnsiString>& names, size_t count) {
  AnsiString where = "COMPANY = ?1";
  // Two names TA001 and TA002 give "COMPANY = ?1 AND TA001 = ?2 AND TA002 = ?3".
  for (size_t i = 0; i < count; ++i) where += " AND " + names[i] + " = ?" + xkv::IntToStr(static_cast<int>(i + 2));
  return where;
}

// "NAME=value" of the row's filled columns, blanks between.
AnsiString Pairs(const std::vector<AnsiString>& columns, const Variant& row) {
  AnsiString text;
  for (size_t c = 0; c < columns.size(); ++c) {
    AnsiString value = xkv::Trim(row[static_cast<int>(c)].ToStr());
    if (!value.empty()) text += (text.empty() ? "" : " ") + columns[c] + "=" + value;
  }
  return text;
}

}  // namespace

TPrintedDocument RenderDocument(THostDatabase& db, const AnsiString& company, const AnsiString& printProgram,
                                const std::vector<Variant>& keys) {
  // Several programs may share a print program; the order makes the choice stable, the lowest
  // MB001.
  Variant programs = db.Select("SELECT MB001, MB002 FROM ADMMB WHERE MB003 = ?1 ORDER BY MB001", {printProgram});
  if (programs.IsEmpty()) Fail("The print program " + printProgram + " prints no program");
  TPrintedDocument doc{programs[0][0].ToStr(), {}};
  std::vector<AnsiString> masterTable = Names(Parameter(db, doc.Program, "M11_TABLE"), "master table");
  std::vector<AnsiString> masterKeys = Names(Parameter(db, doc.Program, "M11_KEY"), "master key");
  // KeyCondition takes one name for each key value, so the counts must agree before any SQL is
  // built.
  if (keys.size() != masterKeys.size())
    Fail("A document of " + doc.Program + " has " + xkv::IntToStr(static_cast<int>(masterKeys.size())) + " key values");
  // The order is fixed by KeyCondition: the company is ?1 and the keys follow from ?2.
  std::vector<Variant> params = {company};
  params.insert(params.end(), keys.begin(), keys.end());
  std::vector<AnsiString> columns;
  Variant master = db.Select("SELECT * FROM " + masterTable[0] + " WHERE " + KeyCondition(masterKeys, keys.size()),
                             params, &columns);
  AnsiString keyText;
  for (const Variant& k : keys) keyText += (keyText.empty() ? "" : "||") + k.ToStr();
  if (master.IsEmpty()) Fail("The document " + keyText + " of " + doc.Program + " does not exist");
  doc.Lines.push_back(programs[0][1].ToStr() + " (" + doc.Program + ") " + keyText);
  for (size_t c = 0; c < columns.size(); ++c) {
    AnsiString value = xkv::Trim(master[0][static_cast<int>(c)].ToStr());
    if (!value.empty()) doc.Lines.push_back(columns[c] + ": " + value);
  }
  AnsiString detailTable = Parameter(db, doc.Program, "D11_TABLE");
  // A program without a detail table is complete with its master lines.
  if (detailTable.empty()) return doc;
  std::vector<AnsiString> detailKeys = Names(Parameter(db, doc.Program, "D11_KEY"), "detail key");
  // The detail key may be longer than the master key. With two key values and three detail names,
  // the first two select the lines and the third, the last name, sorts them.
  if (detailKeys.size() < keys.size()) Fail("The detail key of " + doc.Program + " is not configured");
  std::vector<AnsiString> lineColumns;
  Variant lines = db.Select("SELECT * FROM " + Names(detailTable, "detail table")[0] + " WHERE " +
                                KeyCondition(detailKeys, keys.size()) + " ORDER BY " + detailKeys.back(),
                            params, &lineColumns);
  // A master without detail lines is valid; the empty test keeps HighBound from being asked of an
  // empty result.
  for (int i = 0; !lines.IsEmpty() && i <= lines.HighBound(1); ++i)
    doc.Lines.push_back("  " + Pairs(lineColumns, lines[i]));
  return doc;
}

}  // namespace suite
