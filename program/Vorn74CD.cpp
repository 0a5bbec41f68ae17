// The journal-entry settings data module: its records, defaults, checks, code completion and the
// department switch.
#include "program/Vorn74CD.h"

#include "framework/base/CompUtils.h"
#include "framework/data/HostServices.h"
#include "platform/db/FieldClasses.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace vorn {

namespace {

// A persistent field of the module's design.
struct TFieldDecl {
  const char* Name;
  // Also picks the field class in AddField: above 0 gives a TStringField of that length, 0 a
  // TFloatField that gets no size.
  int Size;           // 0: a float field
  const char* Label;  // display label; nullptr keeps the field name
  bool Visible;
  bool ReadOnly;
  int DisplayWidth;   // 0 keeps the width the size gives
};

// AddFields creates the fields in table order, and DeclareMasterFields puts the nested lines
// between this table and kMasterSystemFields. MB018 and MB022 take 6 characters because the form
// stores a summary source as one digit and refuses repeats, so six sources at most have to fit.
constexpr TFieldDecl kMasterFields[] = {
    {"MB002", 4, "单别", true, false, 0},
    {"MB002C", 10, "单据名称", true, false, 0},
    {"MB003", 4, "凭证单别", true, false, 0},
    {"MB003C", 10, "单据名称", true, false, 0},
    {"MB048", 1, "凭证开立方式", true, false, 0},
    {"MB021", 1, "同单号科目汇总", true, false, 0},
    {"MB005", 1, "区分部门", true, false, 0},
    {"MB006", 20, "存货会计科目", true, false, 0},
    {"MB006C", 60, "科目名称", true, false, 0},
    {"MB007", 20, "对方会计科目(借方)", true, false, 0},
    {"MB007C", 60, "科目名称", true, false, 0},
    {"MB012C", 60, "科目名称", true, false, 0},
    {"MB018", 6, "借方摘要来源", true, false, 0},
    {"MB022", 6, "贷方摘要来源", true, false, 0},
    {"MB019", 255, "备注", true, false, 20},
    {"MB012", 20, "对方会计科目(贷方)", false, false, 0},
    {"MB020", 1, nullptr, false, false, 0},
    {"MB008", 20, "借方会计科目-3", false, false, 0},
    {"MB009", 20, "借方会计科目-4", false, false, 0},
    {"MB010", 20, "借方会计科目-5", false, false, 0},
    {"MB011", 20, "借方会计科目-6", false, false, 0},
    {"MB013", 20, "贷方会计科目-2", false, false, 0},
    {"MB014", 20, "贷方会计科目-3", false, false, 0},
    {"MB015", 20, "贷方会计科目-4", false, false, 0},
    {"MB016", 20, "贷方会计科目-5", false, false, 0},
    {"MB017", 20, "贷方会计科目-6", false, false, 0},
};

// The master's fields after the nested lines (qryBody).
constexpr TFieldDecl kMasterSystemFields[] = {
    {"COMPANY", 10, nullptr, false, false, 0},     {"MB001", 2, "单据性质", false, false, 0},
    {"CREATOR", 10, nullptr, false, false, 0},     {"MB004", 1, "凭证开立方式", false, false, 0},
    {"USR_GROUP", 10, nullptr, false, false, 0},   {"CREATE_DATE", 17, nullptr, false, false, 0},
    {"MODIFIER", 10, nullptr, false, false, 0},    {"MODI_DATE", 17, nullptr, false, false, 0},
    {"FLAG", 0, nullptr, false, false, 0},
};

// The name columns MC003C, MC004C and MC006C are read-only for the user and get their text from
// the validate handlers. The form's F2 look-up relies on the same flag to do nothing in them.
// Account codes are limited to 10 characters here, against 20 in the header.
constexpr TFieldDecl kDetailFields[] = {
    {"MC003", 6, "部门编号", true, false, 0},
    {"MC003C", 10, "部门名称", true, true, 0},
    {"MC004", 10, "对方会计科目(借方)", true, false, 0},
    {"MC004C", 30, "科目名称", true, true, 0},
    {"MC006", 10, "对方会计科目(贷方)", true, false, 0},
    {"MC006C", 30, "科目名称", true, true, 0},
    {"MC005", 255, "备注", true, false, 20},
    {"MC002", 4, "单别", false, false, 0},
    {"MC001", 2, "单据性质", false, false, 0},
    {"FLAG", 0, nullptr, false, false, 0},
    {"MODI_DATE", 17, nullptr, false, false, 0},
    {"MODIFIER", 10, nullptr, false, false, 0},
    {"CREATE_DATE", 17, nullptr, false, false, 0},
    {"USR_GROUP", 10, nullptr, false, false, 0},
    {"CREATOR", 10, nullptr, false, false, 0},
    {"COMPANY", 10, nullptr, false, false, 0},
};

// The parts are field, control type and its parameters. "Y" and "N" have to agree with the values
// that the checks, the defaults and the form's check boxes use. A CustomEdit line names its
// editor, such as cboMB048G, which the form creates under that name in BuildBrowseEditor.
constexpr const char* kMasterControlTypes[] = {"MB004;CustomEdit;cboMB004G", "MB005;CheckBox;Y;N",
                                               "MB021;CheckBox;Y;N", "MB048;CustomEdit;cboMB048G"};
// MC004 and MC006 share the editor cboMC004G, so the form builds three editors for these four
// columns.
constexpr const char* kDetailControlTypes[] = {"MC003;CustomEdit;cboMC003G", "MC004;CustomEdit;cboMC004G",
                                               "MC005;CustomEdit;cboMC005G", "MC006;CustomEdit;cboMC004G"};

// Defaults of a new setting, in the order they are written.
constexpr std::pair<const char*, const char*> kMasterDefaults[] = {
    {"MB001", "Y4"}, {"MB048", "1"}, {"MB005", "N"}, {"MB020", "1"}, {"MB021", "Y"}};

// The colour of an enabled header counter-account edit: RGB(255, 255, 175).
constexpr xkv::TColor kEnabledCounterColor = 0xAFFFFF;

// Counts the text fields and the numeric fields alike: the numbers run from 51 to 51 + 12 - 1 =
// 62.
constexpr int kUserTexts = 12;
constexpr int kFirstUserNumber = 51;

TField* AddField(xkv::TComponent* module, TDataSet* dataSet, const TFieldDecl& decl) {
  TField* field = decl.Size > 0 ? static_cast<TField*>(new xkv::TStringField(module))
                                : static_cast<TField*>(new xkv::TFloatField(module));
  // The data set's name keeps the component names apart within the module: both data sets have a
  // FLAG field, which become cdsMainFLAG and cdsBody1FLAG.
  field->SetName(dataSet->Name() + decl.Name);
  field->SetFieldName(decl.Name);
  if (decl.Size > 0) field->SetSize(decl.Size);
  if (decl.Label) field->SetDisplayLabel(decl.Label);
  if (decl.DisplayWidth > 0) field->SetDisplayWidth(decl.DisplayWidth);
  field->SetVisible(decl.Visible);
  field->SetReadOnly(decl.ReadOnly);
  // The field joins its data set last, when its name, size and display settings are complete.
  field->SetDataSet(dataSet);
  return field;
}

template <size_t N>
void AddFields(xkv::TComponent* module, TDataSet* dataSet, const TFieldDecl (&decls)[N]) {
  for (const TFieldDecl& decl : decls) AddField(module, dataSet, decl);
}

// UDF01 to UDF12 (texts of 255) and UDF51 to UDF62 (numbers), all hidden.
void AddUserFields(xkv::TComponent* module, TDataSet* dataSet) {
  for (int i = 1; i <= kUserTexts; ++i) {
    // Two digits with a leading zero: 1 gives UDF01 and 12 gives UDF12. The declaration holds a
    // bare pointer into this string, so the string has to live until AddField returns.
    AnsiString name = xkv::Format("UDF%.2d", {i});
    AddField(module, dataSet, {name.c_str(), 255, nullptr, false, false, 0});
  }
  for (int i = kFirstUserNumber; i < kFirstUserNumber + kUserTexts; ++i) {
    AnsiString name = "UDF" + xkv::IntToStr(i);
    AddField(module, dataSet, {name.c_str(), 0, nullptr, false, false, 0});
  }
}

template <size_t N>
void SetControlTypes(xkv::TwwClientDataSet* dataSet, const char* const (&lines)[N]) {
  for (const char* line : lines) dataSet->ControlType()->Add(line);
}

// Covers a changed setting as well as a new one. ApplyDepartmentMode asks this before it empties
// accounts or deletes lines, so a browsed record keeps its data.
bool IsEditing(const TDataSet* dataSet) {
  return dataSet->State() == xkv::dsEdit || dataSet->State() == xkv::dsInsert;
}

void ShowControl(xkv::TControl* control, bool Enabled, xkv::TColor Color) {
  // The form may answer nil for a control it does not have.
  if (!control) return;
  control->SetEnabled(Enabled);
  control->SetColor(Color);
}

}  // namespace

