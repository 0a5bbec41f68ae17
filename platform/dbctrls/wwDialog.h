// TwwCustomDialog, the component pack's base of non-visual dialog components: a component that opens
// a dialog over a data set and says which data set that is.
#pragma once

#include "platform/classes/Component.h"
#include "platform/db/DataSet.h"

namespace xkv {

class TwwCustomDialog : public TComponent {
  XKV_CLASS(TwwCustomDialog, TComponent)
public:
  explicit TwwCustomDialog(TComponent* owner) : TComponent(owner) {}

  // Opens the dialog modally; true when it was confirmed.
  virtual bool Execute() = 0;
  // The data set the dialog works on, nil when there is none.
  virtual TDataSet* GetPrimaryDataSet() = 0;
};

}  // namespace xkv
