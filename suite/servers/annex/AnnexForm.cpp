// The attachment window.
#include "suite/servers/annex/AnnexForm.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace suite::annex {

// Shows a document's attachments and passes the user's additions and removals to the store, which
// makes every check itself. Open supplies the store and must run before the window is shown, since
// Refresh and both handlers use it unchecked. Each handler asks the dialog service for a choice,
// tries the action, shows a refusal as an error box and then reads the list again.
XKV_DEFINE_CLASS(TfrmAnnex, xkv::TForm)

TfrmAnnex::TfrmAnnex(xkv::TComponent* owner) : xkv::TForm(owner) {
  SetName("frmAnnex");
  SetCaption("附件");
  SetBounds(0, 0, 420, 300);
  SetPosition(xkv::poScreenCenter);
  lbFiles = new xkv::TListBox(this);
  lbFiles->SetName("lbFiles");
  lbFiles->SetParent(this);
  lbFiles->SetBounds(10, 10, 400, 220);
  btnAdd = AddButton("btnAdd", "添加", 10);
  btnRemove = AddButton("btnRemove", "删除", 100);
  btnClose = AddButton("btnClose", "关闭", 335);
  btnClose->SetCancel(true);
  // Closing needs no click handler: the button's modal result ends ShowModal with mrOk.
  btnClose->SetModalResult(xkv::mrOk);
  btnAdd->OnClick = xkv::Bind(this, &TfrmAnnex::btnAddClick);
  btnRemove->OnClick = xkv::Bind(this, &TfrmAnnex::btnRemoveClick);
}

xkv::TButton* TfrmAnnex::AddButton(const char* name, const char* caption, int left) {
  auto* button = new xkv::TButton(this);
  button->SetName(name);
  button->SetParent(this);
  // The buttons stand 10 below the list, which ends at 10 + 220 = 230; btnClose at 335 ends at
  // 410, flush with the list's right edge.
  button->SetBounds(left, 240, 75, 25);
  button->SetCaption(caption);
  return button;
}

void TfrmAnnex::Open(TAttachmentStore* store, const AnsiString& user, bool editable) {
  store_ = store;
  user_ = user;
  btnAdd->SetEnabled(editable);
  btnRemove->SetEnabled(editable);
  Refresh();
}

void TfrmAnnex::Refresh() {
  lbFiles->Items()->Clear();
  // The text is for display only, such as "plan.txt (120)"; removal takes its names from the store
  // instead.
  for (const TAttachment& a : store_->List()) lbFiles->Items()->Add(a.FileName + " (" + xkv::IntToStr(a.Size) + ")");
}

void TfrmAnnex::ShowError(const AnsiString& text) { xkv::MessageBox(Handle(), text, Caption(), xkv::MB_OK | xkv::MB_ICONERROR); }

void TfrmAnnex::btnAddClick(xkv::TObject*) {
  xkv::TDialogRecord record;
  record.Caption = "添加附件";
  record.Owner = Handle();
  AnsiString path = xkv::Trim(xkv::DialogService().Choose(record));
  if (path.empty()) return;
  try {
    store_->Add(path, user_);
  } catch (const xkv::Exception& e) {
    ShowError(e.Message());
  }
  // Also reached after a refusal, so the list shows what the store really holds.
  Refresh();
}

void TfrmAnnex::btnRemoveClick(xkv::TObject*) {
  xkv::TDialogRecord record;
  record.Caption = "删除附件";
  record.Owner = Handle();
  // Asked of the store anew, so the names offered do not depend on what the list box last showed.
  for (const TAttachment& a : store_->List()) record.Buttons.push_back(a.FileName);
  AnsiString name = xkv::DialogService().Choose(record);
  if (name.empty()) return;
  try {
    store_->Remove(name);
  } catch (const xkv::Exception& e) {
    ShowError(e.Message());
  }
  Refresh();
}

}  // namespace suite::annex
