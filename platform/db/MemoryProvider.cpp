// The in-memory provider.
#include "platform/db/MemoryProvider.h"

#include <algorithm>

#include "platform/db/PacketRows.h"
#include "platform/db/WireFormat.h"
#include "platform/rtl/Exceptions.h"

namespace xkv {

// Serves rows in packets and applies deltas to them, holding the rows as one run of encoded bytes
// with a list of end offsets. Reading copies byte ranges out of that run and moves a cursor, so
// consecutive GetRecords calls continue where the last one ended. Updating takes the slower way:
// the rows are decoded into Row trees, changed there by Apply, turned back into variants and
// encoded again by Keep. ReadRows and RowVariant are the two directions of that conversion and
// must agree on the layout.
TMemoryProvider::TMemoryProvider(const Variant& fields, const Variant& rows)
    : layout_(TLayout::FromPacket(fields)), fields_(fields) {
  // The result is dropped on purpose: the call is made for its checks, which throw on a malformed
  // row before anything is kept.
  ReadRows(*layout_, rows);
  if (!rows.IsEmpty()) Keep(rows.Elements());
}

// Replaces the whole store. Rows of 30 and 45 bytes leave the ends 30 and 75. The cursor next_ is
// not touched here.
void TMemoryProvider::Keep(std::span<const Variant> rows) {
  encoded_.clear();
  rowEnds_.clear();
  rowEnds_.reserve(rows.size());
  for (const Variant& row : rows) {
    EncodeVariant(row, encoded_);
    rowEnds_.push_back(encoded_.size());
  }
}

// A row starts where the one before it ends. The row count itself is a valid argument and gives
// the total size, which lets callers cut half-open ranges: with ends 30 and 75, RowStart(2) is 75.
size_t TMemoryProvider::RowStart(size_t row) const { return row == 0 ? 0 : rowEnds_[row - 1]; }

// Calls itself for nested columns. Values has a slot for every column, but a nested column leaves
// its slot unassigned and puts its rows in Nested, indexed by ordinal and not by column.
std::vector<TMemoryProvider::Row> TMemoryProvider::ReadRows(const TLayout& layout, const Variant& rows) {
  std::vector<Row> out;
  for (int i = 0, n = ProtocolCount(rows, "rows"); i < n; ++i) {
    const Variant& v = ProtocolPart(rows, i, "rows");
    if (ProtocolCount(v, "row") != layout.Count()) throw EDatabaseError("Invalid data packet row");
    Row row;
    row.Values.resize(layout.Count());
    row.Nested.resize(layout.NestedCount());
    for (int c = 0; c < layout.Count(); ++c) {
      const Variant& value = ProtocolPart(v, c, "row");
      int ordinal = layout.NestedOrdinal(c);
      if (ordinal < 0) row.Values[c] = value;
      else row.Nested[ordinal] = ReadRows(*layout.Columns()[c].Nested, value);
    }
    out.push_back(std::move(row));
  }
  return out;
}

// The reverse of ReadRows: nested rows go back to the position of their column, so the result
// again has one value per column.
Variant TMemoryProvider::RowVariant(const TLayout& layout, const Row& row) {
  std::vector<Variant> values;
  values.reserve(layout.Count());
  for (int c = 0; c < layout.Count(); ++c) {
    int ordinal = layout.NestedOrdinal(c);
    if (ordinal < 0) {
      values.push_back(row.Values[c]);
      continue;
    }
    const TLayout& nested = *layout.Columns()[c].Nested;
    std::vector<Variant> lines;
    lines.reserve(row.Nested[ordinal].size());
    for (const Row& line : row.Nested[ordinal]) lines.push_back(RowVariant(nested, line));
    values.push_back(VarArrayOf(std::move(lines)));
  }
  return VarArrayOf(std::move(values));
}

// A negative count asks for all remaining rows. With 5 rows and a count of 2, successive calls
// give rows 0-1, 2-3 and 4, and the last argument of DataPacket is true, true, then false.
Variant TMemoryProvider::GetRecords(int count, int& recsOut, int options, const AnsiString&, Variant&, Variant&) {
  if (options & grReset) next_ = 0;
  const size_t total = rowEnds_.size();
  // An update may have left fewer rows than the cursor has already passed, so it is clamped before
  // use.
  const size_t first = std::min(next_, total);
  const size_t end = count < 0 ? total : std::min(total, first + static_cast<size_t>(count));
  TPacketRowsWriter rows;
  rows.AppendEncoded(std::string_view(encoded_).substr(RowStart(first), RowStart(end) - RowStart(first)));
  next_ = end;
  recsOut = static_cast<int>(end - first);
  return DataPacket((options & grMetaData) ? fields_ : Unassigned, rows.Finish(recsOut), next_ < total);
}

// Adds the array header that the stored bytes lack, then decodes, so that ReadRows can walk the
// result as arrays.
Variant TMemoryProvider::Rows() const {
  TPacketRowsWriter rows;
  rows.AppendEncoded(encoded_);
  return DecodePacketRows(rows.Finish(static_cast<int>(rowEnds_.size())));
}

Variant TMemoryProvider::DataRequest(const Variant& data) {
  request_ = data;
  return {};
}

// One application of a delta: the errors so far and whether MaxErrors stopped it.
struct TMemoryProvider::Apply {
  TMemoryProvider& Provider;
  int MaxErrors;
  std::vector<Variant> Errors;
  bool Stopped = false;

