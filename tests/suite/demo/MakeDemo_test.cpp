// The demo installation: make-demo writes a registry file and settings files that the settings
// objects read without error, with the demo's server, code pages and folders.
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/services/OrkestelINI.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/SysUtils.h"
#include "support/TempFolder.h"

using namespace vorn;

namespace {

int MakeDemo(const std::string& arguments) {
  const std::string command = XKV_SOURCE_DIR "/suite/demo/make-demo " + arguments + " 2>/dev/null";
  return std::system(command.c_str());
}

}  // namespace

TEST(MakeDemo, WritesSettingsTheModuleReads) {
  testsupport::TempFolder folder;
  const std::string dir = folder / "demo";
  ASSERT_EQ(MakeDemo(dir), 0);
  ASSERT_EQ(MakeDemo(dir), 0);  // a second run writes the same installation again
  setenv("XKV_REGISTRY", (dir + "/registry.ini").c_str(), 1);

  EXPECT_EQ(GetInstallPath(), dir + "/client/");
  TOrkestelIniC client;
  EXPECT_TRUE(client.ReadClientSettings());
  EXPECT_EQ(client.ErrorText, "");
  EXPECT_EQ(client.IniFileName, dir + "/client/OrkestelC.ini");
  EXPECT_EQ(client.UICodePage, "936");
  EXPECT_EQ(client.DBCodePage, "936");
  EXPECT_EQ(client.UIMode, 0);
  EXPECT_EQ(client.DBMode, 0);
  EXPECT_EQ(client.ServerList.HighBound(2), 0);
  EXPECT_EQ(client.ServerList.At({0, 0}).AsString(), "127.0.0.1");
  EXPECT_EQ(client.ServerList.At({1, 0}).AsInteger(), 211);
  ASSERT_EQ(client.WorkDLLPaths->Count(), 1);
  EXPECT_TRUE(xkv::DirectoryExists(client.WorkDLLPaths->Get(0)));
  EXPECT_EQ(client.LangType, "CHS");

  TOrkestelIniS server;
  EXPECT_TRUE(server.ReadServerSettings());
  EXPECT_EQ(server.ServerPath, dir + "/server/");
  EXPECT_EQ(server.IniFileName, dir + "/server/OrkestelS.ini");
  EXPECT_EQ(server.UICodePage, "936");
  EXPECT_EQ(server.ConnectionTable.At({0, 0}).AsString(), "Vantor");
  EXPECT_EQ(server.ConnectionTable.At({0, 2}).AsString(), "");  // the stored form of no password
  EXPECT_EQ(server.ConnectionTable.At({1, 2}).AsString(), "");
  EXPECT_EQ(server.ConnectionTable.At({2, 1}).AsInteger(), 211);
  EXPECT_TRUE(xkv::DirectoryExists(server.WorkDLLPaths->Get(0)));
  unsetenv("XKV_REGISTRY");
}

TEST(MakeDemo, NeedsOneFolderAndAtMostABuildFolder) {
  EXPECT_NE(MakeDemo(""), 0);
  EXPECT_NE(MakeDemo("a b c"), 0);
}
