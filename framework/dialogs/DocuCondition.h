// TfrmDocuCondition, the small dialog that asks the name of a query scheme to save: a blank name is
// refused, and a name the user already has for the program is replaced only when confirmed.
#pragma once

#include "framework/controls/DBLabel.h"
#include "framework/data/Brokers.h"
#include "framework/base/XKForm.h"
#include "platform/ui/StdCtrls.h"

namespace vorn {

class TfrmDocuCondition : public TXKForm {
  XKV_CLASS(TfrmDocuCondition, TXKForm)
public:
  explicit TfrmDocuCondition(xkv::TComponent* AOwner);

  TDBLabel* lblCondition;
  xkv::TEdit* edConName;
  xkv::TButton* btnOk;
  xkv::TButton* btnCancel;

  // The name replaces a scheme the user already has (confirmed).
  bool ReplaceExisting = false;
  // Whose schemes are checked; not owned.
  TBrokers* Brokers = nullptr;

  void FormCreate(xkv::TObject* Sender);
  void btnOkClick(xkv::TObject* Sender);
};

}  // namespace vorn
