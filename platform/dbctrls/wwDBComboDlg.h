// TwwDBComboDlg, the component pack's data-aware edit with a dialog button: it edits one field of the
// current record like TDBEdit, and its button asks the owner to run its own dialog
// through OnCustomDlg. Grids use it as the in-place editor of "CustomEdit" columns.
#pragma once

#include "platform/dbctrls/DBCtrls.h"

namespace xkv {

class TwwDBComboDlg : public TDBEdit {
  XKV_CLASS(TwwDBComboDlg, TDBEdit)
public:
  explicit TwwDBComboDlg(TComponent* owner) : TDBEdit(owner) {}

  bool ShowButton() const { return showButton_; }
  void SetShowButton(bool v) { showButton_ = v; }

  // The press of the dialog button: OnCustomDlg runs when the button is shown and the editor enabled.
  void ButtonClick();

  TNotifyEvent OnCustomDlg;

private:
  bool showButton_ = true;
};

}  // namespace xkv
