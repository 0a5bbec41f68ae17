// The host's read-only access to the company database.
#include "suite/appserver/HostDatabase.h"

#include <sqlite3.h>

#include <set>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/SqlGuard.h"
#include "suite/appserver/SqlRewriter.h"

namespace suite {

namespace {

using appserver::TSqlDatabase;
using appserver::TSqlStatement;

// A statement may run this long; a host answer holds at most this many rows.
constexpr double kSelectSeconds = 30;
// Bounds the memory of one answer, since Select collects all rows before it returns.
constexpr size_t kMaxRows = 100000;

}  // namespace

// The guard lets statements read the tables found here, SQLite's own left out. The list is read
// once, when the object is made.
THostDatabase::THostDatabase(const AnsiString& fileName)
    : db_(std::make_unique<TSqlDatabase>(fileName, TSqlDatabase::dmReadOnly)) {
  std::set<AnsiString> tables;
  TSqlStatement st = db_->Prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
  while (st.Step()) tables.insert(st.Text(0));
  guard_ = std::make_unique<appserver::TSqlGuard>(*db_);
  guard_->AllowTables(tables);
}

// Defined here because the header only declares the database and guard classes, and unique_ptr
// needs their full types to delete them.
THostDatabase::~THostDatabase() = default;

const AnsiString& THostDatabase::FileName() const { return db_->FileName(); }

Variant THostDatabase::Select(const AnsiString& sql, const std::vector<Variant>& params,
                              std::vector<AnsiString>* columns) {
  TSqlStatement st = guard_->PrepareSelect(sql);
  if (columns)
    for (int c = 0; c < st.ColumnCount(); ++c) columns->push_back(st.ColumnName(c));
  // SQLite answers the highest parameter number, so ?1 used twice counts once. Surplus values are
  // ignored, and a parameter without a value stays unbound, which SQLite reads as NULL.
  int count = sqlite3_bind_parameter_count(st.Handle());
  for (int i = 0; i < count && i < static_cast<int>(params.size()); ++i) st.Bind(i + 1, params[i]);
  std::vector<Variant> rows;
  // The deadline belongs to the connection, not to the statement, so it must be taken off on both
  // ways out, or it would still stand for the next statement.
  db_->ArmDeadline(kSelectSeconds);
  try {
    while (st.Step()) {
      // Tested before the row is added: an answer of exactly 100000 rows passes, and the next row
      // raises.
      if (rows.size() == kMaxRows)
        throw xkv::EDatabaseError("The answer has more than " + xkv::IntToStr(kMaxRows) + " rows");
      std::vector<Variant> row;
      for (int c = 0; c < st.ColumnCount(); ++c) row.push_back(st.Value(c));
      rows.push_back(xkv::VarArrayOf(row));
    }
  } catch (...) {
    db_->DisarmDeadline();
    throw;
  }
  db_->DisarmDeadline();
  // Callers tell "nothing found" by IsEmpty, as FindLookup does, and not by an array of length
  // zero.
  return rows.empty() ? Variant() : xkv::VarArrayOf(rows);
}

Variant THostDatabase::SelectClient(const AnsiString& sql, const std::vector<Variant>& params,
                                   std::vector<AnsiString>* columns) {
  return Select(appserver::RewriteSql(sql), params, columns);
}

// The index counts from the low bound whatever that is: with bounds 1 to 3, i = 2 gives element 3,
// and i = 3 gives Unassigned.
Variant ItemOf(const Variant& array, int i) {
  return array.IsArray() && i >= 0 && array.LowBound(1) + i <= array.HighBound(1) ? array[array.LowBound(1) + i]
                                                                                   : Variant();
}

// A value that is no array becomes a list of one, an Unassigned value included; an empty array
// gives an empty list.
std::vector<Variant> ParamList(const Variant& params) {
  if (!params.IsArray()) return {params};
  std::vector<Variant> out;
  for (int i = params.LowBound(1); i <= params.HighBound(1); ++i) out.push_back(params[i]);
  return out;
}

}  // namespace suite
