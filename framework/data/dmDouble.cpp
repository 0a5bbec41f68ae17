// The master-detail data module: opening the lines, their keys and defaults, the master marked changed
// by its lines, the detail permissions, the detail sort and the status-bar counters.
#include "framework/data/dmDouble.h"

#include <algorithm>

#include "framework/base/CompUtils.h"
#include "framework/base/XKForm.h"
#include "framework/data/AppServerIntf.h"
#include "framework/data/KnlDouble.h"
#include "framework/services/libStrs.h"
#include "platform/db/FieldClasses.h"
#include "platform/dbctrls/wwDBGrid.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"

namespace vorn {

namespace {

constexpr const char* kSection = "TdmDouble";
constexpr const char* kSortLog = "DoubleCD-1025:";
constexpr const char* kSaveErrorLog = "保存失败";
constexpr const char* kIndexNamePrefix = "IndexName=";
constexpr const char* kIndexFieldsPrefix = "IndexFieldNames=";
// Zero-based panel positions. ShowCounter requires the bar to have a panel at the higher of the
// two before it writes to either.
constexpr int kCaptionPanel = 2;
constexpr int kCounterPanel = 3;

// A name of a key list: trimmed and cut at its first blank ("MC003 DESC" names MC003).
AnsiString KeyName(const AnsiString& entry) {
  AnsiString name = xkv::Trim(entry);
  return name.substr(0, name.find(' '));
}

// Positions are kept, because master and detail keys are matched by their place in the two lists
// and not by name.
std::vector<AnsiString> KeyNames(const AnsiString& list) {
  std::vector<AnsiString> names;
  for (int i = 1, n = CountFields(list, ","); i <= n; ++i) names.push_back(KeyName(GetToken(list, ",", i)));
  return names;
}

AnsiString LastEntry(const AnsiString& list) { return xkv::Trim(GetToken(list, ",", CountFields(list, ","))); }

bool IsStringField(const TField* field) { return dynamic_cast<const xkv::TStringField*>(field) != nullptr; }

// A key text made only of placeholder tildes (a placeholder cut to the field's size included).
bool IsPlaceholder(const AnsiString& text) {
  // Empty text is not a placeholder. The length is left open because a field shorter than the
  // constant holds fewer tildes: "~~" counts as well.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == '~'; });
}

bool IsEditing(const TDataSet* dataSet) {
  return dataSet->State() == xkv::dsEdit || dataSet->State() == xkv::dsInsert;
}

// The first client data set of the module, in component order, nested in Master's records.
TDataSet* FirstNestedIn(const xkv::TComponent* module, const TDataSet* master) {
  // Nesting is recognised by the data set field: its owner must be the given master, so data sets
  // nested deeper are not returned.
  for (xkv::TComponent* c : module->ComponentList()) {
    auto* dataSet = dynamic_cast<xkv::TCustomClientDataSet*>(c);
    if (dataSet && dataSet->DataSetField() && dataSet->DataSetField()->DataSet() == master) return dataSet;
  }
  return nullptr;
}

// The displays of the sources' data sets frozen and the sources' events (with their data sets')
// detached for the object's life.
class TQuietSources {
public:
  explicit TQuietSources(std::initializer_list<xkv::TDataSource*> sources) {
    for (xkv::TDataSource* source : sources) {
      source->DataSet()->DisableControls();
      saved_.emplace_back(source, SuspendDataSourceEvents(source));
    }
  }
  ~TQuietSources() {
    // Undone in reverse order, and for each source the events come back before its controls are
    // enabled, so a refresh sent by EnableControls finds the handlers attached.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      ResumeDataSourceEvents(it->first, it->second);
      it->first->DataSet()->EnableControls();
    }
  }
  // A copy would resume the events and enable the controls a second time, upsetting the data set's
  // disable count.
  TQuietSources(const TQuietSources&) = delete;
  TQuietSources& operator=(const TQuietSources&) = delete;

private:
  std::vector<std::pair<xkv::TDataSource*, TSavedDataSourceEvents>> saved_;
};

// The data set's order, restored when the object goes.
class TKeptOrder {
public:
  explicit TKeptOrder(xkv::TCustomClientDataSet* dataSet)
      : dataSet_(dataSet), name_(dataSet->IndexName()), fields_(dataSet->IndexFieldNames()) {}
  ~TKeptOrder() {
    try {
      // A client data set is ordered either by index name or by field names, and setting one
      // clears the other. The fields are therefore set first, even when empty, which drops the
      // temporary order, and a named index comes last.
      dataSet_->SetIndexFieldNames(fields_);
      if (!name_.empty()) dataSet_->SetIndexName(name_);
    } catch (const std::exception&) {
      // The order the data set had a moment ago is valid; nothing here is expected to fail.
    }
  }
  TKeptOrder(const TKeptOrder&) = delete;
  TKeptOrder& operator=(const TKeptOrder&) = delete;

private:
  xkv::TCustomClientDataSet* dataSet_;
  AnsiString name_, fields_;
};

// The data set's display frozen and its current record kept; both restored when the object goes.
class TKeptPosition {
public:
  explicit TKeptPosition(TDataSet* dataSet) : dataSet_(dataSet), record_(dataSet->GetBookmark()) {
    dataSet_->DisableControls();
  }
  ~TKeptPosition() {
    // The record may have disappeared in the meantime; the cursor then stays where it is, but the
    // controls must be enabled in either case.
    if (dataSet_->BookmarkValid(record_)) dataSet_->GotoBookmark(record_);
    dataSet_->EnableControls();
  }
  TKeptPosition(const TKeptPosition&) = delete;
  TKeptPosition& operator=(const TKeptPosition&) = delete;

private:
  TDataSet* dataSet_;
  xkv::TBookmark record_;
};

}  // namespace