// Makes the handlers known by name. BindHandlers attaches the same methods to the fields in code,
// so a new handler needs an entry in both places.
XKV_DEFINE_CLASS(TdmVorn74, TdmDouble,
                 meta.Handler("cdsMainMB002Validate", &TdmVorn74::cdsMainMB002Validate)
                     .Handler("cdsMainMB003Validate", &TdmVorn74::cdsMainMB003Validate)
                     .Handler("cdsMainMB005Validate", &TdmVorn74::cdsMainMB005Validate)
                     .Handler("cdsMainMB006Validate", &TdmVorn74::cdsMainMB006Validate)
                     .Handler("cdsMainMB007Validate", &TdmVorn74::cdsMainMB007Validate)
                     .Handler("cdsMainMB012Validate", &TdmVorn74::cdsMainMB012Validate)
                     .Handler("cdsMainMB006SetText", &TdmVorn74::cdsMainMB006SetText)
                     .Handler("cdsBody1MC003Validate", &TdmVorn74::cdsBody1MC003Validate)
                     .Handler("cdsBody1MC004Validate", &TdmVorn74::cdsBody1MC004Validate)
                     .Handler("cdsBody1MC006Validate", &TdmVorn74::cdsBody1MC006Validate)
                     .Handler("cdsBody1MC004SetText", &TdmVorn74::cdsBody1MC004SetText)
                     .Handler("cdsBody1MC006SetText", &TdmVorn74::cdsBody1MC006SetText))

