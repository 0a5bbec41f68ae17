// TDataModule: a non-visual container of components with the form's two creation phases: the
// constructors build the module's components, then AfterConstruction finishes loading and fires
// OnCreate; Free fires OnDestroy while every component still exists.
#pragma once

#include "platform/classes/Component.h"

namespace xkv {

class TDataModule : public TComponent {
  XKV_CLASS(TDataModule, TComponent)
public:
  explicit TDataModule(TComponent* owner);
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;

protected:
  virtual void DoCreate();
  // An exception of OnDestroy goes to the application's handler: the module is freed all the same.
  virtual void DoDestroy();

private:
  bool created_ = false;
};

}  // namespace xkv
