// TfrmFArray: the pick-list dialog that offers names with their codes and answers the code chosen.
#pragma once

#include "framework/controls/ExtPage.h"
#include "framework/base/XKForm.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

namespace vorn {

class TfrmFArray : public TXKForm {
  XKV_CLASS(TfrmFArray, TXKForm)
public:
  explicit TfrmFArray(xkv::TComponent* owner);

  TExtPageControl* pg1;
  xkv::TTabSheet* TabSheet1;
  xkv::TStringGrid* StringGrid1;
  xkv::TTabSheet* TabSheet2;  // the sort-field chooser; never shown
  xkv::TPanel* Panel2;
  xkv::TButton* btnOK;
  xkv::TButton* btnCancel;

  AnsiString SelectedCode;

  // Names in the fixed column 0, the codes at the same indexes in column 1; a value that is no array
  // is one row. Sizes the columns and the form to the texts.
  void FillPickList(const Variant& Names, const Variant& Codes);
  void FormClose(xkv::TObject* Sender, xkv::TCloseAction& Action);
};

// The pick-list window while it is shown.
extern TfrmFArray* frmFArray;

// Offers Names and Codes under the owner's caption; Code is set only after OK.
void ShowPickList(xkv::TCustomForm* Owner, const Variant& Names, const Variant& Codes, AnsiString& Code);

// The unit's initialisation: hands ShowPickList to the form root's PickFromList.
void InitializeFArray();
void FinalizeFArray();

}  // namespace vorn
