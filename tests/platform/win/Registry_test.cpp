// The registry file: keys and values without letter case, missing values, writes kept in the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "support/TempFolder.h"

using namespace xkv;

// Exercises TRegistry against an ini file in a temporary folder, which it finds through the
// XKV_REGISTRY environment variable. SetUp writes one key and then points the variable at the
// file, so the expected names and values rest on that exact text. The Module test stands apart as
// a plain TEST: it asks about the running program's paths and needs no registry.
class RegistryFile : public testing::Test {
protected:
  void SetUp() override {
    path_ = folder_ / "registry.ini";
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
    // closed before a registry object opens the file.
    std::ofstream(path_) << "[HKEY_LOCAL_MACHINE\\Software\\XKV\\Orkestel]\r\nClientPath = /opt/xkv/client\r\n"
                            "UseKBIG5=\r\n";
    setenv("XKV_REGISTRY", path_.c_str(), 1);
  }
  void TearDown() override {
    // The environment belongs to the whole process; left set, the variable would send later tests
    // to this test's file.
    unsetenv("XKV_REGISTRY");
  }
  testsupport::TempFolder folder_;
  std::string path_;
};

TEST_F(RegistryFile, ReadsValuesOfAnExistingKey) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKeyReadOnly("software\\xkv\\ORKESTEL"));
  EXPECT_EQ(reg.ReadString("clientpath"), "/opt/xkv/client");
  EXPECT_TRUE(reg.ValueExists("UseKBIG5"));
  EXPECT_EQ(reg.ReadString("UseKBIG5"), "");
  EXPECT_FALSE(reg.ValueExists("ServerPath"));
  EXPECT_EQ(reg.ReadString("ServerPath"), "");
  EXPECT_THROW(reg.ReadInteger("ServerPath"), ERegistryException);
  EXPECT_THROW(reg.WriteString("X", "1"), ERegistryException);
  EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Nope"));
}

TEST_F(RegistryFile, WritesCreateKeysAndPersist) {
  {
    // The block ends this object's life, so the checks below read through a fresh one.
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("Software\\Test", true));
    reg.WriteInteger("Count", 3);
    reg.WriteString("Name", "x");
    // Same value as "Name" in other letters: the text becomes "y", while the listing below keeps
    // the first spelling and shows one entry.
    reg.WriteString("name", "y");
  }
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey("Software\\Test", false));
  EXPECT_EQ(reg.ReadInteger("Count"), 3);
  EXPECT_EQ(reg.GetValueNames(), (std::vector<AnsiString>{"Count", "Name"}));
  EXPECT_EQ(reg.ReadString("NAME"), "y");
  EXPECT_TRUE(reg.DeleteValue("Count"));
  EXPECT_FALSE(reg.ValueExists("Count"));
  TRegistry other;
  other.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(other.KeyExists("Software\\XKV\\Orkestel"));
}

TEST(Module, PathsOfTheRunningProgram) {
  EXPECT_FALSE(ExecutableFileName().empty());
  EXPECT_EQ(ExecutableDir().back(), '/');
  EXPECT_EQ(ModuleFileNameOf(reinterpret_cast<const void*>(&ExecutableFileName)).find("libplatform.so") !=
                std::string::npos,
            true);
  EXPECT_EQ(ExtractFileExt("/a/VORN74C.so"), ".so");
  EXPECT_EQ(ExtractFileName("/a/b.c"), "b.c");
  EXPECT_EQ(ExtractFilePath("/a/b.c"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
}

TEST_F(RegistryFile, ReadsTheFileAsAnotherProgramLeftIt) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\XKV\\Orkestel"));
  ASSERT_EQ(reg.ReadString("ClientPath"), "/opt/xkv/client");
  // One letter changes and the length stays the same, so a reader comparing file sizes alone would
  // miss it. The key opened before the rewrite must still show the new text.
  std::ofstream(path_, std::ios::trunc) << "[HKEY_LOCAL_MACHINE\\Software\\XKV\\Orkestel]\r\nClientPath = /opt/xkv/clienT\r\n"
                                           "UseKBIG5=\r\n";
  EXPECT_EQ(reg.ReadString("ClientPath"), "/opt/xkv/clienT");
  TRegistry writer;
  writer.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(writer.OpenKey("Software\\XKV\\Orkestel", false));
  writer.WriteString("ServerPath", "/opt/xkv/server");
  EXPECT_EQ(reg.ReadString("ServerPath"), "/opt/xkv/server");
  std::remove(path_.c_str());
  EXPECT_FALSE(reg.ValueExists("ClientPath"));
}
