// The provider protocol between client data sets and an application server.
//
// The server is an automation object (IDispatch) that a connection (TCustomRemoteServer,
// RemoteServer.h) hands out as its AppServer variant. Client data sets reach the server's providers through four late-bound methods; every
// argument goes by reference (VariantArgs&), so out and var parameters are written back into the
// caller's args:
//
//   AS_GetRecords(ProviderName, Count, out RecsOut, Options, CommandText, var Params, var OwnerData)
//       answers a data packet. Count: n > 0 at most n rows, 0 metadata only (no rows), -1 all rows.
//       Options: grMetaData puts the field definitions in the packet, grReset restarts the provider's
//       cursor at the first row (an open sends both; later packets send 0 and continue where the
//       previous packet stopped). RecsOut := the number of top-level rows in the packet.
//   AS_ApplyUpdates(ProviderName, Delta, MaxErrors, out ErrorCount, var OwnerData, ApplyId)
//       applies a delta and answers the error list (an empty array when every change succeeded).
//       ApplyId (optional text) names this save: a client that lost the reply sends the same delta
//       again with the same ApplyId, and a server that keeps them answers the first result instead
//       of applying twice.
//       MaxErrors -1: no limit. When ErrorCount > MaxErrors >= 0 the server stops at that error and
//       rolls every change back (the client then keeps every change in its log); otherwise the
//       changes that succeeded are committed and the client merges every change the error list does
//       not name. A failure that belongs to no change (a malformed delta, a lost database) raises.
//   AS_DataRequest(ProviderName, Data) hands the provider a request before the data set opens and
//       answers the provider's reply. The document providers take [WHERE as wide text, ORDER text].
//   AS_GetProviderNames answers the provider names as an array of texts.
//
// Every other method of the server (Connect, SvrData, Whatis, ...) is a custom method of the same
// object. An unknown provider name raises EDatabaseError.
//
// Data packet: an array [Fields, Rows, More]
//   Fields  array of field definitions, or Empty when grMetaData was not asked; each definition is
//           [Name, FieldType, Size, Required, Nested]: Name text; FieldType a TFieldType number; Size
//           the size in bytes of texts and byte fields (0 otherwise); Required boolean; Nested, for an
//           ftDataSet field, the array of the detail field definitions (Empty otherwise).
//   Rows    array of rows; each row an array of values in field order (Null for no value). A nested
//           field's value is the array of its detail rows, in the same shape.
//   More    boolean: True when the provider holds more rows for a later packet.
//   Values travel as: texts of ftString, ftFixedChar, ftMemo, ftFmtMemo varString (process code
//   page); ftWideString varOleStr; integer kinds varInteger (ftLargeint varInt64); ftBoolean
//   varBoolean; ftFloat and ftCurrency varDouble; ftBCD varCurrency; ftDate, ftTime, ftDateTime
//   varDate; byte and blob kinds byte arrays. A receiver converts by the variant rules.
//
// Delta: an array of changes, each [Kind, OldValues, NewValues]
//   Kind       ukModify, ukInsert, ukDelete, or ukUnchanged for a master row that only carries
//              changes of its detail lines.
//   OldValues  the row as it was read (modify, delete, unchanged; Empty for insert): the server finds
//              the row by them and checks FLAG against them. Data-set fields hold Empty.
//   NewValues  modify: the new values with Empty (Unassigned) for a field that did not change, so
//              Empty means "unchanged" and Null means "set to no value"; insert: every value;
//              delete and unchanged: Empty for every data field.
//              For every kind, a data-set field's slot holds the nested delta of that field's detail
//              lines (an array of changes in the same shape), or Empty when they have none.
//   Both value arrays have one element per field, in field order.
//   A deleted master carries a delete of every detail line the server knows (its lines go with it).
//   Order: the server applies a master change before its nested changes, except for ukDelete, whose
//   nested changes (the deletes of its detail lines) go first; when one of those fails, the master row
//   is not deleted (and gets no error of its own). The nested changes of a failed change are not
//   attempted: they stay in the client's log with it.
//
// Error list: an array of errors, each [Path, Message, ErrorCode, Context]
//   Path       array of integers locating the failed change: [i] is change i of the delta; a detail
//              change adds the field index of its data-set field and its position in that nested
//              delta: [i, field, j], and so on down.
//   Message    text; ErrorCode integer (the server's code, 0 when it has none); Context text (what the
//              server was doing, for the reconcile handler).
// The client raises OnReconcileError once per error with the failed change's values.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/rtl/Dispatch.h"

