// TClientDataSet: packets from the provider, the change log operations, indexes and clones.
#include "platform/db/ClientDataSet.h"

#include <sys/random.h>

#include <algorithm>
#include <exception>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace xkv {

namespace {

// Keeps a provider's records in memory, logs changes to them and sends those changes back. Opening
// and fetching turn packets into rows of a shared record store; ApplyUpdates builds a delta from
// the change log, calls the server and passes its errors to Reconcile, which merges, keeps or
// reverts each change. Index definitions or field names become sort keys, which order the view and
// drive the key searches. Clones share the records of their source but have their own index
// choice. Operations that alter records behind the view end with RowsChanged so that it follows.
constexpr const char* kNoProvider = "Missing data provider or data packet";

// These names need no entry in the index definitions and yield no sort keys, so SetIndexName
// accepts them without a lookup.
bool IsBuiltInIndex(const AnsiString& name) {
  return name.empty() || SameText(name, "DEFAULT_ORDER") || SameText(name, "CHANGEINDEX");
}

bool Contains(const std::vector<AnsiString>& names, const AnsiString& name) {
  return std::any_of(names.begin(), names.end(), [&](const AnsiString& n) { return SameText(n, name); });
}

// Reduces a comparison result to -1, 0 or 1, since string comparison promises only the sign;
// CompareKey negates the result.
int Sign(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

// Orders values: Null first, numbers by value, texts by their bytes (or without letter case).
int CompareValues(const Variant& a, const Variant& b, bool caseInsensitive) {
  // Null and empty variants count as equal to each other and sort before everything else.
  bool aNull = a.IsNull() || a.IsEmpty();
  bool bNull = b.IsNull() || b.IsEmpty();
  if (aNull || bNull) return aNull == bNull ? 0 : aNull ? -1 : 1;
  // Two strings skip the numeric attempt and compare as text, so "10" sorts before "9". The string
  // "10" against the number 9 compares as 10 to 9 and sorts after it.
  if (!(a.IsString() && b.IsString()) && !a.IsArray() && !b.IsArray()) {
    try {
      double x = a.AsDouble();
      double y = b.AsDouble();
      return x < y ? -1 : x > y ? 1 : 0;
    } catch (const EVariantError&) {
      // Not both numbers: they compare as texts below.
    }
  }
  AnsiString x = a.IsArray() ? VarByteArrayBytes(a) : a.ToStr();
  AnsiString y = b.IsArray() ? VarByteArrayBytes(b) : b.ToStr();
  return Sign(caseInsensitive ? AnsiCompareText(x, y) : x.compare(y));
}

Variant SlotValue(const TRecord& record, int slot) { return record.Slot(slot).ToVariant(); }

// Recurses through ChildDefs, so a dataset column carries the complete layout of its nested rows.
std::shared_ptr<const TLayout> LayoutOf(const std::vector<TFieldDef>& defs) {
  std::vector<TColumnDef> columns;
  for (const TFieldDef& d : defs)
    columns.push_back(TColumnDef{d.Name, d.DataType, d.Size, d.Required,
                                 d.DataType == ftDataSet ? LayoutOf(d.ChildDefs) : nullptr});
  return std::make_shared<const TLayout>(std::move(columns));
}

// A random name of a save: 128 bits as hexadecimal text.
AnsiString NewApplyId() {
  unsigned char bytes[16];
  // A short read counts as failure, as a partly filled buffer would make a weaker name. The 16
  // bytes give 32 hexadecimal digits.
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) throw EDatabaseError("No random bytes for a save's name");
  AnsiString id;
  for (unsigned char b : bytes) id += IntToHex(b, 2);
  return id;
}

}  // namespace

// ---- TIndexDefs

const TIndexDef& TIndexDefs::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return items_[index];
}

