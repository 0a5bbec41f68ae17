// Master rows with nested detail rows, read by a client condition.
#include "suite/appserver/QueryProvider.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/SqlLexer.h"
#include "suite/appserver/SqlRewriter.h"

namespace suite::appserver {
namespace {

// Whether the select text has a WHERE outside parentheses (the condition is then joined by AND).
bool HasTopLevelWhere(const AnsiString& select) {
  // Only a WHERE at depth 0 counts: in SELECT (SELECT X FROM B WHERE Y = 1) FROM A the word stands
  // at depth 1, and the caller must still begin with WHERE.
  int depth = 0;
  for (const TSqlToken& t : TokenizeSql(select)) {
    if (t.Is("(")) ++depth;
    if (t.Is(")")) --depth;
    if (depth == 0 && t.IsWord("WHERE")) return true;
  }
  return false;
}

// Names each column with its table, so a key that also occurs in a joined table is not ambiguous.
AnsiString Qualified(const AnsiString& table, const std::vector<AnsiString>& columns, const char* separator,
                     size_t count = AnsiString::npos) {
  AnsiString out;
  for (size_t i = 0; i < columns.size() && i < count; ++i) {
    if (i) out += separator;
    out += QuoteName(table) + "." + QuoteName(columns[i]);
  }
  return out;
}

// Interrupts the statements of one provider call that runs past the settings' QuerySeconds.
class DeadlineGuard {
public:
  // Covers preparing and stepping within one provider call. The destructor takes the deadline off
  // when the call raises as well.
  DeadlineGuard(TSqlDatabase& db, const TServerSettings& settings) : db_(db) { db_.ArmDeadline(settings.QuerySeconds); }
  ~DeadlineGuard() { db_.DisarmDeadline(); }

private:
  TSqlDatabase& db_;
};

}  // namespace

// Answers the offset of the top-level FROM by adding up the lengths of the tokens before it. This
// holds only while the tokens cover the text without gaps, blanks and comments included. A FROM
// inside a subquery of the column list is passed over.
size_t FromClausePosition(const AnsiString& select) {
  int depth = 0;
  size_t position = 0;
  for (const TSqlToken& t : TokenizeSql(select)) {
    if (t.Is("(")) ++depth;
    if (t.Is(")")) --depth;
    if (depth == 0 && t.IsWord("FROM")) return position;
    position += t.Text.size();
  }
  throw xkv::EDatabaseError("The select text has no FROM: " + select);
}

// Opens the read connection at first use and keeps it. guard_ is made here as well, so Reader must
// run before any use of guard_.
TSqlDatabase& TQueryProvider::Reader() {
  if (!reader_) {
    reader_ = session_.OpenReader();
    guard_ = std::make_unique<TSqlGuard>(*reader_);
    guard_->AllowTables(session_.ReadableTables());
  }
  return *reader_;
}

// Limits the rows to the session's company; a table without a COMPANY column gives an empty text,
// and the callers then add no condition.
AnsiString TQueryProvider::CompanyCondition(const AnsiString& table) {
  if (!session_.Table(table).Find("COMPANY")) return {};
  return QuoteName(table) + ".\"COMPANY\" = " + xkv::QuotedStr(session_.CompanyId());
}

// Appends the conditions, order and limit to the end of the program's select, which therefore must
// not bring an ORDER BY or LIMIT of its own.
AnsiString TQueryProvider::ComposeMaster(const AnsiString& where, const AnsiString& order, bool withOrder) {
  const TProgramTables& t = session_.Tables();
  AnsiString base = MasterSelect();
  AnsiString sql = base;
  bool hasWhere = HasTopLevelWhere(base);
  AnsiString company = CompanyCondition(t.MasterTable);
  if (!company.empty()) {
    sql += (hasWhere ? " AND " : " WHERE ") + company;
    hasWhere = true;
  }
  // The parentheses keep the client's condition one unit: without them, A = 1 OR B = 2 behind the
  // company condition would let in rows of other companies, as AND binds tighter than OR.
  if (!xkv::Trim(where).empty()) sql += (hasWhere ? " AND (" : " WHERE (") + where + ")";
  if (withOrder) {
    AnsiString keys = Qualified(t.MasterTable, t.MasterKeys, ", ");
    // The keys follow the client's order, so rows that tie in it are still sorted by key.
    sql += " ORDER BY " + (xkv::Trim(order).empty() ? keys : order + ", " + keys);
  }
  // This applies without the order as well, so RecordCount counts no more than TopRow rows. Zero
  // or less sets no limit.
  if (session_.TopRow > 0) sql += " LIMIT " + xkv::IntToStr(session_.TopRow);
  return RewriteSql(sql);
}

AnsiString TQueryProvider::ComposeDetail() {
  const TProgramTables& t = session_.Tables();
  AnsiString base = DetailSelect();
  AnsiString link;
  // Pairs the keys by position, so the detail keys must begin with the master's in the same order.
  // Two master keys give conditions on ?1 and ?2, which WriteDetailRows binds from LinkColumns.
  for (size_t i = 0; i < t.MasterKeys.size(); ++i)
    link += (i ? " AND " : "") + QuoteName(t.DetailTable) + "." + QuoteName(t.DetailKeys[i]) + " = ?" +
            xkv::IntToStr(static_cast<int>(i) + 1);
  AnsiString company = CompanyCondition(t.DetailTable);
  if (!company.empty()) link += " AND " + company;
  return RewriteSql(base + (HasTopLevelWhere(base) ? " AND " : " WHERE ") + link + " ORDER BY " +
                    Qualified(t.DetailTable, t.DetailKeys, ", "));
}

TQueryProvider::Query TQueryProvider::Prepare(const AnsiString& where, const AnsiString& order) {
  const TProgramTables& t = session_.Tables();
  if (t.MasterTable.empty())
    throw xkv::EDatabaseError("Program " + session_.ProgramId() + " has no master table (M11_TABLE)");
  Reader();
  Query q;
  q.Master = guard_->PrepareSelect(ComposeMaster(where, order, true));
  q.MasterFields = StatementFields(q.Master);
  // Without a detail select q.Detail stays invalid, and WriteRow and GetRecords go by that to
  // leave the nested field out.
  if (!DetailSelect().empty()) {
    q.Detail = guard_->PrepareSelect(ComposeDetail());
    q.DetailFields = StatementFields(q.Detail);
    // Finds where each master key stands in the result, so its value can be bound to the detail
    // select. The first column of that name, in any case, is taken; a select that leaves a key out
    // cannot be linked and raises.
    for (const AnsiString& key : t.MasterKeys) {
      int found = -1;
      for (size_t c = 0; c < q.MasterFields.size() && found < 0; ++c)
        if (xkv::SameText(q.MasterFields[c].Name, key)) found = static_cast<int>(c);
      if (found < 0) throw xkv::EDatabaseError("The master select has no key column " + key);
      q.LinkColumns.push_back(found);
    }
  }
  return q;
}

// Takes a new condition without delivering rows. Unassigned data means no condition and the key
// order; a one-element array gives the condition alone.
Variant TQueryProvider::DataRequest(const Variant& data) {
  session_.RequireAccepted();
  AnsiString where, order;
  if (!data.IsEmpty()) {
    if (!data.IsArray() || data.DimCount() != 1) throw xkv::EDatabaseError("Invalid data request: [WHERE, ORDER] expected");
    int low = data.LowBound(1);
    if (data.HighBound(1) >= low) where = data[low].ToStr();
    if (data.HighBound(1) >= low + 1) order = data[low + 1].ToStr();
  }
  CheckWhereText(where);
  CheckOrderText(order);
  DeadlineGuard deadline(Reader(), session_.Settings());
  // A trial run whose result is dropped: a condition the database cannot prepare raises here,
  // before where_ and order_ change, so the previous condition stays in force.
  Prepare(where, order);
  where_ = where;
  order_ = order;
  // Drops the running cursor, so the next GetRecords starts on the new condition even without
  // grReset.
  cursor_.reset();
  return {};
}

// q.Values is one buffer reused for master and detail rows to spare allocations. Its values must
// be written out before the next call, which clears it.
void TQueryProvider::WriteValues(const TSqlStatement& st, const std::vector<TPacketField>& fields, Query& q,
                                 xkv::TPacketRowsWriter& rows) {
  q.Values.clear();
  AppendPacketValues(st, fields, q.Values);
  for (const Variant& v : q.Values) rows.Value(v);
}

void TQueryProvider::WriteDetailRows(Query& q, xkv::TPacketRowsWriter& rows) {
  // SQLite accepts new bindings only on a statement that has been reset, so this comes before the
  // binding for each master row.
  q.Detail.Reset();
  for (size_t i = 0; i < q.LinkColumns.size(); ++i) q.Detail.BindColumn(static_cast<int>(i) + 1, q.Master, q.LinkColumns[i]);
  // The number of detail rows is known only after the last step, so the mark of this place goes to
  // EndRows together with the count.
  const size_t mark = rows.BeginRows();
  int count = 0;
  for (; q.Detail.Step(); ++count) {
    rows.BeginRow(static_cast<int>(q.DetailFields.size()));
    WriteValues(q.Detail, q.DetailFields, q, rows);
  }
  rows.EndRows(mark, count);
}

void TQueryProvider::WriteRow(Query& q, xkv::TPacketRowsWriter& rows) {
  const bool nested = q.Detail.Valid();
  // The nested rows count as one more field behind the master's columns, the same place FieldDefs
  // gives them in the metadata.
  rows.BeginRow(static_cast<int>(q.MasterFields.size()) + (nested ? 1 : 0));
  WriteValues(q.Master, q.MasterFields, q, rows);
  if (nested) WriteDetailRows(q, rows);
}

Variant TQueryProvider::GetRecords(int count, int& recsOut, int options, const AnsiString&, Variant&, Variant&) {
  recsOut = 0;
  // A session that is not accepted gets an empty packet here, where DataRequest raises.
  if (!session_.Accepted()) return xkv::DataPacket(Variant(), xkv::VarArrayOf({}), false);
  DeadlineGuard deadline(Reader(), session_.Settings());
  // The cursor lives across calls, so a client can fetch in portions; it is made anew on grReset
  // or when none is open.
  if ((options & xkv::grReset) || !cursor_) {
    cursor_ = std::make_unique<Query>(Prepare(where_, order_));
    // The master always stands one row ahead, so it is known without another call whether more
    // rows follow. Five rows fetched with count 2 come as 2, 2 and 1, with more set on the first
    // two packets.
    cursor_->Pending = cursor_->Master.Step();
  }
  Query& q = *cursor_;
  xkv::TPacketRowsWriter rows;
  const int cap = session_.Settings().QueryRows;
  while (q.Pending && (count < 0 || recsOut < count)) {
    // Delivered counts over all portions of the cursor, so small fetches do not get round the
    // limit. A result of exactly that many rows passes, as no row is pending then.
    if (q.Delivered == cap) {
      cursor_.reset();
      throw xkv::EDatabaseError("The condition selects more than " + xkv::IntToStr(cap) +
                                " rows; narrow it or set a row limit");
    }
    WriteRow(q, rows);
    ++recsOut;
    ++q.Delivered;
    q.Pending = q.Master.Step();
  }
  Variant fields;
  if (options & xkv::grMetaData)
    fields = q.Detail.Valid() ? FieldDefs(q.MasterFields, NestedName(), FieldDefs(q.DetailFields)) : FieldDefs(q.MasterFields);
  bool more = q.Pending;
  // Frees the statements once the last row is out. It must follow the building of the fields,
  // which still reads q, a reference into the cursor.
  if (!more) cursor_.reset();
  return xkv::DataPacket(fields, rows.Finish(recsOut), more);
}

// The default for providers that only read; TDocumentProvider overrides it.
Variant TQueryProvider::ApplyUpdates(const Variant&, int, int&, Variant&, const AnsiString&) {
  throw xkv::EDatabaseError("This provider is read-only");
}

int TQueryProvider::RecordCount() {
  if (!session_.Accepted()) return 0;
  DeadlineGuard deadline(Reader(), session_.Settings());
  // Counts over the same composed select that delivers the rows, with its company condition and
  // TopRow limit, but leaves out the sort, which would not change the number.
  TSqlStatement st = guard_->PrepareSelect("SELECT count(*) FROM (" + ComposeMaster(where_, order_, false) + ")");
  return st.Step() ? static_cast<int>(st.Integer(0)) : 0;
}

}  // namespace suite::appserver
