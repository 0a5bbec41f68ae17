// The send-form information dialog.
#include "framework/dialogs/SetYQINFO.h"

#include "framework/dialogs/FormParts.h"

namespace vorn {

// Asks how urgent a document is and who its contact person is, then packs both into one Variant.
// ShowSendFormInfo creates the form, runs it modally and frees it; FormShow fills the defaults
// while the window opens. A close with OK passes through FormCloseQuery, which checks the contact
// against the server and then writes SendFormResult, the value ShowSendFormInfo copies out before
// the form is gone.
XKV_DEFINE_CLASS(TfrmSetYQINFO, TfrmXKDialog,
                 meta.Handler("FormShow", &TfrmSetYQINFO::FormShow)
                     .Handler("FormCloseQuery", &TfrmSetYQINFO::FormCloseQuery))

namespace {

constexpr xkv::TColor kEntryColor = 0xAFFFFF;
// The order is part of the result: FormCloseQuery hands out the item index plus 1, so moving an
// entry changes the code that callers receive.
constexpr const char* kUrgencies[] = {"1.一般", "2.急件", " "};
constexpr int kContactLength = 10;
constexpr int kButtonGap = 2;
// The server's user look-up.
constexpr const char* kUserTable = "XKVMA";
constexpr const char* kUserLookup = "01";

}  // namespace

TfrmSetYQINFO::TfrmSetYQINFO(xkv::TComponent* owner) : TfrmXKDialog(owner) {
  SetName("frmSetYQINFO");
  SetCaption("传送表单信息");
  SetBorderIcons({});
  SetPosition(xkv::poDesktopCenter);
  SetShowHint(true);
  SetClientWidth(281);
  SetClientHeight(153);
  Panel1 = PlaceControl<xkv::TPanel>(this, this, "Panel1", 0, 0, 281, 112);
  Panel1->SetAlign(xkv::alClient);
  Panel1->Font()->SetName("宋体");
  lbl01 = PlaceControl<xkv::TLabel>(this, Panel1, "lbl01", 24, 28, 28, 13, "急件");
  cbo01 = PlaceControl<xkv::TComboBox>(this, Panel1, "cbo01", 100, 24, 121, 21);
  cbo01->SetStyle(xkv::csDropDownList);
  cbo01->SetColor(kEntryColor);
  for (const char* item : kUrgencies) cbo01->Items()->Add(item);
  lbl01->SetFocusControl(cbo01);
  lbl02 = PlaceControl<xkv::TLabel>(this, Panel1, "lbl02", 24, 64, 70, 13, "表单关系人");
  ed02 = PlaceControl<xkv::TEdit>(this, Panel1, "ed02", 100, 60, 121, 21);
  ed02->SetHint("[F2]人员信息查询");
  ed02->SetMaxLength(kContactLength);
  ed02->SetColor(kEntryColor);
  lbl02->SetFocusControl(ed02);
  F2Button1 = PlaceControl<TF2Button>(this, Panel1, "F2Button1", 223, 60, 21, 21);
  F2Button1->SetHint("人员信息查询");
  F2Button1->SetFlat(true);
  F2Button1->SetGap(kButtonGap);
  F2Button1->SetF2Control(ed02);
  Panel2 = PlaceControl<xkv::TPanel>(this, this, "Panel2", 0, 112, 281, 41);
  Panel2->SetAlign(xkv::alBottom);
  btnOK = PlaceControl<xkv::TButton>(this, Panel2, "btnOK", 56, 8, 75, 25, "审核");
  btnOK->SetModalResult(xkv::mrOk);
  btnCancel = PlaceControl<xkv::TButton>(this, Panel2, "btnCancel", 150, 8, 75, 25, "取消");
  btnCancel->SetModalResult(xkv::mrCancel);
  OnShow = xkv::Bind(this, &TfrmSetYQINFO::FormShow);
  OnCloseQuery = xkv::Bind(this, &TfrmSetYQINFO::FormCloseQuery);
}

void TfrmSetYQINFO::FormShow(xkv::TObject* Sender) {
  TfrmXKDialog::FormShow(Sender);
  // Selecting the first item keeps ItemIndex off -1, which would otherwise come out as urgency 0.
  cbo01->SetItemIndex(0);
  if (Brokers) ed02->SetText(Brokers->UserID);
}

void TfrmSetYQINFO::DoF2Key(Word& Key, xkv::TWinControl* Control) {
  TfrmXKDialog::DoF2Key(Key, Control);
  if (Control == ed02) LookupIntoEdit(ed02, kUserTable, ed02->Text(), kUserLookup);
}

// OK needs a contact person the server knows; otherwise the dialog stays open on the edit.
void TfrmSetYQINFO::FormCloseQuery(xkv::TObject*, bool& CanClose) {
  // A close without OK is let through unchecked and leaves SendFormResult unassigned.
  if (ModalResult() != xkv::mrOk) return;
  if (ed02->Text().empty()) {
    if (Brokers) Brokers->ShowMsg("E", "000003", {lbl02->Caption()});
    FocusIfCan(ed02);
    CanClose = false;
    return;
  }
  if (!ValidateByLookup({ed02}, "E", ed02->Text(), kUserLookup, kUserTable)) {
    FocusIfCan(ed02);
    CanClose = false;
    return;
  }
  // Reached after both checks have passed. For example, the second item has index 1 and gives
  // urgency 2.
  SendFormResult = xkv::VarArrayOf({cbo01->ItemIndex() + 1, ed02->Text()});
}

bool ShowSendFormInfo(TfrmRadical* Owner, Variant& Result) {
  auto* form = xkv::New<TfrmSetYQINFO>(Owner);
  bool ok = false;
  try {
    ok = form->ShowModal() == xkv::mrOk;
    // Copied before Free, since the Variant belongs to the form. Result is overwritten after
    // Cancel too, so callers must go by the returned flag.
    Result = form->SendFormResult;
  } catch (...) {
    // An exception from the dialog must not leave the form behind; it is freed here and the
    // exception passes on to the caller.
    form->Free();
    throw;
  }
  form->Free();
  return ok;
}

}  // namespace vorn