TIndexDef& TIndexDefs::Add(const AnsiString& name, const AnsiString& fields, TIndexOptions options) {
  if (IndexOf(name) >= 0) throw EDatabaseError("Duplicate index name '" + name + "'");
  // With ixDescending all the fields are also listed as descending fields, so DescFields agrees
  // with the option.
  items_.push_back(TIndexDef{name, fields, (options & ixDescending) ? fields : AnsiString(), {}, options});
  return items_.back();
}

int TIndexDefs::IndexOf(const AnsiString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(items_[i].Name, name)) return i;
  return -1;
}

const TIndexDef& TIndexDefs::Find(const AnsiString& name) const {
  int i = IndexOf(name);
  if (i < 0) throw EDatabaseError("Index '" + name + "' not found");
  return items_[i];
}

void TIndexDefs::Update(const AnsiString& name, const AnsiString& fields, const AnsiString& descFields,
                        TIndexOptions options) {
  int i = IndexOf(name);
  if (i < 0) throw EDatabaseError("Index '" + name + "' not found");
  items_[i].Fields = fields;
  items_[i].DescFields = descFields;
  items_[i].Options = options;
  // Only a change to the index in use affects the row order, so other definitions are updated
  // without refreshing the view.
  if (SameText(owner_->IndexName(), name)) owner_->IndexChanged();
}

void TIndexDefs::Delete(int index) {
  // Called for its range check alone, which must precede the direct access to items_ below.
  Items(index);
  // Has to be determined before the erase, while the name can still be read.
  bool active = SameText(owner_->IndexName(), items_[index].Name);
  items_.erase(items_.begin() + index);
  if (active) owner_->SetIndexName("");
}

void TIndexDefs::Clear() {
  items_.clear();
  // The owner must not keep naming a definition that is gone: SortKeys would fail to find it.
  // Built-in names need no definition and stay.
  if (!IsBuiltInIndex(owner_->IndexName())) owner_->SetIndexName("");
}

// ---- TCustomClientDataSet

XKV_DEFINE_CLASS(TCustomClientDataSet, TDataSet,
                 meta.Property("ProviderName", &TCustomClientDataSet::ProviderName, &TCustomClientDataSet::SetProviderName)
                     .Property("RemoteServer", &TCustomClientDataSet::RemoteServer, &TCustomClientDataSet::SetRemoteServer)
                     .Property("PacketRecords", &TCustomClientDataSet::PacketRecords,
                               &TCustomClientDataSet::SetPacketRecords)
                     .Field("FetchOnDemand", &TCustomClientDataSet::FetchOnDemand)
                     .Field("CommandText", &TCustomClientDataSet::CommandText)
                     .Property("IndexFieldNames", &TCustomClientDataSet::IndexFieldNames,
                               &TCustomClientDataSet::SetIndexFieldNames)
                     .Property("IndexName", &TCustomClientDataSet::IndexName, &TCustomClientDataSet::SetIndexName)
                     .Property("DataSetField", &TDataSet::DataSetField, &TDataSet::SetDataSetField)
                     .Event("OnReconcileError", &TCustomClientDataSet::OnReconcileError))
XKV_DEFINE_CLASS(TClientDataSet, TCustomClientDataSet)

TCustomClientDataSet::TCustomClientDataSet(TComponent* owner) : TDataSet(owner) {}

void TCustomClientDataSet::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  // Drops the pointer when the server component is being removed, so AppServer raises the missing
  // provider error instead of using a destroyed object.
  if (operation == opRemove && component == remoteServer_) remoteServer_ = nullptr;
}

void TCustomClientDataSet::SetProviderName(const AnsiString& name) {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset");
  providerName_ = name;
}

void TCustomClientDataSet::SetRemoteServer(TCustomRemoteServer* server) {
  if (server == remoteServer_) return;
  // The notification moves with the pointer: the old server stops reporting to this dataset, and
  // the new one reports its removal to Notification.
  if (remoteServer_) RemoveFreeNotification(remoteServer_);
  remoteServer_ = server;
  if (server) FreeNotification(server);
}

