// The base data module: opening by the server's parameters, the select texts of the query dialog, the
// master's events and the data-permission check. The number formats are in dmBaseNumbers.cpp.
#include "framework/data/dmBase.h"

#include <algorithm>
#include <set>

#include "framework/data/AppServerIntf.h"
#include "framework/data/KnlBase.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

// CollectDenied stops at this many refused records, so a long list costs neither a full walk nor
// an endless message.
constexpr int kMaxDeniedShown = 4;
constexpr int kDesignPacketRecords = 20;
// Logged when the check cannot be asked for, and for any failure in BaseLimitedValues; the second
// text is only for a reply that arrived in CheckDataPermission but could not be read.
constexpr const char* kPermissionFailed = "BaseCD-876(对单身或子单身加基础数据权限时出错):";
constexpr const char* kPermissionUnreadable = "BaseCD-876(解读对单身或子单身加基础数据权限的结果时出错):";

// Text of S before the first occurrence of Sub (all of S when there is none).
AnsiString Before(const AnsiString& s, const AnsiString& sub) {
  size_t at = s.find(sub);
  return at == AnsiString::npos ? s : s.substr(0, at);
}

// The select list after its first column ("a.*"); '' when there is no further column.
AnsiString ExtraColumns(const AnsiString& s) {
  size_t comma = s.find(',');
  return comma == AnsiString::npos ? AnsiString() : s.substr(comma + 1);
}

// Callers pass upper-cased text, so "B.NAME AS N" becomes "B.NAME N".
AnsiString DropAs(const AnsiString& s) { return ReplaceAll(s, " AS ", " ", false); }

// 1-based position of the first "FROM" outside parentheses; length + 1 when there is none.
size_t OuterFrom(const AnsiString& upper) {
  // Depth counting skips sub-selects. In "SELECT A,(SELECT B FROM T) C FROM M" the FROM at
  // position 20 is at depth 1 and ignored, and the answer is 30. The text must already be
  // upper-cased.
  int depth = 0;
  for (size_t i = 0; i < upper.size(); ++i) {
    if (upper[i] == '(') ++depth;
    else if (upper[i] == ')') --depth;
    else if (depth == 0 && upper.compare(i, 4, "FROM") == 0) return i + 1;
  }
  return upper.size() + 1;
}

// The smallest 1-based position of any of the words in Text; 0 when none occurs.
size_t FirstOf(const AnsiString& text, std::initializer_list<const char*> words) {
  // Positions are 1-based, so 0 is free to mean that nothing was found yet.
  size_t best = 0;
  for (const char* w : words)
    if (int at = xkv::Pos(w, text); at > 0 && (best == 0 || static_cast<size_t>(at) < best)) best = at;
  return best;
}

// A data set of the module filled from the application server, as the module's resource declares it.
xkv::TwwClientDataSet* NewServerDataSet(xkv::TComponent* owner, const char* name, xkv::TSocketConnection* server) {
  auto* dataSet = new xkv::TwwClientDataSet(owner);
  dataSet->SetName(name);
  dataSet->SetRemoteServer(server);
  // Packets come only when asked for; for cdsMain that happens in cdsMainBeforeScroll while
  // FetchOnScroll is set.
  dataSet->FetchOnDemand = false;
  // Only a starting value for cdsMain, since OpenData replaces it with the broker's maximum before
  // opening.
  dataSet->SetPacketRecords(kDesignPacketRecords);
  dataSet->ValidateWithMask = true;
  return dataSet;
}

}  // namespace

XKV_DEFINE_CLASS(TCurrencySetting, xkv::TPersistent)
XKV_DEFINE_CLASS(TGroupDecimals, xkv::TObject)

XKV_DEFINE_CLASS(TdmBase, TdmRadical,
                 meta.Handler("DataModuleCreate", &TdmBase::DataModuleCreate)
                     .Handler("DataModuleDestroy", &TdmBase::DataModuleDestroy)
                     .Handler("cdsMainNewRecord", &TdmBase::cdsMainNewRecord)
                     .Handler("cdsMainBeforeScroll", &TdmBase::cdsMainBeforeScroll)
                     .Handler("cdsMainAfterEdit", &TdmBase::cdsMainAfterEdit)
                     .Handler("cdsMainAfterScroll", &TdmBase::cdsMainAfterScroll)
                     .Handler("cdsMainBeforePost", &TdmBase::cdsMainBeforePost)
                     .Handler("cdsMainBeforeOpen", &TdmBase::cdsMainBeforeOpen)
                     .Handler("cdsMainAfterOpen", &TdmBase::cdsMainAfterOpen)
                     .Handler("NumberFieldSetText", &TdmBase::NumberFieldSetText))

