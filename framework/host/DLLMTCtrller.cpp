// The controller of the library's main form.
#include "framework/host/DLLMTCtrller.h"

#include <array>
#include <map>

#include "framework/data/Brokers.h"
#include "framework/data/HostServices.h"
#include "framework/formroot/RadicalCF.h"
#include "framework/host/HostVersion.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/Module.h"

namespace vorn {

// Runs the library's main form on the host's behalf. StartProgram creates the form, tests the host
// version, hands the host to the form's brokers, hooks the form's events and then starts it. From
// there show, hide, close and destroy reach the form's own handlers first and the host second.
// MainForm is the shared state: it is null before the first start and after the form is gone, so
// the operations check it before use.
XKV_DEFINE_CLASS(TDLLMTCtrller, TDLLBaseController)

const xkv::TMetaClass* frmRadicalClass = nullptr;

namespace {

// Host rights bit -> HostMask bit cleared when the host bit is clear.
constexpr std::array<std::pair<Integer, int>, 8> kHostRights = {{
    {0x01, 0},  // add
    {0x02, 3},  // delete
    {0x04, 2},  // query
    {0x08, 1},  // modify
    {0x10, 4},  // print
    {0x20, 5},  // confirm
    {0x40, 6},  // unconfirm
    {0x80, 7},  // void
}};

struct ModeEntry {
  THostOpenMode openMode;
  bool keepsParam;
};

// Host mode code -> open mode; any code not listed gives homNormal.
const std::map<Integer, ModeEntry> kHostModes = {
    {1, {homAdd, false}},           {2, {homReserved2, false}},       {3, {homModify, false}},
    {4, {homReserved4, false}},     {5, {homPrint, false}},           {7, {homAddWithValues, true}},
    {8, {homModifyWithValues, true}}, {10, {homReserved9, true}},     {12, {homView, false}},
    {13, {homImport, false}},
};

const char* const kNoFormClass = "XKV DLL Internal Error :\rNot Assign \"frmRadicalClass\" varible";
const char* const kQueryFailed = "VantorWorkCenter version too old,please update!";

// An address inside this library, to find the library's own file.
void LibraryMarker() {}

}  // namespace

void TestHostVersion(const Variant& HostApp) {
  Integer version;
  try {
    version = DependencyVersion(HostApp);
  } catch (const xkv::Exception& e) {
    xkv::ShowMessage(kQueryFailed);
    throw xkv::Exception(kQueryFailed + e.Message());
  }
  // Outside the try, so a refused version, which has already shown its own box, is not reported
  // again as a failed query.
  AcceptHostVersion(version);
}

TDLLMTCtrller::~TDLLMTCtrller() {
  if (!MainForm) return;
  if (!xkv::Application()->ModalLoopsAbove(MainForm)) {
    CloseForm(0);
    return;
  }
  // The host lets go of the program while one of its modal windows runs: the form keeps only its
  // own handlers and is freed once those windows have ended as cancelled.
  UnchainEvents();
  TfrmRadical* form = MainForm;
  // Captures the form pointer alone, because this controller no longer exists when the callback
  // runs.
  xkv::Application()->AfterModalLoopsAbove(form, [form] { form->Free(); });
}

void TDLLMTCtrller::GetFormTitle(WideString& Title) {
  if (MainForm) Title = xkv::AnsiToWide(MainForm->FormTitle);
}

WordBool TDLLMTCtrller::GetFormVisible() { return MainForm && MainForm->Visible() ? -1 : 0; }

void TDLLMTCtrller::SetFormVisible(WordBool Value) {
  if (!MainForm) return;
  if (Value != 0) RefuseFailedStart();
  MainForm->SetVisible(Value != 0);
  // Showing runs event handlers that may close the form, so MainForm is tested again before it is
  // used.
  if (Value == 0 || !MainForm) return;
  if (MainForm->WindowState() == xkv::wsMinimized) MainForm->SetWindowState(xkv::wsNormal);
  MainForm->BringToFront();
}

xkv::HWND TDLLMTCtrller::GetFormHandle() { return MainForm ? MainForm->Handle() : 0; }

void TDLLMTCtrller::CreateMainForm() {
  if (!frmRadicalClass) throw xkv::Exception(kNoFormClass);
  MainForm = static_cast<TfrmRadical*>(frmRadicalClass->Create(nullptr));
  MainForm->SetModuleFileName(xkv::ModuleFileNameOf(reinterpret_cast<const void*>(&LibraryMarker)).substr(0, 260));
}

void TDLLMTCtrller::AnnounceMainForm() {
  TestHostVersion(HostApp);
  versionAccepted_ = true;
  MainForm->Brokers->Manager = HostApp;
  HandleFormCreated();
}

bool TDLLMTCtrller::EventsChained() const {
  return MainForm->OnShow == xkv::Bind(const_cast<TDLLMTCtrller*>(this), &TDLLMTCtrller::HandleFormShow);
}

void TDLLMTCtrller::ChainEvents() {
  // Must not run twice on one form: the saved handler would then be HandleFormShow itself, which
  // would call itself without end. StartProgram asks EventsChained first.
  SavedOnShow = MainForm->OnShow;
  MainForm->OnShow = xkv::Bind(this, &TDLLMTCtrller::HandleFormShow);
  SavedOnHide = MainForm->OnHide;
  MainForm->OnHide = xkv::Bind(this, &TDLLMTCtrller::HandleFormHide);
  SavedOnDestroy = MainForm->OnDestroy;
  MainForm->OnDestroy = xkv::Bind(this, &TDLLMTCtrller::HandleFormDestroy);
  SavedOnClose = MainForm->OnClose;
  MainForm->OnClose = xkv::Bind(this, &TDLLMTCtrller::HandleFormClose);
}

void TDLLMTCtrller::UnchainEvents() {
  if (!EventsChained()) return;
  MainForm->OnShow = SavedOnShow;
  MainForm->OnHide = SavedOnHide;
  MainForm->OnDestroy = SavedOnDestroy;
  MainForm->OnClose = SavedOnClose;
}

void TDLLMTCtrller::RefuseFailedStart() const {
  if (!startError_.empty()) throw xkv::Exception(startError_);
}

Integer TDLLMTCtrller::StartProgram(const Variant& StartParams) {
  Integer result = -1;
  try {
    if (!MainForm) {
      // A form created after an earlier one was closed needs its own announcement, so the earlier
      // form's flag is dropped.
      versionAccepted_ = false;
      CreateMainForm();
    }
    if (!versionAccepted_) AnnounceMainForm();
    if (!EventsChained()) ChainEvents();
    // A false answer gives -1 without an error, so startError_ is cleared and the form may still
    // be shown; an exception is kept for RefuseFailedStart and passed on.
    if (MainForm->StartFromHost(StartParams)) result = 0;
  } catch (const xkv::Exception& e) {
    startError_ = e.Message();
    throw;
  }
  startError_.clear();
  return result;
}

Integer TDLLMTCtrller::SetStartParam(const Variant& Param) {
  if (!MainForm || Param.IsNull() || !Param.IsArray()) return -1;
  try {
    // Element 1 holds the condition, plain or as a pair: an inner array of "A=1" and 5 sets
    // StartCondition to A=1 and StartValue to 5, while a plain condition leaves StartValue as it
    // was.
    const Variant& condition = Param[1];
    if (condition.IsNull() || !condition.IsArray()) {
      MainForm->StartCondition = condition.ToStr();
    } else {
      MainForm->StartCondition = condition[0].AsString();
      MainForm->StartValue = condition[1];
    }
  } catch (const xkv::Exception&) {
    return -1;
  }
  return 0;
}

Integer TDLLMTCtrller::SetRightsAndMode(Integer Mode, Integer Rights, const Variant& ModeParam) {
  if (!MainForm || !startError_.empty()) return -1;
  // A clear host bit removes a right and a set one changes nothing: Rights 0xFD lacks only 0x02,
  // so mask bit 3 is cleared, which is HostMask & ~0x08.
  for (const auto& [hostBit, maskBit] : kHostRights)
    if ((Rights & hostBit) == 0) MainForm->HostMask &= static_cast<THostOperations>(~(1u << maskBit));
  MainForm->EnableCommands();
  auto mode = kHostModes.find(Mode);
  // Mode 7 gives homAddWithValues and stores ModeParam; mode 6 is not listed, so it gives
  // homNormal and leaves OpenModeValue alone.
  MainForm->OpenMode = mode == kHostModes.end() ? homNormal : mode->second.openMode;
  if (mode != kHostModes.end() && mode->second.keepsParam) MainForm->OpenModeValue = ModeParam;
  return 0;
}

void TDLLMTCtrller::RunModal(Variant& Value) {
  if (!MainForm) return;
  RefuseFailedStart();
  MainForm->ShowModal();
  // The form may have been freed while it ran modally; HandleFormDestroy then left its result in
  // ReturnValue. Otherwise the result is read before CloseForm frees the form.
  if (!MainForm) {
    Value = ReturnValue;
    return;
  }
  Value = MainForm->ResultValue;
  CloseForm(0);
}

void TDLLMTCtrller::CloseForm(Integer NoNotify) {
  if (!MainForm || MainForm->HasState(xkv::csDestroying)) return;
  // Closed while one of its modal windows runs: those windows end as cancelled, and the form
  // closes once they have returned.
  if (xkv::Application()->ModalLoopsAbove(MainForm)) {
    // The callback may outlive this controller, whose destruction drops the only strong reference;
    // the weak pointer then reads as expired and the controller is not touched.
    std::weak_ptr<bool> alive = alive_;
    return xkv::Application()->AfterModalLoopsAbove(MainForm, [this, alive, NoNotify] {
      if (!alive.expired()) CloseForm(NoNotify);
    });
  }
  // Any nonzero NoNotify skips the form's own OnClose handler as well as hecClosed.
  if (NoNotify == 0) {
    xkv::TCloseAction action = xkv::caFree;
    HandleFormClose(MainForm, action);
  }
  TfrmRadical* form = MainForm;
  form->Free();
  // An unchained form (failed version test) does not clear MainForm itself.
  MainForm = nullptr;
}

Integer TDLLMTCtrller::GetSessionInfo(Variant& Info) {
  if (!MainForm) return -1;
  TBrokers* brokers = MainForm->Brokers;
  AnsiString programName;
  brokers->GetProgramName(programName);
  Info = xkv::VarArrayCreate({{0, 3}});
  Info[0] = brokers->UserID;
  Info[1] = brokers->CompanyID;
  Info[2] = xkv::UpperCase(brokers->ProgramID);
  Info[3] = programName;
  return 0;
}

bool TDLLMTCtrller::IsClosed() { return MainForm == nullptr; }

void TDLLMTCtrller::HandleFormShow(TObject* Sender) {
  if (SavedOnShow) SavedOnShow(Sender);
  FireEvent(hecShown, Sender);
}

void TDLLMTCtrller::HandleFormHide(TObject* Sender) {
  if (SavedOnHide) SavedOnHide(Sender);
  FireEvent(hecHidden, Sender);
}

void TDLLMTCtrller::HandleFormDestroy(TObject* Sender) {
  if (MainForm) {
    // Copied while the form still exists, since RunModal reads ReturnValue after it is gone.
    // MainForm is cleared last, so the handlers called here can still reach the form.
    ReturnKind = MainForm->CloseKind;
    ReturnValue = MainForm->ResultValue;
    if (SavedOnDestroy) SavedOnDestroy(Sender);
    FireEvent(hecDestroyed, Sender);
  }
  MainForm = nullptr;
}

void TDLLMTCtrller::HandleFormClose(TObject* Sender, xkv::TCloseAction& Action) {
  if (SavedOnClose) SavedOnClose(Sender, Action);
  FireEvent(hecClosed, Sender);
}

// Until this has run GetController has no class to create, and after the finalisation it has none
// again.
void InitializeDLLMTCtrller() { DLLControllerClass = TDLLMTCtrller::StaticClass(); }
void FinalizeDLLMTCtrller() { DLLControllerClass = nullptr; }

}  // namespace vorn
