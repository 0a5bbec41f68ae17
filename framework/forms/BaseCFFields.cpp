// The document form's fields: the required-field list with its check before a post, the read-only
// guard of the look-up keys F2, F3 and F4, the F11 character picker and the clearing of emptied date editors.
#include "framework/forms/BaseCF.h"

#include "framework/base/CompUtils.h"
#include "framework/controls/XkvEdit.h"
#include "framework/data/KnlBase.h"
#include "framework/services/PropUtils.h"
#include "framework/services/libStrs.h"
#include "platform/dbctrls/wwDBComboDlg.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

using xkv::TComponent;
using xkv::TWinControl;

// A control that has no ReadOnly property counts as writable; testing for the property first keeps
// the read from being tried on such controls.
bool IsReadOnly(const xkv::TObject* Control) {
  return HasProperty(Control, "ReadOnly") && GetOrdPropByName(Control, "ReadOnly") != 0;
}

// Whether Name is one of the comma-separated Names.
bool IsListedName(const AnsiString& Name, const AnsiString& Names) {
  for (int i = 1; i <= CountFields(Names, ","); ++i)
    if (xkv::SameText(xkv::Trim(GetToken(Names, ",", i)), Name)) return true;
  return false;
}

// Makes Field the selected column of Grid, when the grid shows it.
void SelectGridField(xkv::TwwDBGrid* Grid, TField* Field) {
  // The grid keeps its current column when the field is not among its columns.
  for (int i = 0; i < Grid->FieldCount(); ++i)
    if (Grid->Fields(i) == Field) Grid->SetSelectedIndex(i);
}

// The visible control of the last link to Field among the last data source of DataSet in the module.
xkv::TControl* BoundControl(xkv::TDataModule* Module, TDataSet* DataSet, TField* Field, bool& HasSource) {
  // The last matching data source wins, so with several on one data set only the links of the last
  // are searched. HasSource lets the caller tell "no source at all" from "no visible control bound
  // to the field".
  xkv::TDataSource* source = nullptr;
  for (TComponent* c : Module->ComponentList())
    if (auto* s = dynamic_cast<xkv::TDataSource*>(c); s && s->DataSet() == DataSet) source = s;
  HasSource = source != nullptr;
  if (!source) return nullptr;
  const auto& links = source->DataLinks();
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    auto* link = dynamic_cast<xkv::TFieldDataLink*>(*it);
    auto* control = link ? dynamic_cast<xkv::TControl*>(link->Control) : nullptr;
    if (control && link->Field() == Field && control->Visible()) return control;
  }
  return nullptr;
}

// Brings forward every tab sheet between the control and the form, while its page control shows.
void ShowPagesOf(xkv::TControl* Control, xkv::TCustomForm* Form) {
  // Works outward from the innermost parent, so nested tab sheets are all turned to the front. A
  // hidden or disabled page control ends the walk; sheets already activated inside it stay so.
  for (TWinControl* parent = Control->Parent(); parent && parent != Form; parent = parent->Parent()) {
    auto* sheet = dynamic_cast<xkv::TTabSheet*>(parent);
    if (!sheet || !sheet->TabVisible() || !sheet->PageControl() || sheet->Parent() != sheet->PageControl()) continue;
    xkv::TPageControl* pages = sheet->PageControl();
    if (!pages->Visible() || !pages->Enabled()) return;
    pages->SetActivePage(sheet);
  }
}

}  // namespace

// ------------------------------------------------------------------ required fields

bool TfrmBase::CheckRequired(TDataSet* DataSet) {
  return EditState == esBrowse || ValidateRequiredFields(DataSet, RequiredFields);
}

// True means nothing is missing. On an empty field the user gets the message with its display
// label, the cursor goes to it, and false reports the failed check to the caller.
bool TfrmBase::ValidateRequiredFields(TDataSet* DataSet, const AnsiString& Spec) {
  TField* field = nullptr;
  if (!FirstEmptyRequiredField(DataSet, Spec, field) || !field) return true;
  Brokers->ShowMsg("E", "000003", {field->DisplayLabel()});
  FocusRequiredField(DataSet, field);
  return false;
}

