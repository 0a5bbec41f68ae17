// The single data module: carry-over and preset values, server numbering, keys, column sorting, the
// multi-selection column, user-defined fields, header colours, the header-area permission, combo
// display texts and the report of a refused save.
#include "framework/data/dmSingle.h"

#include "framework/base/CompUtils.h"
#include "framework/base/LangController.h"
#include "framework/base/XKForm.h"
#include "framework/services/libStrs.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/FieldClasses.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

// SnapshotKeyValues fills slots 1 to this number and leaves out the values of further keys.
constexpr int kMaxKeyValues = 10;
// GetFieldDecimals searches the groups from 0 up to and including this number.
constexpr int kMaxDecimalGroup = 10;
constexpr const char* kSortLog = "Single-763:";

// Kinds of fields a column sort never uses: structured, blob, binary and variant values.
bool IsUnsortableType(xkv::TFieldType type) {
  // Types not listed here count as sortable, so a new structured or binary type has to be added to
  // the list.
  switch (type) {
    case xkv::ftDataSet: case xkv::ftADT: case xkv::ftArray: case xkv::ftReference:
    case xkv::ftBlob: case xkv::ftMemo: case xkv::ftGraphic: case xkv::ftFmtMemo: case xkv::ftParadoxOle:
    case xkv::ftDBaseOle: case xkv::ftTypedBinary: case xkv::ftOraBlob: case xkv::ftOraClob:
    case xkv::ftVariant: case xkv::ftBytes: case xkv::ftVarBytes:
      return true;
    default:
      return false;
  }
}

// Aggregate and calculated fields cannot carry an index in a client data set, so they are ruled
// out whatever their type.
bool IsSortable(const TField* field) {
  return !IsUnsortableType(field->DataType()) && field->FieldKind() != xkv::fkAggregate &&
         field->FieldKind() != xkv::fkCalculated;
}

// Decides which key values BuildCurrentKeyWhere puts in quotes.
bool IsTextField(const TField* field) {
  return field->DataType() == xkv::ftString || field->DataType() == xkv::ftFixedChar ||
         field->DataType() == xkv::ftWideString;
}

// A quote inside the text is doubled so that it does not end the literal: O'Neil becomes
// 'O''Neil'.
AnsiString Quoted(const AnsiString& text) {
  const AnsiString doubled = ReplaceAll(text, "'", "''", false);
  return "'" + doubled + "'";
}

// The stored value of a combo item "text<TAB>value" (the whole item when it has no TAB).
AnsiString ItemValue(const AnsiString& item) {
  // For "Open<TAB>O" this gives "O", and ItemText gives "Open".
  size_t tab = item.find('\t');
  return tab == AnsiString::npos ? item : item.substr(tab + 1);
}

AnsiString ItemText(const AnsiString& item) { return item.substr(0, item.find('\t')); }

}  // namespace

XKV_DEFINE_CLASS(TdmSingle, TdmBase,
                 meta.Handler("DataModuleCreate", &TdmSingle::DataModuleCreate)
                     .Handler("DataModuleDestroy", &TdmSingle::DataModuleDestroy)
                     .Handler("cdsMainReconcileError", &TdmSingle::cdsMainReconcileError)
                     .Handler("cdsMainBeforeOpen", &TdmSingle::cdsMainBeforeOpen)
#if XKV_EDITION >= 9
                     .Handler("cdsMainAfterScroll", &TdmSingle::cdsMainAfterScroll)
#endif
)

TdmSingle::TdmSingle(xkv::TComponent* AOwner) : TdmBase(AOwner) {
  SetName("dmSingle");
  // The module owns this component, which lives as long as the module does. The three export
  // methods below share it.
  OLEExcel1 = new TOLEExcel(this);
  OLEExcel1->SetName("OLEExcel1");
  OLEExcel1->SetAutoCloseExcel(true);
  OLEExcel1->SetExceptRaise(true);
  OLEExcel1->SetVisible(false);
  OLEExcel1->SetThousandSign(",");
  OLEExcel1->SetUICodePage("950");
  cdsMain->OnReconcileError = xkv::Bind(this, &TdmSingle::cdsMainReconcileError);
  cdsMain->BeforeOpen = xkv::Bind(this, &TdmSingle::cdsMainBeforeOpen);
#if XKV_EDITION >= 9
  // The handler exists only from edition 9 on, so its registration, this binding and its
  // definition all carry the same condition.
  cdsMain->AfterScroll = xkv::Bind(this, &TdmSingle::cdsMainAfterScroll);
#endif
  OnCreate = xkv::Bind(this, &TdmSingle::DataModuleCreate);
  OnDestroy = xkv::Bind(this, &TdmSingle::DataModuleDestroy);
}