  void Fail(const std::vector<int>& path, const AnsiString& message, const char* context) {
    Errors.push_back(UpdateError(path, message, 1, context));
    // A negative MaxErrors never stops; 0 stops at the first error and 2 at the third.
    if (MaxErrors >= 0 && static_cast<int>(Errors.size()) > MaxErrors) Stopped = true;
  }

  // Scans from the start and takes the first match, so among identical rows the earliest is the
  // one changed. Nested columns are not compared. Answers -1 when nothing matches.
  static int Find(const std::vector<Row>& rows, const TLayout& layout, const Variant& old) {
    for (size_t i = 0; i < rows.size(); ++i) {
      bool match = true;
      for (int c = 0; c < layout.Count() && match; ++c) {
        if (layout.NestedOrdinal(c) >= 0) continue;
        const Variant& a = rows[i].Values[c];
        const Variant& b = ProtocolPart(old, c, "old values");
        // Two nulls match and a null matches no value, so == is reached with two non-null values.
        match = a.IsNull() || b.IsNull() ? a.IsNull() == b.IsNull() : a == b;
      }
      if (match) return static_cast<int>(i);
    }
    return -1;
  }

  // Applies the nested deltas held in a change's new values to a row's detail lists.
  void Nested(Row& row, const TLayout& layout, const Variant& values, const std::vector<int>& path) {
    for (int c = 0; c < layout.Count() && !Stopped; ++c) {
      int ordinal = layout.NestedOrdinal(c);
      if (ordinal < 0) continue;
      const Variant& delta = ProtocolPart(values, c, "new values");
      // Unassigned means that this detail list has no changes.
      if (delta.IsEmpty()) continue;
      std::vector<int> sub = path;
      // Paths alternate change index and column: {0, 3, 1} is the second change in column 3 of the
      // first change.
      sub.push_back(c);
      Level(row.Nested[ordinal], *layout.Columns()[c].Nested, delta, sub);
    }
  }

  void Level(std::vector<Row>& rows, const TLayout& layout, const Variant& delta, const std::vector<int>& path) {
    for (int i = 0, n = ProtocolCount(delta, "delta"); i < n && !Stopped; ++i) {
      const Variant& change = ProtocolPart(delta, i, "delta");
      auto kind = static_cast<TUpdateKind>(ProtocolPart(change, chKind, "change").AsInteger());
      const Variant& old = ProtocolPart(change, chOld, "change");
      const Variant& values = ProtocolPart(change, chNew, "change");
      std::vector<int> at = path;
      at.push_back(i);
      const char* context = kind == ukInsert ? "INSERT" : kind == ukDelete ? "DELETE" : "UPDATE";
      // Asked before the row is touched; a refused change is skipped together with its nested
      // changes.
      AnsiString refusal = Provider.Refuse ? Provider.Refuse(change, at) : AnsiString();
      if (!refusal.empty()) {
        Fail(at, refusal, context);
        continue;
      }
      if (kind == ukInsert) {
        Row row;
        row.Values.resize(layout.Count(), NullVariant);
        row.Nested.resize(layout.NestedCount());
        for (int c = 0; c < layout.Count(); ++c)
          if (layout.NestedOrdinal(c) < 0) row.Values[c] = ProtocolPart(values, c, "new values");
        rows.push_back(std::move(row));
        // The master has to be in the list first, since its detail rows are added to the stored
        // copy.
        Nested(rows.back(), layout, values, at);
        continue;
      }
      int index = Find(rows, layout, old);
      if (index < 0) {
        Fail(at, "Record not found or changed by another user", context);
        continue;
      }
      if (kind == ukDelete) {
        size_t before = Errors.size();
        Nested(rows[index], layout, values, at);
        // The master goes only if its nested changes added no error; otherwise it stays, with the
        // details that did succeed already applied.
        if (Errors.size() == before) rows.erase(rows.begin() + index);
        continue;
      }
      for (int c = 0; c < layout.Count(); ++c) {
        const Variant& v = ProtocolPart(values, c, "new values");
        // Unassigned means the column was not changed, whereas Null is a real new value and is
        // written.
        if (layout.NestedOrdinal(c) < 0 && !v.IsEmpty()) rows[index].Values[c] = v;
      }
      Nested(rows[index], layout, values, at);
    }
  }
};

Variant TMemoryProvider::ApplyUpdates(const Variant& delta, int maxErrors, int& errorCount, Variant&,
                                      const AnsiString&) {
  lastDelta_ = delta;
  // Changes are made to a decoded copy, so stopping early leaves the stored rows as they were.
  std::vector<Row> rows = ReadRows(*layout_, Rows());
  Apply apply{*this, maxErrors, {}};
  apply.Level(rows, *layout_, delta, {});
  errorCount = static_cast<int>(apply.Errors.size());
  // Below the limit the successful changes are kept even though errors are returned.
  if (!apply.Stopped) {
    std::vector<Variant> kept;
    kept.reserve(rows.size());
    for (const Row& row : rows) kept.push_back(RowVariant(*layout_, row));
    Keep(kept);
  }
  return VarArrayOf(apply.Errors);
}

}  // namespace xkv
