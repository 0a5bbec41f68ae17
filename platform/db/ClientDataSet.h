// TClientDataSet: a data set filled from a provider in packets, with its change log (ChangeCount,
// CancelUpdates, MergeChangeLog, ApplyUpdates with OnReconcileError), indexes that keep the rows in
// order as keys change, and cloned cursors over the same records.
#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/RemoteServer.h"

namespace xkv {

class TCustomClientDataSet;

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

// A change the server refused: its message, the server's error code, the code of the change's
// previous failed apply and what the server was doing.
class EReconcileError : public EDatabaseError {
public:
  EReconcileError(AnsiString message, int errorCode, int previousError, AnsiString context)
      : EDatabaseError(std::move(message)), errorCode_(errorCode), previousError_(previousError),
        context_(std::move(context)) {}
  const char* ClassName() const override { return "EReconcileError"; }
  int ErrorCode() const { return errorCode_; }
  int PreviousError() const { return previousError_; }
  const AnsiString& Context() const { return context_; }

private:
  int errorCode_;
  int previousError_;
  AnsiString context_;
};

// OnReconcileError(DataSet, E, UpdateKind, var Action). DataSet is a read-only copy of the failed
// change (Value the new values, OldValue the values as read); Action starts as raSkip.
using TReconcileErrorEvent = TEvent<TCustomClientDataSet*, EReconcileError*, TUpdateKind, TReconcileAction&>;

enum TIndexOption : int {
  ixPrimary = 1, ixUnique = 2, ixDescending = 4, ixCaseInsensitive = 8, ixExpression = 16, ixNonMaintained = 32
};
using TIndexOptions = int;

struct TIndexDef {
  AnsiString Name;
  AnsiString Fields;          // ";"-separated
  AnsiString DescFields;      // fields sorted descending
  AnsiString CaseInsFields;   // text fields compared without letter case
  TIndexOptions Options = 0;  // ixDescending: every field descending
};

class TIndexDefs {
public:
  explicit TIndexDefs(TCustomClientDataSet* owner) : owner_(owner) {}
  int Count() const { return static_cast<int>(items_.size()); }
  const TIndexDef& Items(int index) const;
  TIndexDef& Add(const AnsiString& name, const AnsiString& fields, TIndexOptions options = 0);
  int IndexOf(const AnsiString& name) const;
  // The definition; raises EDatabaseError "Index 'X' not found".
  const TIndexDef& Find(const AnsiString& name) const;
  // Changes a definition; the data set re-sorts when it is the active index.
  void Update(const AnsiString& name, const AnsiString& fields, const AnsiString& descFields, TIndexOptions options);
  void Delete(int index);
  void Clear();

private:
  friend class TCustomClientDataSet;
  TCustomClientDataSet* owner_;
  std::vector<TIndexDef> items_;
};

class TCustomClientDataSet : public TDataSet {
  XKV_CLASS(TCustomClientDataSet, TDataSet)
public:
  explicit TCustomClientDataSet(TComponent* owner);

  // ---- Provider and packets
  const AnsiString& ProviderName() const { return providerName_; }
  void SetProviderName(const AnsiString& name);
  TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
  void SetRemoteServer(TCustomRemoteServer* server);
  // Rows per packet: n > 0 at most n, 0 metadata only, -1 all.
  int PacketRecords() const { return packetRecords_; }
  void SetPacketRecords(int value);
  // Navigation past the last fetched row fetches the next packet.
  bool FetchOnDemand = true;
  AnsiString CommandText;
  Variant Params;
  // The connection's server object; raises EDatabaseError when there is none.
  Variant AppServer() const;
  // Hands the provider a request before opening (AS_DataRequest) and answers its reply.
  Variant DataRequest(const Variant& data);
  // Fetches the next packet; answers the rows it brought (0 when the provider has none left).
  int GetNextPacket();
  // The provider holds no further rows.
  bool ProviderEOF() const { return Store() ? Store()->ProviderEOF : true; }

  // ---- Local data sets
  // Opens an empty data set of the FieldDefs (or, without them, of the persistent data fields).
  void CreateDataSet();
  // Removes every row and every change.
  void EmptyDataSet();

  // ---- The change log (a nested data set works on the lines of its master's current record)
  int ChangeCount() const;
  void CancelUpdates();
  void MergeChangeLog();
  void RevertRecord();
  TUpdateStatus UpdateStatus() const;
  // Posts, sends the delta (details inside their masters) and reconciles: answers the number of
  // refused changes. With more errors than MaxErrors (>= 0) the server keeps nothing and neither
  // does the log lose anything; otherwise what succeeded is merged.
  int ApplyUpdates(int maxErrors);

  // ---- Indexes
  const AnsiString& IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(const AnsiString& names);
  const AnsiString& IndexName() const { return indexName_; }
  void SetIndexName(const AnsiString& name);
  TIndexDefs& IndexDefs() { return indexDefs_; }
  // The fields of the active index (";"-separated); empty for the natural order.
  AnsiString IndexFields() const;
  // Moves to the first row whose leading index fields equal the values.
  bool FindKey(const std::vector<Variant>& values);
  // Moves to the first row whose key is not below the values.
  void FindNearest(const std::vector<Variant>& values);

  // ---- Clones: a second cursor over the same records and change log. Without Reset the clone takes
  // the source's index unless KeepSettings.
  void CloneCursor(TCustomClientDataSet* source, bool reset, bool keepSettings = false);

  TReconcileErrorEvent OnReconcileError;

protected:
  void Notification(TComponent* component, TOperation operation) override;
  void InternalOpen() override;
  TRowLess RowOrder() const override;
  bool FetchMoreOnDemand() override;
  void FetchAllOnDemand() override;

private:
  friend class TIndexDefs;
  struct SortKey {
    int Slot;
    bool Descending;
    bool CaseInsensitive;
  };
  Variant GetRecords(int options, int& recsOut);
  int FetchPacket();
  std::vector<SortKey> SortKeys() const;
  int CompareKey(const TRecord& record, const std::vector<SortKey>& keys, const std::vector<Variant>& values) const;
  void IndexChanged();
  TCustomClientDataSet* Root();
  void Reconcile(std::vector<TDeltaNode>& nodes, const Variant& errors, int errorCount, int maxErrors);
  TCustomClientDataSet* ReconcileHandler(const Variant& path);
  // Opens this data set read-only on a copy of a change (the DataSet of OnReconcileError).
  void OpenChange(const TDeltaNode& node);

  AnsiString providerName_;
  // The name of the save whose reply was lost; the next ApplyUpdates sends it again (see Provider.h).
  AnsiString applyId_;
  TCustomRemoteServer* remoteServer_ = nullptr;
  int packetRecords_ = -1;
  AnsiString indexFieldNames_;
  AnsiString indexName_;
  TIndexDefs indexDefs_{this};
};

class TClientDataSet : public TCustomClientDataSet {
  XKV_CLASS(TClientDataSet, TCustomClientDataSet)
public:
  explicit TClientDataSet(TComponent* owner) : TCustomClientDataSet(owner) {}
};

}  // namespace xkv