// Null when the owner is missing or is another kind of form. Callers have to test for that.
ISingleDocumentForm* TdmSingle::SingleForm() const { return dynamic_cast<ISingleDocumentForm*>(Owner()); }

AnsiString TdmSingle::AlertLogName() const { return Brokers ? Brokers->ProgramID : Name(); }

void TdmSingle::DataModuleCreate(xkv::TObject* Sender) {
  TdmBase::DataModuleCreate(Sender);
  // The list exists from here until DataModuleDestroy. The carry-over methods use it without a
  // null test, so they must run between the two.
  CarryOverList = std::make_unique<TStringList>();
}

void TdmSingle::DataModuleDestroy(xkv::TObject* Sender) {
  TdmBase::DataModuleDestroy(Sender);
  CarryOverList.reset();
}

// ------------------------------------------------------------------ new records

void TdmSingle::InitNewRecord() {
  // The order sets the precedence: carried-over values come after the base defaults, and preset
  // values come last, so a preset wins over a carried value for the same field.
  TdmBase::InitNewRecord();
  RestoreCarryOverToMain();
  ApplyPresetValues();
#if XKV_EDITION >= 9
  ISingleDocumentForm* form = SingleForm();
  if (!form) return;
  if (TMT_Doc* format = form->GetFormatDocument()) format->ApplyComboDefaults(Owner());
  std::unique_ptr<TUDFFields> fields = form->LoadUserFieldDefinitions(form->ExtractProgramID(), "Z01", "N");
  // The queries run at the end because they send the texts of related fields, which the steps
  // above may have filled. The definitions are freed on return.
  if (fields) QueryUdfValues(cdsMain, fields.get());
#endif
}

void TdmSingle::ApplyPresetValues() {
  if (!PresetValues.IsArray()) return;
  // The first dimension selects name (0) or value (1), and the second runs over the pairs. An
  // array of another shape would be read wrongly, so it raises.
  if (PresetValues.DimCount() != 2)
    throw xkv::EVariantError("Preset values must be an array of [name, value] pairs");
  for (int i = PresetValues.LowBound(2); i <= PresetValues.HighBound(2); ++i) {
    // Names that the dataset does not have are skipped.
    if (TField* field = cdsMain->FindField(PresetValues.At({0, i}).ToStr()))
      field->SetValue(PresetValues.At({1, i}));
  }
}

// ------------------------------------------------------------------ carry-over values

void TdmSingle::RememberCarryOver(TDataSet* DataSet, TStringList* List) {
  // The list decides which fields are carried: each entry is "name=value", and only its value part
  // is replaced here. Entries for unknown fields stay as they are.
  for (int i = 0; i < List->Count(); ++i) {
    AnsiString name = List->Names(i);
    TField* field = DataSet->FindField(name);
    if (!field) continue;
    AnsiString value;
    try {
      // The display text is kept, not the raw value. The added blank is trimmed off again in
      // RestoreCarryOver.
      if (!field->IsNull()) value = field->Text() + " ";
    } catch (const xkv::Exception&) {
      // A field that cannot be read is carried over as empty.
    }
    List->Put(i, name + "=" + value);
  }
}

void TdmSingle::RestoreCarryOver(TDataSet* DataSet, TStringList* List) {
  for (int i = 0; i < List->Count(); ++i) {
    TField* field = DataSet->FindField(List->Names(i));
    if (!field) continue;
    try {
      AssignFieldText(field, xkv::Trim(List->ValueFromIndex(i)), true);
    } catch (const xkv::Exception&) {
      // A value the field no longer takes is not carried over; the others are.
    }
  }
}

