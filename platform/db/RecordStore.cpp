// The in-memory records of client data sets and the change log kept in them.
#include "platform/db/RecordStore.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/db/PacketRows.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

// Turns data packets into in-memory records, tracks the edits made to them and turns those edits
// back into a delta. AppendPacketRows builds records shaped by a TLayout and puts them in a list
// ordered by Rank. MarkModified and MarkDeleted keep the values as read, set the status and log
// the record in its list and in the lists that own it. BuildDelta follows those logs and fills a
// tree of nodes parallel to the delta, which FindDeltaNode and MergeApplied use to take in the
// server's answer. Status changes go through SetStatus or need a recount, since Changes counts
// them.
TLayout::TLayout(std::vector<TColumnDef> columns) : columns_(std::move(columns)) {
  for (const TColumnDef& c : columns_) nestedOrdinal_.push_back(c.DataType == ftDataSet ? nestedCount_++ : -1);
}

// Recurses for data-set columns, so a layout owns the layouts of its detail levels. Empty
// definitions give a layout without columns.
std::shared_ptr<const TLayout> TLayout::FromPacket(const Variant& fields) {
  std::vector<TColumnDef> columns;
  int n = ProtocolCount(fields, "field definitions");
  for (int i = 0; i < n; ++i) {
    const Variant& def = ProtocolPart(fields, i, "field definitions");
    TColumnDef c;
    c.Name = ProtocolPart(def, fdName, "field definition").AsString();
    int type = ProtocolPart(def, fdType, "field definition").AsInteger();
    // The range is checked on the int, before the cast, so that only numbers from ftUnknown to
    // ftGuid become a TFieldType.
    if (type < ftUnknown || type > ftGuid) throw EDatabaseError("Invalid field type in field definition " + c.Name);
    c.DataType = static_cast<TFieldType>(type);
    c.Size = ProtocolPart(def, fdSize, "field definition").AsInteger();
    c.Required = ProtocolPart(def, fdRequired, "field definition").AsBoolean();
    if (c.DataType == ftDataSet) c.Nested = FromPacket(ProtocolPart(def, fdNested, "field definition"));
    columns.push_back(std::move(c));
  }
  return std::make_shared<const TLayout>(std::move(columns));
}

Variant TLayout::ToPacket() const {
  std::vector<Variant> defs;
  for (const TColumnDef& c : columns_)
    defs.push_back(PacketFieldDef(c.Name, c.DataType, c.Size, c.Required, c.Nested ? c.Nested->ToPacket() : Unassigned));
  return VarArrayOf(defs);
}

int TLayout::IndexOf(const AnsiString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(columns_[i].Name, name)) return i;
  return -1;
}

// ---- TRecord

void TRecord::CheckShape(int columns, int nested) {
  if (columns > UINT16_MAX || nested > UINT8_MAX) throw EDatabaseError("Too many columns in a record");
}

// A record is one block: the TRecord, then its column values, then the pointers to its detail
// lists. Create, CreateIn and ReleaseWeak must agree on this size, because slab addresses are
// computed from it.
std::size_t TRecord::Bytes(int columns, int nested) {
  return sizeof(TRecord) + columns * sizeof(TStoredValue) + nested * sizeof(std::shared_ptr<TRecordList>);
}

TRecordPtr TRecord::Construct(void* at, int columns, int nested, std::uint32_t slot) {
  auto* r = new (at) TRecord(columns, nested, slot);
  std::uninitialized_value_construct_n(r->ColumnData(), columns);
  std::uninitialized_value_construct_n(r->NestedData(), nested);
  return TRecordPtr(r);
}

TRecordPtr TRecord::Create(int columns, int nested) {
  CheckShape(columns, nested);
  return Construct(::operator new(Bytes(columns, nested)), columns, nested, kAlone);
}

TRecordSlab* TRecord::CreateSlab(int columns, int nested, std::size_t count) {
  CheckShape(columns, nested);
  // Slot numbers stay below kAlone, the mark of a record that has a block of its own.
  if (count >= kAlone) throw EDatabaseError("Too many records in a packet");
  // Live starts at 1 for the batch that fills the slab, so the slab outlasts records released
  // while the batch is still at work; the batch's destructor gives that count back.
  return new (::operator new(sizeof(TRecordSlab) + count * Bytes(columns, nested))) TRecordSlab{1};
}