TdmVorn74::TdmVorn74(xkv::TComponent* AOwner) : TdmDouble(AOwner) {
  SetName("dmVorn74");
  MIDAS->ServerName = progid::AppServer;
  MIDAS->Address = "127.0.0.1";
  cdsMain->SetProviderName("pvdMain");
  SetControlTypes(cdsMain, kMasterControlTypes);
  SetControlTypes(cdsBody1, kDetailControlTypes);
  // The fields have to exist before BindHandlers runs, as it looks them up by name in both data
  // sets.
  DeclareMasterFields();
  DeclareDetailFields();
  BindHandlers();
}

void TdmVorn74::DeclareMasterFields() {
  AddFields(this, cdsMain, kMasterFields);
  // The lines travel inside the master record as the nested field qryBody. Linking cdsBody1 to it
  // below makes cdsBody1 show the lines of the current setting, with no query of its own.
  auto* lines = new xkv::TDataSetField(this);
  lines->SetName("cdsMainqryBody");
  lines->SetFieldName("qryBody");
  lines->SetVisible(false);
  lines->SetDataSet(cdsMain);
  AddFields(this, cdsMain, kMasterSystemFields);
  AddUserFields(this, cdsMain);
  cdsBody1->SetDataSetField(lines);
}

void TdmVorn74::DeclareDetailFields() {
  AddFields(this, cdsBody1, kDetailFields);
  AddUserFields(this, cdsBody1);
}

void TdmVorn74::BindHandlers() {
  auto validate = [this](TDataSet* dataSet, const char* name, void (TdmVorn74::*handler)(TField*)) {
    dataSet->FieldByName(name)->OnValidate = xkv::Bind(this, handler);
  };
  validate(cdsMain, "MB002", &TdmVorn74::cdsMainMB002Validate);
  validate(cdsMain, "MB003", &TdmVorn74::cdsMainMB003Validate);
  validate(cdsMain, "MB005", &TdmVorn74::cdsMainMB005Validate);
  validate(cdsMain, "MB006", &TdmVorn74::cdsMainMB006Validate);
  validate(cdsMain, "MB007", &TdmVorn74::cdsMainMB007Validate);
  validate(cdsMain, "MB012", &TdmVorn74::cdsMainMB012Validate);
  validate(cdsBody1, "MC003", &TdmVorn74::cdsBody1MC003Validate);
  validate(cdsBody1, "MC004", &TdmVorn74::cdsBody1MC004Validate);
  validate(cdsBody1, "MC006", &TdmVorn74::cdsBody1MC006Validate);
  // One completion handler serves the three header accounts, as it works on the field it is given
  // and needs no other value of the record.
  for (const char* name : {"MB006", "MB007", "MB012"})
    cdsMain->FieldByName(name)->OnSetText = xkv::Bind(this, &TdmVorn74::cdsMainMB006SetText);
  cdsBody1->FieldByName("MC004")->OnSetText = xkv::Bind(this, &TdmVorn74::cdsBody1MC004SetText);
  cdsBody1->FieldByName("MC006")->OnSetText = xkv::Bind(this, &TdmVorn74::cdsBody1MC006SetText);
}

