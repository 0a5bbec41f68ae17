// The in-memory records of client data sets: column layouts read from data packets, records with
// their nested detail lists, and the change log (original values and insert, modify and delete marks
// kept in the records, each list logging its changed records), with the algorithms over it:
// counting, cancelling and merging changes, building the delta and merging what a server applied.
// The change algorithms visit only the logged records, so their cost follows the changes, not the
// records.
#pragma once

#include <cstdint>
#include <memory>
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

struct TRecordList;
using TStoredValues = std::vector<TStoredValue>;

struct TRecord : std::enable_shared_from_this<TRecord> {
  // One value per column (data-set columns hold Null), then the internal-calculated values.
  TStoredValues Values;
  // The columns as read, while the record is modified or deleted.
  std::unique_ptr<TStoredValues> Original;
  // The detail lists, one per data-set column in column order.
  std::vector<std::shared_ptr<TRecordList>> Nested;
  Int64 ChangeSeq = 0;       // order of the record's first change in the log
  std::uint64_t Rank = 0;    // grows along its list's natural order
  int PreviousError = 0;     // error code of the last failed apply
  TRecordStatus Status = rsUnmodified;
  bool InLog = false;        // in its list's Log
  bool Removed = false;      // taken out of its list (a cancelled insert, a merged delete)
};

struct TRecordList {
  std::shared_ptr<const TLayout> Layout;
  std::vector<std::shared_ptr<TRecord>> Items;   // natural order; deleted records stay until merged
  // The records changed themselves or in their details, in the order they were first changed; it
  // may still hold records whose changes were undone since, which the algorithms pass over.
  std::vector<std::shared_ptr<TRecord>> Log;
  size_t PruneAt = 64;                            // Log size at which undone entries are dropped
  int Changes = 0;                                // records of Items not unmodified
  // A detail list: the record holding it and that record's list.
  std::weak_ptr<TRecord> Owner;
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
std::shared_ptr<TRecord> NewRecord(const std::shared_ptr<const TLayout>& layout);
// Puts a record at the end of a list, or before another record of it (at the end when that record is
// not in the list).
void AppendRecord(const std::shared_ptr<TRecordList>& list, const std::shared_ptr<TRecord>& record);
void InsertRecord(const std::shared_ptr<TRecordList>& list, const std::shared_ptr<TRecord>& record,
                  const TRecord* before);
// Takes a record out of its list (it stays out of the log too).
void RemoveRecord(TRecordList& list, TRecord& record);
// Removes every record and every change.
void ClearRecords(TRecordList& list);
// Logs a change of a record of the list, and of the records holding the list.
void LogChange(TRecordList& list, TRecord& record);
// Appends the rows of a data packet (nested rows into detail lists); raises EDatabaseError when a
// row does not fit the layout.
int AppendPacketRows(const std::shared_ptr<TRecordList>& list, const Variant& rows);

// The values of a record's columns as they were read.
const TStoredValues& OriginalValues(const TRecord& record);
// Marks a record of the list changed (first change: its original values and a sequence number).
void MarkModified(TRecordList& list, TRecord& record, const TStoredValues& before, int columns, Int64& sequence);
void MarkDeleted(TRecordList& list, TRecord& record, int columns, Int64& sequence);

// The record or one of its detail lines holds a change.
bool HasChanges(const TRecord& record);
int CountChanges(const TRecordList& list);
// Reverts every change of the list and its details.
void CancelChanges(TRecordList& list);
// Accepts every change of the list and its details.
void MergeChanges(TRecordList& list);
// Reverts one record (and its details); an inserted record leaves the list.
void RevertRecord(TRecordList& list, const std::shared_ptr<TRecord>& record);

// One change of a delta and the record it came from.
struct TDeltaNode {
  std::shared_ptr<TRecordList> List;
  std::shared_ptr<TRecord> Record;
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
    std::shared_ptr<TRecord> Record;
    TStoredValues Values;
    std::unique_ptr<TStoredValues> Original;
    TRecordStatus Status;
    Int64 ChangeSeq;
    int PreviousError;
    bool InLog;
    std::vector<TListSnapshot> Nested;
  };
  std::shared_ptr<TRecordList> List;
  std::vector<Item> Items;
  std::vector<std::shared_ptr<TRecord>> Log;
};
std::vector<TListSnapshot> SnapshotNested(const TRecord& record);
void RestoreSnapshot(std::vector<TListSnapshot>& snapshot);

}  // namespace xkv