TRecordPtr TRecord::CreateIn(TRecordSlab& slab, std::uint32_t slot, int columns, int nested) {
  void* at = reinterpret_cast<char*>(&slab) + sizeof(TRecordSlab) + slot * Bytes(columns, nested);
  ++slab.Live;
  return Construct(at, columns, nested, slot);
}

// Live counts the record blocks still in use plus the batch. One surviving record, or a weak
// reference to it, therefore keeps the memory of the whole slab.
void TRecord::ReleaseSlab(TRecordSlab& slab) noexcept {
  if (--slab.Live == 0) ::operator delete(&slab);
}

namespace {
const TStoredValue kNullValue;
}

// Slots beyond the columns are calculated values, kept in Extra only once written. Reading one
// that was never written answers Null and allocates nothing.
const TStoredValue& TRecord::Slot(size_t slot) const {
  if (slot < columns_) return ColumnData()[slot];
  slot -= columns_;
  return extra_ && slot < extra_->Calculated.size() ? extra_->Calculated[slot] : kNullValue;
}

TStoredValue& TRecord::MutableSlot(size_t slot) {
  if (slot < columns_) return ColumnData()[slot];
  TStoredValues& calculated = MakeExtra().Calculated;
  slot -= columns_;
  // Grows only as far as the slot asked for: with 5 columns, slot 7 is calculated value 2, so the
  // list becomes 3 long.
  if (slot >= calculated.size()) calculated.resize(slot + 1);
  return calculated[slot];
}

// Without a kept original the current columns are the values as read, so callers that need to know
// the difference ask HasOriginal first.
std::span<const TStoredValue> TRecord::Original() const {
  if (HasOriginal()) return extra_->Original;
  return Columns();
}

void TRecord::KeepOriginal(std::span<const TStoredValue> values) {
  Extra& extra = MakeExtra();
  extra.Original.assign(values.begin(), values.end());
  extra.HasOriginal = true;
}

void TRecord::DropOriginal() {
  if (!extra_) return;
  // Extra also holds the calculated values, so it goes as a whole only when there are none;
  // otherwise just the original is emptied.
  if (extra_->Calculated.empty()) {
    extra_.reset();
    return;
  }
  extra_->Original = TStoredValues();
  extra_->HasOriginal = false;
}

TRecord::Extra& TRecord::MakeExtra() {
  if (!extra_) extra_ = std::make_unique<Extra>();
  return *extra_;
}

void TRecord::Release() noexcept {
  if (--refs_) return;
  // The detail lists point back here while they go, so the block stays until they are gone.
  ++weakRefs_;
  DestroyContents();
  ReleaseWeak();
}

void TRecord::ReleaseWeak() noexcept {
  // The block goes only when neither strong nor weak references are left, whichever kind ends
  // last.
  if (--weakRefs_ || refs_) return;
  // Slot and size are read before the destructor runs, since the members are gone after it and the
  // address of the slab is worked out from them.
  const std::uint32_t slot = slot_;
  const std::size_t bytes = Bytes(columns_, nested_);
  this->~TRecord();
  if (slot == kAlone) return ::operator delete(this);
  // Reverses the address sum of CreateIn: slot 3 of 200-byte records lies 600 bytes plus the slab
  // header past the start of the slab.
  ReleaseSlab(*reinterpret_cast<TRecordSlab*>(reinterpret_cast<char*>(this) - slot * bytes - sizeof(TRecordSlab)));
}

void TRecord::DestroyContents() noexcept {
  std::destroy_n(NestedData(), nested_);
  std::destroy_n(ColumnData(), columns_);
  extra_.reset();
}

// ---- Records and lists

namespace {

// Gives a new record its empty detail lists.
void MakeDetailLists(const TLayout& layout, TRecord& r) {
  // Lists are made in column order, so their positions match TLayout::NestedOrdinal. That needs a
  // Nested layout on each ftDataSet column, as FromPacket sets it.
  std::span<std::shared_ptr<TRecordList>> nested = r.Nested();
  for (const TColumnDef& c : layout.Columns())
    if (c.Nested) {
      auto list = std::make_shared<TRecordList>();
      list->Layout = c.Nested;
      nested.front() = std::move(list);
      nested = nested.subspan(1);
    }
}

}  // namespace

TRecordPtr NewRecord(const std::shared_ptr<const TLayout>& layout) {
  TRecordPtr r = TRecord::Create(layout->Count(), layout->NestedCount());
  MakeDetailLists(*layout, *r);
  return r;
}

