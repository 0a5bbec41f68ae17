// Test fixture: an installation in a temporary folder (client/ and server/) named by a registry file,
// with the process code page and FormatSettings restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "support/TempFolder.h"

class Installation : public ::testing::Test {
protected:
  void SetUp() override {
    xkv::ForceDirectories(Client());
    xkv::ForceDirectories(Server());
    registry_.WriteOrkestelKey(Client(), Server());
  }
  void TearDown() override {
    xkv::SetACP(acp_);
    xkv::FormatSettings() = settings_;
  }
  std::string Client() const { return folder_ / "client/"; }
  std::string Server() const { return folder_ / "server/"; }
  std::string WriteClientIni(const std::string& text, const std::string& below = "") const {
    return folder_.Write("client/" + below + "OrkestelC.ini", text);
  }
  std::string WriteServerIni(const std::string& text) const { return folder_.Write("server/OrkestelS.ini", text); }

  testsupport::TempFolder folder_;
  testsupport::RegistryScope registry_{folder_};
  xkv::UINT acp_ = xkv::GetACP();
  xkv::TFormatSettings settings_ = xkv::FormatSettings();
};