void TCustomClientDataSet::SetPacketRecords(int value) {
  // -1 is the lowest value accepted; 0 is allowed but makes FetchPacket return without asking the
  // server.
  if (value < -1) DatabaseError("Invalid value for PacketRecords: " + IntToStr(value));
  packetRecords_ = value;
}

Variant TCustomClientDataSet::AppServer() const {
  if (!remoteServer_ || providerName_.empty()) DatabaseError(kNoProvider);
  return remoteServer_->AppServer();
}

Variant TCustomClientDataSet::DataRequest(const Variant& data) {
  return AppServer().Call("AS_DataRequest", {providerName_, data});
}

Variant TCustomClientDataSet::GetRecords(int options, int& recsOut) {
  // The argument positions are part of the call's contract: the server writes the record count to
  // args[2] and the parameters to args[5], which are read back after the call.
  VariantArgs args{providerName_, packetRecords_, 0, options, CommandText, Params, Unassigned};
  Variant packet = AppServer().Call("AS_GetRecords", args);
  recsOut = args[2].AsInteger();
  Params = args[5];
  return packet;
}

void TCustomClientDataSet::InternalOpen() {
  if (providerName_.empty()) DatabaseError(kNoProvider);
  int recs = 0;
  // Only this first request asks for metadata and a reset; FetchPacket passes 0 and relies on the
  // layout obtained here.
  Variant packet = GetRecords(grMetaData | grReset, recs);
  auto layout = TLayout::FromPacket(ProtocolPart(packet, pkFields, "data packet"));
  auto store = std::make_shared<TRecordStore>();
  store->Root = std::make_shared<TRecordList>();
  // The list needs its layout before rows are appended, and the dataset gets the same layout
  // object below.
  store->Root->Layout = layout;
  AppendPacketRows(store->Root, ProtocolPart(packet, pkRows, "data packet"));
  store->ProviderEOF = !ProtocolPart(packet, pkMore, "data packet").AsBoolean();
  SetStore(std::move(store));
  SetLayout(std::move(layout));
}

int TCustomClientDataSet::FetchPacket() {
  TRecordStore* store = Store();
  // Only an open top-level dataset with a provider and rows left to fetch asks for more; nested
  // rows arrive within their parent's packet.
  if (!Active() || ParentDataSet() || !store || store->ProviderEOF || providerName_.empty() || packetRecords_ == 0)
    return 0;
  int recs = 0;
  Variant packet = GetRecords(0, recs);
  // Version and row count are taken before the append, so that RowsAppended learns where the new
  // rows begin and which state they follow.
  Int64 version = store->Root->Version;
  size_t first = store->Root->Items.size();
  int n = AppendPacketRows(store->Root, ProtocolPart(packet, pkRows, "data packet"));
  store->ProviderEOF = !ProtocolPart(packet, pkMore, "data packet").AsBoolean();
  RowsAppended(version, first);
  return n;
}

int TCustomClientDataSet::GetNextPacket() {
  CheckActive();
  int n = FetchPacket();
  if (n) RowsChanged(false);
  return n;
}

bool TCustomClientDataSet::FetchMoreOnDemand() { return FetchOnDemand && FetchPacket() > 0; }

void TCustomClientDataSet::FetchAllOnDemand() {
  if (FetchOnDemand)
    while (FetchPacket() > 0) {
    }
}

void TCustomClientDataSet::CreateDataSet() {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset");
  std::vector<TFieldDef> defs = FieldDefs().List();
  // Field definitions take precedence; the field objects serve only when there are none, and then
  // only data fields count, as other kinds have no column.
  if (defs.empty())
    for (TField* f : FieldList())
      if (f->FieldKind() == fkData) defs.push_back(TFieldDef{f->FieldName(), f->DataType(), f->Size(), f->Required(), {}});
  if (defs.empty()) DatabaseError("Cannot create a dataset without fields");
  auto layout = LayoutOf(defs);
  auto store = std::make_shared<TRecordStore>();
  store->Root = std::make_shared<TRecordList>();
  store->Root->Layout = layout;
  // The empty store is in place before Open, so the dataset opens on it without a provider having
  // supplied a packet.
  SetStore(std::move(store));
  SetLayout(std::move(layout));
  Open();
}