TRecordBatch::TRecordBatch(const TLayout& layout, std::size_t count)
    : layout_(layout), count_(count), slab_(TRecord::CreateSlab(layout.Count(), layout.NestedCount(), count)) {}

// Gives up the batch's own count; the slab stays until its records are gone too.
TRecordBatch::~TRecordBatch() { TRecord::ReleaseSlab(*slab_); }

TRecordPtr TRecordBatch::Next() {
  if (made_ >= count_) throw EDatabaseError("Record batch is full");
  TRecordPtr r = TRecord::CreateIn(*slab_, made_++, layout_.Count(), layout_.NestedCount());
  MakeDetailLists(layout_, *r);
  return r;
}

namespace {

// Ranks of appended records step by kRankStep; a list out of room gets its ranks spread again over
// the lower half of the range, leaving the upper half to appends.
constexpr std::uint64_t kRankStep = std::uint64_t(1) << 32;
// Half of the 64-bit range, which Rerank divides among the records.
constexpr std::uint64_t kRankSpan = std::uint64_t(1) << 63;

// Needs Items in their final order. Three records get a step of 2^63 / 4 = 2^61 and so the ranks
// 2^61, 2^62 and 3 * 2^61, which leaves an equal gap before, between and after them.
void Rerank(TRecordList& list) {
  std::uint64_t step = kRankSpan / (list.Items.size() + 1);
  std::uint64_t rank = 0;
  for (const auto& r : list.Items) r->Rank = rank += step;
}

bool ByRank(const TRecordPtr& r, std::uint64_t rank) { return r->Rank < rank; }

// The position of a record in its list, or the end.
std::vector<TRecordPtr>::iterator Find(TRecordList& list, const TRecord& record) {
  // The binary search relies on ranks that rise through Items. The pointer comparison after it
  // turns away a record that is not in this list but whose rank happens to fall among its ranks.
  auto it = std::lower_bound(list.Items.begin(), list.Items.end(), record.Rank, ByRank);
  return it != list.Items.end() && it->get() == &record ? it : list.Items.end();
}

// Changes counts the records in the list whose status is not rsUnmodified. The difference of the
// two tests gives +1 for unmodified to modified, 0 for modified to deleted and -1 on the way back.
void SetStatus(TRecordList& list, TRecord& record, TRecordStatus status) {
  list.Changes += (status != rsUnmodified) - (record.Status != rsUnmodified);
  record.Status = status;
}

// Makes the record a member of the list: counts a change it brings along and points its detail
// lists at it and at the list, which is the way LogChange climbs. It must run once per entry into
// a list, or Changes counts the record twice.
void Adopt(const std::shared_ptr<TRecordList>& list, const TRecordPtr& record) {
  record->Removed = false;
  if (record->Status != rsUnmodified) ++list->Changes;
  for (const auto& nested : record->Nested()) {
    nested->Owner = TRecordWeakPtr(record.get());
    nested->OwnerList = list;
  }
}

// A record is worth keeping in the log while it or its details hold a change or an error to clear.
bool Pending(const TRecord& record);

// Calls Pending, which prunes the detail logs in turn, so a master whose details have nothing left
// drops out in the same pass.
void PruneLog(TRecordList& list) {
  std::erase_if(list.Log, [](const TRecordPtr& r) {
    if (Pending(*r)) return false;
    r->InLog = false;
    return true;
  });
  // The next pass waits until the log has doubled, and comes at 64 entries at the earliest: 100
  // entries kept means pruning again at 200. The cost per logged change thus stays constant on
  // average.
  list.PruneAt = std::max<size_t>(64, list.Log.size() * 2);
}

bool Pending(const TRecord& record) {
  if (record.Removed) return false;
  if (record.Status != rsUnmodified || record.PreviousError) return true;
  bool details = false;
  for (const auto& nested : record.Nested()) {
    // Each detail log is pruned even after one was found to hold a change; only then does an empty
    // log mean that there is nothing below.
    PruneLog(*nested);
    details = details || !nested->Log.empty();
  }
  return details;
}

}  // namespace

void AppendRecord(const std::shared_ptr<TRecordList>& list, const TRecordPtr& record) {
  Adopt(list, record);
  std::uint64_t last = list->Items.empty() ? 0 : list->Items.back()->Rank;
  list->Items.push_back(record);
  // The record is already in Items, so Rerank gives it a rank along with the others. This is the
  // case where adding kRankStep would overflow.
  if (last > UINT64_MAX - kRankStep) Rerank(*list);
  else record->Rank = last + kRankStep;
}