namespace xkv {

enum TFieldType : int {
  ftUnknown = 0, ftString = 1, ftSmallint = 2, ftInteger = 3, ftWord = 4, ftBoolean = 5, ftFloat = 6,
  ftCurrency = 7, ftBCD = 8, ftDate = 9, ftTime = 10, ftDateTime = 11, ftBytes = 12, ftVarBytes = 13,
  ftAutoInc = 14, ftBlob = 15, ftMemo = 16, ftGraphic = 17, ftFmtMemo = 18, ftParadoxOle = 19,
  ftDBaseOle = 20, ftTypedBinary = 21, ftCursor = 22, ftFixedChar = 23, ftWideString = 24,
  ftLargeint = 25, ftADT = 26, ftArray = 27, ftReference = 28, ftDataSet = 29, ftOraBlob = 30,
  ftOraClob = 31, ftVariant = 32, ftInterface = 33, ftIDispatch = 34, ftGuid = 35,
};

// The kind of a change; ukUnchanged only occurs in deltas.
enum TUpdateKind : int { ukModify = 0, ukInsert = 1, ukDelete = 2, ukUnchanged = 3 };

// Options of AS_GetRecords.
enum TGetRecordOption : int { grMetaData = 1, grReset = 2 };

// Element positions of the protocol's arrays.
enum TPacketPart : int { pkFields = 0, pkRows = 1, pkMore = 2 };
enum TFieldDefPart : int { fdName = 0, fdType = 1, fdSize = 2, fdRequired = 3, fdNested = 4 };
enum TChangePart : int { chKind = 0, chOld = 1, chNew = 2 };
enum TErrorPart : int { erPath = 0, erMessage = 1, erCode = 2, erContext = 3 };

// Builders of the protocol's arrays.
Variant PacketFieldDef(const AnsiString& name, TFieldType type, int size = 0, bool required = false,
                       const Variant& nested = Unassigned);
Variant DataPacket(Variant fields, Variant rows, bool more);
Variant DeltaChange(TUpdateKind kind, const Variant& oldValues, const Variant& newValues);
Variant UpdateError(const std::vector<int>& path, const AnsiString& message, int errorCode = 0,
                    const AnsiString& context = {});

// Checked access: the element of a protocol array; raises EDatabaseError "Invalid <what>" when the
// value is no one-dimensional array or lacks the element.
const Variant& ProtocolPart(const Variant& array, int index, const char* what);
// The number of elements of a protocol array (0 for Empty); raises for anything else but an array.
int ProtocolCount(const Variant& array, const char* what);

// Keeps the heap memory that packets free in the process, for the next packet, instead of handing it
// back to the system after every packet (which also makes every other thread of the process flush
// its address translations); process-wide, set once. Server objects and socket connections call it.
void KeepPacketHeap();

// One provider of a server object.
class TProviderBase {
public:
  virtual ~TProviderBase() = default;
  // Answers a data packet (see above); recsOut := the number of top-level rows sent.
  virtual Variant GetRecords(int count, int& recsOut, int options, const AnsiString& commandText,
                             Variant& params, Variant& ownerData) = 0;
  // Applies a delta; answers the error list and sets errorCount. applyId: '' or the save's name.
  virtual Variant ApplyUpdates(const Variant& delta, int maxErrors, int& errorCount, Variant& ownerData,
                               const AnsiString& applyId) = 0;
  // Takes a request before opening; the default ignores it and answers Empty.
  virtual Variant DataRequest(const Variant& data);
};

// A server object with named providers: answers the AS_ methods; derived servers register their
// custom methods with Method().
class TProviderServer : public TAutoObject {
public:
  TProviderServer();
  void AddProvider(const AnsiString& name, std::unique_ptr<TProviderBase> provider);
  // The provider, or nil.
  TProviderBase* FindProvider(const AnsiString& name) const;
  // The provider; raises EDatabaseError "Provider not found: <name>".
  TProviderBase& ProviderByName(const AnsiString& name) const;
  std::vector<AnsiString> ProviderNames() const;

private:
  struct NoCaseLess {
    bool operator()(const AnsiString& a, const AnsiString& b) const;
  };
  std::map<AnsiString, std::unique_ptr<TProviderBase>, NoCaseLess> providers_;
  std::vector<AnsiString> order_;
};

}  // namespace xkv