TdmBase::TdmBase(xkv::TComponent* AOwner)
    : TdmRadical(AOwner),
      NumberFieldDefs(std::make_unique<TStringList>()),
      DecimalGroups(std::make_unique<TStringList>()),
      CurrencyFormatSpecs(std::make_unique<TStringList>()),
      CurrencyCache(std::make_unique<TStringList>()) {
  SetName("dmBase");
  MIDAS->ServerName = progid::AppServer;
  cdsMain = NewServerDataSet(this, "cdsMain", MIDAS);
  cdsMain->OnNewRecord = xkv::Bind(this, &TdmBase::cdsMainNewRecord);
  cdsMain->BeforeScroll = xkv::Bind(this, &TdmBase::cdsMainBeforeScroll);
  cdsMain->AfterEdit = xkv::Bind(this, &TdmBase::cdsMainAfterEdit);
  cdsMain->AfterScroll = xkv::Bind(this, &TdmBase::cdsMainAfterScroll);
  cdsMain->BeforePost = xkv::Bind(this, &TdmBase::cdsMainBeforePost);
  cdsMain->BeforeOpen = xkv::Bind(this, &TdmBase::cdsMainBeforeOpen);
  cdsMain->AfterOpen = xkv::Bind(this, &TdmBase::cdsMainAfterOpen);
  dsMain = new xkv::TwwDataSource(this);
  dsMain->SetName("dsMain");
  dsMain->SetDataSet(cdsMain);
#if XKV_EDITION >= 9
  cdsMainColor = NewServerDataSet(this, "cdsMainColor", MIDAS);
  dsMainColor = new xkv::TwwDataSource(this);
  dsMainColor->SetName("dsMainColor");
#endif
  OnCreate = xkv::Bind(this, &TdmBase::DataModuleCreate);
  OnDestroy = xkv::Bind(this, &TdmBase::DataModuleDestroy);
}

// DataModuleDestroy may have freed the cache already; a second run is harmless because
// FreeCurrencyCache leaves no object pointer behind.
TdmBase::~TdmBase() { FreeCurrencyCache(); }

// Null when the module has no owner or the owner is no document form, so each caller tests the
// result.
IDocumentForm* TdmBase::DocumentForm() const { return dynamic_cast<IDocumentForm*>(Owner()); }

// Without a broker every parameter reads as empty. Code that must tell that apart from an unset
// parameter has to test Brokers itself, as OpenData does.
AnsiString TdmBase::ServerParam(const AnsiString& Name) const {
  return Brokers ? Brokers->ServerParams->Values(Name) : AnsiString();
}

void TdmBase::DataModuleCreate(xkv::TObject* Sender) {
  TdmRadical::DataModuleCreate(Sender);
  // Set after the inherited handler, so these values win over anything it may have put there.
  FetchOnScroll = true;
  MoneyFieldAutoZero = MoneyFieldThousand = QuantityFieldAutoZero = QuantityFieldThousand = true;
}

void TdmBase::DataModuleDestroy(xkv::TObject*) {
  FreeCurrencyCache();
  // The data sets are closed while the connection still stands; only then is it dropped.
  for (xkv::TComponent* c : ComponentList())
    if (auto* dataSet = dynamic_cast<TDataSet*>(c)) dataSet->Close();
  if (MIDAS->Connected()) MIDAS->SetConnected(false);
}

void TdmBase::FreeCurrencyCache() {
  for (TStringList* list : {CurrencyCache.get(), DecimalGroups.get()}) {
    for (int i = 0; i < list->Count(); ++i) {
      xkv::TObject* object = list->Objects(i);
      // The entry is cleared before its object is freed, so no list ever holds a dangling pointer.
      // DecimalGroups keeps its entries, now without override objects, while CurrencyCache is
      // emptied below.
      list->PutObject(i, nullptr);
      if (object) object->Free();
    }
  }
  CurrencyCache->Clear();
}

bool TdmBase::IsLocalServer() { return IsLoopback(MIDAS->Address); }

// ------------------------------------------------------------------ opening

