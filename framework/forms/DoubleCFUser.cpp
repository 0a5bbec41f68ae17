// The master-detail form's user-defined fields and colour conditions of the body: the lines' user
// fields labelled from the detail table's definition labels, their in-place editors in gdBody1,
// their recomputation when a field of the line changes or, after the master is posted, when a header
// field they depend on changed; the body's colour conditions, the lines' colour data and cell colours,
// and the colour filter followed by the lines. Edition 8 has neither.
#include "framework/base/CompUtils.h"
#include "framework/base/LangController.h"
#include "framework/forms/DoubleCF.h"
#include "framework/services/libStrs.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/dbctrls/wwDBComboDlg.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

// Two paths bring user-field values into the lines. A changed field of the line recomputes its
// dependents at once, while a changed header field only marks them in BodyUdfPending and
// PendingBodyUdfNames, and RecomputeMarkedBodyUserFields works the marks off when the form link
// calls it. In-place editors are tied to their fields by name through the ControlType list of
// cdsBody1. Colour drawing depends on the conditions built from the XML settings and on the opened
// colour data, which it first positions on the current document.
constexpr int kUserFieldCount = 100;
constexpr char kBodyGrid[] = "gdBody1";

// Only the start of the name counts, and case matters: "UDF07" passes, "udf07" does not.
bool IsUserFieldName(const AnsiString& Name) { return Name.rfind("UDF", 0) == 0; }

bool IsEditingState(const TDataSet* DataSet) {
  return DataSet->State() == xkv::dsEdit || DataSet->State() == xkv::dsInsert;
}

// Names each followed by ";": whether Name is one of them.
bool IsMarked(const AnsiString& Names, const AnsiString& Name) {
  // The added leading ";" lets the first name match too, and the enclosing ones keep "UDF10" from
  // matching "UDF100": "UDF01;UDF02;" is searched as ";UDF01;UDF02;".
  return (";" + Names).find(";" + Name + ";") != AnsiString::npos;
}

// The detail keys with their names trimmed.
AnsiString TrimmedKeys(const AnsiString& Keys) {
  // "A, B" becomes "A,B", so that each name can be passed to FindField as it stands.
  AnsiString list;
  for (const AnsiString& name : SplitNonEmpty(Keys, ",")) {
    if (!list.empty()) list += ',';
    list += xkv::Trim(name);
  }
  return list;
}

}  // namespace

// ------------------------------------------------------------------ labels and editors

void TfrmDouble::SetupUserFields() {
  TfrmSingle::SetupUserFields();
  TdmDouble* dm = DoubleModule();
  if (!dm) return;
  const AnsiString table = Brokers->ServerParams->Values("D11_TABLE");
  int rank = 1;
  for (int n = 1; n <= kUserFieldCount; ++n) {
    // The number is padded to two digits at least: 1 gives UDF01, 100 gives UDF100. Gaps in the
    // numbering are skipped.
    TField* field = dm->cdsBody1->FindField(xkv::Format("UDF%.2d", {n}));
    if (!field) continue;
    Variant label;
    if (Brokers->CheckByValidator("ADMMD", "02", xkv::VarArrayOf({table, field->FieldName()}), label) &&
        label.IsArray() && label.HighBound(1) >= label.LowBound(1))
      field->SetDisplayLabel(label[label.LowBound(1)].ToStr());
    else
      field->SetDisplayLabel(xkv::Format(GetPackageMessage(false, "TfrmDouble", "sDefItem", "自定义项%d"), {rank}));
    // Each user field found starts hidden; SetupBodyUserFieldEditors passes over those still
    // hidden when it runs.
    field->SetVisible(false);
    // The rank counts the fields present, labelled or not: with only UDF01 and UDF03, the default
    // label of UDF03 carries 2.
    ++rank;
  }
}