void InsertRecord(const std::shared_ptr<TRecordList>& list, const TRecordPtr& record,
                  const TRecord* before) {
  auto at = before ? Find(*list, *before) : list->Items.end();
  // A null `before`, or one that is not in the list, means append. AppendRecord adopts the record
  // itself, hence the return ahead of the Adopt below.
  if (at == list->Items.end()) return AppendRecord(list, record);
  Adopt(list, record);
  std::uint64_t low = at == list->Items.begin() ? 0 : (*(at - 1))->Rank;
  std::uint64_t high = (*at)->Rank;
  at = list->Items.insert(at, record);
  // Between 0 and 2^32 the new rank is 2^31. With neighbours 8 and 9 no whole number lies between,
  // so the entire list gets new ranks.
  if (high - low < 2) Rerank(*list);
  else record->Rank = low + (high - low) / 2;
}

// The record is still used after its entry is erased, so the caller must hold a reference to it.
// Its log entry stays behind; readers of the log skip it by Removed until PruneLog or DrainLog
// drops it.
void RemoveRecord(TRecordList& list, TRecord& record) {
  auto it = Find(list, record);
  if (it != list.Items.end()) {
    list.Items.erase(it);
    if (record.Status != rsUnmodified) --list.Changes;
  }
  record.Removed = true;
  list.Touch();
}

void ClearRecords(TRecordList& list) {
  for (const auto& r : list.Items) r->Removed = true;
  // A record left with InLog set would not be logged again if it were put into a list later.
  for (const auto& r : list.Log) r->InLog = false;
  list.Items.clear();
  list.Log.clear();
  list.Changes = 0;
  list.Touch();
}

void LogChange(TRecordList& list, TRecord& record) {
  if (!record.InLog) {
    record.InLog = true;
    list.Log.emplace_back(&record);
    // Pruning may drop the entry just added if nothing is pending on it, which is why the Mark
    // functions set the status before they log.
    if (list.Log.size() >= list.PruneAt) PruneLog(list);
  }
  // Logs the owning record in its own list and so on to the top, without touching its status.
  // Walks that start at the top list find a changed detail line only through these entries. The
  // recursion ends at a list without a living owner.
  TRecordPtr owner = list.Owner.lock();
  std::shared_ptr<TRecordList> ownerList = list.OwnerList.lock();
  if (owner && ownerList) LogChange(*ownerList, *owner);
}

