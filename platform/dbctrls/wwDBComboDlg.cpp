// TwwDBComboDlg.
#include "platform/dbctrls/wwDBComboDlg.h"

namespace xkv {

// Publishes the dialog button and its event; a press that fails one of the tests in ButtonClick is
// silently ignored.
XKV_DEFINE_CLASS(TwwDBComboDlg, TDBEdit,
                 meta.Property("ShowButton", &TwwDBComboDlg::ShowButton, &TwwDBComboDlg::SetShowButton)
                     .Event("OnCustomDlg", &TwwDBComboDlg::OnCustomDlg))

void TwwDBComboDlg::ButtonClick() {
  if (showButton_ && Enabled() && OnCustomDlg) OnCustomDlg(this);
}

}  // namespace xkv
