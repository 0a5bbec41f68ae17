// Base-data limits.
#include "suite/appserver/BaseLimits.h"

#include <map>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/SqlLexer.h"

namespace suite::appserver {
namespace {

using xkv::SameText;

// Answers which rows and values of an area's table a user may use, and checks rows about to be
// saved against the same limits. LimitedTable turns an area into a table name, and UserLimits
// gathers the permitted values of the user and the user's groups. BaseLimitedRecords joins these
// with the client's parsed key condition into one query with bound values, while SaveLimits hands
// them to Permits for a check in memory. Throughout, a row must satisfy each limiting column, and
// one permitted value is enough per column.
struct Term {
  const TColumnInfo* Column;
  Variant Value;
};

// Being noreturn, it lets callers go on without a branch, for instance using a column pointer
// right after its null check.
[[noreturn]] void BadCondition() {
  throw xkv::EDatabaseError("A key condition may only join [table.]column = value terms with AND");
}

Variant LiteralValue(const TSqlToken& t, bool negative) {
  if (t.Kind == stString) {
    // Drops the opening quote, or a one-character prefix together with the quote; pop_back then
    // removes the closing one.
    AnsiString inner = t.Text.substr(t.Text[0] == '\'' ? 1 : 2);
    inner.pop_back();
    AnsiString value;
    for (size_t i = 0; i < inner.size(); ++i) {
      value += inner[i];
      // A quote inside the literal is written twice, so its second half is skipped: 'O''Neil'
      // yields O'Neil.
      if (inner[i] == '\'') ++i;
    }
    if (negative) BadCondition();
    return Variant(value);
  }
  if (t.Kind != stNumber) BadCondition();
  return Variant(xkv::StrToFloat((negative ? "-" : "") + t.Text));
}

// Reads the condition left to right, one term per pass, and raises at the first token that does
// not fit. An empty text gives no terms and so no restriction.
std::vector<Term> ParseKeyCondition(const AnsiString& text, const TTableInfo& table) {
  std::vector<TSqlToken> tokens;
  for (const TSqlToken& t : TokenizeSql(text))
    if (t.Kind != stSpace) tokens.push_back(t);
  std::vector<Term> terms;
  size_t i = 0;
  while (i < tokens.size()) {
    // AND is demanded only between terms. A trailing AND fails at the length check below, since no
    // term follows it.
    if (!terms.empty()) {
      if (!tokens[i].IsWord("AND")) BadCondition();
      ++i;
    }
    if (i + 2 < tokens.size() && tokens[i + 1].Is(".")) {
      if (!SameText(tokens[i].Text, table.Name())) BadCondition();
      i += 2;
    }
    // Column, "=" and at least one value token must remain, which keeps the reads at i + 1 and i +
    // 2 in range.
    if (i + 2 >= tokens.size() || tokens[i].Kind != stWord || !tokens[i + 1].Is("=")) BadCondition();
    const TColumnInfo* column = table.Find(tokens[i].Text);
    if (!column) BadCondition();
    i += 2;
    // The sign is a token of its own: for "= - 5" i moves on to the 5, which becomes -5. A minus
    // at the very end raises.
    bool negative = tokens[i].Is("-");
    if (negative && ++i >= tokens.size()) BadCondition();
    terms.push_back({column, LiteralValue(tokens[i], negative)});
    ++i;
  }
  return terms;
}

// With string columns of sizes 4 and 3, the values "A1" and "7" give "A1  -7  ". Other column
// types, and values that already fill their size, go in unpadded.
AnsiString KeyText(const TSqlStatement& st, const std::vector<const TColumnInfo*>& keys) {
  AnsiString text;
  for (size_t k = 0; k < keys.size(); ++k) {
    AnsiString value = st.Text(static_cast<int>(k));
    if (keys[k]->Field.Type == xkv::ftString && static_cast<int>(value.size()) < keys[k]->Field.Size)
      value.append(static_cast<size_t>(keys[k]->Field.Size) - value.size(), ' ');
    text += (k ? "-" : "") + value;
  }
  return text;
}

// The area's table, '' when the area names none or the limits are off; raises for an unknown area.
AnsiString LimitedTable(TSession& session, const AnsiString& areaText, AnsiString& area) {
  session.RequireAccepted();
  // Also hands the normalized area back to the caller, which builds parameter names from it: "
  // h11" becomes "H11_", hence H11_TABLE and H11_KEY.
  area = xkv::UpperCase(xkv::Trim(areaText));
  if (area.find('_') == AnsiString::npos) area += "_";
  if (area != "H11_" && area != "D11_" && area != "F11_") throw xkv::EDatabaseError("Unknown area " + areaText);
  AnsiString tableName = xkv::Trim(session.Params().Get(area + "TABLE"));
  return session.Params().Get("BaseLimited") == "Y" ? tableName : AnsiString();
}

// The columns of the table that limit the user or a group of the user.
TColumnLimits UserLimits(TSession& session, const AnsiString& tableName) {
  // Permitted values of all holders add up per column: if the user may use A and a group B, both
  // are allowed. Upper-casing the column name keeps different spellings in one entry.
  std::map<AnsiString, std::vector<Variant>> limits;  // column -> permitted values
  std::vector<AnsiString> holders{session.UserId()};
  holders.insert(holders.end(), session.Groups().begin(), session.Groups().end());
  TSqlStatement st = session.Writer().Prepare("SELECT MI003, MI004 FROM ADMMI WHERE MI001 = ? AND MI002 = ?");
  for (const AnsiString& holder : holders) {
    // The statement is reused for each holder and has to be reset before new values are bound.
    st.Reset();
    st.BindText(1, holder);
    st.BindText(2, tableName);
    while (st.Step()) limits[xkv::UpperCase(st.Text(0))].push_back(Variant(st.Text(1)));
  }
  const TTableInfo& table = session.Table(tableName);
  TColumnLimits columns;
  for (auto& [column, permitted] : limits)
    if (const TColumnInfo* c = table.Find(column)) columns.emplace_back(c, std::move(permitted));
  return columns;
}

}  // namespace

Variant BaseLimitedRecords(TSession& session, const AnsiString& areaText, const AnsiString& keyCondition) {
  AnsiString area;
  AnsiString tableName = LimitedTable(session, areaText, area);
  if (tableName.empty()) return Variant::Null();
  const TColumnLimits limits = UserLimits(session, tableName);
  const TTableInfo& table = session.Table(tableName);
  std::vector<Term> terms = ParseKeyCondition(keyCondition, table);
  // The text and the values grow in step, because the placeholders are bound by position:
  // condition terms first, then the limits.
  AnsiString where;
  std::vector<Variant> values;
  for (const Term& t : terms) {
    where += " AND " + QuoteName(t.Column->Field.Name) + " = ?";
    values.push_back(t.Value);
  }
  for (const auto& [c, permitted] : limits) {
    where += " AND " + QuoteName(c->Field.Name) + " IN (";
    // Three values give "?, ?, ?". The list is never empty, as UserLimits creates a column's entry
    // only together with a value.
    for (size_t i = 0; i < permitted.size(); ++i) where += i ? ", ?" : "?";
    where += ")";
    values.insert(values.end(), permitted.begin(), permitted.end());
  }
  // Tested after the condition was parsed, so a malformed condition raises even for a user without
  // limits.
  if (limits.empty()) return Variant::Null();

  std::vector<const TColumnInfo*> keys;
  AnsiString list;
  for (AnsiString key : SplitList(session.Params().Get(area + "KEY"))) {
    // Key entries may carry a table prefix, which is cut off at the first dot: "T.K1" becomes
    // "K1".
    key = key.substr(key.find('.') == AnsiString::npos ? 0 : key.find('.') + 1);
    if (const TColumnInfo* c = table.Find(key)) {
      keys.push_back(c);
      list += (list.empty() ? "" : ", ") + QuoteName(c->Field.Name);
    }
  }
  if (keys.empty()) throw xkv::EDatabaseError("No key columns of " + tableName + " in " + area + "KEY");
  // The constant "1 = 1" lets every added part begin with AND, whether or not the client sent a
  // condition.
  TSqlStatement rows = session.Writer().Prepare("SELECT " + list + " FROM " + QuoteName(tableName) + " WHERE 1 = 1" + where);
  for (size_t i = 0; i < values.size(); ++i) rows.Bind(static_cast<int>(i) + 1, values[i]);
  std::vector<Variant> permitted;
  while (rows.Step()) permitted.push_back(Variant(KeyText(rows, keys)));
  return xkv::VarArrayOf({static_cast<int>(permitted.size()), xkv::VarArrayOf(permitted)});
}

Variant BaseLimitedValues(TSession& session, const AnsiString& areaText) {
  AnsiString area;
  AnsiString tableName = LimitedTable(session, areaText, area);
  if (tableName.empty()) return Variant::Null();
  std::vector<Variant> columns;
  for (const auto& [c, permitted] : UserLimits(session, tableName))
    columns.push_back(xkv::VarArrayOf({Variant(c->Field.Name), xkv::VarArrayOf(permitted)}));
  return columns.empty() ? Variant::Null() : xkv::VarArrayOf(columns);
}

// Without limiting columns the loop does not run and any row is permitted.
bool TSaveLimits::Permits(const std::function<AnsiString(const TColumnInfo&)>& textOf) const {
  for (const auto& [column, permitted] : Columns) {
    // Blanks are trimmed on both sides of the comparison, so "A1  " matches "A1"; letter case
    // still counts.
    AnsiString text = xkv::TrimRight(textOf(*column));
    bool found = false;
    for (const Variant& v : permitted) found = found || xkv::TrimRight(v.ToStr()) == text;
    if (!found) return false;
  }
  return true;
}

TSaveLimits SaveLimits(TSession& session, const AnsiString& table) {
  static const std::pair<const char*, const char*> kAreas[] = {{"H11", "200571"}, {"D11", "200573"}, {"F11", "200575"}};
  // The first area that names the table decides, even if the user turns out to have no limiting
  // columns there. With limits switched off each area yields an empty name and the result is
  // empty.
  for (const auto& [areaText, code] : kAreas) {
    AnsiString area;
    AnsiString tableName = LimitedTable(session, areaText, area);
    if (!tableName.empty() && SameText(tableName, table)) return {UserLimits(session, tableName), code};
  }
  return {};
}

}  // namespace suite::appserver