namespace {

// Packet rows held as variant arrays.
class TVariantRows {
public:
  // Holds a view into the variant, which must outlive the reader.
  explicit TVariantRows(const Variant& rows) : rows_(rows.Elements()) {}
  std::size_t Count() const { return rows_.size(); }
  void BeginRow(int columns) {
    const Variant& row = rows_[next_++];
    // The exact count is checked here because Value and Nested step through the row without a
    // bounds check.
    if (!row.IsArray() || row.Bounds().size() != 1 || row.Elements().size() != static_cast<size_t>(columns))
      throw EDatabaseError("Invalid data packet row");
    values_ = row.Elements().data();
  }
  TStoredValue Value() { return TStoredValue(*values_++); }
  TVariantRows Nested(const TLayout&) {
    const Variant& rows = *values_++;
    // Called for its check only: it raises when the value is neither Empty nor a one-dimensional
    // array.
    ProtocolCount(rows, "data packet rows");
    return TVariantRows(rows);
  }

private:
  std::span<const Variant> rows_;
  std::size_t next_ = 0;
  const Variant* values_ = nullptr;
};

// Packet rows in the encoded form, read as they come.
class TEncodedRows {
public:
  // Creating the object consumes the array header of its level, so it must be made just when the
  // reader stands there. With 5 columns a row takes at least 12 + 5 = 17 bytes, which bounds the
  // count before a slab is allocated for it.
  TEncodedRows(TPacketRowsReader& reader, const TLayout& layout)
      : reader_(reader), count_(reader.Array(TPacketRowsReader::kRowBytes + layout.Count())) {}
  std::size_t Count() const { return count_; }
  void BeginRow(int columns) {
    if (reader_.Array() != static_cast<std::uint32_t>(columns)) throw EDatabaseError("Invalid data packet row");
  }
  TStoredValue Value() { return reader_.Value(); }
  TEncodedRows Nested(const TLayout& layout) { return TEncodedRows(reader_, layout); }

private:
  // Shared by all levels: nested rows are read from the same position, and the master row goes on
  // where they end.
  TPacketRowsReader& reader_;
  std::size_t count_;
};

// Reads the rows of one level into new records of one slab, appended to `records` (their detail rows
// into their lists).
template <class Rows>
void ReadRecords(const TLayout& layout, Rows rows, std::vector<TRecordPtr>& records);

// A new record's detail list: its rows go straight into its items.
template <class Rows>
void ReadDetail(const std::shared_ptr<TRecordList>& list, Rows rows) {
  // Reads the rows first and adopts them afterwards, since the list is new and empty; ranks then
  // run 2^32, 2 * 2^32 and so on, as AppendRecord would give them.
  ReadRecords(*list->Layout, rows, list->Items);
  std::uint64_t rank = 0;
  for (const TRecordPtr& r : list->Items) {
    Adopt(list, r);
    r->Rank = rank += kRankStep;
  }
  if (!list->Items.empty()) list->Touch();
}

// Calls ReadDetail for data-set columns, which comes back here for the level below. Columns are
// taken strictly in layout order, because encoded rows can only be read forwards.
template <class Rows>
void ReadRecords(const TLayout& layout, Rows rows, std::vector<TRecordPtr>& records) {
  const std::size_t n = rows.Count();
  if (!n) return;
  records.reserve(records.size() + n);
  TRecordBatch batch(layout, n);
  for (std::size_t i = 0; i < n; ++i) {
    rows.BeginRow(layout.Count());
    TRecordPtr r = batch.Next();
    std::span<TStoredValue> columns = r->Columns();
    for (int c = 0; c < layout.Count(); ++c) {
      int ordinal = layout.NestedOrdinal(c);
      // A fresh column holds Null, which owns nothing: the value is made in its place.
      if (ordinal < 0) ::new (static_cast<void*>(&columns[c])) TStoredValue(rows.Value());
      else ReadDetail(r->Nested()[ordinal], rows.Nested(*layout.Columns()[c].Nested));
    }
    records.push_back(std::move(r));
  }
}

// Puts records at the end of a list.
void AppendRecords(const std::shared_ptr<TRecordList>& list, std::vector<TRecordPtr> records) {
  if (records.empty()) return;
  // Grown by at least half, so that packet after packet appends in amortised constant time.
  std::vector<TRecordPtr>& items = list->Items;
  const std::size_t size = items.size() + records.size();
  if (items.capacity() < size) items.reserve(std::max(size, items.capacity() * 3 / 2));
  for (const TRecordPtr& r : records) AppendRecord(list, r);
  list->Touch();
}

}  // namespace

// All rows are read into a separate vector first. Malformed rows raise before the list is touched,
// so a packet is appended whole or not at all.
int AppendPacketRows(const std::shared_ptr<TRecordList>& list, const Variant& rows) {
  std::vector<TRecordPtr> records;
  if (IsEncodedRows(rows)) {
    TPacketRowsReader reader(*rows.StringPtr());
    ReadRecords(*list->Layout, TEncodedRows(reader, *list->Layout), records);
    // Bytes left over after the last row make the packet invalid as well.
    if (!reader.AtEnd()) TPacketRowsReader::Invalid();
  } else {
    ProtocolCount(rows, "data packet rows");
    ReadRecords(*list->Layout, TVariantRows(rows), records);
  }
  const int n = static_cast<int>(records.size());
  AppendRecords(list, std::move(records));
  return n;
}

// Must be called before the columns are changed, because it copies them as the original. A second
// edit keeps the first original, and an inserted record stays inserted.
void MarkModified(TRecordList& list, TRecord& record, Int64& sequence) {
  if (record.Status == rsUnmodified) {
    record.KeepOriginal(record.Columns());
    SetStatus(list, record, rsModified);
  }
  // The number of the first change is kept, so later edits do not move the record back in the
  // delta.
  if (!record.ChangeSeq) record.ChangeSeq = ++sequence;
  LogChange(list, record);
}