void TCustomClientDataSet::EmptyDataSet() {
  CheckActive();
  // Ends a pending edit first, so that it does not refer to a record about to be cleared.
  Cancel();
  std::shared_ptr<TRecordList> list = CurrentList();
  if (!list) return;
  ClearRecords(*list);
  RowsChanged(true);
}

// ---- The change log

int TCustomClientDataSet::ChangeCount() const {
  if (!Active()) return 0;
  std::shared_ptr<TRecordList> list = CurrentList();
  return list ? CountChanges(*list) : 0;
}

void TCustomClientDataSet::CancelUpdates() {
  if (!Active()) return;
  Cancel();
  std::shared_ptr<TRecordList> list = CurrentList();
  if (list) CancelChanges(*list);
  RowsChanged(true);
}

void TCustomClientDataSet::MergeChangeLog() {
  if (!Active()) return;
  std::shared_ptr<TRecordList> list = CurrentList();
  if (list) MergeChanges(*list);
  RowsChanged(true);
}

void TCustomClientDataSet::RevertRecord() {
  CheckActive();
  Cancel();
  TRecordPtr record = CurrentRecord();
  if (!record) return;
  // The qualifier is needed because this method hides the free function of the same name.
  xkv::RevertRecord(*CurrentList(), record);
  RowsChanged(true);
}

TUpdateStatus TCustomClientDataSet::UpdateStatus() const {
  if (!Active()) return usUnmodified;
  // A row still being inserted is reported as inserted before its record is looked at.
  if (State() == dsInsert) return usInserted;
  TRecordPtr record = CurrentRecord();
  if (!record) return usUnmodified;
  switch (record->Status) {
    case rsModified: return usModified;
    case rsInserted: return usInserted;
    case rsDeleted: return usDeleted;
    default: return usUnmodified;
  }
}

// Climbs from a nested dataset to the outermost one. The result is null when that one is not a
// client dataset, which ApplyUpdates reports as a missing provider.
TCustomClientDataSet* TCustomClientDataSet::Root() {
  TDataSet* ds = this;
  while (TDataSet* parent = ds->ParentDataSet()) ds = parent;
  return dynamic_cast<TCustomClientDataSet*>(ds);
}

int TCustomClientDataSet::ApplyUpdates(int maxErrors) {
  TCustomClientDataSet* root = Root();
  // Nested changes travel inside the root's delta, so a nested dataset settles its own edit and
  // leaves the save to the root.
  if (root != this) {
    if (!root) DatabaseError(kNoProvider);
    CheckBrowseMode();
    return root->ApplyUpdates(maxErrors);
  }
  CheckActive();
  CheckBrowseMode();
  std::shared_ptr<TRecordList> list = CurrentList();
  if (!list || CountChanges(*list) == 0) return 0;
  Variant server = AppServer();
  std::vector<TDeltaNode> nodes;
  Variant delta = BuildDelta(list, nodes);
  // A name left over from a call whose reply was lost is used again; otherwise each save gets a
  // new one.
  if (applyId_.empty()) applyId_ = NewApplyId();
  VariantArgs args{providerName_, delta, maxErrors, 0, Unassigned, applyId_};
  Variant errors;
  try {
    errors = server.Call("AS_ApplyUpdates", args);
  } catch (const EOleException&) {
    applyId_.clear();   // the server answered
    throw;
  } catch (const EOleSysError&) {
    throw;              // the reply was lost: the server may have applied it, so the retry keeps the name
  } catch (...) {
    applyId_.clear();
    throw;
  }
  // Cleared before reconciling, so an exception from a handler cannot leave the name behind for
  // the next save.
  applyId_.clear();
  // The server returns its error count in args[3].
  int errorCount = args[3].AsInteger();
  Reconcile(nodes, errors, errorCount, maxErrors);
  return errorCount;
}

