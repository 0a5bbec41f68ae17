// A clean window layer for every test: no forms, no queued input, answers or drivers left behind.
#pragma once

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace xkv::testing {

class UiTest : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    while (Screen()->FormCount() > 0) Screen()->Forms(Screen()->FormCount() - 1)->Free();
    Reset();
  }

  static void Reset() {
    Application()->ProcessMessages();
    Application()->Input().ClearQueue();
    Application()->ClearModalDrivers();
    Application()->SetInputPump(nullptr);
    Application()->ResetTerminated();
    Application()->SetMainForm(nullptr);
    DialogService().Reset();
  }

  static std::vector<AnsiString> Boxes() {
    std::vector<AnsiString> out;
    for (const TDialogRecord& r : DialogService().Records()) out.push_back(r.Describe());
    return out;
  }
};

}  // namespace xkv::testing