// The handler names registered here are the methods that the constructor also binds directly, so a
// handler added or renamed belongs in both places.
XKV_DEFINE_CLASS(TdmDouble, TdmSingle,
                 meta.Handler("DataModuleCreate", &TdmDouble::DataModuleCreate)
                     .Handler("DataModuleDestroy", &TdmDouble::DataModuleDestroy)
                     .Handler("cdsMainAfterScroll", &TdmDouble::cdsMainAfterScroll)
                     .Handler("cdsMainBeforePost", &TdmDouble::cdsMainBeforePost)
#if XKV_EDITION >= 9
                     .Handler("cdsMainAfterPost", &TdmDouble::cdsMainAfterPost)
#endif
                     .Handler("cdsBody1NewRecord", &TdmDouble::cdsBody1NewRecord)
                     .Handler("cdsBody1AfterOpen", &TdmDouble::cdsBody1AfterOpen)
                     .Handler("cdsBody1AfterEdit", &TdmDouble::cdsBody1AfterEdit)
                     .Handler("cdsBody1BeforePost", &TdmDouble::cdsBody1BeforePost)
                     .Handler("cdsBody1AfterPost", &TdmDouble::cdsBody1AfterPost)
                     .Handler("cdsBody1AfterDelete", &TdmDouble::cdsBody1AfterDelete)
                     .Handler("cdsBody1AfterScroll", &TdmDouble::cdsBody1AfterScroll)
                     .Handler("cdsBody1ReconcileError", &TdmDouble::cdsBody1ReconcileError)
                     .Handler("dsBody1DataChange", &TdmDouble::dsBody1DataChange))

TdmDouble::TdmDouble(xkv::TComponent* AOwner) : TdmSingle(AOwner) {
  SetName("dmDouble");
  cdsBody1 = new xkv::TwwClientDataSet(this);
  cdsBody1->SetName("cdsBody1");
  cdsBody1->ValidateWithMask = true;
  // This takes the place of whatever handler the base class bound, so cdsMainBeforePost calls the
  // base method itself. The same holds for AfterScroll of the master below.
  cdsMain->BeforePost = xkv::Bind(this, &TdmDouble::cdsMainBeforePost);
  cdsBody1->AfterOpen = xkv::Bind(this, &TdmDouble::cdsBody1AfterOpen);
  cdsBody1->AfterEdit = xkv::Bind(this, &TdmDouble::cdsBody1AfterEdit);
  cdsBody1->BeforePost = xkv::Bind(this, &TdmDouble::cdsBody1BeforePost);
  cdsBody1->AfterPost = xkv::Bind(this, &TdmDouble::cdsBody1AfterPost);
  cdsBody1->AfterDelete = xkv::Bind(this, &TdmDouble::cdsBody1AfterDelete);
  cdsBody1->AfterScroll = xkv::Bind(this, &TdmDouble::cdsBody1AfterScroll);
  cdsBody1->OnNewRecord = xkv::Bind(this, &TdmDouble::cdsBody1NewRecord);
  cdsBody1->OnReconcileError = xkv::Bind(this, &TdmDouble::cdsBody1ReconcileError);
  dsBody1 = new xkv::TwwDataSource(this);
  dsBody1->SetName("dsBody1");
  dsBody1->SetDataSet(cdsBody1);
  dsBody1->OnDataChange = xkv::Bind(this, &TdmDouble::dsBody1DataChange);
#if XKV_EDITION >= 9
  dsBodyColor = new xkv::TwwDataSource(this);
  dsBodyColor->SetName("dsBodyColor");
  cdsBodyColor = new xkv::TwwClientDataSet(this);
  cdsBodyColor->SetName("cdsBodyColor");
  cdsBodyColor->ValidateWithMask = true;
  cdsMain->AfterPost = xkv::Bind(this, &TdmDouble::cdsMainAfterPost);
#endif
  cdsMain->AfterScroll = xkv::Bind(this, &TdmDouble::cdsMainAfterScroll);
  OnCreate = xkv::Bind(this, &TdmDouble::DataModuleCreate);
  OnDestroy = xkv::Bind(this, &TdmDouble::DataModuleDestroy);
}

