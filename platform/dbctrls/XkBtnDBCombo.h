// The outside look-up combo of the look-up pack: a data-aware combo box with a button that runs its
// own look-up. Before it runs, it asks its form what the form's F2 look-up would send
// (OnGetBaseClassParam); after the user chose a row, it hands the row back (OnSetReturn), and the form
// applies it as a chosen look-up row. Its own look-up here offers the rows of Items (values separated
// by ";", the first one the code) as a choice of the dialog service.
#pragma once

#include "platform/dbctrls/wwDBComboBox.h"

namespace xkv {

// What the combo takes from its form before its own look-up.
struct TInteraParam {
  using TConvertInPlace = TEvent<Variant&>;
  Variant F2OpenParam;  // the parameters of the form's F2 look-up
  void SetFF2OpenParam(const Variant& Params) { F2OpenParam = Params; }
  Integer DateFormatCode = 1;
  AnsiString DateSeparator;
  bool GroupAVisible = false;
  bool GroupBVisible = false;
  bool FastInput = false;
  TConvertInPlace ConvertForDisplay;    // program text to display text
  TConvertInPlace ConvertDBForDisplay;  // database text to display text
  AnsiString Caption;
  AnsiString UICodePage;
};

using TGetBaseClassParamEvent = TEvent<TObject*, TInteraParam&>;
using TSetReturnEvent = TEvent<TObject*, const Variant&>;

class TXkBtnDBCombo : public TwwDBComboBox {
  XKV_CLASS(TXkBtnDBCombo, TwwDBComboBox)
public:
  explicit TXkBtnDBCombo(TComponent* owner) : TwwDBComboBox(owner) {}

  // The press of the look-up button: the parameters from the form, the choice, the row back.
  void ButtonClick();
  // The parameters of the last look-up.
  const TInteraParam& LastParam() const { return param_; }

  TGetBaseClassParamEvent OnGetBaseClassParam;
  TSetReturnEvent OnSetReturn;

private:
  TInteraParam param_;
};

}  // namespace xkv
