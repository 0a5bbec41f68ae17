// TColorQBEForm, the colour filter: one box per colour condition of the form, whose ticks say which
// conditions a query by colour uses. The hidden colour-management switch carries the form's state
// through the dialog; while it is off the condition boxes are shown greyed.
#pragma once

#include <memory>

#include "framework/base/XKForm.h"
#include "framework/controls/BtChkBox.h"
#include "framework/data/libColormanage.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"

namespace vorn {

class TColorQBEForm : public TXKForm {
  XKV_CLASS(TColorQBEForm, TXKForm)
public:
  explicit TColorQBEForm(xkv::TComponent* owner);

  xkv::TPanel* pnlHead;
  TBitCheckBox* chkColorManage;
  xkv::TPanel* pnlMain;
  xkv::TScrollBox* boxMain;
  xkv::TPanel* pnlFoot;
  xkv::TButton* BBOK;
  xkv::TButton* BBCancel;

  std::unique_ptr<TColorConditions> FilterConditions;
  bool EnabledAtStart = false;

  // Shows the dialog modally on a copy of Conditions; true after OK, when Conditions carries the new
  // ticks (and is left alone otherwise).
  bool ExecuteColorFilter(bool Enabled, TColorConditions* Conditions);
  // The colour-management switch as the dialog closed.
  bool GetColorFilterEnabled() const { return chkColorManage->Checked(); }
  // One box "chkColor" + index per condition in boxMain, captioned with its message and in its
  // colours; boxes of an earlier set are freed.
  void BuildColorCheckBoxes(TColorConditions* Conditions);
  // The boxes tick as FilterConditions say (built anew when the set changed its size).
  void SyncColorCheckBoxes();
  TBitCheckBox* ColorCheckBox(int Index) const;

  void FormCreate(xkv::TObject* Sender);
  void FormShow(xkv::TObject* Sender);
  void FormDestroy(xkv::TObject* Sender);
  void FormCloseQuery(xkv::TObject* Sender, bool& CanClose);

private:
  int ColorCheckBoxCount() const;
};

// The dialog of a document form over its conditions (copied).
TColorQBEForm* CreateColorFilterDialog(xkv::TComponent* Owner, TColorConditions* Conditions);

}  // namespace vorn