// Null when the owner is no such form, for example when the module runs without one. Callers test
// for this and skip what concerns the screen.
IDoubleDocumentForm* TdmDouble::DoubleForm() const { return dynamic_cast<IDoubleDocumentForm*>(Owner()); }

// The default text is returned unless the owner is a TXKForm that supplies another.
AnsiString TdmDouble::LangText(const AnsiString& Ident, const AnsiString& Default) const {
  AnsiString text = Default;
  if (auto* form = dynamic_cast<TXKForm*>(Owner())) form->GetLangMsg(kSection, Ident, Default, false, text);
  return text;
}

AnsiString TdmDouble::ForDisplay(const AnsiString& Text) const {
  Variant shown(Text);
  if (auto* form = dynamic_cast<IOwnerForm*>(Owner())) form->ConvertForDisplay(Variant(Text), shown);
  return shown.ToStr();
}

// ------------------------------------------------------------------ creation and opening

void TdmDouble::DataModuleCreate(xkv::TObject* Sender) {
  DetailClone = new xkv::TwwClientDataSet(this);
  TouchMasterOn = true;
  // If the detail keys are not known yet, this just sets the flag, and SetDetailKeyFields picks
  // the key field once OpenData delivers the list.
  SetDetailAutoKey(true);
  // The prefix records which of the two order properties was in use, so that RestoreDetailIndex
  // can set the same one again. An order by field B3 is kept as "IndexFieldNames=B3".
  if (!cdsBody1->IndexName().empty()) SavedDetailIndex = kIndexNamePrefix + cdsBody1->IndexName();
  else if (!cdsBody1->IndexFieldNames().empty()) SavedDetailIndex = kIndexFieldsPrefix + cdsBody1->IndexFieldNames();
  else SavedDetailIndex.clear();
  TdmSingle::DataModuleCreate(Sender);
}

void TdmDouble::DataModuleDestroy(xkv::TObject* Sender) {
  // The base class cleans up while the clone still exists. Setting the pointer to null afterwards
  // keeps later code from reaching a freed object.
  TdmSingle::DataModuleDestroy(Sender);
  if (DetailClone) DetailClone->Free();
  DetailClone = nullptr;
}

bool TdmDouble::OpenData() {
  // The base class goes first because the lines depend on the master. If it fails, the lines are
  // not touched.
  bool opened = TdmSingle::OpenData();
  if (!opened) return false;
  // The key list must be in place before new lines can be numbered or given the document's key.
  // Opening cdsBody1 then fires its AfterOpen handler, which sets up the clone.
  SetDetailKeyFields(Brokers ? Brokers->ServerParams->Values("D11_KEY") : AnsiString());
  cdsBody1->Open();
#if XKV_EDITION >= 9
  OpenBodyColors();
#endif
  SetSystemFieldLabels(cdsBody1);
  return cdsBody1->Active();
}

#if XKV_EDITION >= 9
void TdmDouble::OpenBodyColors() {
  try {
    if (auto* colors = dynamic_cast<xkv::TDataSetField*>(cdsMainColor->FindField(provider::BodyColorField))) {
      // The colour set is closed before it is attached to the nested data set field and opened
      // again after that. A failure is swallowed, so missing colours do not stop the document from
      // opening.
      cdsBodyColor->Close();
      cdsBodyColor->SetDataSetField(colors);
      cdsBodyColor->Open();
    }
  } catch (const std::exception&) {
    // The lines stay uncoloured.
  }
}
#endif

void TdmDouble::SetSystemFieldsState(bool Flag) {
  TdmSingle::SetSystemFieldsState(Flag);
  SetSystemFieldFlags(cdsBody1, Flag);
}