void TfrmBase::FocusRequiredField(TDataSet* DataSet, TField* Field) {
  auto* grid = dynamic_cast<xkv::TwwDBGrid*>(ActiveControl());
  // For a data set other than the master, with a grid active, selecting the column is enough:
  // focus is in the grid already.
  if (grid && DataSet != MasterDataSet()) {
    SelectGridField(grid, Field);
    return;
  }
  if (!DataModule) return;
  bool hasSource = false;
  xkv::TControl* control = BoundControl(DataModule, DataSet, Field, hasSource);
  if (!hasSource) return;
  // The pages must come forward before the focus call, because a control on a hidden page cannot
  // take the focus.
  if (control) ShowPagesOf(control, this);
  Field->FocusControl();
}

// Replaces the whole list with a normalised List; to extend it, callers pass the old text in
// front, as AppendRequiredFields does. "cdsMain:A,B;cdsBody1:C;cdsMain:B,D" becomes
// "cdsBody1:C;cdsMain:A,B,D": a repeated table is merged and moves to the end.
void TfrmBase::AddRequiredFields(const AnsiString& List) {
  // Also covers a caller passing RequiredFields itself, which the clear below would empty through
  // the reference.
  if (List == RequiredFields) return;
  RequiredFields.clear();
  AnsiString rest = List;
  while (!rest.empty()) {
    AnsiString entry;
    CutHead(rest, ";", entry);
    AnsiString fields = xkv::Trim(entry), name;
    CutHead(fields, ":", name);
    name = xkv::Trim(name);
    // Drops entries without a table or without fields, such as the empty one a leading ";" leaves.
    if (name.empty() || xkv::Trim(fields).empty()) continue;
    // Table names are compared without regard to case; the spelling of the latest entry is the one
    // kept.
    const AnsiString upper = xkv::UpperCase(RequiredFields);
    const size_t at = upper.find(xkv::UpperCase(name) + ":");
    // An entry starts the text or follows a ";".
    if (at != AnsiString::npos && (at == 0 || RequiredFields[at - 1] == ';')) {
      size_t end = RequiredFields.find(';', at);
      end = end == AnsiString::npos ? RequiredFields.size() : end + 1;
      AnsiString old = RequiredFields.substr(at, end - at), oldName;
      RequiredFields.erase(at, end - at);
      if (!old.empty() && old.back() == ';') old.pop_back();
      CutHead(old, ":", oldName);
      // Old fields go first, so they keep their order and new ones follow.
      fields = old + "," + fields;
    }
    AnsiString merged;
    MergeCommaList(fields, merged);
    RequiredFields += name + ":" + merged + ";";
  }
  if (!RequiredFields.empty() && RequiredFields.back() == ';') RequiredFields.pop_back();
}

