// The root data module: server connection, audit stamps and the FLAG row version, saving, system
// columns and key conditions.
#include "framework/data/dmRadical.h"

#include <algorithm>
#include <functional>

#include "framework/base/CompUtils.h"
#include "framework/base/LangController.h"
#include "framework/data/AppServerIntf.h"
#include "framework/data/HostServices.h"
#include "framework/data/KnlBase.h"
#include "framework/services/OrkestelINI.h"
#include "framework/services/libStrs.h"
#include "platform/com/ComObj.h"
#include "platform/db/FieldClasses.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/ShellAPI.h"

namespace vorn {

namespace {

using xkv::TBookmark;

// Connects a data module to its application server, stamps changed records with audit data and a
// row version, and applies the changes. ConnectServer takes address and port from the client
// settings, hands over ConnectParams and, once the session is accepted, opens the data. FLAG
// carries the save state: StampAuditFields makes it negative, PostAndApply turns it positive
// through FlushFlags just before applying, and makes it negative again when the save is refused.
// WalkRecords drives these passes over the records and their nested details with events suspended.
// Separate helpers label the system columns, build key conditions and fill Null fields.
constexpr const char* kFlag = "FLAG";
constexpr const char* kApplyLogName = "Class knlRadical-311";

// The system columns with their language entries and built-in labels.
struct SystemColumn {
  const char* Name;
  const char* Ident;
  const char* Label;
};
// IsSystemField and SetSystemFieldLabels both run over this table, and SetSystemFieldFlags uses it
// through IsSystemField, so a row added here is flagged and labelled without further code.
constexpr SystemColumn kSystemColumns[] = {
    {"COMPANY", "sCompany", "公司编号"},     {"CREATOR", "sCreator", "录入者"},
    {"USR_GROUP", "sGroup", "组编号"},       {"CREATE_DATE", "sCreateDate", "录入日期"},
    {"MODIFIER", "sModifier", "更改者"},     {"MODI_DATE", "sModiDate", "更改日期"},
    {"FLAG", "sFlag", "标识"},
};

// Field kinds whose values go into a key condition without quotes.
constexpr xkv::TFieldType kUnquotedTypes[] = {xkv::ftSmallint, xkv::ftInteger, xkv::ftWord,     xkv::ftFloat,
                                              xkv::ftCurrency, xkv::ftBCD,     xkv::ftAutoInc, xkv::ftLargeint};

// The FLAG of the current record as a number; a text that is no number counts as 0.
int FlagOf(TField* flag) { return static_cast<int>(xkv::StrToInt64Def(xkv::Trim(flag->AsString()), 0)); }

// Controls disabled and the ten data-set events suspended for the object's life.
class TQuietDataSet {
public:
  // Suspends the events before disabling the controls; the destructor undoes both, also when an
  // exception leaves the scope.
  explicit TQuietDataSet(TDataSet* dataSet) : dataSet_(dataSet), saved_(SuspendDataSetEvents(dataSet)) {
    dataSet_->DisableControls();
  }
  ~TQuietDataSet() {
    ResumeDataSetEvents(dataSet_, saved_);
    dataSet_->EnableControls();
  }
  // A copy would resume the events and enable the controls a second time.
  TQuietDataSet(const TQuietDataSet&) = delete;
  TQuietDataSet& operator=(const TQuietDataSet&) = delete;

private:
  TDataSet* dataSet_;
  TSavedDataSetEvents saved_;
};

// Visits the records whose FLAG a save settles: with AllRows every record of the data set, last
// first (the position is kept and no further packet is fetched), else the current one; before each
// record, every record of the data sets nested in it.
void WalkRecords(TDataSet* dataSet, bool allRows, const std::function<void(TDataSet*)>& visit) {
  // A closed data set, nested ones included, is passed over without error.
  if (!dataSet->Active()) return;
  auto visitCurrent = [&] {
    // Details come before their master, and they are walked whole even when just the current
    // master record was asked for.
    for (TDataSet* nested : NestedDataSets(dataSet)) WalkRecords(nested, true, visit);
    visit(dataSet);
  };
  if (!allRows) return visitCurrent();
  if (dataSet->IsEmpty()) return;
  TQuietDataSet quiet(dataSet);
  auto* client = dynamic_cast<xkv::TCustomClientDataSet*>(dataSet);
  bool fetch = client && client->FetchOnDemand;
  // Last() would otherwise make a client data set fetch its remaining packets; the walk covers the
  // records already loaded.
  if (client) client->FetchOnDemand = false;
  TBookmark here = dataSet->GetBookmark();
  try {
    // Bof becomes true when Prior finds no earlier record, so the first record is still visited
    // before the loop ends.
    for (dataSet->Last(); !dataSet->Bof(); dataSet->Prior()) visitCurrent();
  } catch (...) {
    if (client) client->FetchOnDemand = fetch;
    // The position is restored while the events are still suspended, since quiet is released after
    // this. The validity check covers a record that has gone during the walk.
    if (dataSet->BookmarkValid(here)) dataSet->GotoBookmark(here);
    throw;
  }
  if (client) client->FetchOnDemand = fetch;
  if (dataSet->BookmarkValid(here)) dataSet->GotoBookmark(here);
}

// Writes the FLAG of the current record with the events suspended.
void WriteFlag(TDataSet* dataSet, TField* flag, int value) {
  // Without this, the Edit and Post below would run the data set's own event handlers for a write
  // that is no edit of the user's.
  TQuietDataSet quiet(dataSet);
  dataSet->Edit();
  AssignFieldText(flag, xkv::IntToStr(value), false);
  dataSet->Post();
}

// Compares the records the bookmarks refer to, not their positions. A bookmark whose record no
// longer exists matches nothing, not even another expired one.
bool SameRecord(const TBookmark& a, const TBookmark& b) {
  auto ra = a.Record.lock();
  return ra && ra == b.Record.lock();
}

}  // namespace

// Pairs each handler with a text name. The names are plain strings, so renaming a method leaves
// its registered name unchanged until the string is edited too.
XKV_DEFINE_CLASS(TdmRadical, xkv::TDataModule,
                 meta.Handler("DataModuleCreate", &TdmRadical::DataModuleCreate)
                     .Handler("DateFieldEditMask", &TdmRadical::DateFieldEditMask)
                     .Handler("DateFieldGetText", &TdmRadical::DateFieldGetText)
                     .Handler("DateFieldSetText", &TdmRadical::DateFieldSetText)
                     .Handler("DateFieldValidate", &TdmRadical::DateFieldValidate)
                     .Handler("DateTimeFieldGetText", &TdmRadical::DateTimeFieldGetText)
                     .Handler("MDFieldEditMask", &TdmRadical::MDFieldEditMask)
                     .Handler("MDFieldGetText", &TdmRadical::MDFieldGetText)
                     .Handler("MDFieldSetText", &TdmRadical::MDFieldSetText)
                     .Handler("MDFieldValidate", &TdmRadical::MDFieldValidate)
                     .Handler("YMFieldEditMask", &TdmRadical::YMFieldEditMask)
                     .Handler("YMFieldGetText", &TdmRadical::YMFieldGetText)
                     .Handler("YMFieldSetText", &TdmRadical::YMFieldSetText)
                     .Handler("YMFieldValidate", &TdmRadical::YMFieldValidate)
                     .Handler("YearFieldEditMask", &TdmRadical::YearFieldEditMask)
                     .Handler("YearFieldGetText", &TdmRadical::YearFieldGetText)
                     .Handler("YearFieldSetText", &TdmRadical::YearFieldSetText)
                     .Handler("TimeFieldEditMask", &TdmRadical::TimeFieldEditMask)
                     .Handler("TimeFieldGetText", &TdmRadical::TimeFieldGetText)
                     .Handler("TimeFieldSetText", &TdmRadical::TimeFieldSetText)
                     .Handler("TimeFieldValidate", &TdmRadical::TimeFieldValidate)
                     .Handler("SecondFieldEditMask", &TdmRadical::SecondFieldEditMask)
                     .Handler("SecondFldGetText", &TdmRadical::SecondFldGetText)
                     .Handler("SecondFldSetText", &TdmRadical::SecondFldSetText)
                     .Handler("DayFieldEditMask", &TdmRadical::DayFieldEditMask)
                     .Handler("DayFieldSetText", &TdmRadical::DayFieldSetText)
                     .Handler("DayFieldValidate", &TdmRadical::DayFieldValidate)
                     .Handler("MonthFieldEditMask", &TdmRadical::MonthFieldEditMask)
                     .Handler("MonthFieldSetText", &TdmRadical::MonthFieldSetText)
                     .Handler("MonthFieldValidate", &TdmRadical::MonthFieldValidate)
                     .Handler("PercentFieldEditMask", &TdmRadical::PercentFieldEditMask)
                     .Handler("PercentFieldGetText", &TdmRadical::PercentFieldGetText)
                     .Handler("PercentFieldSetText", &TdmRadical::PercentFieldSetText)
                     .Handler("NumberFieldEditFormat", &TdmRadical::NumberFieldEditFormat)
                     .Handler("DOGetText", &TdmRadical::DOGetText)
                     .Handler("DOSetText", &TdmRadical::DOSetText))

TdmRadical::TdmRadical(xkv::TComponent* AOwner) : xkv::TDataModule(AOwner) {
  SetName("dmRadical");
  // Created first because cdsSaveCondition takes it as its remote server below; the module owns
  // both.
  MIDAS = new xkv::TSocketConnection(this);
  MIDAS->SetName("MIDAS");
  MIDAS->SupportCallbacks = false;
  cdsSaveCondition = new xkv::TClientDataSet(this);
  cdsSaveCondition->SetName("cdsSaveCondition");
  cdsSaveCondition->SetProviderName(provider::ConSave);
  cdsSaveCondition->SetRemoteServer(MIDAS);
  // The index is defined before SetIndexName selects it by name.
  cdsSaveCondition->IndexDefs().Add("Index1", "NCONDITION;CREATOR;PROGRAMME");
  cdsSaveCondition->SetIndexName("Index1");
#if XKV_EDITION >= 9
  scLookUpData = new xkv::TSocketConnection(this);
  scLookUpData->SetName("scLookUpData");
  scLookUpData->ServerName = progid::LookupServer;
  scLookUpData->Address = "127.0.0.1";
  scLookUpData->SupportCallbacks = false;
#endif
  // ConnectFlag stays false until this event fires, and ConnectParams passes its value on to the
  // server.
  OnCreate = xkv::Bind(this, &TdmRadical::DataModuleCreate);
}

void TdmRadical::DataModuleCreate(xkv::TObject*) { ConnectFlag = true; }

// Answers nil when the owner does not implement IOwnerForm, so callers have to test the result.
IOwnerForm* TdmRadical::OwnerForm() const { return dynamic_cast<IOwnerForm*>(Owner()); }

// ------------------------------------------------------------------ server connection

Variant TdmRadical::ConnectParams() const {
  auto text = [](const AnsiString& s) { return Variant(xkv::AnsiToWide(s)); };
  AnsiString none;
  const TBrokers* b = Brokers;
  // The order of the six elements is the contract with AppConnect. Flags are converted to wide
  // text as well, and without Brokers the four names are empty and ProgramFlag counts as false.
  Variant params = xkv::VarArrayCreate({{0, 5}}, xkv::varOleStr);
  params[0] = text(b ? b->ProgramID : none);
  params[1] = text(b ? b->UserID : none);
  params[2] = text(b ? b->CompanyID : none);
  params[3] = text(b ? b->DatabaseName : none);
  params[4] = Variant(ConnectFlag).AsWideString();
  params[5] = Variant(b && b->ProgramFlag).AsWideString();
  return params;
}

// Callers must check the result: False means that no server object was obtained or that the server
// refused the session, and in both cases no data set has been opened here.
bool TdmRadical::ConnectServer() {
  AnsiString address;
  int port = xkv::kDefaultServerPort;
  {
    std::shared_ptr<const TOrkestelIniC> settings = ClientSettings();
    MIDAS->Key = settings->ServerKey;
    MIDAS->MaxReplyBytes = settings->MaxReplyBytes;
    MIDAS->MaxReplyValues = settings->MaxReplyValues;
    const Variant& servers = settings->ServerList;
    // Row 0 of the second-dimension column holds the address and row 1 the port; the first column
    // is used. With a settings error or an empty list the address stays empty and the port keeps
    // its default, as it does for a port text that is no number.
    if (settings->ErrorText.empty() && servers.IsArray() && servers.HighBound(2) >= servers.LowBound(2)) {
      int first = servers.LowBound(2);
      address = servers.At({0, first}).ToStr();
      port = xkv::StrToIntDef(servers.At({1, first}).ToStr(), xkv::kDefaultServerPort);
    }
  }
  // Drops an existing connection before the new address and port are set, so calling this again
  // reconnects with the current settings.
  MIDAS->SetConnected(false);
  MIDAS->Address = address;
  MIDAS->Port = port;
  if (!MIDAS->Connected()) {
    // A loopback address gets the server object created in place and handed to MIDAS; other
    // addresses connect through the socket. Either way AppServer holds the object used from here
    // on.
    if (IsLoopback(address)) {
      AppServer = xkv::CreateOleObjectV(progid::AppServer);
      MIDAS->SetAppServer(AppServer);
    } else {
      MIDAS->SetConnected(true);
      AppServer = MIDAS->AppServer();
    }
  }
  if (!IsBound(AppServer)) return false;
  Variant params = ConnectParams();
  Integer rc = AppConnect(AppServer, params);
  // The server parameters are loaded before the return code is tested, so they are available after
  // a refused session too.
  if (Brokers) Brokers->ServerParams->SetText(SvrData(AppServer));
  if (rc != 0) return false;
#if XKV_EDITION >= 9
  ConnectLookupServer();
#endif
  OpenData();
  OpenClientDataSets();
  return true;
}

#if XKV_EDITION >= 9
// Copies its settings from MIDAS, so it has to run after ConnectServer has filled them in.
// ConnectServer does not look at the result.
bool TdmRadical::ConnectLookupServer() {
  scLookUpData->SetConnected(false);
  scLookUpData->Address = MIDAS->Address;
  scLookUpData->Port = MIDAS->Port;
  scLookUpData->Key = MIDAS->Key;
  scLookUpData->MaxReplyBytes = MIDAS->MaxReplyBytes;
  scLookUpData->MaxReplyValues = MIDAS->MaxReplyValues;
  if (!scLookUpData->Connected()) {
    if (IsLoopback(scLookUpData->Address)) scLookUpData->SetAppServer(xkv::CreateOleObjectV(progid::LookupServer));
    else scLookUpData->SetConnected(true);
  }
  return true;
}
#endif

void TdmRadical::OpenClientDataSets() {
  // The size is read again on each pass and the list is indexed, so components added while a data
  // set opens do not upset the loop. Data sets already opened by OpenData are skipped.
  for (size_t i = 0; i < ComponentList().size(); ++i) {
    auto* cds = dynamic_cast<xkv::TCustomClientDataSet*>(ComponentList()[i]);
    if (cds && !cds->ProviderName().empty() && !cds->Active()) cds->Open();
  }
}

// ConnectServer does not call this, and StampAuditFields writes whatever ServerDate holds, so it
// has to be loaded before records are stamped. An unbound server leaves the old value.
void TdmRadical::LoadServerDate() {
  if (!IsBound(AppServer)) return;
  try {
    ServerDate = WhatIs(AppServer, "TODAY").ToStr();
  } catch (const std::exception&) {
    // When the server cannot be asked, the client's clock supplies the date as eight digits, for
    // example 20240305.
    ServerDate = xkv::FormatDateTime("yyyymmdd", xkv::Now());
  }
}

// ------------------------------------------------------------------ audit stamps and FLAG

void TdmRadical::StampAuditFields(TDataSet* DataSet) {
  if (!DataSet) return;
  TField* flag = DataSet->FindField(kFlag);
  if (!flag) return;
  int value = FlagOf(flag);
  // A negative FLAG means the record is already stamped, so stamping again before the save neither
  // raises the version twice nor turns an insert into an edit.
  if (value < 0) return;
  auto write = [&](const char* name, const AnsiString& text) {
    if (TField* f = DataSet->FindField(name)) AssignFieldText(f, text, false);
  };
  AnsiString none;
  if (DataSet->State() == xkv::dsInsert) {
    write("COMPANY", Brokers ? Brokers->CompanyID : none);
    write("CREATOR", Brokers ? Brokers->UserID : none);
    write("CREATE_DATE", ServerDate);
    write("USR_GROUP", Brokers ? Brokers->UserGroup : none);
    // A new record gets -1, which the save turns into version 1.
    AssignFieldText(flag, "-1", false);
  } else if (DataSet->State() == xkv::dsEdit) {
    write("MODIFIER", Brokers ? Brokers->UserID : none);
    write("MODI_DATE", ServerDate);
    // The next version, negated until the save: 4 becomes -5 and is stored as 5. The modulo keeps
    // the number below 1000.
    AssignFieldText(flag, xkv::IntToStr(-((value + 1) % 1000)), false);
  }
}

void TdmRadical::FlushFlags(TDataSet* DataSet, bool Nested) {
  if (!DataSet) return;
  // Nested matters for a detail data set alone; one without a DataSetField is walked whole
  // whatever the caller passes.
  bool allRows = DataSet->DataSetField() ? Nested : true;
  WalkRecords(DataSet, allRows, [](TDataSet* ds) {
    TField* flag = ds->FindField(kFlag);
    if (flag && FlagOf(flag) < 0) WriteFlag(ds, flag, -FlagOf(flag));
  });
}

// Runs in a fixed order: post, note the stamped records, make their FLAG positive, apply. For
// example, -5 is sent as 5, and a refused save sets it back to -5 so that the next attempt still
// sees a stamped record.
bool TdmRadical::PostAndApply(TDataSet* DataSet) {
  // This post runs with the events active, so whatever they stamp is in place before the stamped
  // records are collected.
  if (DataSet->State() == xkv::dsEdit || DataSet->State() == xkv::dsInsert) DataSet->Post();
  // Remember the records whose FLAG the save settles, so that a refused save leaves them stamped.
  std::vector<TBookmark> stamped;
  WalkRecords(DataSet, true, [&](TDataSet* ds) {
    TField* flag = ds->FindField(kFlag);
    if (flag && FlagOf(flag) < 0) stamped.push_back(ds->GetBookmark());
  });
  auto restamp = [&] {
    WalkRecords(DataSet, true, [&](TDataSet* ds) {
      TBookmark here = ds->GetBookmark();
      TField* flag = ds->FindField(kFlag);
      // Both tests are needed: a positive FLAG alone also describes records that this save never
      // touched.
      if (flag && FlagOf(flag) > 0 &&
          std::any_of(stamped.begin(), stamped.end(), [&](const TBookmark& b) { return SameRecord(b, here); }))
        WriteFlag(ds, flag, -FlagOf(flag));
    });
  };
  FlushFlags(DataSet, true);
  int errors = 0;
  try {
    auto* client = dynamic_cast<xkv::TCustomClientDataSet*>(DataSet);
    if (!client) throw xkv::EDatabaseError(DataSet->Name() + " has no updates to apply");
    // Zero tolerated errors: the first record the server refuses stops the update, and the count
    // returned decides the result.
    errors = client->ApplyUpdates(0);
  } catch (const xkv::Exception& e) {
    // The error is logged and the stamps are put back before it is passed on, so the caller sees
    // the original exception with the records as they were stamped.
    WriteAlertLog(kApplyLogName, e.Message(), "D");
    restamp();
    throw;
  }
  if (errors != 0) restamp();
  return errors == 0;
}

// ------------------------------------------------------------------ system columns and keys

bool TdmRadical::IsSystemField(const AnsiString& Name) {
  return std::any_of(std::begin(kSystemColumns), std::end(kSystemColumns),
                     [&](const SystemColumn& c) { return xkv::SameText(c.Name, Name); });
}

void TdmRadical::SetSystemFieldFlags(TDataSet* DataSet, bool Flag) {
  DataSet->DisableControls();
  for (TField* f : DataSet->FieldList()) {
    if (!IsSystemField(f->FieldName())) continue;
    // One switch drives both properties: shown system columns are read-only, hidden ones are
    // writable.
    f->SetVisible(Flag);
    f->SetReadOnly(Flag);
  }
  DataSet->EnableControls();
}

void TdmRadical::SetSystemFieldLabels(TDataSet* DataSet) {
  for (const SystemColumn& c : kSystemColumns) {
    TField* f = DataSet->FindField(c.Name);
    if (!f) continue;
    f->SetDisplayLabel(GetPackageMessage(false, "TdmRadical", c.Ident, c.Label));
    if (xkv::SameText(c.Name, "CREATE_DATE") || xkv::SameText(c.Name, "MODI_DATE"))
      f->OnGetText = xkv::Bind(this, &TdmRadical::DateTimeFieldGetText);
  }
}

// Builds one comparison for each key field found in the data set. With KeyFields "T.A,B", no
// qualified fields and alias "M", the values A1 and 5 (an integer) give "M.A='A1' and M.B=5". When
// no field is found, Where is left empty.
void TdmRadical::BuildKeyCondition(TDataSet* DataSet, const AnsiString& KeyFields, const AnsiString& QualifiedFields,
                                   const AnsiString& Alias, AnsiString& Where) {
  // Without qualified fields every column is the key field's own name under the alias.
  Where.clear();
  int q = 0;
  for (int k = 1; k <= CountFields(KeyFields, ","); ++k) {
    AnsiString name = GetToken(KeyFields, ",", k);
    // Pos counts from 1, so erasing dot characters removes the prefix together with its point:
    // "T.A" becomes "A".
    if (int dot = xkv::Pos(".", name); dot > 0) name.erase(0, dot);
    TField* field = DataSet->FindField(xkv::Trim(name));
    if (!field) continue;
    // q advances just for fields that were found, so QualifiedFields is matched against those and
    // not against the position in KeyFields.
    AnsiString column = xkv::Trim(GetToken(QualifiedFields, ",", ++q));
    if (column.empty()) column = field->FieldName();
    AnsiString prefix = Alias;
    if (int dot = xkv::Pos(".", column); dot > 0) {
      // A prefix written in the qualified field takes precedence over Alias: "X.C" gives prefix
      // "X" and column "C".
      prefix = column.substr(0, dot - 1);
      column.erase(0, dot);
    }
    AnsiString columnText = prefix.empty() ? column : prefix + "." + column;
    bool number = std::find(std::begin(kUnquotedTypes), std::end(kUnquotedTypes), field->DataType()) !=
                  std::end(kUnquotedTypes);
    AnsiString value = number ? field->AsString() : xkv::QuotedStr(field->AsString());
    Where += (Where.empty() ? "" : " and ") + columnText + "=" + value;
  }
}

// Assigns to the current record without calling Edit or Post; both are left to the caller.
void TdmRadical::NullsToDefaults(TDataSet* DataSet) {
  for (TField* f : DataSet->FieldList()) {
    // Only the stored columns need defaults; calculated and internal columns are never saved.
    if (f->FieldKind() != xkv::fkData || !f->IsNull()) continue;
    // Stays nil for types without a default, which is distinct from the empty text given to string
    // fields. BCD and currency fields, for instance, remain Null.
    const char* text = nullptr;
    if (dynamic_cast<xkv::TStringField*>(f)) text = "";
    else if (f->DataType() == xkv::ftSmallint || f->DataType() == xkv::ftInteger || f->DataType() == xkv::ftFloat)
      text = "0";
    if (!text) continue;
    // A default is no edit of the user's: read-only columns (names filled by checks, system columns
    // shown read-only) take it as well.
    xkv::TFieldNotifyEvent validate = f->OnValidate;
    const bool readOnly = f->ReadOnly();
    // Validation is off while the default is written, so a check does not run, and possibly abort,
    // on a value the user did not type.
    f->OnValidate = nullptr;
    f->SetReadOnly(false);
    try {
      f->SetAsString(text);
    } catch (...) {
      // Handler and read-only state are restored on failure too; otherwise the field would stay
      // writable and unchecked.
      f->SetReadOnly(readOnly);
      f->OnValidate = validate;
      throw;
    }
    f->SetReadOnly(readOnly);
    f->OnValidate = validate;
  }
}

void TdmRadical::ShowFileProperties(const AnsiString& FileName) {
  xkv::TShellExecuteInfo info;
  // "properties" is a verb of the shell's context menu rather than a registered file verb, and
  // ShellExecuteEx finds it only with this mask.
  info.fMask = xkv::SEE_MASK_INVOKEIDLIST;
  info.lpVerb = "properties";
  info.lpFile = FileName;
  xkv::ShellExecuteEx(info);
}

}  // namespace vorn