// ------------------------------------------------------------------ detail keys

void TdmDouble::SetDetailKeyFields(const AnsiString& List) {
  if (List == DetailKeys) return;
  DetailKeys = List;
  // The last key of the list becomes the automatic one, B3 for "B1,B2,B3", but a field that was
  // already chosen is kept when the list changes.
  if (DetailAutoKey && DetailAutoKeyField.empty()) DetailAutoKeyField = LastEntry(List);
}

void TdmDouble::SetDetailAutoKey(bool Flag) {
  if (Flag == DetailAutoKey) return;
  DetailAutoKey = Flag;
  // Cleared in both directions: switching off leaves no key field behind, and switching on takes
  // the last key of the present list.
  DetailAutoKeyField.clear();
  if (Flag && !DetailKeys.empty()) DetailAutoKeyField = LastEntry(DetailKeys);
}

// Pairs the master's automatic key with the detail key at the same position. With KeyFields
// "A1,A2", AutoKeyField A2 and DetailKeys "B1,B2,B3" the result is "A2,B2". If the field is not
// among the master keys, the part after the comma stays empty.
void TdmDouble::GetAutoKeyField(AnsiString& Name) {
  AnsiString detail;
  std::vector<AnsiString> keys = KeyNames(KeyFields);
  auto at = std::find_if(keys.begin(), keys.end(),
                         [this](const AnsiString& k) { return xkv::SameText(k, AutoKeyField); });
  if (!AutoKeyField.empty() && at != keys.end())
    detail = KeyName(GetToken(DetailKeys, ",", static_cast<int>(at - keys.begin()) + 1));
  Name = AutoKeyField + "," + detail;
}

std::vector<AnsiString> TdmDouble::DetailKeyNames() const { return KeyNames(DetailKeys); }

bool TdmDouble::IsDuplicateDetailKey(TField* Field, const AnsiString& KeyFields) {
  // The clone has its own cursor over the same lines, so the search does not move the line being
  // edited.
  return IsDuplicateKey(DetailClone, Field, KeyFields);
}

// Must run again after each opening of the lines, which cdsBody1AfterOpen sees to; otherwise the
// clone would not follow the newly opened data.
bool TdmDouble::RecloneDetail() { return TryCloneCursor(cdsBody1, DetailClone); }

void TdmDouble::CopyMasterKeysToDetail() {
  std::vector<AnsiString> master = KeyNames(KeyFields), detail = DetailKeyNames();
  // Stops at the shorter list, so the detail's extra keys, normally the line number, are left
  // alone.
  for (size_t i = 0; i < std::min(master.size(), detail.size()); ++i) {
    TField* from = cdsMain->FindField(master[i]);
    TField* to = cdsBody1->FindField(detail[i]);
    if (!from || !to) continue;
    // Edit is called just before the first actual assignment, and a line already being inserted or
    // edited keeps its state.
    if (cdsBody1->State() == xkv::dsBrowse) cdsBody1->Edit();
    to->SetValue(from->Value());
  }
}

void TdmDouble::FillKeyPlaceholders() {
  std::vector<AnsiString> detail = DetailKeyNames();
  // The last detail key is the line's own number and gets a real value in InitNewDetailRecord. The
  // keys before it belong to the document and wait for SyncDetailKeys.
  if (!detail.empty()) detail.pop_back();
  for (const AnsiString& name : detail)
    if (TField* field = cdsBody1->FindField(name); field && IsStringField(field))
      AssignFieldText(field, kKeyPlaceholder, false);
}

