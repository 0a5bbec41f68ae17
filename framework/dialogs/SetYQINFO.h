// TfrmSetYQINFO: asks the urgency and the contact person when a document is sent for sign-off; the
// contact person must be a user the server knows.
#pragma once

#include "framework/controls/F2Button.h"
#include "framework/dialogs/XKDialog.h"
#include "platform/ui/ExtCtrls.h"

namespace vorn {

class TfrmSetYQINFO : public TfrmXKDialog {
  XKV_CLASS(TfrmSetYQINFO, TfrmXKDialog)
public:
  explicit TfrmSetYQINFO(xkv::TComponent* owner);

  xkv::TPanel* Panel1;
  xkv::TLabel* lbl01;
  xkv::TComboBox* cbo01;
  xkv::TLabel* lbl02;
  xkv::TEdit* ed02;
  TF2Button* F2Button1;
  xkv::TPanel* Panel2;
  xkv::TButton* btnOK;
  xkv::TButton* btnCancel;

  // After OK: [urgency 1 normal, 2 urgent, 3 blank; the contact person's user ID].
  Variant SendFormResult;

  void DoF2Key(Word& Key, xkv::TWinControl* Control) override;

  void FormShow(xkv::TObject* Sender);
  void FormCloseQuery(xkv::TObject* Sender, bool& CanClose);
};

// Runs the dialog for the document form; true after OK with SendFormResult in Result.
bool ShowSendFormInfo(TfrmRadical* Owner, Variant& Result);

}  // namespace vorn