bool TdmBase::OpenData() {
  if (!Brokers) throw xkv::EDatabaseError(Name() + ": no broker to read the server's parameters from");
  // The packet size has to be in place before Open, which already fetches the first packet.
  cdsMain->SetPacketRecords(Brokers->GetMaxRecord());
  MasterTable = ServerParam("M11_TABLE");
  SetKeyFields(ServerParam("M11_KEY"));
  AnsiString selects;
  Brokers->GetSysInfoValue("SYS150", selects);
  // Only a SYS150 value starting with "Y" loads the select texts; otherwise the master select,
  // detail columns and join stay as they were. The test for empty guards the index.
  if (!selects.empty() && selects[0] == 'Y') {
    SetMasterSelect(ServerParam("M11_SELECT"));
    SetDetailSelect(ServerParam("D11_SELECT"));
  }
  cdsMain->Open();
  SetSystemFieldLabels(cdsMain);
  // Taken before the colour data is opened, so the result speaks for cdsMain alone.
  bool opened = cdsMain->Active();
#if XKV_EDITION >= 9
  OpenColorData();
#endif
  return opened;
}

#if XKV_EDITION >= 9
void TdmBase::OpenColorData() {
  try {
    cdsMainColor->SetPacketRecords(cdsMain->PacketRecords());
    cdsMainColor->SetRemoteServer(MIDAS);
    cdsMainColor->SetProviderName(provider::Color);
    cdsMainColor->Open();
  } catch (const std::exception&) {
    // Colour management stays idle; the data set must not be opened by anyone else either.
    cdsMainColor->Close();
    cdsMainColor->SetProviderName("");
  }
}
#endif

void TdmBase::SetKeyFields(const AnsiString& List) {
  if (!xkv::SameText(KeyFields, List)) KeyFields = List;
}

void TdmBase::SetMasterSelect(const AnsiString& SelectText) {
  // For "select a.*,b.name as n from t" the steps give "B.NAME AS N FROM T", then "B.NAME AS N",
  // then "B.NAME N". A select with no comma gives an empty text.
  AnsiString text = ExtraColumns(xkv::UpperCase(SelectText));
  MasterSelect = DropAs(xkv::Trim(Before(text, "FROM")));
}

void TdmBase::SetDetailSelect(const AnsiString& SelectText) {
  AnsiString upper = xkv::UpperCase(SelectText);
  size_t from = OuterFrom(upper);
  // OuterFrom answers length + 1 when it finds nothing, for instance with unbalanced parentheses.
  // The first FROM at any depth is then taken, and with none at all both detail texts are cleared.
  if (from >= upper.size()) from = xkv::Pos("FROM", upper);
  if (from == 0) {
    DetailColumns.clear();
    DetailJoin.clear();
    return;
  }
  // For "select a.*, b.name as n from t" this gives " B.NAME N"; the blank after the comma stays
  // in front.
  DetailColumns = ExtraColumns(DropAs(xkv::Trim(upper.substr(0, from - 1))));
  // From is 1-based, so from + 3 is the 0-based index just behind the word: FROM at position 25
  // fills indexes 24 to 27 and the rest starts at 28. The limit keeps substr from throwing when
  // the text ends there.
  size_t rest = std::min(from + 3, upper.size());
  AnsiString tail = xkv::Trim(upper.substr(rest));
  // Cut at the same offset and trimmed like tail, so positions found in the upper-cased text also
  // fit here. The join thus keeps the letter case of the server's text, which matters for
  // literals.
  AnsiString original = xkv::Trim(SelectText.substr(rest));
  size_t join = FirstOf(tail, {"LEFT", "RIGHT", "INNER"});
  if (join == 0) {
    DetailJoin.clear();
    return;
  }
  size_t where = xkv::Pos("WHERE", tail);
  // One past the end stands for a missing WHERE, so the join then runs to the end of the text.
  if (where == 0) where = tail.size() + 1;
  DetailJoin = ' ';
  // With tail "T A LEFT JOIN U B ON A.K=B.K WHERE A.X=1", join is 5 and where is 30, so 25
  // characters from index 4 are taken: the join up to the blank before WHERE. A WHERE ahead of the
  // first join word leaves DetailJoin a single blank.
  if (where > join) DetailJoin += original.substr(join - 1, where - join);
}

void TdmBase::SetSystemFieldsState(bool Flag) { SetSystemFieldFlags(cdsMain, Flag); }

// ------------------------------------------------------------------ the master's events

void TdmBase::cdsMainNewRecord(TDataSet* DataSet) {
  StampAuditFields(DataSet);
  InitNewRecord();
  // Runs last, so it sees the values that the audit stamp and InitNewRecord have already written.
  SetNullDefaults(DataSet);
}

