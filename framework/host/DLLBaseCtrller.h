// The host-facing controller: its fields and virtual operations are the binary contract with the
// host, which reads the fields directly and calls the operations by slot, so their order is fixed.
#pragma once

#include "platform/classes/Object.h"
#include "platform/ui/Forms.h"

namespace vorn {

using xkv::Integer;
using xkv::TObject;
using xkv::Variant;
using xkv::WideString;
using xkv::WordBool;

// Host event codes passed to OnHostEvent.
constexpr Integer hecCreated = 0x100;
constexpr Integer hecShown = 0x110;
constexpr Integer hecHidden = 0x120;
constexpr Integer hecDestroyed = 0x130;
constexpr Integer hecClosed = 0x140;

using THostEvent = xkv::TEvent<Integer, TObject*>;

class TDLLBaseController : public TObject {
  XKV_CLASS(TDLLBaseController, TObject)
public:
  // Fields, in the order the host relies on.
  Variant HostApp;            // the host's automation object; written by the host only
  Integer ReturnKind = 0;     // the form's CloseKind, copied when the form is destroyed
  Variant ReturnValue;        // the form's ResultValue, copied when the form is destroyed
  THostEvent OnHostEvent;     // the host's event handler

  // Operations, in slot order.
  virtual void GetFormTitle(WideString& Title) = 0;
  virtual WordBool GetFormVisible() = 0;
  virtual void SetFormVisible(WordBool Value) = 0;
  virtual xkv::HWND GetFormHandle() = 0;
  virtual Integer StartProgram(const Variant& StartParams) = 0;
  virtual Integer SetStartParam(const Variant& Param) = 0;
  virtual Integer SetRightsAndMode(Integer Mode, Integer Rights, const Variant& ModeParam) = 0;
  virtual void RunModal(Variant& Value) = 0;
  virtual void CloseForm(Integer NoNotify) = 0;
  virtual Integer GetSessionInfo(Variant& Info) = 0;
  virtual bool IsClosed() = 0;
  virtual void HandleFormCreated();
  virtual void HandleFormShow(TObject* Sender);
  virtual void HandleFormHide(TObject* Sender);
  virtual void HandleFormDestroy(TObject* Sender);
  virtual void HandleFormClose(TObject* Sender, xkv::TCloseAction& Action);
  virtual void FireEvent(Integer Code, TObject* Sender);
  virtual void ReservedSlot();
};

// The controller class GetController instantiates; empty until the controller unit's initialisation.
extern const xkv::TMetaClass* DLLControllerClass;
// Set by the library's load step when a unit could not be initialised; GetController then answers nil
// and the host reports that the program cannot start.
extern bool LibraryLoadFailed;

}  // namespace vorn

// The library's one export: a new controller of DLLControllerClass, owned by the host; nil when the
// library failed to load.
extern "C" __attribute__((visibility("default"))) vorn::TDLLBaseController* GetController();
