// TXKConfirmDateForm: asks the approve date when a document is confirmed. The date is typed in
// overwrite mode into a fixed template of the owner's date layout, or picked with F2; only a valid
// date closes the dialog with OK.
#pragma once

#include "framework/controls/F2Button.h"
#include "framework/dialogs/XKDialog.h"
#include "platform/ui/ExtCtrls.h"

namespace vorn {

class TXKConfirmDateForm : public TfrmXKDialog {
  XKV_CLASS(TXKConfirmDateForm, TfrmXKDialog)
public:
  explicit TXKConfirmDateForm(xkv::TComponent* owner);

  xkv::TPanel* Panel1;
  xkv::TLabel* lbl01;
  xkv::TEdit* edDate01;
  TF2Button* btn01;
  xkv::TPanel* Panel2;
  xkv::TButton* btnOK;
  xkv::TButton* btnCancel;

  // "YYYYMMDD" after OK; "0" while the text is no valid date, '' after cancel.
  AnsiString ConfirmDate;

  void DoF2Key(Word& Key, xkv::TWinControl* Control) override;

  void FormKeyDown(xkv::TObject* Sender, Word& Key, xkv::TShiftState Shift);
  void FormCloseQuery(xkv::TObject* Sender, bool& CanClose);
  void edDate01KeyPress(xkv::TObject* Sender, char& Key);
  void edDate01Exit(xkv::TObject* Sender);
  void btnOKClick(xkv::TObject* Sender);

private:
  // The edit's text as "YYYYMMDD" ("0" when a part is missing).
  AnsiString NormalizedDate() const;
  void TypeDateKey(char Key);
};

// Prepares the dialog: the date (today when Sys025 is "1", else DocumentDate "YYYYMMDD") in the
// form's layout, the label from FieldLabel, the button texts from the language package.
void SetupConfirmDate(TXKConfirmDateForm* Form, const AnsiString& Sys025, const AnsiString& DocumentDate,
                      const AnsiString& FieldLabel);

// Shows the prepared dialog modally; true after OK with the valid date "YYYYMMDD" in Date, which is
// left alone otherwise.
bool AskConfirmDate(TXKConfirmDateForm* Form, AnsiString& Date);

}  // namespace vorn
