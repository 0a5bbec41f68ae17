// The in-memory records of client data sets and the change log kept in them.
#include "platform/db/RecordStore.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

TLayout::TLayout(std::vector<TColumnDef> columns) : columns_(std::move(columns)) {
  for (const TColumnDef& c : columns_) nestedOrdinal_.push_back(c.DataType == ftDataSet ? nestedCount_++ : -1);
}

std::shared_ptr<const TLayout> TLayout::FromPacket(const Variant& fields) {
  std::vector<TColumnDef> columns;
  int n = ProtocolCount(fields, "field definitions");
  for (int i = 0; i < n; ++i) {
    const Variant& def = ProtocolPart(fields, i, "field definitions");
    TColumnDef c;
    c.Name = ProtocolPart(def, fdName, "field definition").AsString();
    int type = ProtocolPart(def, fdType, "field definition").AsInteger();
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

std::shared_ptr<TRecord> NewRecord(const std::shared_ptr<const TLayout>& layout) {
  auto r = std::make_shared<TRecord>();
  r->Values.assign(layout->Count(), NullVariant);
  for (const TColumnDef& c : layout->Columns())
    if (c.Nested) {
      auto list = std::make_shared<TRecordList>();
      list->Layout = c.Nested;
      r->Nested.push_back(std::move(list));
    }
  return r;
}

int AppendPacketRows(TRecordList& list, const Variant& rows) {
  const TLayout& layout = *list.Layout;
  int n = ProtocolCount(rows, "data packet rows");
  list.Items.reserve(list.Items.size() + n);
  for (int i = 0; i < n; ++i) {
    const Variant& row = ProtocolPart(rows, i, "data packet rows");
    if (ProtocolCount(row, "data packet row") != layout.Count()) throw EDatabaseError("Invalid data packet row");
    auto r = NewRecord(list.Layout);
    int low = row.LowBound(1);
    for (int c = 0; c < layout.Count(); ++c) {
      int ordinal = layout.NestedOrdinal(c);
      if (ordinal < 0) r->Values[c] = row[low + c];
      else AppendPacketRows(*r->Nested[ordinal], row[low + c]);
    }
    list.Items.push_back(std::move(r));
  }
  if (n) list.Touch();
  return n;
}

const std::vector<Variant>& OriginalValues(const TRecord& record) {
  return record.Original ? *record.Original : record.Values;
}

void MarkModified(TRecord& record, const std::vector<Variant>& before, int columns, Int64& sequence) {
  if (record.Status == rsUnmodified) {
    record.Original = std::make_unique<std::vector<Variant>>(before.begin(), before.begin() + columns);
    record.Status = rsModified;
  }
  if (!record.ChangeSeq) record.ChangeSeq = ++sequence;
}

void MarkDeleted(TRecord& record, int columns, Int64& sequence) {
  if (!record.Original)
    record.Original = std::make_unique<std::vector<Variant>>(record.Values.begin(), record.Values.begin() + columns);
  record.Status = rsDeleted;
  if (!record.ChangeSeq) record.ChangeSeq = ++sequence;
}

bool HasChanges(const TRecord& record) {
  if (record.Status != rsUnmodified) return true;
  for (const auto& list : record.Nested)
    for (const auto& item : list->Items)
      if (HasChanges(*item)) return true;
  return false;
}

int CountChanges(const TRecordList& list) {
  int n = 0;
  for (const auto& item : list.Items) {
    if (item->Status != rsUnmodified) ++n;
    for (const auto& nested : item->Nested) n += CountChanges(*nested);
  }
  return n;
}

namespace {

void RevertValues(TRecord& record, int columns) {
  if (record.Original) std::copy(record.Original->begin(), record.Original->begin() + columns, record.Values.begin());
  record.Original.reset();
  record.Status = rsUnmodified;
  record.ChangeSeq = 0;
  for (const auto& nested : record.Nested) CancelChanges(*nested);
}

void AcceptValues(TRecord& record) {
  record.Original.reset();
  record.Status = rsUnmodified;
  record.ChangeSeq = 0;
  record.PreviousError = 0;
}

void EraseRecord(TRecordList& list, const TRecord* record) {
  auto it = std::find_if(list.Items.begin(), list.Items.end(), [&](const auto& p) { return p.get() == record; });
  if (it != list.Items.end()) list.Items.erase(it);
  list.Touch();
}

}  // namespace

void CancelChanges(TRecordList& list) {
  std::erase_if(list.Items, [](const auto& r) { return r->Status == rsInserted; });
  for (const auto& item : list.Items) RevertValues(*item, list.Layout->Count());
  list.Touch();
}

void MergeChanges(TRecordList& list) {
  std::erase_if(list.Items, [](const auto& r) { return r->Status == rsDeleted; });
  for (const auto& item : list.Items) {
    AcceptValues(*item);
    for (const auto& nested : item->Nested) MergeChanges(*nested);
  }
  list.Touch();
}

void RevertRecord(TRecordList& list, const std::shared_ptr<TRecord>& record) {
  if (record->Status == rsInserted) EraseRecord(list, record.get());
  else RevertValues(*record, list.Layout->Count());
  list.Touch();
}

namespace {

Int64 SubtreeSeq(const TRecord& record) {
  Int64 seq = record.Status != rsUnmodified ? record.ChangeSeq : 0;
  for (const auto& list : record.Nested)
    for (const auto& item : list->Items) {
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

bool SameValue(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return a.VarType() == b.VarType() ? a.Identical(b) : a == b;
}

// The deletes of every detail line the server knows, deepest lines first within each line.
Variant CascadeDeletes(const std::shared_ptr<TRecordList>& list, std::vector<TDeltaNode>& nodes);

Variant ChangeOf(const std::shared_ptr<TRecordList>& list, const std::shared_ptr<TRecord>& record, TUpdateKind kind,
                 TDeltaNode& node) {
  const TLayout& layout = *list->Layout;
  const std::vector<Variant>& old = OriginalValues(*record);
  Variant oldValues = kind == ukInsert ? Unassigned : VarArrayCreate({{0, layout.Count() - 1}});
  Variant newValues = VarArrayCreate({{0, layout.Count() - 1}});
  for (int c = 0; c < layout.Count(); ++c) {
    int ordinal = layout.NestedOrdinal(c);
    if (ordinal >= 0) {
      std::vector<TDeltaNode> children;
      Variant nested = kind == ukDelete ? CascadeDeletes(record->Nested[ordinal], children)
                                        : BuildDelta(record->Nested[ordinal], children);
      if (!children.empty()) {
        newValues[c] = nested;
        node.Nested.emplace_back(c, std::move(children));
      }
      continue;
    }
    if (kind != ukInsert) oldValues[c] = old[c];
    if (kind == ukInsert || (kind == ukModify && !SameValue(old[c], record->Values[c]))) newValues[c] = record->Values[c];
  }
  return DeltaChange(kind, oldValues, newValues);
}

Variant CascadeDeletes(const std::shared_ptr<TRecordList>& list, std::vector<TDeltaNode>& nodes) {
  std::vector<Variant> changes;
  for (const auto& item : list->Items) {
    if (item->Status == rsInserted) continue;
    TDeltaNode node{list, item, ukDelete, {}};
    changes.push_back(ChangeOf(list, item, ukDelete, node));
    nodes.push_back(std::move(node));
  }
  return VarArrayOf(changes);
}

}  // namespace

Variant BuildDelta(const std::shared_ptr<TRecordList>& list, std::vector<TDeltaNode>& nodes) {
  std::vector<std::pair<Int64, std::shared_ptr<TRecord>>> changed;
  for (const auto& item : list->Items)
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
      if (!SubtreeFailed(node, failed)) EraseRecord(*node.List, node.Record.get());
      continue;
    }
    if (Failed(node, failed)) continue;
    if (node.Kind != ukUnchanged) AcceptValues(*node.Record);
    for (auto& [column, children] : node.Nested) MergeApplied(children, failed);
    if (!HasChanges(*node.Record)) node.Record->ChangeSeq = 0;
    node.List->Touch();
  }
}

std::vector<TListSnapshot> SnapshotNested(const TRecord& record) {
  std::vector<TListSnapshot> lists;
  for (const auto& list : record.Nested) {
    TListSnapshot s;
    s.List = list;
    for (const auto& item : list->Items) {
      TListSnapshot::Item saved{item, item->Values, nullptr, item->Status, item->ChangeSeq, item->PreviousError,
                                SnapshotNested(*item)};
      if (item->Original) saved.Original = std::make_unique<std::vector<Variant>>(*item->Original);
      s.Items.push_back(std::move(saved));
    }
    lists.push_back(std::move(s));
  }
  return lists;
}

void RestoreSnapshot(std::vector<TListSnapshot>& snapshot) {
  for (TListSnapshot& s : snapshot) {
    s.List->Items.clear();
    for (TListSnapshot::Item& saved : s.Items) {
      TRecord& r = *saved.Record;
      r.Values = std::move(saved.Values);
      r.Original = std::move(saved.Original);
      r.Status = saved.Status;
      r.ChangeSeq = saved.ChangeSeq;
      r.PreviousError = saved.PreviousError;
      RestoreSnapshot(saved.Nested);
      s.List->Items.push_back(saved.Record);
    }
    s.List->Touch();
  }
}

}  // namespace xkv