// Visibility must be settled before this runs, because a hidden field gets no editor. The editor's
// name is derived from the field's, which serves both to detect an earlier setup and to link the
// grid to the editor.
void TfrmDouble::SetupBodyUserFieldEditors() {
  TdmDouble* dm = DoubleModule();
  if (!dm) return;
  TMT_Doc* format = GetFormatDocument();
  auto settingOf = [&](TField* Field, const char* Property) {
    AnsiString text;
    if (format) format->GetFieldProperty(kBodyGrid, Field->FieldName(), Property, text);
    // The marker for an absent setting reads as empty, so callers need to test for one case only.
    return text == kNoSetting ? AnsiString() : text;
  };
  // The loop walks a copy of the field list, so changes to the dataset's own list cannot disturb
  // it.
  for (TField* field : std::vector<TField*>(dm->cdsBody1->FieldList())) {
    if (!field->Visible() || !IsUserFieldName(field->FieldName())) continue;
    const AnsiString name = "cbo" + field->FieldName() + "G_UDF";
    // An existing editor ends the whole setup, not just this field's turn.
    if (FindComponent(name)) return;
    if (settingOf(field, "ControlType") == "Combo") {
      auto* combo = xkv::New<xkv::TwwDBComboBox>(this);
      combo->SetName(name);
      combo->SetVisible(false);
      combo->Items()->SetText(ReplaceAll(settingOf(field, "Items"), "\r\n", "\t", false));
      combo->SetStyle(xkv::csDropDownList);
    } else {
      auto* editor = xkv::New<xkv::TwwDBComboDlg>(this);
      editor->SetName(name);
      editor->SetVisible(false);
      editor->SetParent(gdBody1);
      const AnsiString source = settingOf(field, "DataSource");
      AnsiString hint;
      // A named source gets the query hint with the field's label; an empty one or "Custom" gets
      // the phrase hint.
      if (!source.empty() && source != "Custom") {
        GetLangMsg("TfrmDouble", "sF2Query", "[F2]%s查询", false, hint);
        hint = xkv::Format(hint, {field->DisplayLabel()});
      } else {
        GetLangMsg("TfrmDouble", "sHINT_PHRASE", "常用语查询", false, hint);
        hint = "[F2]" + hint;
      }
      Variant shown(hint);
      ConvertForDisplay(Variant(hint), shown);
      editor->SetHint(shown.ToStr());
      editor->SetShowHint(true);
      editor->OnCustomDlg = xkv::Bind(this, &TfrmDouble::BodyCustomDlg);
    }
    // The grid edits the field through the editor: its control type names it.
    xkv::TStrings* types = dm->cdsBody1->ControlType();
    // Older entries for the field go first, so that one control type remains. Counting down keeps
    // the indexes still to be visited valid after a deletion.
    for (int i = types->Count() - 1; i >= 0; --i)
      if (xkv::SameText(xkv::Trim(GetToken(types->Get(i), ";", 1)), field->FieldName())) types->Delete(i);
    // For UDF01 the entry reads "UDF01;CustomEdit;cboUDF01G_UDF;F".
    types->Add(field->FieldName() + ";CustomEdit;" + name + ";F");
  }
}

// ------------------------------------------------------------------ values

void TfrmDouble::AssignUserFieldValues(TField* Field) {
  TfrmSingle::AssignUserFieldValues(Field);
  TdmDouble* dm = DoubleModule();
  if (!dm || !Field || !BodyUserFields || BodyUserFields->Count() == 0) return;
  // A change within the line concerns that line alone and is recomputed right away.
  if (Field->DataSet() == dm->cdsBody1) return RecomputeUserFields(BodyUserFields.get(), Field);
  if (Field->DataSet() != dm->cdsMain) return;
  // The lines follow after the master is posted.
  for (int i = 0; i < BodyUserFields->Count(); ++i) {
    TUDFField* udf = BodyUserFields->Items(i);
    // Only user fields that list the changed header field as related are marked, each name once
    // however often the header field changes.
    if (!udf->RelatedFields->FindByField(Field)) continue;
    BodyUdfPending = true;
    if (!IsMarked(PendingBodyUdfNames, udf->FieldName)) PendingBodyUdfNames += udf->FieldName + ";";
  }
}