// Gives the document's key to all lines, replacing the placeholders set while the master was being
// inserted. A line that fails does not stop the loop; the failures are counted and raised as one
// exception at the end.
void TdmDouble::SyncDetailKeys() {
  if (!cdsBody1->Active() || cdsBody1->IsEmpty()) return;
  std::vector<AnsiString> detail = DetailKeyNames();
  int failures = 0;
  AnsiString first;
  auto fail = [&](const AnsiString& reason) {
    // Later failures are just counted; the message describes the first, with its key values as
    // they are at that moment.
    if (failures++ > 0) return;
    for (const AnsiString& name : detail)
      if (TField* f = cdsBody1->FindField(name)) first += " " + name + "=" + f->AsString();
    first += ": " + reason;
  };
  {
    TKeptOrder order(cdsBody1);
    // With the events detached, posting a line here runs neither the checks of cdsBody1BeforePost
    // nor TouchMaster. Both guards end with this block, so order and events are restored before
    // the exception below is thrown.
    TQuietSources quiet({dsBody1});
    // Ordered by the row stamp, the lines keep their places while their keys change.
    cdsBody1->SetIndexFieldNames(cdsBody1->FindField("FLAG") ? "FLAG" : "");
    for (cdsBody1->First(); !cdsBody1->Eof(); cdsBody1->Next()) {
      try {
        cdsBody1->Edit();
        CopyMasterKeysToDetail();
        cdsBody1->Post();
      } catch (const std::exception& e) {
        // The line must leave the edit state before the loop moves on, since moving would try to
        // post it again.
        cdsBody1->Cancel();
        fail(e.what());
        continue;
      }
      // A placeholder that survives the copy means the master gave no value for that key. The last
      // key is exempt, and i + 1 avoids the wrap-around that size() - 1 would give for an empty
      // list. The break keeps it at one failure per line.
      for (size_t i = 0; i + 1 < detail.size(); ++i)
        if (TField* f = cdsBody1->FindField(detail[i]); f && IsStringField(f) && IsPlaceholder(f->AsString())) {
          fail(detail[i] + " takes no value from the document");
          break;
        }
    }
  }
  if (failures > 0)
    throw xkv::EDatabaseError(xkv::IntToStr(failures) + " line(s) cannot take the document's key, the first:" +
                              first);
}

// ------------------------------------------------------------------ new lines

void TdmDouble::NextLineNo(TDataSet* DataSet, const AnsiString& FieldName, AnsiString& Text) {
  NextSequenceNo(DataSet, FieldName, Text);
}

void TdmDouble::ZeroFillArray(Integer Count, std::vector<xkv::Byte>& Bytes, const AnsiString&) {
  // Gives Count + 1 zero bytes, so indexes 0 to Count are valid: a Count of 3 yields four bytes. A
  // Count of -1 or less yields an empty array.
  Bytes.assign(static_cast<size_t>(std::max(Count + 1, 0)), 0);
}

void TdmDouble::InitNewDetailRecord() {
  // While the master is being inserted its key may still change, so the lines carry placeholders;
  // for an existing document the real key is copied at once.
  if (cdsMain->State() == xkv::dsInsert) FillKeyPlaceholders();
  else if (cdsMain->State() == xkv::dsBrowse || cdsMain->State() == xkv::dsEdit) CopyMasterKeysToDetail();
  AnsiString lineNo;
  // The number is worked out on the clone, so the cursor of cdsBody1 stays on the new, unposted
  // line.
  NextLineNo(DetailClone, DetailAutoKeyField, lineNo);
  AssignFieldText(cdsBody1->FindField(DetailAutoKeyField), lineNo, false);
  CopyMappedMasterFields();
  // Runs after the keys and the mapped fields because it fills just those that are still null; run
  // earlier, it would take precedence over nothing and be overwritten by the map.
  CopyFromPreviousLine();
#if XKV_EDITION >= 9
  ISingleDocumentForm* form = SingleForm();
  if (!form) return;
  IDoubleDocumentForm* doubleForm = DoubleForm();
  if (TMT_Doc* format = form->GetFormatDocument(); format && doubleForm && doubleForm->BodyGrid())
    format->ApplyGridUdfDefaults(doubleForm->BodyGrid());
  std::unique_ptr<TUDFFields> fields = form->LoadUserFieldDefinitions(form->ExtractProgramID(), "Z01D", "ALL");
  if (fields) QueryUdfValues(cdsBody1, fields.get());
#endif
}

// The map reads "A->B,C->D", master field first. FieldByName raises an exception for an unknown
// name, so a wrong entry shows itself at once.
void TdmDouble::CopyMappedMasterFields() {
  for (int i = 1, n = CountFields(MasterDetailMap, ","); i <= n; ++i) {
    AnsiString pair = GetToken(MasterDetailMap, ",", i);
    TField* master = cdsMain->FieldByName(xkv::Trim(GetToken(pair, "->", 1)));
    TField* detail = cdsBody1->FieldByName(xkv::Trim(GetToken(pair, "->", 2)));
    // Equal texts are skipped, so a line that already agrees is not put into the edit state for
    // nothing.
    if (master->AsString() == detail->AsString()) continue;
    if (cdsBody1->State() == xkv::dsBrowse) cdsBody1->Edit();
    AssignFieldText(detail, master->AsString(), true);
  }
}

