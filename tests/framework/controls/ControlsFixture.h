// A clean window layer and one form (answering WM_OPENF2) for the custom-control tests, with a log
// of the events the controls fire.
#pragma once

#include <string>
#include <vector>

#include "ProbeForm.h"
#include "platform/ui/UiFixture.h"

namespace vorn::testing {

using namespace xkv;

// Records the events it is bound to.
struct EventLog {
  std::vector<std::string> log;
  void Click(TObject*) { log.push_back("click"); }
  void Change(TObject*) { log.push_back("change"); }
};

class ControlsTest : public xkv::testing::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    form = New<TF2ProbeForm>(nullptr);
    form->SetBounds(0, 0, 600, 400);
  }
  template <class T>
  T* Add(const char* name, TWinControl* parent = nullptr) {
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(parent ? parent : form);
    return c;
  }
  TInput& Input() { return Application()->Input(); }
  static std::vector<AnsiString> Boxes() { return UiTest::Boxes(); }

  TF2ProbeForm* form = nullptr;
  EventLog events;
};

}  // namespace vorn::testing
