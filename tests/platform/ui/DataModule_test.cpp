// Data modules: both creation phases and OnDestroy while the components still exist.
#include "platform/ui/DataModule.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/Exceptions.h"

using namespace xkv;

namespace {

// Shared by the module and both tests, because the events run inside New and Free; each test
// clears it first.
std::vector<AnsiString> steps;

class TTestModule : public TDataModule {
public:
  explicit TTestModule(TComponent* owner) : TDataModule(owner) {
    auto* part = new TComponent(this);
    part->SetName("Part");
    steps.push_back("constructed");
    // Binding in the constructor is early enough, as New fires OnCreate only after the constructor
    // has returned.
    OnCreate = Bind(this, &TTestModule::ModuleCreate);
    OnDestroy = Bind(this, &TTestModule::ModuleDestroy);
  }
  void ModuleCreate(TObject*) {
    steps.push_back(HasState(csLoading) ? "create while loading" : "create");
    if (FailCreate) throw Exception("no");
  }
  // Looks the part up by name to show whether the owned components are still there when OnDestroy
  // runs.
  void ModuleDestroy(TObject*) { steps.push_back(FindComponent("Part") ? "destroy with part" : "destroy"); }
  // Static, because it must be set before the module exists; the test sets it back afterwards.
  static inline bool FailCreate = false;
};

TEST(DataModule, OnCreateFollowsLoadingAndOnDestroySeesTheComponents) {
  steps.clear();
  TTestModule::FailCreate = false;
  auto* module = New<TTestModule>(nullptr);
  module->Free();
  EXPECT_EQ(steps, (std::vector<AnsiString>{"constructed", "create", "destroy with part"}));
}

TEST(DataModule, AModuleWhoseCreationFailedIsFreedWithoutOnDestroy) {
  steps.clear();
  TTestModule::FailCreate = true;
  EXPECT_THROW(New<TTestModule>(nullptr), Exception);
  TTestModule::FailCreate = false;
  // The exception leaves New after "create", and no destroy step follows although OnDestroy was
  // bound.
  EXPECT_EQ(steps, (std::vector<AnsiString>{"constructed", "create"}));
}

}  // namespace