void TdmSingle::RememberCarryOverFromMain() { RememberCarryOver(cdsMain, CarryOverList.get()); }

void TdmSingle::RestoreCarryOverToMain() {
  // Set directly and not through SetAutoKey, so AutoKeyField keeps its name. A later
  // SetAutoKey(true) then counts as a change and works out the numbered field again.
  AutoKeyOn = false;
  RestoreCarryOver(cdsMain, CarryOverList.get());
}

void TdmSingle::ClearCarryOver() {
  // Only the values are dropped. The names must stay, because they tell the next RememberCarryOver
  // which fields to read.
  for (int i = 0; i < CarryOverList->Count(); ++i) CarryOverList->Put(i, CarryOverList->Names(i) + "= ");
}

// ------------------------------------------------------------------ keys and numbering

void TdmSingle::SetKeyFields(const AnsiString& List) {
  TdmBase::SetKeyFields(List);
  KeyCount = CountFields(List, ",");
  // The last key field is the numbered one: with "A,B,C" it is C. It stops being required so that
  // a record can be posted before it has a number. A name already set is not replaced.
  if (AutoKeyOn && AutoKeyField.empty() && KeyCount > 0) {
    AutoKeyField = xkv::Trim(GetToken(List, ",", KeyCount));
    if (TField* field = cdsMain->FindField(AutoKeyField)) field->SetRequired(false);
  }
}

void TdmSingle::SetAutoKey(bool Flag) {
  if (Flag == AutoKeyOn) return;
  AutoKeyOn = Flag;
  // Cleared before the tests below, so switching off leaves no numbered field. If no keys are
  // known yet, SetKeyFields fills the name in later.
  AutoKeyField.clear();
  if (!Flag || KeyFields.empty()) return;
  AutoKeyField = xkv::Trim(GetToken(KeyFields, ",", CountFields(KeyFields, ",")));
  if (TField* field = cdsMain->FindField(AutoKeyField)) field->SetRequired(false);
}

void TdmSingle::SnapshotKeyValues() {
  for (int k = 1; k <= KeyCount; ++k) {
    // Each listed key must exist in cdsMain, since FieldByName raises on an unknown name. The
    // values are kept as text in slots counted from 1.
    TField* field = cdsMain->FieldByName(xkv::Trim(GetToken(KeyFields, ",", k)));
    if (k <= kMaxKeyValues) KeyValues[k] = Variant(field->AsString());
  }
}

// Builds the condition that finds the current record again. With MasterTable "T", a text key A
// holding x and a numeric key B holding 5, it gives "T.A = 'x' and T.B = 5". It returns false when
// the dataset is not browsing or no key field is found.
bool TdmSingle::BuildCurrentKeyWhere(AnsiString& Where) {
  Where.clear();
  if (cdsMain->State() != xkv::dsBrowse) return false;
  ISingleDocumentForm* form = SingleForm();
  // While a numbered record is being added, the number comes from the form's NewDocNo and not from
  // the field.
  bool numbered = form && form->IsAdding() && AutoKeyOn;
  for (int k = 1; k <= CountFields(KeyFields, ","); ++k) {
    AnsiString name = xkv::Trim(GetToken(KeyFields, ",", k));
    TField* field = cdsMain->FindField(name);
    if (!field) continue;
    AnsiString value;
    if (numbered && xkv::SameText(name, AutoKeyField)) value = Quoted(form->NewDocNo());
    else if (IsTextField(field)) value = Quoted(field->AsString());
    else value = field->AsString();
    AnsiString column = MasterTable.empty() ? name : MasterTable + "." + name;
    Where += (Where.empty() ? "" : " and ") + column + " = " + value;
  }
  return !Where.empty();
}

// ------------------------------------------------------------------ packets, decimals, combos

void TdmSingle::FetchAll(TDataSet* DataSet) {
  // Client data sets load in packets, so packets are fetched until one brings no records. The
  // cursor ends on the first record, and the former position is lost.
  auto* clientDataSet = dynamic_cast<xkv::TCustomClientDataSet*>(DataSet);
  if (clientDataSet)
    while (clientDataSet->GetNextPacket() > 0) {
    }
  DataSet->First();
}