TCustomClientDataSet* TCustomClientDataSet::ReconcileHandler(const Variant& path) {
  TCustomClientDataSet* handler = this;
  TDataSet* ds = this;
  int n = ProtocolCount(path, "error path");
  // Odd positions of the path hold column numbers, one for each level of nesting. Columns count
  // from 0 and FieldNo from 1, so for the path 4, 2, 0 the loop reads column 2 and looks for the
  // field with FieldNo 3. The deepest dataset with its own handler wins; if a level has no nested
  // dataset the walk stops and the last handler found remains.
  for (int i = 1; i < n && ds; i += 2) {
    int column = ProtocolPart(path, i, "error path").AsInteger();
    TDataSet* nested = nullptr;
    for (TField* f : ds->FieldList())
      if (auto* d = dynamic_cast<TDataSetField*>(f); d && d->FieldNo() == column + 1) nested = d->NestedDataSet();
    ds = nested;
    if (auto* c = dynamic_cast<TCustomClientDataSet*>(nested); c && c->OnReconcileError) handler = c;
  }
  return handler;
}

// Opens this dataset read-only on a copy of one changed record, so a handler can inspect the
// change without touching the live one.
void TCustomClientDataSet::OpenChange(const TDeltaNode& node) {
  TRecordPtr copy = NewRecord(node.List->Layout);
  const TRecord& r = *node.Record;
  if (r.Status == rsDeleted) {
    // A deleted record is shown with its original values, and the copy does not take over the
    // deleted status.
    std::ranges::copy(r.Original(), copy->Columns().begin());
  } else {
    std::ranges::copy(r.Columns(), copy->Columns().begin());
    if (r.HasOriginal()) copy->KeepOriginal(r.Original());
    copy->Status = r.Status;
  }
  auto store = std::make_shared<TRecordStore>();
  store->Root = std::make_shared<TRecordList>();
  store->Root->Layout = node.List->Layout;
  AppendRecord(store->Root, copy);
  SetStore(std::move(store));
  SetLayout(node.List->Layout);
  SetReadOnly(true);
  Open();
}

