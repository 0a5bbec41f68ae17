// The in-memory records of client data sets: column layouts read from data packets, records (each one
// block of memory: a small header, its values, its nested detail lists) counting their own
// references, and the change log (original values and insert, modify and delete marks
// kept in the records, each list logging its changed records), with the algorithms over it:
// counting, cancelling and merging changes, building the delta and merging what a server applied.
// The change algorithms visit only the logged records, so their cost follows the changes, not the
// records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/db/Provider.h"
#include "platform/db/StoredValue.h"

namespace xkv {

class TLayout;

struct TColumnDef {
  AnsiString Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  bool Required = false;
  std::shared_ptr<const TLayout> Nested;   // ftDataSet columns: the detail layout
};

// The columns of one level of a packet.
class TLayout {
public:
  explicit TLayout(std::vector<TColumnDef> columns);
  // Reads packet field definitions (nested ones too); raises EDatabaseError when malformed.
  static std::shared_ptr<const TLayout> FromPacket(const Variant& fields);
  Variant ToPacket() const;

  const std::vector<TColumnDef>& Columns() const { return columns_; }
  int Count() const { return static_cast<int>(columns_.size()); }
  // The column of that name (without letter case), or -1.
  int IndexOf(const AnsiString& name) const;
  // The position of a data-set column among the data-set columns, or -1 for other columns.
  int NestedOrdinal(int column) const { return nestedOrdinal_[column]; }
  int NestedCount() const { return nestedCount_; }

private:
  std::vector<TColumnDef> columns_;
  std::vector<int> nestedOrdinal_;
  int nestedCount_ = 0;
};

enum TRecordStatus : std::uint8_t { rsUnmodified, rsModified, rsInserted, rsDeleted };

class TRecord;
struct TRecordList;
using TStoredValues = std::vector<TStoredValue>;

// An owning reference to a record (records count their references themselves, so that a record is
// one block of memory with its values).
class TRecordPtr {
public:
  TRecordPtr() noexcept = default;
  TRecordPtr(std::nullptr_t) noexcept {}
  explicit TRecordPtr(TRecord* record) noexcept;
  TRecordPtr(const TRecordPtr& other) noexcept : TRecordPtr(other.p_) {}
  TRecordPtr(TRecordPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  TRecordPtr& operator=(TRecordPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~TRecordPtr() { reset(); }

  void reset() noexcept;
  TRecord* get() const noexcept { return p_; }
  TRecord* operator->() const noexcept { return p_; }
  TRecord& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  friend bool operator==(const TRecordPtr& a, const TRecordPtr& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const TRecordPtr& a, std::nullptr_t) noexcept { return !a.p_; }

private:
  TRecord* p_ = nullptr;
};

// A reference that does not keep the record: it expires when the last TRecordPtr goes.
class TRecordWeakPtr {
public:
  TRecordWeakPtr() noexcept = default;
  explicit TRecordWeakPtr(TRecord* record) noexcept;
  TRecordWeakPtr(const TRecordWeakPtr& other) noexcept : TRecordWeakPtr(other.p_) {}
  TRecordWeakPtr& operator=(TRecordWeakPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~TRecordWeakPtr();

  bool expired() const noexcept;
  TRecordPtr lock() const noexcept { return expired() ? TRecordPtr() : TRecordPtr(p_); }
  // Orders references by the record they name, expired or not.
  bool owner_before(const TRecordWeakPtr& other) const noexcept { return std::less<>()(p_, other.p_); }

private:
  TRecord* p_ = nullptr;
};

// Memory shared by the records read from one packet level: a count of the records still in it,
// then the records. It goes when the last of them goes.
struct TRecordSlab {
  std::size_t Live;
};

// One record in one block: a small header, then its column values, then its detail lists (one per
// data-set column in column order). The block stands alone or in a slab with the records read
// beside it. Values of internal-calculated fields, which follow the columns in the slots, and the
// original values of a changed record live in a side block made on demand.
class TRecord {
  // The header packs into 48 bytes: the counts and the side block first, the small fields last.
  std::uint32_t refs_ = 0;
  std::uint32_t weakRefs_ = 0;
  struct Extra {
    TStoredValues Original;
    bool HasOriginal = false;
    TStoredValues Calculated;   // the slots past the columns
  };
  std::unique_ptr<Extra> extra_;

public:
  // A record of Null values whose detail lists are still empty pointers, in a block of its own.
  static TRecordPtr Create(int columns, int nested);
  // The same in a slab made for `count` records of that shape; the caller holds one of the slab's
  // Live counts until it made them.
  static TRecordSlab* CreateSlab(int columns, int nested, std::size_t count);
  static TRecordPtr CreateIn(TRecordSlab& slab, std::uint32_t slot, int columns, int nested);
  // Gives up the caller's hold on a slab.
  static void ReleaseSlab(TRecordSlab& slab) noexcept;
  TRecord(const TRecord&) = delete;
  TRecord& operator=(const TRecord&) = delete;

  int ColumnCount() const { return columns_; }
  std::span<TStoredValue> Columns() { return {ColumnData(), columns_}; }
  std::span<const TStoredValue> Columns() const { return {ColumnData(), columns_}; }
  // The value of a slot (the columns, then the internal-calculated values); Null past the last one.
  const TStoredValue& Slot(size_t slot) const;
  // The slot, made when it is past the last one.
  TStoredValue& MutableSlot(size_t slot);
  size_t SlotCount() const { return columns_ + (extra_ ? extra_->Calculated.size() : 0); }
  std::span<std::shared_ptr<TRecordList>> Nested() { return {NestedData(), nested_}; }
  std::span<const std::shared_ptr<TRecordList>> Nested() const { return {NestedData(), nested_}; }

  // The columns as read, kept while the record is modified or deleted.
  bool HasOriginal() const { return extra_ && extra_->HasOriginal; }
  // The columns as read: the kept ones, or the current ones.
  std::span<const TStoredValue> Original() const;
  void KeepOriginal(std::span<const TStoredValue> values);
  void DropOriginal();

  std::uint64_t Rank = 0;    // grows along its list's natural order
  Int64 ChangeSeq = 0;       // order of the record's first change in the log
  int PreviousError = 0;     // error code of the last failed apply
  TRecordStatus Status : 2 = rsUnmodified;
  bool InLog : 1 = false;    // in its list's Log
  bool Removed : 1 = false;  // taken out of its list (a cancelled insert, a merged delete)

private:
  friend class TRecordPtr;
  friend class TRecordWeakPtr;

  static constexpr std::uint32_t kAlone = UINT32_MAX;

  TRecord(int columns, int nested, std::uint32_t slot)
      : slot_(slot), nested_(static_cast<std::uint8_t>(nested)), columns_(static_cast<std::uint16_t>(columns)) {}
  ~TRecord() = default;
  static std::size_t Bytes(int columns, int nested);
  static void CheckShape(int columns, int nested);
  static TRecordPtr Construct(void* at, int columns, int nested, std::uint32_t slot);
  TStoredValue* ColumnData() const {
    return reinterpret_cast<TStoredValue*>(reinterpret_cast<std::uintptr_t>(this) + sizeof(TRecord));
  }
  std::shared_ptr<TRecordList>* NestedData() const {
    return reinterpret_cast<std::shared_ptr<TRecordList>*>(ColumnData() + columns_);
  }
  Extra& MakeExtra();
  void Release() noexcept;
  void ReleaseWeak() noexcept;
  void DestroyContents() noexcept;

  std::uint32_t slot_;   // place in its slab, or kAlone
  std::uint8_t nested_;
  std::uint16_t columns_;
};

static_assert(sizeof(TRecord) == 48);

inline TRecordPtr::TRecordPtr(TRecord* record) noexcept : p_(record) {
  if (p_) ++p_->refs_;
}

inline void TRecordPtr::reset() noexcept {
  if (p_) std::exchange(p_, nullptr)->Release();
}

inline TRecordWeakPtr::TRecordWeakPtr(TRecord* record) noexcept : p_(record) {
  if (p_) ++p_->weakRefs_;
}

inline TRecordWeakPtr::~TRecordWeakPtr() {
  if (p_) p_->ReleaseWeak();
}

inline bool TRecordWeakPtr::expired() const noexcept { return !p_ || p_->refs_ == 0; }

struct TRecordList {
  std::shared_ptr<const TLayout> Layout;
  std::vector<TRecordPtr> Items;   // natural order; deleted records stay until merged
  // The records changed themselves or in their details, in the order they were first changed; it
  // may still hold records whose changes were undone since, which the algorithms pass over.
  std::vector<TRecordPtr> Log;
  size_t PruneAt = 64;                            // Log size at which undone entries are dropped
  int Changes = 0;                                // records of Items not unmodified
  // A detail list: the record holding it and that record's list.
  TRecordWeakPtr Owner;
  std::weak_ptr<TRecordList> OwnerList;
  Int64 Version = 0;                              // grows with every change of the list or its order
  void Touch() { ++Version; }
};

// What a data set, its clones and its nested data sets share.
struct TRecordStore {
  std::shared_ptr<TRecordList> Root;
  Int64 Sequence = 0;       // source of change sequence numbers
  bool ProviderEOF = true;  // the provider holds no further rows
};

// A new record of the layout: Null values and empty detail lists.
TRecordPtr NewRecord(const std::shared_ptr<const TLayout>& layout);

// Makes up to `count` new records of a layout in one slab (the records read from one packet level).
class TRecordBatch {
public:
  TRecordBatch(const TLayout& layout, std::size_t count);
  ~TRecordBatch();
  TRecordBatch(const TRecordBatch&) = delete;
  TRecordBatch& operator=(const TRecordBatch&) = delete;
  // The next record, as NewRecord makes it; raises when all `count` were made.
  TRecordPtr Next();

private:
  const TLayout& layout_;
  std::size_t count_;
  std::uint32_t made_ = 0;
  TRecordSlab* slab_;
};
// Puts a record at the end of a list, or before another record of it (at the end when that record is
// not in the list).
void AppendRecord(const std::shared_ptr<TRecordList>& list, const TRecordPtr& record);
void InsertRecord(const std::shared_ptr<TRecordList>& list, const TRecordPtr& record,
                  const TRecord* before);
// Takes a record out of its list (it stays out of the log too).
void RemoveRecord(TRecordList& list, TRecord& record);
// Removes every record and every change.
void ClearRecords(TRecordList& list);
// Logs a change of a record of the list, and of the records holding the list.
void LogChange(TRecordList& list, TRecord& record);
// Appends the rows of a data packet, in either form (PacketRows.h), nested rows into detail lists;
// answers their count. Raises EDatabaseError when a row does not fit the layout, leaving the list
// as it was.
int AppendPacketRows(const std::shared_ptr<TRecordList>& list, const Variant& rows);

// Marks a record of the list changed (first change: its original values and a sequence number).
void MarkModified(TRecordList& list, TRecord& record, Int64& sequence);
void MarkDeleted(TRecordList& list, TRecord& record, Int64& sequence);

// The record or one of its detail lines holds a change.
bool HasChanges(const TRecord& record);
int CountChanges(const TRecordList& list);
// Reverts every change of the list and its details.
void CancelChanges(TRecordList& list);
// Accepts every change of the list and its details.
void MergeChanges(TRecordList& list);
// Reverts one record (and its details); an inserted record leaves the list.
void RevertRecord(TRecordList& list, const TRecordPtr& record);

// One change of a delta and the record it came from.
struct TDeltaNode {
  std::shared_ptr<TRecordList> List;
  TRecordPtr Record;
  TUpdateKind Kind = ukUnchanged;
  std::vector<std::pair<int, std::vector<TDeltaNode>>> Nested;   // data-set column, its changes
};

// The delta of a list's changes in log order, with the nodes that locate them.
Variant BuildDelta(const std::shared_ptr<TRecordList>& list, std::vector<TDeltaNode>& nodes);
// The node an error path names, or nil.
TDeltaNode* FindDeltaNode(std::vector<TDeltaNode>& nodes, const Variant& path);
// Merges the applied changes: every node not failed and not below a failed node; a delete only when
// nothing in its subtree failed.
void MergeApplied(std::vector<TDeltaNode>& nodes, const std::vector<const TDeltaNode*>& failed);

// The detail lists of a record as they were, to be put back when an edit is cancelled.
struct TListSnapshot {
  struct Item {
    TRecordPtr Record;
    TStoredValues Slots;
    TStoredValues Original;
    bool HasOriginal;
    TRecordStatus Status;
    Int64 ChangeSeq;
    int PreviousError;
    bool InLog;
    std::vector<TListSnapshot> Nested;
  };
  std::shared_ptr<TRecordList> List;
  std::vector<Item> Items;
  std::vector<TRecordPtr> Log;
};
std::vector<TListSnapshot> SnapshotNested(const TRecord& record);
void RestoreSnapshot(std::vector<TListSnapshot>& snapshot);

}  // namespace xkv