Integer TdmSingle::GetFieldDecimals(const AnsiString& FieldName, Integer Default) {
  // Groups are searched upwards, so a name in several groups takes the decimals of the lowest.
  // Whole words are compared, so a name that is only part of a longer one does not match.
  for (Integer group = 0; group <= kMaxDecimalGroup; ++group)
    if (FindWholeWord(FieldName, GetGroupFields(group)) > 0) return DecimalsOfGroup(group);
  return Default;
}

void TdmSingle::GetComboDisplayText(TDataSet* DataSet, const AnsiString& FieldName, const AnsiString& Value,
                                    AnsiString& Text) {
  // The stored value is the fallback: every early return below, and a value missing from the list,
  // leaves it as the text.
  Text = Value;
  AnsiString controlType, parameters;
  if (!xkv::wwDataSet_GetControl(DataSet, FieldName, controlType, parameters) || controlType != "CustomEdit") return;
  xkv::TComponent* form = Owner();
  auto* combo = form ? form->FindComponent(xkv::Trim(GetToken(parameters, ";", 1))) : nullptr;
  // The class must match exactly, so a class derived from TwwDBComboBox is passed over. The cast
  // below depends on this test.
  if (!combo || combo->ClassType() != xkv::TwwDBComboBox::StaticClass()) return;
  xkv::TStrings* items = static_cast<xkv::TwwDBComboBox*>(combo)->Items();
  for (int i = 0; i < items->Count(); ++i) {
    // With the item "Open<TAB>O", the value "O" is shown as "Open". The first matching item wins.
    if (ItemValue(items->Get(i)) == Value) {
      Text = ItemText(items->Get(i));
      return;
    }
  }
}

bool TdmSingle::ExportToXlsFile(TDataSet* DataSet) {
  return TDataExport(ExportContextOf(this, this, OLEExcel1)).ExportToXlsFile(DataSet);
}

bool TdmSingle::ExportToExcel(TDataSet* DataSet, bool FormatNumbers) {
  return TDataExport(ExportContextOf(this, this, OLEExcel1)).ExportToExcel(DataSet, FormatNumbers);
}

bool TdmSingle::ExportToExcelAsText(TDataSet* DataSet) {
  return TDataExport(ExportContextOf(this, this, OLEExcel1)).ExportToExcelAsText(DataSet);
}

void TdmSingle::ApplyLocalCurrencyFormats() {
  AnsiString localCurrency;
  if (Brokers) Brokers->GetSysInfoValue("SYS003", localCurrency);
  for (TCurrencyDigitType type : {cdtPrice, cdtMoney, cdtUnitCost, cdtCostsAmount}) {
    AnsiString key = CurrencySpecKey(nullptr, type);
    // Currency digit types without a registered field list are skipped, so their fields keep their
    // present format.
    if (CurrencyFormatSpecs->IndexOfName(key) < 0) continue;
    FormatNumericFields(CurrencyFormatSpecs->Values(key), GetCurrencyDecimals(localCurrency, type), true);
  }
}

// ------------------------------------------------------------------ column sorting

void TdmSingle::SortByField(const AnsiString& FieldName) {
  ISingleDocumentForm* form = SingleForm();
  if (!form || !form->ColumnSortingOn() || !cdsMain->Active()) return;
  // Taken before sorting, because the comparison below needs the count from before the index
  // changed.
  int count = cdsMain->RecordCount();
  SortColumn(cdsMain, FieldName, SortField, DefaultIndexFields, form->IsBrowsing());
  if (cdsMain->RecordCount() != count) ReturnToRecord();
}