// Nil when the owner is no settings form, so callers have to test the result.
IVorn74Form* TdmVorn74::SettingsForm() const { return dynamic_cast<IVorn74Form*>(Owner()); }

void TdmVorn74::Refuse(const AnsiString& Code) {
  // Without Brokers the message is dropped, but the abort below still refuses the value.
  if (Brokers) Brokers->ShowMsg("E", Code, {""});
  xkv::Abort();
}

// ------------------------------------------------------------------ defaults

void TdmVorn74::InitNewRecord() {
  // The inherited defaults go first, so that the values below win where both set a field.
  TdmDouble::InitNewRecord();
  // Writing MB005 as "N" does not switch the department mode, since cdsMainMB005Validate reacts to
  // "Y" alone. The form therefore calls ApplyDepartmentMode itself after an add.
  for (const auto& [name, value] : kMasterDefaults) AssignFieldText(cdsMain->FieldByName(name), value, true);
}

// ------------------------------------------------------------------ master checks

void TdmVorn74::cdsMainMB002Validate(TField* Sender) {
#if XKV_EDITION >= 9
  // This edition checks against the fixed values "Y4" and "2", the pair the form's F2 look-up for
  // MB002 passes too; the other branch takes the nature from MB001 of the record. A change to the
  // pair belongs in both places, or the look-up would offer types that are refused here.
  const Variant params = xkv::VarArrayOf({Sender->AsString(), "Y4", "2"});
  const char* checkNo = "70";
#else
  const Variant params = xkv::VarArrayOf({Sender->AsString(), cdsMain->FieldByName("MB001")->AsString()});
  const char* checkNo = "08";
#endif
  if (!CheckAndFillWith(Sender, "CMSMQ", checkNo, "MB002C", params, "N")) {
    // The old name has to go before Refuse, which leaves by an exception and does not return.
    cdsMain->FieldByName("MB002C")->SetAsString("");
    Refuse("100007");
  }
  // Reached only with a document type that passed the check above, so an unknown type gets message
  // 100007 and not the one about an existing setting.
  CheckNotExists(Sender, "VORMB", "01", "MB001,MB002", "E");
}

void TdmVorn74::cdsMainMB003Validate(TField* Sender) {
  // "91" and "1" are also the parameters of the form's F2 look-up for MB003, so that look-up and
  // check ask for the same kind of document type.
  if (!CheckAndFillWith(Sender, "CMSMQ", "25", "MB003C", xkv::VarArrayOf({Sender->AsString(), "91", "1"}), "N"))
    Refuse("100007");
}

void TdmVorn74::cdsMainMB005Validate(TField* Sender) {
  // Only "Y" acts here. Unchecking is handled by the form, whose check box click calls
  // ApplyDepartmentMode in both directions.
  if (Sender->AsString() == "Y") ApplyDepartmentMode();
}

void TdmVorn74::CheckMasterAccount(TField* Field, const AnsiString& NameField) {
  // The three header accounts differ only in the name field that is filled beside them.
  if (!CheckAndFill(Field, "ACTMA", "06", NameField, "N")) Refuse("100009");
}

void TdmVorn74::cdsMainMB006Validate(TField* Sender) { CheckMasterAccount(Sender, "MB006C"); }
void TdmVorn74::cdsMainMB007Validate(TField* Sender) { CheckMasterAccount(Sender, "MB007C"); }
void TdmVorn74::cdsMainMB012Validate(TField* Sender) { CheckMasterAccount(Sender, "MB012C"); }

void TdmVorn74::cdsMainMB006SetText(TField* Sender, const AnsiString& Text) {
  CostFieldSetText(Sender, Text, "ACTMA", "72", xkv::VarArrayOf({Text}));
}

// ------------------------------------------------------------------ detail checks

void TdmVorn74::cdsBody1MC003Validate(TField* Sender) {
  // The duplicate test comes first, so a department that already has a line is refused before its
  // name is looked up and MC003C is touched.
  if (IsDuplicateDetailKey(Sender, "")) {
    if (Brokers) Brokers->ShowMsg("E", "000002", {Sender->DisplayLabel()});
    xkv::Abort();
  }
  TField* name = cdsBody1->FieldByName("MC003C");
  // CheckAndFill overwrites the name before CheckLinesPermitted gives its verdict. If a line of
  // department A is changed to B and B is not permitted, MC003C already shows B's name and is set
  // back to A's from this copy.
  const AnsiString formerName = name->AsString();
  CheckAndFill(Sender, "CMSME", "01", "MC003C", "E");
  if (!CheckLinesPermitted(true)) {
    AssignFieldText(name, formerName, false);  // the refused department's name goes with it
    xkv::Abort();
  }
}

