// Data modules.
#include "platform/ui/DataModule.h"

#include "platform/ui/Application.h"

namespace xkv {

// Signals a data module's life cycle: its components and then the module are told they are loaded
// before OnCreate runs, and OnDestroy precedes the inherited teardown.
XKV_DEFINE_CLASS(TDataModule, TComponent,
                 meta.Event("OnCreate", &TDataModule::OnCreate).Event("OnDestroy", &TDataModule::OnDestroy))

TDataModule::TDataModule(TComponent* owner) : TComponent(owner) { SetState(csLoading); }

void TDataModule::AfterConstruction() {
  inherited::AfterConstruction();
  // The size is read again on each pass, so components appended by a Loaded call are visited too.
  for (size_t i = 0; i < ComponentList().size(); ++i)
    if (ComponentList()[i]->HasState(csLoading)) ComponentList()[i]->Loaded();
  Loaded();
  DoCreate();
  // Reached only when OnCreate did not throw.
  created_ = true;
}

void TDataModule::BeforeDestruction() {
  Destroying();
  // A module whose creation failed is torn down without OnDestroy, as a form is.
  if (created_) DoDestroy();
  inherited::BeforeDestruction();
}

void TDataModule::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TDataModule::DoDestroy() {
  if (!OnDestroy) return;
  try {
    OnDestroy(this);
  } catch (...) {
    Application()->HandleException(this);
  }
}

}  // namespace xkv