// Sorted is the caller's memory of the sorted column. Repeated calls for one field alternate:
// ascending by field name, then descending by a named index, then ascending again. An empty field
// name returns to the default order, even when not browsing.
void TdmSingle::SortColumn(xkv::TCustomClientDataSet* DataSet, const AnsiString& FieldName, TField*& Sorted,
                           const AnsiString& DefaultIndex, bool Browsing) {
  TField* field = FieldName.empty() ? nullptr : DataSet->FieldByName(FieldName);
  if (field && !IsSortable(field)) return;
  if (!field && Sorted) {
    Sorted = nullptr;
    DataSet->SetIndexName("");
    DataSet->SetIndexFieldNames(DefaultIndex);
  } else if (field && Browsing) {
    AnsiString name = field->FieldName();
    if (field != Sorted || !IsAscendingIndex(DataSet)) {
      Sorted = field;
      // IndexName and IndexFieldNames exclude each other in a client data set, so one is cleared
      // before the other is set.
      DataSet->SetIndexName("");
      DataSet->SetIndexFieldNames(name);
    } else {
      // The descending index bears the field's own name. It is added on first use and updated
      // afterwards, because adding the same name twice would fail.
      xkv::TIndexDefs& defs = DataSet->IndexDefs();
      if (defs.IndexOf(name) < 0) defs.Add(name, name, xkv::ixDescending).DescFields = name;
      else defs.Update(name, name, defs.Find(name).DescFields, xkv::ixDescending);
      DataSet->SetIndexFieldNames("");
      DataSet->SetIndexName(name);
    }
  }
}

// After the record count changed, moves away and back so that the current record is shown afresh.
void TdmSingle::ReturnToRecord() {
  // The moves below are a technical step, so events are suspended and controls disabled while they
  // run. MoveAwayAndBack logs standard exceptions instead of passing them on, which lets the
  // restoring calls follow.
  TSavedDataSetEvents saved = SuspendDataSetEvents(cdsMain);
  cdsMain->DisableControls();
  MoveAwayAndBack(kSortLog);
  cdsMain->EnableControls();
  ResumeDataSetEvents(cdsMain, saved);
}

void TdmSingle::MoveAwayAndBack(const AnsiString& LogPrefix) {
  try {
    cdsMain->Next();
    // On the last record Next only reaches the end, and a single Prior would leave the cursor one
    // record too early. Prior and then Next brings it back to the last record.
    if (cdsMain->Eof()) {
      cdsMain->Prior();
      cdsMain->Next();
    } else {
      cdsMain->Prior();
    }
  } catch (const std::exception& e) {
    WriteAlertLog(AlertLogName(), LogPrefix + e.what(), "D");
  }
}

bool TdmSingle::IsAscendingIndex(TDataSet* DataSet) {
  auto* clientDataSet = dynamic_cast<xkv::TCustomClientDataSet*>(DataSet);
  if (!clientDataSet) return false;
  // Sorting by field names is ascending in a client data set. Only a named index can be
  // descending, and its options are tested below.
  if (!clientDataSet->IndexFieldNames().empty()) return true;
#if XKV_EDITION >= 9
  if (clientDataSet->IndexName().empty()) return false;
#endif
  return (clientDataSet->IndexDefs().Find(clientDataSet->IndexName()).Options & xkv::ixDescending) == 0;
}

// ------------------------------------------------------------------ multi-selection column

void TdmSingle::AddMultiSelectedField() {
  // Runs before every open, so a column that is already there is kept.
  if (cdsMain->FindField(kMultiSelectedField)) return;
  auto* field = new xkv::TStringField(cdsMain);
  field->SetFieldName(kMultiSelectedField);
  field->SetFieldKind(xkv::fkInternalCalc);
  field->SetSize(1);
  // A field can join a dataset only while that is closed, which is why this runs from BeforeOpen.
  // Index 0 then makes it the first column.
  field->SetDataSet(cdsMain);
  field->SetIndex(0);
  field->SetReadOnly(true);
  field->SetVisible(MultiSelectVisible);
  AnsiString codePage;
  if (auto* owner = dynamic_cast<IOwnerForm*>(Owner())) owner->GetUICodePage(codePage);
  field->SetDisplayLabel(codePage == "950" || codePage == "936" ? "选定" : "Selected");
  field->OnGetText = xkv::Bind(this, &TdmSingle::MultiSelectedGetText);
}

void TdmSingle::MultiSelectedGetText(TField*, AnsiString& Text, bool) {
  ISingleDocumentForm* form = SingleForm();
  // The text is worked out for the current record from the form's selection, and the field's own
  // value is not used. Without a form it is "N".
  Text = form && form->IsHeadRecordSelected() ? 'Y' : 'N';
}