void TdmVorn74::CheckDetailAccount(TField* Field, const AnsiString& NameField) {
  TField* name = cdsBody1->FieldByName(NameField);
  // An emptied account loses its name at once, but still goes through the check below, which
  // decides whether an empty code is acceptable.
  if (Field->AsString().empty()) AssignFieldText(name, "", false);
  Variant found;
  // The account is judged together with the department of its line. A later change of MC003 does
  // not repeat this check, which is why the form's CheckLineAccount asks the same question again.
  const Variant params = xkv::VarArrayOf({Field->AsString(), cdsBody1->FieldByName("MC003")->AsString()});
  if (!CheckQuietCounted(Field, "ACTMA", "07", params, found)) Refuse("100009");
  // The check can succeed with found[0] at 0. Then found[1] is not used and the name stays as it
  // is, which for an emptied account means empty.
  if (found[0].AsInteger() != 0) AssignFieldText(name, found[1].ToStr(), false);
}

void TdmVorn74::cdsBody1MC004Validate(TField* Sender) { CheckDetailAccount(Sender, "MC004C"); }
void TdmVorn74::cdsBody1MC006Validate(TField* Sender) { CheckDetailAccount(Sender, "MC006C"); }

void TdmVorn74::CompleteDetailAccount(TField* Field, const AnsiString& Text) {
  // The look-up gets the typed text, the field's present value and the line's department, whereas
  // the header's completion passes the typed text alone.
  CostFieldSetText(Field, Text, "ACTMA", "76",
                   xkv::VarArrayOf({Text, Field->AsString(), cdsBody1->FieldByName("MC003")->AsString()}));
}

void TdmVorn74::cdsBody1MC004SetText(TField* Sender, const AnsiString& Text) { CompleteDetailAccount(Sender, Text); }
void TdmVorn74::cdsBody1MC006SetText(TField* Sender, const AnsiString& Text) { CompleteDetailAccount(Sender, Text); }

// ------------------------------------------------------------------ department switch

void TdmVorn74::ApplyDepartmentMode() {
  // The form's check box takes precedence over MB005, which is read only when there is no settings
  // form. With the split on, the header accounts are emptied; with it off, the department lines
  // go, so an edited setting keeps its counter accounts in one of the two places. The controls are
  // adjusted in browse state too.
  IVorn74Form* form = SettingsForm();
  const bool split = form ? form->DepartmentSplitChecked() : cdsMain->FieldByName("MB005")->AsString() == "Y";
  if (split && IsEditing(cdsMain))
    for (const char* name : {"MB007", "MB012"}) cdsMain->FieldByName(name)->SetAsString("");
  ShowSplitControls(split);
  // Lines go only from a setting being edited: a browsed setting (a refused modify included) keeps them.
  if (!split && IsEditing(cdsMain)) DeleteDepartmentLines();
}

void TdmVorn74::ShowSplitControls(bool Split) {
  IVorn74Form* form = SettingsForm();
  if (!form) return;
  // The edits and the grid work in opposition: with the split on, both edits are disabled and grey
  // and the grid is open; with it off, the edits are enabled and coloured and the grid is closed.
  const xkv::TColor color = Split ? xkv::clBtnFace : kEnabledCounterColor;
  ShowControl(form->DebitCounterEdit(), !Split, color);
  ShowControl(form->CreditCounterEdit(), !Split, color);
  if (xkv::TControl* grid = form->DepartmentGrid()) grid->SetEnabled(Split);
}

void TdmVorn74::DeleteDepartmentLines() {
  // With no open lines there is nothing to delete, and the walk below needs an active data set.
  if (!cdsBody1->Active()) return;
  // Keeps the grid from following the cursor through the walk. Each way out has to call
  // EnableControls once, hence the catch block that enables and rethrows besides the normal exit.
  cdsBody1->DisableControls();
  try {
    // A deleted line's successor becomes current, so the walk moves on only past a kept line.
    cdsBody1->First();
    // With lines for departments "A", "" and "B", A is deleted and the blank line becomes current,
    // Next steps past it, and B is deleted. The blank line is left.
    while (!cdsBody1->Eof()) {
      if (cdsBody1->FieldByName("MC003")->AsString().empty())
        cdsBody1->Next();
      else
        cdsBody1->Delete();
    }
  } catch (...) {
    cdsBody1->EnableControls();
    throw;
  }
  cdsBody1->EnableControls();
}

}  // namespace vorn