// The record stays in Items with status rsDeleted until the deletion is merged or reverted. One
// modified earlier keeps the original from before that edit, by which the server finds the row.
void MarkDeleted(TRecordList& list, TRecord& record, Int64& sequence) {
  if (!record.HasOriginal()) record.KeepOriginal(record.Columns());
  SetStatus(list, record, rsDeleted);
  if (!record.ChangeSeq) record.ChangeSeq = ++sequence;
  LogChange(list, record);
}

// Looks at detail logs rather than all detail rows; LogChange sees to it that a changed line is
// reachable there.
bool HasChanges(const TRecord& record) {
  if (record.Status != rsUnmodified) return true;
  for (const auto& list : record.Nested())
    for (const auto& item : list->Log)
      if (!item->Removed && HasChanges(*item)) return true;
  return false;
}

// Changes covers this level without a walk; only logged records are visited for their details.
int CountChanges(const TRecordList& list) {
  int n = list.Changes;
  if (list.Layout->NestedCount() == 0) return n;
  for (const auto& item : list.Log)
    if (!item->Removed)
      for (const auto& nested : item->Nested()) n += CountChanges(*nested);
  return n;
}

namespace {

void RevertValues(TRecordList& list, TRecord& record) {
  // The values must be copied back before DropOriginal frees them.
  if (record.HasOriginal()) std::ranges::copy(record.Original(), record.Columns().begin());
  record.DropOriginal();
  SetStatus(list, record, rsUnmodified);
  record.ChangeSeq = 0;
  for (const auto& nested : record.Nested()) CancelChanges(*nested);
}

void AcceptValues(TRecordList& list, TRecord& record) {
  record.DropOriginal();
  SetStatus(list, record, rsUnmodified);
  record.ChangeSeq = 0;
  record.PreviousError = 0;
}

// Empties the log, handing each record still in the list to `visit`; visit answers whether the record
// leaves the list. Each entry lets go of its record as soon as it was handled, while the record is
// still at hand in the cache; the records a few entries ahead are fetched into the cache meanwhile.
template <typename Visit>
void DrainLog(TRecordList& list, Visit visit) {
  constexpr std::size_t kAhead = 8;
  bool removed = false;
  for (std::size_t i = 0; i < list.Log.size(); ++i) {
    if (i + kAhead < list.Log.size()) __builtin_prefetch(list.Log[i + kAhead].get(), 1);
    const TRecordPtr r = std::move(list.Log[i]);
    r->InLog = false;
    if (r->Removed || !visit(*r)) continue;
    // The visitor left this status as it was, so the count is corrected here; records that stay
    // were already counted down by SetStatus.
    if (r->Status != rsUnmodified) --list.Changes;
    r->Removed = true;
    removed = true;
  }
  list.Log.clear();
  // Records that leave are only marked in the loop and erased in one pass, instead of shifting
  // Items once for each.
  if (removed) std::erase_if(list.Items, [](const auto& r) { return r->Removed; });
  list.Touch();
}

}  // namespace

// Inserted records leave the list; modified and deleted ones get their original values back, and
// their details are cancelled too.
void CancelChanges(TRecordList& list) {
  DrainLog(list, [&list](TRecord& r) {
    if (r.Status == rsInserted) return true;
    RevertValues(list, r);
    return false;
  });
}

// The counterpart of CancelChanges: deleted records leave, the others keep their current values as
// the new unmodified state, at each detail level.
void MergeChanges(TRecordList& list) {
  DrainLog(list, [&list](TRecord& r) {
    if (r.Status == rsDeleted) return true;
    AcceptValues(list, r);
    for (const auto& nested : r.Nested()) MergeChanges(*nested);
    return false;
  });
}

void RevertRecord(TRecordList& list, const TRecordPtr& record) {
  if (record->Status == rsInserted) RemoveRecord(list, *record);
  else RevertValues(list, *record);
  list.Touch();
}