void TdmDouble::CopyFromPreviousLine() {
  IDoubleDocumentForm* form = DoubleForm();
  if (!form || !DetailClone->Active() || DetailClone->IsEmpty()) return;
  AnsiString names = form->PreviousLineFields();
  // The previous line is the last one in the clone's order, not necessarily the one above the
  // cursor in the grid.
  DetailClone->Last();
  for (int i = 1, n = CountFields(names, ","); i <= n; ++i) {
    AnsiString name = xkv::Trim(GetToken(names, ",", i));
    TField* field = cdsBody1->FieldByName(name);
    // Null is the test, not empty text: a value set by the keys or the map stays, and so does an
    // empty string assigned on purpose.
    if (field->IsNull()) AssignFieldText(field, DetailClone->FieldByName(name)->AsString(), true);
  }
}

// ------------------------------------------------------------------ the lines' events

void TdmDouble::cdsBody1NewRecord(TDataSet* DataSet) {
  // Lines can be added just while the document is being edited; otherwise the new line is
  // withdrawn before anything is written to it.
  if (!IsEditing(cdsMain)) {
    DataSet->Cancel();
    return;
  }
  StampAuditFields(DataSet);
  InitNewDetailRecord();
  // Comes after InitNewDetailRecord, since a default filled in earlier would keep the previous
  // line's value out of a null field.
  SetNullDefaults(DataSet);
  if (IDoubleDocumentForm* form = DoubleForm(); form && form->BodyGrid())
    form->BodyGrid()->SetSelectedIndex(form->BodyGrid()->FixedCols());
}

void TdmDouble::cdsBody1AfterOpen(TDataSet*) { RecloneDetail(); }

void TdmDouble::cdsBody1AfterEdit(TDataSet* DataSet) { StampAuditFields(DataSet); }

// The checks run from required fields through permissions to the hooks, so BeforeDetailChange is
// not called for a line already refused. Abort raises a silent exception, which leaves the line
// unposted and still in editing.
void TdmDouble::cdsBody1BeforePost(TDataSet* DataSet) {
  if (auto* form = dynamic_cast<IDocumentForm*>(Owner()); form && !form->CheckRequired(DataSet)) xkv::Abort();
  if (!CheckLinesPermitted(true)) xkv::Abort();
  BeforeDetailChange();
  if (RejectDetailPost()) xkv::Abort();
}

void TdmDouble::cdsMainBeforePost(TDataSet* DataSet) {
  TdmBase::cdsMainBeforePost(DataSet);
  // Each line was checked when it was posted, but here all lines are checked, so lines that did
  // not pass through that handler are covered too.
  if (!CheckLinesPermitted(false)) xkv::Abort();
}

void TdmDouble::cdsBody1AfterPost(TDataSet*) {
  if (TouchMasterOn) TouchMaster();
}

void TdmDouble::cdsBody1AfterDelete(TDataSet*) {
  if (TouchMasterOn) TouchMaster();
}

void TdmDouble::TouchMaster() {
  // Putting the master into edit marks the document as changed. If it is already being edited or
  // inserted, nothing is needed.
  if (cdsMain->State() == xkv::dsBrowse) cdsMain->Edit();
}

void TdmDouble::dsBody1DataChange(xkv::TObject*, TField*) {
  IDoubleDocumentForm* form = DoubleForm();
  if (!form) return;
  form->ShowBodyLineInfo();
  // Lines posted, deleted or brought back by a cancel change the counter without a scroll.
  if (form->IsBodyPageVisible()) ShowBodyCounter();
}

#if XKV_EDITION >= 9
void TdmDouble::cdsMainAfterPost(TDataSet*) {
  if (IDoubleDocumentForm* form = DoubleForm()) form->AssignBodyUserFieldValues();
}
#endif

void TdmDouble::cdsBody1ReconcileError(xkv::TCustomClientDataSet*, xkv::EReconcileError* E, xkv::TUpdateKind,
                                       xkv::TReconcileAction&) {
  auto* form = dynamic_cast<xkv::TWinControl*>(Owner());
  // The action parameter is left as it came in, so the caller's preset decides what happens to the
  // record. A missing window gives the handle 0, and the message then has no parent.
  xkv::MessageBox(form ? form->Handle() : 0, E->Message(), LangText("sSaveError", "保存错误"), xkv::MB_ICONERROR);
  try {
    WriteAlertLog(kSaveErrorLog, "Context :" + E->Context(), "D");
    WriteAlertLog(kSaveErrorLog, "PreviousError :" + xkv::IntToStr(E->PreviousError()), "D");
  } catch (const std::exception&) {
    // The user has seen the error; a log that cannot be written changes nothing.
  }
}

