// The progress window.
#include "framework/dialogs/ShowStatus.h"

#include <algorithm>

#include "framework/data/dmExport.h"
#include "framework/dialogs/FormParts.h"

namespace vorn {

// Shows how far a long run has come, in a small window that does not block its caller.
// StartProgress sets texts and range, StepProgress advances the gauge and FinishProgress closes
// the window. TExportStatus puts these calls behind IExportProgress, and InitializeShowStatus
// registers a factory for it, so exports reach the window through that interface.
XKV_DEFINE_CLASS(TfrmShowStatus, TXKForm)

TfrmShowStatus::TfrmShowStatus(xkv::TComponent* owner) : TXKForm(owner) {
  SetName("frmShowStatus");
  SetCaption("Status");
  SetBorderStyle(xkv::bsSingle);
  SetBorderIcons({xkv::biSystemMenu});
  SetClientWidth(501);
  SetClientHeight(65);
  SetPosition(xkv::poScreenCenter);
  Bevel1 = PlaceControl<xkv::TBevel>(this, this, "Bevel1", 8, 8, 485, 49);
  StatusBar = PlaceControl<xkv::TGauge>(this, this, "StatusBar", 16, 32, 469, 17);
  StatusBar->SetBackColor(xkv::clWindow);
  StatusBar->SetForeColor(xkv::clBlue);
  Label1 = PlaceControl<xkv::TLabel>(this, this, "Label1", 16, 14, 469, 13, "处理进度");
}

void TfrmShowStatus::StartProgress(const AnsiString& Caption, xkv::Integer Min, xkv::Integer Max) {
  AnsiString shown = XkConverter->ProgramToDisplay(Caption).ToStr();
  SetCaption(shown);
  Label1->SetCaption(shown);
  TCodeConverter::SetCodePageFont(GetUIMode(), Label1->Font());
  if (Min == 0 && Max == 0) {
    StatusBar->Hide();
  } else {
    // The order keeps Min from passing Max in between. Going from 200..500 to 0..100, the maximum
    // first drops to 200, then the minimum to 0, then the maximum to 100.
    StatusBar->SetMaxValue(std::max(Max, StatusBar->MinValue()));
    StatusBar->SetMinValue(Min);
    StatusBar->SetMaxValue(Max);
    StatusBar->SetProgress(Min);
    StatusBar->Show();
  }
  Show();
  // Paints at once, because a caller busy in a loop may not handle the paint message until much
  // later.
  Repaint();
}

void TfrmShowStatus::StepProgress() {
  if (StatusBar->Progress() < StatusBar->MaxValue()) StatusBar->AddProgress(1);
}

void TfrmShowStatus::FinishProgress() { Close(); }

namespace {

// The window as an export's progress; freed with it.
class TExportStatus : public IExportProgress {
public:
  explicit TExportStatus(xkv::TComponent* Owner) : window_(xkv::New<TfrmShowStatus>(Owner)) {}
  ~TExportStatus() override { window_->Free(); }
  // Copying is barred because two copies would free the same window.
  TExportStatus(const TExportStatus&) = delete;
  TExportStatus& operator=(const TExportStatus&) = delete;
  void StartProgress(const AnsiString& Caption, xkv::Integer Min, xkv::Integer Max) override {
    window_->StartProgress(Caption, Min, Max);
  }
  // Moves the upper end alone; a gauge hidden by a start with 0 and 0 stays hidden.
  void SetMaxValue(xkv::Integer Max) override { window_->StatusBar->SetMaxValue(Max); }
  void StepProgress() override { window_->StepProgress(); }
  void FinishProgress() override { window_->FinishProgress(); }

private:
  TfrmShowStatus* window_;
};

}  // namespace

void InitializeShowStatus() {
  // Every call of the factory makes a new window, which lives as long as the returned object.
  SetExportProgressFactory([](xkv::TComponent* Owner) { return std::make_unique<TExportStatus>(Owner); });
}

void FinalizeShowStatus() { SetExportProgressFactory(nullptr); }

}  // namespace vorn
