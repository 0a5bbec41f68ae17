// The controller the library registers: creates the main form, tests the host version, chains the
// form's events to the host and maps the host's rights and open modes onto the form.
#pragma once

#include <memory>

#include "framework/host/DLLBaseCtrller.h"

namespace vorn {

class TfrmRadical;

// The main-form class (a descendant of TfrmRadical); set by the library's main block.
extern const xkv::TMetaClass* frmRadicalClass;

class TDLLMTCtrller : public TDLLBaseController {
  XKV_CLASS(TDLLMTCtrller, TDLLBaseController)
public:
  TDLLMTCtrller() = default;
  ~TDLLMTCtrller() override;

  void GetFormTitle(WideString& Title) override;
  WordBool GetFormVisible() override;
  void SetFormVisible(WordBool Value) override;
  xkv::HWND GetFormHandle() override;
  Integer StartProgram(const Variant& StartParams) override;
  Integer SetStartParam(const Variant& Param) override;
  Integer SetRightsAndMode(Integer Mode, Integer Rights, const Variant& ModeParam) override;
  void RunModal(Variant& Value) override;
  void CloseForm(Integer NoNotify) override;
  Integer GetSessionInfo(Variant& Info) override;
  bool IsClosed() override;
  void HandleFormShow(TObject* Sender) override;
  void HandleFormHide(TObject* Sender) override;
  void HandleFormDestroy(TObject* Sender) override;
  void HandleFormClose(TObject* Sender, xkv::TCloseAction& Action) override;

  TfrmRadical* MainForm = nullptr;
  xkv::TNotifyEvent SavedOnShow;
  xkv::TNotifyEvent SavedOnHide;
  xkv::TNotifyEvent SavedOnDestroy;
  xkv::TCloseEvent SavedOnClose;

private:
  void CreateMainForm();
  void AnnounceMainForm();
  bool EventsChained() const;
  void ChainEvents();
  void UnchainEvents();
  // Raises the error the last start met, if it failed: such a form is never shown.
  void RefuseFailedStart() const;
  // The form whose host version test failed stays unannounced; a later start tests again.
  bool versionAccepted_ = false;
  // The error of the last start that failed; empty once a start succeeded.
  xkv::AnsiString startError_;
  // Tells a close waiting for the form's modal windows whether this controller still exists.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Asks the host for DependencyVersion and applies the edition's rule; one box and an exception on
// failure.
void TestHostVersion(const Variant& HostApp);

// The controller unit's initialisation: registers TDLLMTCtrller as the controller class.
void InitializeDLLMTCtrller();
void FinalizeDLLMTCtrller();

}  // namespace vorn