namespace {

// The earliest change in the record or its logged details, 0 for none. An unmodified master with
// lines changed at 7 and 4 answers 4, so it takes the place of its first changed line.
Int64 SubtreeSeq(const TRecord& record) {
  Int64 seq = record.Status != rsUnmodified ? record.ChangeSeq : 0;
  for (const auto& list : record.Nested())
    for (const auto& item : list->Log) {
      if (item->Removed) continue;
      Int64 s = SubtreeSeq(*item);
      if (s && (!seq || s < seq)) seq = s;
    }
  return seq;
}

TUpdateKind KindOf(const TRecord& record) {
  switch (record.Status) {
    case rsModified: return ukModify;
    case rsInserted: return ukInsert;
    case rsDeleted: return ukDelete;
    default: return ukUnchanged;
  }
}

// Null equals only Null. Values of the same type must be identical; those of different types are
// compared with ==.
bool SameValue(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return a.VarType() == b.VarType() ? a.Identical(b) : a == b;
}

// The deletes of every detail line the server knows, deepest lines first within each line.
Variant CascadeDeletes(const std::shared_ptr<TRecordList>& list, std::vector<TDeltaNode>& nodes);

// Builds one change and fills its node. If (5, 'a', 10) became (5, 'a', 12), the old values are
// all three and the new ones are Empty, Empty, 12.
Variant ChangeOf(const std::shared_ptr<TRecordList>& list, const TRecordPtr& record, TUpdateKind kind,
                 TDeltaNode& node) {
  const TLayout& layout = *list->Layout;
  std::span<const TStoredValue> old = record->Original();
  Variant oldValues = kind == ukInsert ? Unassigned : VarArrayCreate({{0, layout.Count() - 1}});
  Variant newValues = VarArrayCreate({{0, layout.Count() - 1}});
  for (int c = 0; c < layout.Count(); ++c) {
    int ordinal = layout.NestedOrdinal(c);
    if (ordinal >= 0) {
      std::vector<TDeltaNode> children;
      const std::shared_ptr<TRecordList>& lines = record->Nested()[ordinal];
      Variant nested = kind == ukDelete ? CascadeDeletes(lines, children) : BuildDelta(lines, children);
      if (!children.empty()) {
        newValues[c] = nested;
        // The column index is stored with the children because error paths name the data-set field
        // by it.
        node.Nested.emplace_back(c, std::move(children));
      }
      continue;
    }
    Variant value = record->Columns()[c].ToVariant();
    if (kind != ukInsert) oldValues[c] = old[c].ToVariant();
    if (kind == ukInsert || (kind == ukModify && !SameValue(oldValues[c], value))) newValues[c] = std::move(value);
  }
  return DeltaChange(kind, oldValues, newValues);
}

Variant CascadeDeletes(const std::shared_ptr<TRecordList>& list, std::vector<TDeltaNode>& nodes) {
  std::vector<Variant> changes;
  for (const auto& item : list->Items) {
    // Walks Items, not the log, since unchanged lines need a delete too; lines inserted here were
    // never sent to the server.
    if (item->Status == rsInserted) continue;
    TDeltaNode node{list, item, ukDelete, {}};
    changes.push_back(ChangeOf(list, item, ukDelete, node));
    nodes.push_back(std::move(node));
  }
  return VarArrayOf(changes);
}

}  // namespace

