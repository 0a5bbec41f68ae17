// The controller base class, its class variable and the library's export.
#include "framework/host/DLLBaseCtrller.h"

#include "platform/rtl/Exceptions.h"

namespace vorn {

// Gives the host its controller: GetController creates an instance of whichever class is
// registered in DLLControllerClass, so registration must come first. The base handlers for show,
// hide, destroy and close do nothing; only creation is reported, through FireEvent.
XKV_DEFINE_CLASS(TDLLBaseController, TObject)

const xkv::TMetaClass* DLLControllerClass = nullptr;
bool LibraryLoadFailed = false;

void TDLLBaseController::HandleFormCreated() { FireEvent(hecCreated, this); }
void TDLLBaseController::HandleFormShow(TObject*) {}
void TDLLBaseController::HandleFormHide(TObject*) {}
void TDLLBaseController::HandleFormDestroy(TObject*) {}
void TDLLBaseController::HandleFormClose(TObject*, xkv::TCloseAction&) {}

void TDLLBaseController::FireEvent(Integer Code, TObject*) {
  // The handler receives this controller as the sender, whatever object the caller passed.
  if (OnHostEvent) OnHostEvent(Code, this);
}

void TDLLBaseController::ReservedSlot() {}

}  // namespace vorn

vorn::TDLLBaseController* GetController() {
  if (vorn::LibraryLoadFailed) return nullptr;
  if (!vorn::DLLControllerClass)
    throw xkv::Exception("XKV DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
  return static_cast<vorn::TDLLBaseController*>(vorn::DLLControllerClass->Create(nullptr));
}