// Keeps the first occurrence of each name, in order: "A, B,,A" gives "A,B". The comparison is
// case-sensitive, so "a" and "A" both stay. Merged is cleared before List is read, so the two must
// not be the same string.
void TfrmBase::MergeCommaList(const AnsiString& List, AnsiString& Merged) {
  Merged.clear();
  std::vector<AnsiString> seen;
  for (int i = 1; i <= CountFields(List, ","); ++i) {
    const AnsiString name = xkv::Trim(GetToken(List, ",", i));
    if (name.empty() || std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
    seen.push_back(name);
    Merged += (Merged.empty() ? "" : ",") + name;
  }
}

void TfrmBase::QualifyFieldName(const AnsiString& Table, const AnsiString& Field, AnsiString& Name) {
  const AnsiString table = xkv::Trim(Table);
  Name = table.empty() ? Field : table + "." + Field;
}

// The fields the format marks are joined to any cdsMain entry already present; with none marked,
// the bare "cdsMain:" is dropped by AddRequiredFields.
void TfrmBase::LoadRequiredFields() {
  TfrmRadical::LoadRequiredFields();
  TMT_Doc* format = GetFormatDocument();
  format->ApplyComponentSettings(this);
  AnsiString marked;
  format->ListIdSuffixes("Components/*[Required='-1']", marked);
  AddRequiredFields(RequiredFields + ";cdsMain:" + marked);
}

// ------------------------------------------------------------------ look-up keys and the picker

void TfrmBase::GuardReadOnly(Word& Key, TWinControl* Control) {
#if XKV_EDITION >= 9
  const bool guarded = Control && IsReadOnly(Control);
#else
  const bool guarded = dynamic_cast<TXkBtnDBEdit*>(Control) && IsReadOnly(Control);
#endif
  if (!guarded) return;
  // Clearing the key marks it as handled, and Abort raises the silent exception, so the caller's
  // remaining code is skipped too. An override that calls the inherited look-up first therefore
  // never opens its own on a guarded control.
  Key = 0;
  xkv::Abort();
}

void TfrmBase::OpenF2Lookup(Word& Key, TWinControl* Control) {
  TfrmRadical::OpenF2Lookup(Key, Control);
  GuardReadOnly(Key, Control);
}

void TfrmBase::OpenF3Lookup(Word& Key, TWinControl* Control) {
  TfrmRadical::OpenF3Lookup(Key, Control);
  GuardReadOnly(Key, Control);
}

void TfrmBase::OpenF4Lookup(Word& Key, TWinControl* Control) {
  TfrmRadical::OpenF4Lookup(Key, Control);
  GuardReadOnly(Key, Control);
}

void TfrmBase::OpenF11Picker(Word& Key, TWinControl* Control) {
  TfrmRadical::OpenF11Picker(Key, Control);
  PickCharacters(Control, ItemFieldList, false);
  // The key is used up even when PickCharacters declines to open the picker.
  Key = 0;
}

// FieldList uses the "table:F1,F2;table:F3" layout and is matched against the name of the
// control's data set. AllowReadOnly lifts only the check on the field; a read-only button editor
// is still refused.
void TfrmBase::PickCharacters(TWinControl* Control, const AnsiString& FieldList, bool AllowReadOnly) {
  if (OpenMode == homView || !BaseModule() || FieldList.empty() || !Control) return;
  if (dynamic_cast<TXkBtnDBEdit*>(Control) && IsReadOnly(Control)) return;
#if XKV_EDITION >= 9
  if (dynamic_cast<xkv::TXkBtnDBCombo*>(Control) && IsReadOnly(Control)) return;
#endif
  xkv::TStringList entries;
  // Turns the list into name=value lines: "cdsMain:F1, F2;cdsBody1:F3" becomes "cdsMain=F1,F2" and
  // "cdsBody1=F3", so Values can look up the fields by data set name.
  entries.SetText(ReplaceAll(ReplaceAll(ReplaceAll(FieldList, " ", "", false), ";", "\r\n", false), ":", "=", false));
  auto* source = dynamic_cast<xkv::TDataSource*>(GetClassProp(Control, "DataSource"));
  TDataSet* dataSet = source ? source->DataSet() : nullptr;
  if (!dataSet || !dataSet->CanModify()) return;
  const AnsiString names = xkv::Trim(entries.Values(dataSet->Name()));
  if (names.empty()) return;
  auto* grid = dynamic_cast<xkv::TwwDBGrid*>(Control);
  // A grid has no single bound field, so its selected column stands in for the DataField property.
  TField* field = grid ? grid->SelectedField() : dataSet->FindField(GetStrPropByName(Control, "DataField"));
  if (!field || (field->ReadOnly() && !AllowReadOnly) || !IsListedName(field->FieldName(), names)) return;
  Variant picked;
  Brokers->PickCharacter(2, false, "", "", 0, picked);
  // The choice is written only while the document is being added or modified; in browse state it
  // is dropped.
  if (!picked.IsArray() || picked.HighBound(1) < picked.LowBound(1) || !IsEditing()) return;
  // The form's edit state does not put every data set into edit, so this one may still be
  // browsing.
  if (dataSet->State() != xkv::dsEdit && dataSet->State() != xkv::dsInsert) dataSet->Edit();
  // Only the first picked value is used.
  AssignFieldText(field, picked[picked.LowBound(1)].ToStr(), true);
}

void TfrmBase::DateFieldDBComboDlgExit(xkv::TObject* Sender) {
  auto* editor = dynamic_cast<xkv::TwwDBComboDlg*>(Sender);
  if (!editor || !editor->DataSource() || xkv::Trim(editor->DataField()).empty()) return;
  // Anything left besides separators is a typed value and is kept.
  if (!ReplaceAll(editor->Text(), DateSeparator, "", true).empty()) return;
  TField* field = editor->Field();
  AnsiString mask;
  if (auto* module = BaseModule()) module->DateFieldEditMask(mask);
  // The field's mask must equal the module's date mask, so fields with another mask are left
  // alone. A field already empty is not written again.
  if (!field || !field->CanModify() || field->Text().empty() || field->EditMask() != mask) return;
  field->SetText("");
}

}  // namespace vorn