void TCustomClientDataSet::Reconcile(std::vector<TDeltaNode>& nodes, const Variant& errors, int errorCount,
                                     int maxErrors) {
  struct Failure {
    TDeltaNode* Node;
    Variant Path;
    AnsiString Message;
    int Code;
    AnsiString Context;
  };
  std::vector<Failure> failures;
  bool unmapped = false;
  for (int i = 0, n = ProtocolCount(errors, "error list"); i < n; ++i) {
    const Variant& e = ProtocolPart(errors, i, "error list");
    const Variant& path = ProtocolPart(e, erPath, "error");
    TDeltaNode* node = FindDeltaNode(nodes, path);
    if (!node) {
      // An error that matches no delta node leaves unknown which change failed, so nothing from
      // this save may be merged as applied.
      unmapped = true;
      continue;
    }
    failures.push_back(Failure{node, path, ProtocolPart(e, erMessage, "error").ToStr(),
                               ProtocolPart(e, erCode, "error").AsInteger(), ProtocolPart(e, erContext, "error").ToStr()});
  }
  // A negative maxErrors means no limit. With maxErrors 0 a single error means the save was rolled
  // back; with 2 it takes a third.
  bool rolledBack = unmapped || (maxErrors >= 0 && errorCount > maxErrors);

  std::vector<const TDeltaNode*> failed;
  std::vector<TDeltaNode*> reverted;
  std::exception_ptr raised;
  bool aborted = false;
  for (Failure& f : failures) {
    // Failures without a handler, or after an abort, keep raSkip: the change stays in the log for
    // a later save.
    TReconcileAction action = raSkip;
    TCustomClientDataSet* handler = ReconcileHandler(f.Path);
    if (!aborted && handler->OnReconcileError) {
      // PreviousError still holds the code from the last attempt here; it is overwritten only
      // after the handler has run.
      EReconcileError error(f.Message, f.Code, f.Node->Record->PreviousError, f.Context);
      // A node can be in the delta although its own record is unchanged; handlers see it as a
      // modification.
      TUpdateKind kind = f.Node->Kind == ukUnchanged ? ukModify : f.Node->Kind;
      TClientDataSet* ds = New<TClientDataSet>(nullptr);
      try {
        ds->OpenChange(*f.Node);
        handler->OnReconcileError(ds, &error, kind, action);
      } catch (...) {
        // The exception is held until the end, so that the temporary dataset is freed and the
        // changes that did succeed are still merged.
        raised = std::current_exception();
        aborted = true;
      }
      ds->Free();
    }
    f.Node->Record->PreviousError = f.Code;
    if (action == raAbort) aborted = true;
    // raMerge keeps the node out of the failed list, so MergeApplied treats it like a change the
    // server accepted, unless the save was rolled back.
    if (action == raMerge) continue;
    failed.push_back(f.Node);
    if (action == raCancel || action == raRefresh) reverted.push_back(f.Node);
  }
  // After a rollback no change reached the database, so the log is left whole for the next
  // attempt.
  if (!rolledBack) MergeApplied(nodes, failed);
  // Reverting follows the merge, for which these nodes still count as failed.
  for (TDeltaNode* n : reverted) xkv::RevertRecord(*n->List, n->Record);
  RowsChanged(true);
  if (raised) std::rethrow_exception(raised);
}

// ---- Indexes

void TCustomClientDataSet::SetIndexFieldNames(const AnsiString& names) {
  indexFieldNames_ = names;
  // Field names and a named index exclude each other: setting one clears the other.
  indexName_.clear();
  IndexChanged();
}

void TCustomClientDataSet::SetIndexName(const AnsiString& name) {
  // The lookup throws for an unknown name before anything is changed. While closed the name is
  // stored unchecked, and SortKeys looks it up later.
  if (Active() && !IsBuiltInIndex(name)) indexDefs_.Find(name);
  indexName_ = name;
  indexFieldNames_.clear();
  IndexChanged();
}

void TCustomClientDataSet::IndexChanged() {
  if (!Active()) return;
  RefreshView();
  DataEvent(deDataSetChange);
}

AnsiString TCustomClientDataSet::IndexFields() const {
  if (!indexFieldNames_.empty()) return indexFieldNames_;
  if (IsBuiltInIndex(indexName_)) return {};
  return indexDefs_.Find(indexName_).Fields;
}

// Plain field names sort ascending and with letter case. For a named index, the option covers all
// fields while DescFields and CaseInsFields pick single ones. An empty result means no sorting.
std::vector<TCustomClientDataSet::SortKey> TCustomClientDataSet::SortKeys() const {
  std::vector<SortKey> keys;
  if (!indexFieldNames_.empty()) {
    for (const AnsiString& name : SplitFieldNames(indexFieldNames_)) keys.push_back(SortKey{SlotOf(name), false, false});
    return keys;
  }
  if (IsBuiltInIndex(indexName_)) return keys;
  const TIndexDef& def = indexDefs_.Find(indexName_);
  std::vector<AnsiString> desc = SplitFieldNames(def.DescFields);
  std::vector<AnsiString> caseIns = SplitFieldNames(def.CaseInsFields);
  for (const AnsiString& name : SplitFieldNames(def.Fields))
    keys.push_back(SortKey{SlotOf(name), (def.Options & ixDescending) != 0 || Contains(desc, name),
                           (def.Options & ixCaseInsensitive) != 0 || Contains(caseIns, name)});
  return keys;
}

