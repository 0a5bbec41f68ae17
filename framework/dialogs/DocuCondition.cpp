// The scheme-name dialog.
#include "framework/dialogs/DocuCondition.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace vorn {
namespace {

// Asks for the name of a query scheme and closes with OK only once the name is accepted. The OK
// button has no modal result of its own: btnOkClick refuses a blank name, looks the name up
// through Brokers, asks before replacing, and then sets the result itself. Brokers has to be
// assigned before the dialog is shown for the lookup to happen. The outcome is left in edConName
// and ReplaceExisting.
constexpr const char* kSection = "TfrmDocuCondition";
constexpr xkv::TColor kNameColor = static_cast<xkv::TColor>(0xAFFFFF);
constexpr int kMaxNameLength = 20;

}  // namespace

XKV_DEFINE_CLASS(TfrmDocuCondition, TXKForm,
                 meta.Handler("FormCreate", &TfrmDocuCondition::FormCreate)
                     .Handler("btnOkClick", &TfrmDocuCondition::btnOkClick))

TfrmDocuCondition::TfrmDocuCondition(xkv::TComponent* AOwner) : TXKForm(AOwner) {
  SetName("frmDocuCondition");
  SetWidth(327);
  SetHeight(177);
  SetBorderIcons({});
  SetBorderStyle(xkv::bsDialog);
  SetKeyPreview(true);
  SetPosition(xkv::poScreenCenter);
  edConName = new xkv::TEdit(this);
  edConName->SetName("edConName");
  edConName->SetParent(this);
  edConName->SetBounds(90, 40, 200, 21);
  edConName->SetMaxLength(kMaxNameLength);
  edConName->SetColor(kNameColor);
  lblCondition = new TDBLabel(this);
  lblCondition->SetName("lblCondition");
  lblCondition->SetParent(this);
  lblCondition->SetBounds(30, 44, 50, 13);
  lblCondition->SetCaption("方案名");
  lblCondition->SetFocusControl(edConName);
  btnOk = new xkv::TButton(this);
  btnOk->SetName("btnOk");
  btnOk->SetParent(this);
  btnOk->SetBounds(120, 100, 75, 25);
  btnOk->SetCaption("确定");
  btnOk->SetDefault(true);
  btnCancel = new xkv::TButton(this);
  btnCancel->SetName("btnCancel");
  btnCancel->SetParent(this);
  btnCancel->SetBounds(210, 100, 75, 25);
  btnCancel->SetCaption("取消");
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(xkv::mrCancel);
  OnCreate = xkv::Bind(this, &TfrmDocuCondition::FormCreate);
  btnOk->OnClick = xkv::Bind(this, &TfrmDocuCondition::btnOkClick);
}

void TfrmDocuCondition::FormCreate(xkv::TObject* Sender) {
  TXKForm::FormCreate(Sender);
  ReplaceExisting = false;
  XkConverter->ConvertForm(this, "", true);
  if (auto* owner = dynamic_cast<xkv::TCustomForm*>(Owner())) SetCaption(owner->Caption());
}

void TfrmDocuCondition::btnOkClick(xkv::TObject*) {
  const AnsiString name = edConName->Text();
  AnsiString text;
  if (xkv::Trim(name).empty()) {
    GetLangMsg(kSection, "sProjNameEmpty", "方案名不可空白!", true, text);
    MsgDlg(text, xkv::mtError, {xkv::mbOK});
    edConName->SetFocus();
    return;
  }
  Variant found;
  // Without Brokers the lookup is skipped and a name that is not blank passes as new. The name is
  // looked up together with the user and the program, which limits the conflict to that user's
  // schemes for that program.
  bool exists = Brokers &&
                Brokers->CheckByValidator("DOCUS", "01", xkv::VarArrayOf({name, Brokers->UserID, Brokers->ProgramID}), found);
  if (exists) {
    GetLangMsg(kSection, "sReplaceProj", "此方案名已存在！是否将原来的方案替换为此方案?", true, text);
    // Declining returns to the edit with the dialog still open, so another name can be typed.
    if (MsgDlg(text, xkv::mtConfirmation, xkv::mbOKCancel) != xkv::mrOk) {
      edConName->SetFocus();
      return;
    }
    ReplaceExisting = true;
  }
  // Reached with a new name or a confirmed replacement; ReplaceExisting tells the two apart.
  SetModalResult(xkv::mrOk);
}

}  // namespace vorn
