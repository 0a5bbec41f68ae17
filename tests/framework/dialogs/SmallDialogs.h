// A clean window layer around each test of the small dialogs, in an installation of their own, and a
// modal driver that runs one step a call.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/services/Installation.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/ShellAPI.h"
#include "tests/support/ModalDriver.h"

class SmallDialogTest : public Installation {
protected:
  void SetUp() override {
    Installation::SetUp();
    xkv::DialogService().Reset();
    xkv::ClearShellRequests();
  }
  void TearDown() override {
    xkv::Application()->ClearModalDrivers();
    while (xkv::Screen()->FormCount() > 0) xkv::Screen()->Forms(xkv::Screen()->FormCount() - 1)->Free();
    xkv::Application()->ProcessMessages();
    xkv::DialogService().Reset();
    Installation::TearDown();
  }
  // Each modal loop of the class runs the next step when it has nothing else to do.
  template <class Form>
  void DriveWith(std::vector<std::function<void(Form*)>> list) {
    testsupport::DriveWith<Form>(std::move(list));
  }
  // The texts of the boxes shown, without the blanks dialogs append.
  static std::vector<xkv::AnsiString> BoxTexts() {
    std::vector<xkv::AnsiString> out;
    for (const xkv::TDialogRecord& r : xkv::DialogService().Records()) out.push_back(xkv::TrimRight(r.Text));
    return out;
  }
};