TDataSet::TRowLess TCustomClientDataSet::RowOrder() const {
  std::vector<SortKey> keys = SortKeys();
  if (keys.empty()) return {};
  // The function owns its copy of the keys, so a later index change does not alter an order
  // already handed out.
  return [keys = std::move(keys)](const TRecord* a, const TRecord* b) {
    for (const SortKey& k : keys) {
      int c = CompareValues(SlotValue(*a, k.Slot), SlotValue(*b, k.Slot), k.CaseInsensitive);
      if (c) return k.Descending ? c > 0 : c < 0;
    }
    // Equal keys fall back to Rank, which gives a definite order and is not reversed for
    // descending keys.
    return a->Rank < b->Rank;
  };
}

// Negative means the record comes before the values in index order, hence the reversal for
// descending keys: 5 against 7 compares as -1 and becomes 1. Fewer values than keys compare only
// the leading fields.
int TCustomClientDataSet::CompareKey(const TRecord& record, const std::vector<SortKey>& keys,
                                     const std::vector<Variant>& values) const {
  for (size_t i = 0; i < values.size() && i < keys.size(); ++i) {
    int c = CompareValues(SlotValue(record, keys[i].Slot), values[i], keys[i].CaseInsensitive);
    if (c) return keys[i].Descending ? -c : c;
  }
  return 0;
}

bool TCustomClientDataSet::FindKey(const std::vector<Variant>& values) {
  CheckActive();
  std::vector<SortKey> keys = SortKeys();
  if (keys.empty()) DatabaseError("No index currently active");
  // Scans the rows from the start, so among several matches the first in index order is chosen; -1
  // stands for no match.
  return SeekRow([&] {
    const std::vector<TRecord*>& rows = Rows();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
      if (CompareKey(*rows[i], keys, values) == 0) return i;
    return -1;
  });
}

void TCustomClientDataSet::FindNearest(const std::vector<Variant>& values) {
  CheckActive();
  std::vector<SortKey> keys = SortKeys();
  if (keys.empty()) DatabaseError("No index currently active");
  // Takes the first row at or after the values. For rows 10, 20 and 30, the value 25 gives index
  // 2; 40 lies past them all and falls back to the last row, also index 2. Without rows the result
  // is -1.
  SeekRow([&] {
    const std::vector<TRecord*>& rows = Rows();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
      if (CompareKey(*rows[i], keys, values) >= 0) return i;
    return static_cast<int>(rows.size()) - 1;
  });
}

// ---- Clones

void TCustomClientDataSet::CloneCursor(TCustomClientDataSet* source, bool reset, bool keepSettings) {
  if (!source) DatabaseError("Missing source data set");
  source->CheckActive();
  Close();
  // Shares the source's records instead of copying them, so this must come after Close and before
  // Open.
  ShareRecords(*source);
  if (!keepSettings) {
    providerName_ = source->providerName_;
    SetRemoteServer(source->remoteServer_);
    packetRecords_ = source->packetRecords_;
    FetchOnDemand = source->FetchOnDemand;
  }
  // reset gives the clone no index whatever keepSettings says; with neither flag it copies the
  // source's definitions and choice, and with keepSettings alone it keeps its own.
  if (reset) {
    indexFieldNames_.clear();
    indexName_.clear();
  } else if (!keepSettings) {
    indexDefs_.items_ = source->indexDefs_.items_;
    indexFieldNames_ = source->indexFieldNames_;
    indexName_ = source->indexName_;
  }
  Open();
  if (TRecordPtr record = source->CurrentRecord()) {
    // The records are shared, so the source's current one can be found by address; a negative row
    // means this view does not contain it.
    int row = RowOf(record.get());
    if (row >= 0) MoveToRow(row);
  }
}

}  // namespace xkv