void TdmSingle::SetMultiSelectVisible(bool Visible) {
  // Kept as well as applied, because the column may not exist yet. AddMultiSelectedField reads it
  // on creation.
  MultiSelectVisible = Visible;
  if (TField* field = cdsMain->FindField(kMultiSelectedField)) field->SetVisible(Visible);
}

void TdmSingle::cdsMainBeforeOpen(TDataSet* DataSet) {
  TdmBase::cdsMainBeforeOpen(DataSet);
  AddMultiSelectedField();
  MultiSelectedField = cdsMain->FindField(kMultiSelectedField);
  // A new open may bring other records, so the old selection is dropped.
  if (ISingleDocumentForm* form = SingleForm()) form->UnselectAllHead();
}

// ------------------------------------------------------------------ user-defined fields and colours

#if XKV_EDITION >= 9
void TdmSingle::QueryUdfValues(TDataSet* DataSet, TUDFFields* Fields) {
  if (!Fields || !Brokers) return;
  bool reported = false;
  for (int i = 0; i < Fields->Count(); ++i) {
    TUDFField* udf = Fields->Items(i);
    TUDFRelatedFields* related = udf->RelatedFields;
    Variant values = xkv::VarArrayCreate({{0, related->Count() - 1}});
    // A related field that was not resolved is sent as an empty text, so the other values keep
    // their positions.
    for (int r = 0; r < related->Count(); ++r)
      values[r] = related->Items(r)->Field ? Variant(related->Items(r)->Field->Text()) : Variant(AnsiString());
    Variant reply;
    try {
      reply = Brokers->CallServerFunction(
          "QueryUDFData", xkv::VarArrayOf({udf->QueryText, AnsiString(), Brokers->DatabaseName, "N", values}));
    } catch (const xkv::Exception&) {
      continue;  // the server could not tell: the user field keeps its value
    }
    TField* target = DataSet->FindField(udf->FieldName);
    // Only a filled array is used, and of it only the first column of the first row. In every
    // other case the user field keeps its value.
    if (VarIsEmptyOrNull(reply) || !reply.IsArray() || reply.HighBound(1) < reply.LowBound(1) || !target) continue;
    const Variant& row = reply[reply.LowBound(1)];
    if (!row.IsArray() || row.HighBound(1) < row.LowBound(1)) continue;
    try {
      AssignFieldText(target, row[row.LowBound(1)].ToStr(), true);
    } catch (const xkv::Exception&) {
      // At most one message appears per run, however many fields refuse their value. The remaining
      // fields are still tried.
      if (reported) continue;
      reported = true;
      AnsiString text = GetPackageMessage(false, "TfrmSingle", "sUDFError", "自定义栏位(%s)赋值错误，可能是类型不匹配！！");
      Brokers->ShowMsg("E", "000032", {xkv::Format(text, {target->DisplayLabel()})});
    }
  }
}

void TdmSingle::RefreshHeadColors() {
  ISingleDocumentForm* form = SingleForm();
  if (!form || !form->IsColorManage()) return;
  try {
    // The colour records also load in packets. When fewer are loaded than main records, one more
    // packet is fetched so that the current record's colours can be found.
    if (cdsMainColor->Active() && cdsMainColor->RecordCount() < cdsMain->RecordCount()) cdsMainColor->GetNextPacket();
    TColorComponents* components = form->ColorComponents();
    // Restored before the search, so a record without colours does not keep those of the record
    // shown before.
    if (components) components->RestoreAll();
    if (!cdsMainColor->Active()) return;
    // Locate expects field names separated by semicolons, while KeyFields uses commas.
    if (cdsMainColor->Locate(ReplaceAll(KeyFields, ",", ";", false), form->GetKeyValues()) && components)
      components->ApplyHeadColors(cdsMainColor);
  } catch (const std::exception&) {
    // Colours are a display aid: the document shows without them.
  }
}

void TdmSingle::cdsMainAfterScroll(TDataSet* DataSet) {
  ISingleDocumentForm* form = SingleForm();
  // While the form has a start condition, scrolling does not refresh the colours. Without a form,
  // RefreshHeadColors returns at once.
  if (!form || form->StartCondition().empty()) RefreshHeadColors();
  TdmBase::cdsMainAfterScroll(DataSet);
}
#endif