// Works off the marks left by AssignUserFieldValues. With no lines there is no question to ask and
// the marks are simply cleared.
void TfrmDouble::RecomputeMarkedBodyUserFields() {
  TdmDouble* dm = DoubleModule();
  if (!dm || !BodyUserFields || BodyUserFields->Count() == 0 || !BodyUdfPending) return;
  TDataSet* lines = dm->cdsBody1;
  // A refusal raises the silent abort: the marks stay for the next post.
  if (!lines->IsEmpty() && Brokers->ShowMsg("W", "200399", {}) == xkv::mrOk) {
    // The walk below moves the cursor through all lines, so the user's position is kept and the
    // controls are held still meanwhile.
    const xkv::TBookmark here = lines->GetBookmark();
    lines->DisableControls();
    // Shared by the normal and the exception path: without it an error would leave the controls
    // disabled. The bookmark is tested because the line may no longer be there.
    auto restore = [&] {
      if (lines->BookmarkValid(here)) lines->GotoBookmark(here);
      lines->EnableControls();
    };
    try {
      bool reported = false;
      for (lines->First(); !lines->Eof(); lines->Next()) {
        for (int i = 0; i < BodyUserFields->Count(); ++i) {
          TUDFField* udf = BodyUserFields->Items(i);
          TField* target = lines->FindField(udf->FieldName);
          if (!target || !IsMarked(PendingBodyUdfNames, udf->FieldName)) continue;
          try {
            AnsiString value;
            QueryUserFieldData(udf, nullptr, value);
            // An unchanged value leaves the line out of edit state, so lines that need no change
            // are not modified.
            if (target->Text() == value) continue;
            // Several fields of one line share a single edit.
            if (!IsEditingState(lines)) lines->Edit();
            AssignFieldText(target, value, true);
          } catch (const xkv::EAbort&) {
            // The silent abort must pass before the general handler, which would otherwise report
            // it as an assignment error.
            throw;
          } catch (const xkv::Exception&) {
            // One message serves the whole run; later failures are skipped quietly and the
            // remaining fields are still assigned.
            if (reported) continue;
            reported = true;
            Brokers->ShowMsg("E", "000032", {"自定义栏位(" + target->DisplayLabel() + ")赋值错误，可能是类型不匹配！！"});
          }
        }
      }
    } catch (...) {
      restore();
      throw;
    }
    restore();
  }
  // An exception leaves before this point, so the marks survive and the next call tries again.
  BodyUdfPending = false;
  PendingBodyUdfNames.clear();
}

void TDoubleFormLink::AssignBodyUserFieldValues() { Form()->RecomputeMarkedBodyUserFields(); }

// ------------------------------------------------------------------ colour conditions

void TfrmDouble::CreateColorComponents(const AnsiString& Settings) {
  TfrmSingle::CreateColorComponents(Settings);
  if (BodyColorComponents) BodyColorComponents->Free();
  // Cleared before the new set is built, so that an exception in CreateFromXml leaves no pointer
  // to the freed one.
  BodyColorComponents = nullptr;
  BodyColorComponents = TColorComponents::CreateFromXml(this, "body", Settings);
}

void TfrmDouble::AfterColorDataOpen() {
  TdmDouble* dm = DoubleModule();
  if (dm && IsColorManage) dm->OpenBodyColors();
}

void TfrmDouble::ApplyColorFilter() {
  TfrmSingle::ApplyColorFilter();
  pgHeadChange(this);
  TdmDouble* dm = DoubleModule();
  if (!dm) return;
  // The moves end on the first document of the filtered set; stepping away and back makes the
  // cursor move even if it stood there already.
  dm->cdsMain->First();
  dm->cdsMain->Next();
  dm->cdsMain->Prior();
}

// One key gives its bare value, several an array in DetailKeys order. Names without a field are
// left out, and a closed dataset gives an empty value.
Variant TfrmDouble::GetBodyKeyValues() {
  TdmDouble* dm = DoubleModule();
  if (!dm || !dm->cdsBody1->Active()) return Variant();
  std::vector<Variant> values;
  for (const AnsiString& name : SplitNonEmpty(TrimmedKeys(dm->DetailKeys), ","))
    if (TField* field = dm->cdsBody1->FindField(name)) values.push_back(field->AsVariant());
  return values.size() == 1 ? values[0] : xkv::VarArrayOf(values);
}

void TfrmDouble::DrawBodyColorCells(TField* Field, xkv::TFont* Font, xkv::TBrush* Brush) {
  TdmDouble* dm = DoubleModule();
  // Colours are drawn in browse state only, and not before the conditions exist and the colour
  // data is open.
  if (!dm || !BodyColorComponents || !IsColorManage || EditState != esBrowse || !dm->cdsMainColor->Active()) return;
  try {
    // The lines' colours are nested in the colour record of their document.
    if (!dm->cdsMainColor->Locate(ReplaceAll(dm->KeyFields, ",", ";", false), TSingleFormLink::GetKeyValues()) ||
        !dm->cdsBodyColor->Active())
      return;
    // Key values and key names are both taken from the trimmed DetailKeys, so they correspond by
    // position.
    BodyColorComponents->DrawGridCellColors(gdBody1, Field, Brush, Font, dm->cdsBodyColor, GetBodyKeyValues(),
                                            TrimmedKeys(dm->DetailKeys));
  } catch (const std::exception&) {
    // Colours are a display aid: the cell keeps its plain look.
  }
}

}  // namespace vorn
