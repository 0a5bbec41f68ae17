// TfrmShowStatus: the modeless progress window of long runs (the spreadsheet exports): a caption, a
// label and a gauge that steps from Min to Max; the unit installs it as the exports' progress window.
#pragma once

#include "framework/base/XKForm.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Gauges.h"
#include "platform/ui/StdCtrls.h"

namespace vorn {

class TfrmShowStatus : public TXKForm {
  XKV_CLASS(TfrmShowStatus, TXKForm)
public:
  explicit TfrmShowStatus(xkv::TComponent* owner);

  xkv::TBevel* Bevel1;
  xkv::TGauge* StatusBar;
  xkv::TLabel* Label1;

  // Shows the window with Caption (converted for the user interface) on it and its label; a gauge
  // from Min to Max unless both are 0.
  void StartProgress(const AnsiString& Caption, xkv::Integer Min, xkv::Integer Max);
  // One step, up to Max.
  void StepProgress();
  // Closes the window.
  void FinishProgress();
};

// Unit initialisation: the spreadsheet exports show their progress in this window (owned by the form
// that runs the export); finalisation removes it.
void InitializeShowStatus();
void FinalizeShowStatus();

}  // namespace vorn