// ------------------------------------------------------------------ permissions

bool TdmDouble::CheckModifyRights() {
  // The rights are checked from the top down, document, lines and then the records below the
  // lines, and the first refusal is reported and ends the check.
  if (!TdmSingle::CheckModifyRights()) return false;
  AnsiString denied;
  if (!CheckDataPermission(cdsBody1, "D11", denied)) {
    ReportDenied(denied, "200572", "200573");
    return false;
  }
  // Without a key for the third level there is nothing below the lines to check.
  if (!Brokers || Brokers->ServerParams->Values("F11_KEY").empty()) return true;
  TDataSet* subDetail = FirstNestedIn(this, cdsBody1);
  if (!subDetail) return true;
  // A nested data set shows the records of its master's current line, so each line must be
  // visited. The guard puts the cursor back on both the refusing and the permitting way out.
  TKeptPosition line(cdsBody1);
  for (cdsBody1->First(); !cdsBody1->Eof(); cdsBody1->Next())
    if (!CheckDataPermission(subDetail, "F11", denied)) {
      ReportDenied(denied, "200574", "200575");
      return false;
    }
  return true;
}

bool TdmDouble::CheckLinesPermitted(bool CurrentOnly) {
  // An empty set is accepted when all lines are to be checked, but not for CurrentOnly, where the
  // line being posted may be the first one.
  if (!cdsBody1->Active() || (!CurrentOnly && cdsBody1->IsEmpty())) return true;
  TLimitedValues limits;
  // If the permitted values cannot be determined, everything is refused.
  if (!BaseLimitedValues("D11", limits)) {
    ReportDenied(kDeniedAll, "200572", "200573");
    return false;
  }
  std::vector<std::pair<TField*, const std::set<AnsiString>*>> limited;
  // A limited column that the lines do not have imposes no restriction. The stored pointers refer
  // into limits, which must therefore outlive this list.
  for (const auto& [column, values] : limits)
    if (TField* field = cdsBody1->FindField(column)) limited.emplace_back(field, &values);
  // A line is refused as soon as one limited column holds a value outside its permitted set.
  // Trailing blanks are dropped first, so a padded "A01 " matches the entry "A01".
  auto refused = [&limited](const AnsiString&) {
    return std::any_of(limited.begin(), limited.end(), [](const auto& limit) {
      return !limit.second->count(xkv::TrimRight(limit.first->AsString()));
    });
  };
  AnsiString denied;
  if (!CurrentOnly) CollectDenied(cdsBody1, [this] { return LineKeyText(); }, refused, denied);
  else if (refused({})) denied = LineKeyText();
  if (denied.empty()) return true;
  ReportDenied(denied, "200572", "200573");
  return false;
}

// Joins the key values with hyphens, each padded to its field's size: "AB" in a field of 4 and
// "001" in one of 3 give "AB  -001". This is the text shown to the user for a refused line.
AnsiString TdmDouble::LineKeyText() const {
  const std::vector<AnsiString> master = KeyNames(KeyFields), detail = DetailKeyNames();
  AnsiString key;
  bool first = true;
  for (size_t i = 0; i < detail.size(); ++i) {
    TField* field = cdsBody1->FindField(detail[i]);
    if (!field) continue;
    AnsiString value = field->AsString();
    // In a document not yet saved the line still holds tildes, so the master's value at the same
    // position is shown instead.
    if (i < master.size() && IsPlaceholder(value))
      if (TField* own = cdsMain->FindField(master[i])) value = own->AsString();
    key += (first ? "" : "-") + PadRight(value, field->Size());
    first = false;
  }
  return key;
}

// ------------------------------------------------------------------ detail order

bool TdmDouble::RestoreDetailIndex() {
  // Returns to the order noted at creation, using the property that its prefix names.
  if (SavedDetailIndex.starts_with(kIndexNamePrefix)) {
    cdsBody1->SetIndexName(SavedDetailIndex.substr(std::char_traits<char>::length(kIndexNamePrefix)));
  } else if (SavedDetailIndex.starts_with(kIndexFieldsPrefix)) {
    cdsBody1->SetIndexFieldNames(SavedDetailIndex.substr(std::char_traits<char>::length(kIndexFieldsPrefix)));
  } else {
    cdsBody1->SetIndexName("");
    // With no order noted, the lines are sorted by the first detail key beyond the master's: two
    // master keys and "B1,B2,B3" give B3.
    cdsBody1->SetIndexFieldNames(KeyName(GetToken(DetailKeys, ",", CountFields(KeyFields, ",") + 1)));
  }
  // Forgets the column last sorted by, which no longer describes the order.
  DetailSortField = nullptr;
  return true;
}

