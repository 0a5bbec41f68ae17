// The code-table generator: a fresh run writes both tables in the reader's layout, every line at the
// index of its own character, and the converter then changes script as well as code page.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "framework/services/CodeTables.h"
#include "platform/ui/Dialogs.h"
#include "support/TempFolder.h"

using namespace vorn;

namespace {

class MakeCodeTableTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/makecodetable-XXXXXX";
    dir_ = mkdtemp(pattern);
    file_ = dir_ + "/Language";
    const std::string command = XKV_BINARY_DIR "/suite/demo/make-code-table " + file_;
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
  void TearDown() override { ReleaseLanguageTable(); }
  static inline std::string dir_;
  static inline std::string file_;
};

TEST_F(MakeCodeTableTest, EveryLineSitsAtTheIndexOfItsCharacter) {
  std::ifstream in(file_, std::ios::binary);
  std::string line;
  int big5 = 0, gb = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '[') continue;
    bool isBig5 = line.rfind("BIG5", 0) == 0;
    std::string key = line.substr(isBig5 ? 4 : 2, 4);
    int& count = isBig5 ? big5 : gb;
    if (key != "0000") {
      int pair = std::stoi(key, nullptr, 16);
      std::string bytes{static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
      ASSERT_EQ(isBig5 ? Big5Index(bytes) : GBIndex(bytes), count) << line;
    }
    ++count;
  }
  EXPECT_EQ(big5, 14758);
  EXPECT_EQ(gb, 22729);
}

TEST_F(MakeCodeTableTest, GeneratedTablesChangeScriptAsWellAsCodePage) {
  LoadLanguageTableFile(file_);
  const std::string big5 = "\xB0\xEA\xAE\x61\xAB\xE1\xA8\xD3";  // 國家後來
  EXPECT_EQ(GBToBig5Text("国家后来"), big5);
  EXPECT_EQ(Big5ToGBText(big5), "国家后来");
  EXPECT_EQ(GBToBig5Text("A\x80"), "A\xA3\xE1");
  EXPECT_EQ(Big5ToGBText("\xA3\xE1"), "\x80");
}

TEST(MakeDemoCodeTable, InstallsTheGeneratedTableWhereTheClientLooksFirst) {
  testsupport::TempFolder folder;
  const std::string makeDemo = XKV_SOURCE_DIR "/suite/demo/make-demo ";
  ASSERT_EQ(std::system((makeDemo + folder / "demo" + " " XKV_BINARY_DIR).c_str()), 0);
  std::ifstream generated(XKV_BINARY_DIR "/Language", std::ios::binary);
  EXPECT_EQ(folder.Read("demo/client/Language"),
            std::string(std::istreambuf_iterator<char>(generated), {}));

  setenv("XKV_REGISTRY", (folder / "demo/registry.ini").c_str(), 1);
  xkv::DialogService().Reset();
  ReleaseLanguageTable();
  EXPECT_EQ(GBToBig5Text("A"), "A");
  EXPECT_EQ(LanguageTableFolder(), folder / "demo/client/");
  EXPECT_TRUE(xkv::DialogService().Records().empty());
  ReleaseLanguageTable();
  unsetenv("XKV_REGISTRY");

  // A build folder without the table: an error, and nothing written.
  EXPECT_NE(std::system((makeDemo + folder / "other" + " " + folder.Path() + " 2>/dev/null").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "other"));
}

}  // namespace