void TdmBase::cdsMainBeforeScroll(TDataSet* DataSet) {
  if (FetchOnScroll) FetchNextPacketQuietly(DataSet, dsMain);
}

void TdmBase::cdsMainAfterEdit(TDataSet* DataSet) {
  // New records get their stamp in cdsMainNewRecord; this one covers changes to existing records.
  if (IDocumentForm* form = DocumentForm(); form && form->IsModifying()) StampAuditFields(DataSet);
}

void TdmBase::cdsMainAfterScroll(TDataSet* DataSet) {
  IDocumentForm* form = DocumentForm();
  if (!form) return;
  try {
    form->ApplyRecordRights(DataSet);
  } catch (const std::exception&) {
    // The commands keep their state; scrolling goes on.
  }
}

void TdmBase::cdsMainBeforePost(TDataSet* DataSet) {
  // Abort raises the silent exception, which stops the post without a second message, as
  // CheckRequired has already told the user.
  if (IDocumentForm* form = DocumentForm(); form && !form->CheckRequired(DataSet)) xkv::Abort();
}

void TdmBase::cdsMainBeforeOpen(TDataSet*) {}

void TdmBase::cdsMainAfterOpen(TDataSet*) {
  HookAllCurrencyFields();
  // Without a bound server the count from an earlier opening stays.
  if (IsBound(AppServer)) ServerRecordCount = GetRecCount(AppServer);
}

// ------------------------------------------------------------------ data permission

bool TdmBase::CheckDataPermission(TDataSet* DataSet, const AnsiString& Area, AnsiString& Denied) {
  Denied.clear();
  // With no records there is nothing to refuse, and the server is not asked.
  if (!DataSet || DataSet->IsEmpty()) return true;
  // "H11" becomes "H11_", giving the parameters "H11_KEY" and "H11_TABLE"; an area that already
  // holds an underscore is used as it is.
  AnsiString area = xkv::Pos("_", Area) > 0 ? Area : Area + "_";
  AnsiString keyList = ServerParam(area + "KEY");
  AnsiString where;
  // The condition comes from the module's own data sets, not from DataSet: areas starting with F
  // use cdsBody1 with the D11 key and table, all others use cdsMain. If there is no cdsBody1, the
  // condition stays empty.
  if (!area.empty() && xkv::UpperCase(area)[0] == 'F') {
    auto* body = dynamic_cast<TDataSet*>(FindComponent("cdsBody1"));
    if (body) BuildKeyCondition(body, ServerParam("D11_KEY"), keyList, ServerParam("D11_TABLE"), where);
  } else {
    BuildKeyCondition(cdsMain, KeyFields, keyList, ServerParam(area + "TABLE"), where);
  }
  AnsiString logName = Brokers ? Brokers->ProgramID : Name();
  Variant reply;
  try {
    Variant areaArg(area), whereArg(where);
    reply = GetBaseLimitedRecs(AppServer, areaArg, whereArg, DataSet->RecordCount());
  } catch (const std::exception& e) {
    // A check that could not be made grants nothing.
    WriteAlertLog(logName, kPermissionFailed + AnsiString(e.what()), "D");
    Denied = kDeniedAll;
    return false;
  }
  // An empty reply means that no limit applies.
  if (VarIsEmptyOrNull(reply)) return true;
  try {
    // The reply's first element is the number of permitted records and the second the list of
    // their keys. 0 refuses everything; a negative number or the full record count passes
    // everything. With 8 permitted out of 10, the records are compared key by key.
    Integer permitted = reply[reply.LowBound(1)].AsInteger();
    if (permitted == 0) {
      Denied = kDeniedAll;
      return false;
    }
    if (permitted < 0 || permitted == DataSet->RecordCount()) return true;
    CollectDeniedKeys(DataSet, keyList, reply[reply.LowBound(1) + 1], Denied);
    return false;
  } catch (const std::exception& e) {
    WriteAlertLog(logName, kPermissionUnreadable + AnsiString(e.what()), "D");
    // Keys collected before the failure are kept; "ALL" is set only when there are none.
    if (Denied.empty()) Denied = kDeniedAll;
    return false;
  }
}