// `nodes` must come in empty: node i has to stand for change i, because error paths are positions
// in the delta.
Variant BuildDelta(const std::shared_ptr<TRecordList>& list, std::vector<TDeltaNode>& nodes) {
  std::vector<std::pair<Int64, TRecordPtr>> changed;
  PruneLog(*list);
  for (const auto& item : list->Log)
    if (HasChanges(*item)) changed.emplace_back(SubtreeSeq(*item), item);
  std::stable_sort(changed.begin(), changed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Variant> changes;
  for (const auto& [seq, record] : changed) {
    TDeltaNode node{list, record, KindOf(*record), {}};
    changes.push_back(ChangeOf(list, record, node.Kind, node));
    nodes.push_back(std::move(node));
  }
  return VarArrayOf(changes);
}

// Path entries alternate between a position and a column: [2, 5, 0] is change 2, its data-set
// column 5, then line change 0. An empty path or one that leads nowhere answers null. The pointer
// is good only while the node vectors stay unchanged.
TDeltaNode* FindDeltaNode(std::vector<TDeltaNode>& nodes, const Variant& path) {
  int n = ProtocolCount(path, "error path");
  std::vector<TDeltaNode>* level = &nodes;
  TDeltaNode* node = nullptr;
  for (int i = 0; i < n; i += 2) {
    int index = ProtocolPart(path, i, "error path").AsInteger();
    if (index < 0 || index >= static_cast<int>(level->size())) return nullptr;
    node = &(*level)[index];
    if (i + 1 >= n) break;
    int column = ProtocolPart(path, i + 1, "error path").AsInteger();
    auto it = std::find_if(node->Nested.begin(), node->Nested.end(), [&](const auto& p) { return p.first == column; });
    if (it == node->Nested.end()) return nullptr;
    level = &it->second;
  }
  return node;
}

namespace {

// Nodes are matched by address, so `failed` must point into the very tree being merged.
bool Failed(const TDeltaNode& node, const std::vector<const TDeltaNode*>& failed) {
  return std::find(failed.begin(), failed.end(), &node) != failed.end();
}

bool SubtreeFailed(const TDeltaNode& node, const std::vector<const TDeltaNode*>& failed) {
  if (Failed(node, failed)) return true;
  for (const auto& [column, children] : node.Nested)
    for (const TDeltaNode& child : children)
      if (SubtreeFailed(child, failed)) return true;
  return false;
}

}  // namespace

void MergeApplied(std::vector<TDeltaNode>& nodes, const std::vector<const TDeltaNode*>& failed) {
  for (TDeltaNode& node : nodes) {
    if (node.Kind == ukDelete) {
      // A delete counts only when nothing below it failed; otherwise the master and its lines stay
      // marked as deleted.
      if (!SubtreeFailed(node, failed)) RemoveRecord(*node.List, *node.Record);
      continue;
    }
    // Skips the details as well, which keeps their changes for another attempt.
    if (Failed(node, failed)) continue;
    if (node.Kind != ukUnchanged) AcceptValues(*node.List, *node.Record);
    for (auto& [column, children] : node.Nested) MergeApplied(children, failed);
    // MarkModified reuses a ChangeSeq that is not 0, so an old number would put the next edit too
    // early in the delta.
    if (!HasChanges(*node.Record)) node.Record->ChangeSeq = 0;
    node.List->Touch();
  }
}

namespace {

TStoredValues Slots(const TRecord& record) {
  TStoredValues slots;
  slots.reserve(record.SlotCount());
  for (size_t slot = 0; slot < record.SlotCount(); ++slot) slots.push_back(record.Slot(slot));
  return slots;
}

}  // namespace

// Saves the detail levels of the record, not its own values. Values are copied, while the records
// themselves are shared, so restoring puts back the same objects.
std::vector<TListSnapshot> SnapshotNested(const TRecord& record) {
  std::vector<TListSnapshot> lists;
  for (const auto& list : record.Nested()) {
    TListSnapshot s;
    s.List = list;
    s.Log = list->Log;
    for (const auto& item : list->Items) {
      TListSnapshot::Item saved{item, Slots(*item), {}, item->HasOriginal(), item->Status, item->ChangeSeq,
                                item->PreviousError, item->InLog, SnapshotNested(*item)};
      // Original() would answer the current columns for a record without one, hence the test.
      if (saved.HasOriginal) saved.Original.assign(item->Original().begin(), item->Original().end());
      s.Items.push_back(std::move(saved));
    }
    lists.push_back(std::move(s));
  }
  return lists;
}

// Moves the contents out of the snapshot, so it can be restored only once.
void RestoreSnapshot(std::vector<TListSnapshot>& snapshot) {
  for (TListSnapshot& s : snapshot) {
    for (const auto& r : s.List->Log) r->InLog = false;
    // Marks all current records as removed; those in the snapshot are cleared again below, so
    // lines added since stay out.
    for (const auto& r : s.List->Items) r->Removed = true;
    s.List->Log = std::move(s.Log);
    s.List->Items.clear();
    for (TListSnapshot::Item& saved : s.Items) {
      TRecord& r = *saved.Record;
      for (size_t slot = 0; slot < saved.Slots.size(); ++slot) r.MutableSlot(slot) = std::move(saved.Slots[slot]);
      if (saved.HasOriginal) r.KeepOriginal(saved.Original);
      else r.DropOriginal();
      r.Status = saved.Status;
      r.ChangeSeq = saved.ChangeSeq;
      r.PreviousError = saved.PreviousError;
      r.InLog = saved.InLog;
      r.Removed = false;
      RestoreSnapshot(saved.Nested);
      s.List->Items.push_back(saved.Record);
    }
    // Ranks are not part of the snapshot and may have changed since, but Find needs them to rise
    // in the restored order.
    Rerank(*s.List);
    // Status was assigned directly above, past SetStatus, so the count is taken afresh.
    s.List->Changes = static_cast<int>(std::count_if(s.List->Items.begin(), s.List->Items.end(),
                                                     [](const auto& r) { return r->Status != rsUnmodified; }));
    s.List->Touch();
  }
}

}  // namespace xkv
