// The look-up combo.
#include "platform/dbctrls/XkBtnDBCombo.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace xkv {

// Runs one look-up per button press: the form fills param_, the codes of the items go to the
// dialog service, and a row whose code was chosen goes back through OnSetReturn.
XKV_DEFINE_CLASS(TXkBtnDBCombo, TwwDBComboBox,
                 meta.Event("OnGetBaseClassParam", &TXkBtnDBCombo::OnGetBaseClassParam)
                     .Event("OnSetReturn", &TXkBtnDBCombo::OnSetReturn))

namespace {

// The values of an item "A;B;C".
Variant RowOf(const AnsiString& item) {
  // The text after the last separator is added too: "A;B" gives two values, and an empty item
  // gives one empty value, so ButtonClick can read index 0.
  std::vector<Variant> values;
  size_t start = 0;
  for (size_t semi; (semi = item.find(';', start)) != AnsiString::npos; start = semi + 1)
    values.emplace_back(item.substr(start, semi - start));
  values.emplace_back(item.substr(start));
  return VarArrayOf(values);
}

}  // namespace

void TXkBtnDBCombo::ButtonClick() {
  // Starts afresh, so that nothing from an earlier press remains where the form sets no value.
  param_ = TInteraParam();
  if (OnGetBaseClassParam) OnGetBaseClassParam(this, param_);
  TDialogRecord record;
  record.Caption = param_.Caption;
  record.Text = Name();
  for (int i = 0; i < Items()->Count(); ++i) record.Buttons.push_back(RowOf(Items()->Get(i))[0].ToStr());
  AnsiString code = DialogService().Choose(record);
  if (code.empty()) return;
  for (int i = 0; i < Items()->Count(); ++i) {
    Variant row = RowOf(Items()->Get(i));
    if (row[0].ToStr() == code && OnSetReturn) OnSetReturn(this, VarArrayOf({row}));
  }
}

}  // namespace xkv