bool TdmBase::BaseLimitedValues(const AnsiString& Area, TLimitedValues& Limits) {
  Limits.clear();
  // Area is taken here without an underscore, for example "H11" for "H11_TABLE".
  if (ServerParam("BaseLimited") != "Y" || ServerParam(Area + "_TABLE").empty()) return true;
  try {
    Variant reply = GetBaseLimitedValues(AppServer, Area);
    if (!reply.IsArray()) return true;
    for (int i = reply.LowBound(1); i <= reply.HighBound(1); ++i) {
      // Each row holds a column name and an array of its permitted values. Rows repeating a column
      // add to the same set, and a column whose array is empty still gets an entry, with no values
      // in it.
      std::set<AnsiString>& values = Limits[xkv::UpperCase(reply[i][0].ToStr())];
      const Variant permitted = reply[i][1];
      for (int j = permitted.LowBound(1); j <= permitted.HighBound(1); ++j)
        values.insert(xkv::TrimRight(permitted[j].ToStr()));
    }
    return true;
  } catch (const std::exception& e) {
    WriteAlertLog(Brokers ? Brokers->ProgramID : Name(), kPermissionFailed + AnsiString(e.what()), "D");
    // A half-read reply is dropped, so on False the caller never sees a partial set of limits.
    Limits.clear();
    return false;
  }
}

std::vector<TField*> TdmBase::KeyListFields(TDataSet* DataSet, const AnsiString& KeyList) {
  std::vector<TField*> keys;
  for (int k = 1; k <= CountFields(KeyList, ","); ++k) {
    AnsiString name = xkv::Trim(GetToken(KeyList, ",", k));
    // The 1-based position of the dot equals the number of characters to drop: for "a.code" it is
    // 2, which leaves "code".
    if (int dot = xkv::Pos(".", name); dot > 0) name.erase(0, dot);
    if (TField* f = DataSet->FindField(name)) keys.push_back(f);
  }
  return keys;
}

AnsiString TdmBase::PaddedKeyText(const std::vector<TField*>& Fields) {
  AnsiString key;
  for (size_t i = 0; i < Fields.size(); ++i) {
    // With field sizes 4 and 6, the values "A1" and "123" give "A1  -123   ". The text must equal
    // the server's key exactly, so padding and field order both count.
    if (i) key += '-';
    key += PadRight(Fields[i]->AsString(), Fields[i]->Size());
  }
  return key;
}

void TdmBase::CollectDeniedKeys(TDataSet* DataSet, const AnsiString& KeyList, const Variant& Permitted,
                                AnsiString& Denied) {
  // If Permitted is no array, the set stays empty and every record counts as refused. Keys are
  // compared as the server sent them, without trimming.
  std::set<AnsiString> allowed;
  if (Permitted.IsArray())
    for (int i = Permitted.LowBound(1); i <= Permitted.HighBound(1); ++i) allowed.insert(Permitted[i].ToStr());
  // The fields are looked up once; as the walk moves on, the same field objects give the values of
  // the current record.
  const std::vector<TField*> keys = KeyListFields(DataSet, KeyList);
  CollectDenied(
      DataSet, [&keys] { return PaddedKeyText(keys); }, [&allowed](const AnsiString& key) { return !allowed.count(key); },
      Denied);
}

void TdmBase::CollectDenied(TDataSet* DataSet, const std::function<AnsiString()>& KeyText,
                            const std::function<bool(const AnsiString& Key)>& Refused, AnsiString& Denied) {
  // Bound controls stay still during the walk. Both ways out enable them again, after the final
  // position is set.
  DataSet->DisableControls();
  // Starts as the caller's position and is replaced by the first refused record, so the same
  // restoring code serves both outcomes.
  xkv::TBookmark back = DataSet->GetBookmark();
  try {
    int found = 0;
    for (DataSet->First(); !DataSet->Eof() && found < kMaxDeniedShown; DataSet->Next()) {
      AnsiString key = KeyText();
      if (!Refused(key)) continue;
      Denied += (Denied.empty() ? "" : ";") + key;
      if (found++ == 0) back = DataSet->GetBookmark();
    }
    // The walk ends at the fourth refused record without looking further, so the dots also appear
    // when there are exactly four.
    if (found == kMaxDeniedShown) Denied += ";...";
  } catch (...) {
    if (DataSet->BookmarkValid(back)) DataSet->GotoBookmark(back);
    DataSet->EnableControls();
    // Position and controls are restored first; the exception then goes on to the caller, and
    // CheckDataPermission turns it into a refusal.
    throw;
  }
  if (DataSet->BookmarkValid(back)) DataSet->GotoBookmark(back);
  DataSet->EnableControls();
}

}  // namespace vorn