// ------------------------------------------------------------------ saving and rights

bool TdmSingle::ApplyDataSet(TDataSet* DataSet) {
  bool saved = TdmBase::ApplyDataSet(DataSet);
  ISingleDocumentForm* form = SingleForm();
  bool adding = form && form->IsAdding();
  // Read after a successful save only, so the next new record starts from values that were
  // accepted. Changes to existing records are not carried over.
  if (adding && saved) RememberCarryOverFromMain();
#if XKV_EDITION >= 9
  if (form && form->IsColorManage() && cdsMainColor->Active()) {
    // After an insert only the current record's colours are opened. Otherwise the last condition
    // and order are used again, so the colour data covers the same query.
    if (adding) form->OpenColorDataForCurrent();
    else form->OpenColorData(form->LastWhere(), form->LastOrder());
    RefreshHeadColors();
  }
#endif
  return saved;
}

TDataSet* TdmSingle::HeaderExtension() const {
  for (xkv::TComponent* c : ComponentList()) {
    auto* dataSet = dynamic_cast<xkv::TCustomClientDataSet*>(c);
    // A nested dataset names the field that holds it, and that field must belong to cdsMain.
    // cdsBody1 is left out by name, and the first other match in component order is returned.
    if (dataSet && dataSet->DataSetField() && dataSet->DataSetField()->DataSet() == cdsMain &&
        !xkv::SameText(dataSet->Name(), "cdsBody1"))
      return dataSet;
  }
  return nullptr;
}

bool TdmSingle::CheckModifyRights() {
  bool result = TdmBase::CheckModifyRights();
  // The extension is checked only if the server parameters hold a value for H11_KEY and a header
  // extension exists. Otherwise the base answer stands.
  if (!Brokers || Brokers->ServerParams->Values("H11_KEY").empty()) return result;
  TDataSet* extension = HeaderExtension();
  if (!extension) return result;
  AnsiString denied;
  result = CheckDataPermission(extension, "H11", denied);
  if (!result) ReportDenied(denied, "200570", "200571");
  return result;
}

void TdmSingle::ReportDenied(const AnsiString& Denied, const AnsiString& AllCode, const AnsiString& SomeCode) {
  if (!Brokers) return;
  // A denial is either the marker for everything or a list separated by semicolons. "A;B" is shown
  // as two lines below a blank one.
  if (Denied == kDeniedAll) Brokers->ShowMsg("E", AllCode, {AnsiString()});
  else Brokers->ShowMsg("E", SomeCode, {"\r\n\r\n" + ReplaceAll(Denied, ";", "\r\n", false)});
}

void TdmSingle::cdsMainReconcileError(xkv::TCustomClientDataSet*, xkv::EReconcileError* E, xkv::TUpdateKind,
                                      xkv::TReconcileAction&) {
  // The unconverted message is the starting value, so the user still sees it when the owner cannot
  // convert it.
  Variant text(E->Message());
  if (auto* owner = dynamic_cast<IOwnerForm*>(Owner())) owner->ConvertForDisplay(Variant(E->Message()), text);
  // The owner's own dialog is preferred, and the general one serves when the owner is not a
  // TXKForm. The reconcile action is left as the caller set it.
  if (auto* form = dynamic_cast<TXKForm*>(Owner())) form->MsgDlg(text.ToStr(), xkv::mtError, {xkv::mbOK});
  else xkv::MessageDlg(text.ToStr(), xkv::mtError, {xkv::mbOK}, 0);
  AnsiString failed = GetPackageMessage(false, "TdmSingle", "sFailedSave", "保存失败");
  try {
    WriteAlertLog(AlertLogName(), "Single" + failed + "Context :" + E->Context(), "D");
    WriteAlertLog(AlertLogName(), "Single" + failed + "PreviousError :" + xkv::IntToStr(E->PreviousError()), "D");
  } catch (const std::exception&) {
    // The user has seen the error; a log that cannot be written changes nothing.
  }
}

}  // namespace vorn