void TdmDouble::SortDetailByField(const AnsiString& FieldName) {
  IDoubleDocumentForm* form = DoubleForm();
  ISingleDocumentForm* singleForm = SingleForm();
  if (!form || !singleForm || !form->BodyTitleSortEnabled() || !cdsBody1->Active()) return;
  // Sorting should not alter the number of lines. The count is taken beforehand so that a
  // difference can be noticed and the view rebuilt.
  int count = cdsBody1->RecordCount();
  SortColumn(cdsBody1, FieldName, DetailSortField, DefaultDetailIndexFields, singleForm->IsBrowsing());
  if (cdsBody1->RecordCount() != count) RebuildDetailView();
}

// After the lines' count changed by a new order: the master moves away and back so that its lines
// are built afresh, quietly.
void TdmDouble::RebuildDetailView() {
  {
    // Both sources are silenced because moving the master also changes the lines. The block ends
    // before the line information is shown, so the form is refreshed from the final position.
    TQuietSources quiet({dsMain, dsBody1});
    MoveAwayAndBack(kSortLog);
  }
  if (IDoubleDocumentForm* form = DoubleForm()) form->ShowBodyLineInfo();
}

// ------------------------------------------------------------------ status-bar counters

void TdmDouble::ShowCounter(const AnsiString& Ident, const AnsiString& Default, Integer Number, Integer Count) {
  IDoubleDocumentForm* form = DoubleForm();
  xkv::TStatusBar* bar = form ? form->StatusBar() : nullptr;
  if (!bar || bar->Panels()->Count() <= kCounterPanel) return;
  // Captions are looked up once per identifier and then kept, as the counters are redrawn with
  // every scroll.
  auto caption = counterCaptions_.find(Ident);
  if (caption == counterCaptions_.end()) caption = counterCaptions_.emplace(Ident, LangText(Ident, Default)).first;
  bar->Panels()->Items(kCaptionPanel)->SetText(caption->second);
  // Record 3 of 12 shows as "3/12"; if either number is not positive, as for closed or empty
  // lines, "0/0" is shown.
  AnsiString counter = Number > 0 && Count > 0 ? xkv::IntToStr(Number) + "/" + xkv::IntToStr(Count) : "0/0";
  bar->Panels()->Items(kCounterPanel)->SetText(ForDisplay(counter));
}

void TdmDouble::ShowBodyCounter() {
  // The master scrolls once while it opens, before the lines are open.
  const bool open = cdsBody1->Active();
  ShowCounter("sBodyRecCount", "单身笔数", open ? cdsBody1->RecNo() : 0, open ? cdsBody1->RecordCount() : 0);
}

void TdmDouble::cdsMainAfterScroll(TDataSet* DataSet) {
#if XKV_EDITION >= 9
  TdmSingle::cdsMainAfterScroll(DataSet);
#else
  TdmBase::cdsMainAfterScroll(DataSet);
#endif
  IDoubleDocumentForm* form = DoubleForm();
  if (!form) return;
  // The browse page counts against ServerRecordCount, not the master's local record count. The
  // line counter is shown just when the browse page is not active and the line page is visible.
  if (form->IsBrowsePageActive()) ShowCounter("sHeadRecCount", "单头笔数", cdsMain->RecNo(), ServerRecordCount);
  else if (form->IsBodyPageVisible()) ShowBodyCounter();
}

void TdmDouble::cdsBody1AfterScroll(TDataSet*) {
  // Scrolling the lines while their page is hidden must not overwrite the master's counter, since
  // both use the same two panels.
  if (IDoubleDocumentForm* form = DoubleForm(); form && form->IsBodyPageVisible()) ShowBodyCounter();
}

#if XKV_EDITION >= 9
bool TdmDouble::ExportMasterDetailToExcel(TDataSet* Master, TDataSet* Detail, bool FormatNumbers) {
  // The export object is a temporary that lives for this one call, and the result is passed
  // straight back to the caller.
  return TDataExport(ExportContextOf(this, this, OLEExcel1)).ExportMasterDetailToExcel(Master, Detail, FormatNumbers);
}

bool TdmDouble::ExportMasterDetailToXlsFile(TDataSet* Master, TDataSet* Detail) {
  return TDataExport(ExportContextOf(this, this, OLEExcel1)).ExportMasterDetailToXlsFile(Master, Detail);
}
#endif

}  // namespace vorn
