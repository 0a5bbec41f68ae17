// The code-table generator: a fresh run writes both tables in the reader's layout, every line at the
// index of its own character; the GB table gives the Taiwan-standard forms that BIG5 has, the BIG5 table
// comes back through it, and the converter then changes script as well as code page.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <map>
#include <vector>

#include "framework/services/CodeTables.h"
#include "platform/rtl/CodePage.h"
#include "platform/ui/Dialogs.h"
#include "suite/servers/lingvale/ScriptConverter.h"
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

// The codes of both tables as the file lists them, by table index.
struct Tables {
  std::vector<int> big5, gb;
};

Tables ReadTables(const std::string& fileName) {
  Tables tables;
  std::ifstream in(fileName, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '[') continue;
    const bool isBig5 = line.rfind("BIG5", 0) == 0;
    (isBig5 ? tables.big5 : tables.gb).push_back(std::stoi(line.substr(line.find('=') + 2, 4), nullptr, 16));
  }
  return tables;
}

std::string Pair(int code) { return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}; }

TEST_F(MakeCodeTableTest, FrequentCharactersTakeTheirTaiwanForms) {
  struct Case {
    const char8_t* simplified;
    const char8_t* traditional;
  };
  const Case cases[] = {{u8"为", u8"為"}, {u8"启", u8"啟"}, {u8"着", u8"著"}, {u8"众", u8"眾"},
                        {u8"发", u8"發"}, {u8"说", u8"說"}, {u8"里", u8"裡"}, {u8"后", u8"後"}};
  LoadLanguageTableFile(file_);
  for (const Case& c : cases) {
    const std::string gb = xkv::Utf8ToAnsi(reinterpret_cast<const char*>(c.simplified), xkv::CP_GBK);
    const std::string big5 = xkv::Utf8ToAnsi(reinterpret_cast<const char*>(c.traditional), xkv::CP_BIG5);
    EXPECT_EQ(GBToBig5Text(gb), big5) << reinterpret_cast<const char*>(c.simplified);
  }
}

// Independently of how the table was made: wherever OpenCC's Taiwan-standard form of a GBK character
// exists in BIG5, the table gives that form, so no such character is left to the system conversion.
TEST_F(MakeCodeTableTest, EveryTaiwanFormThatBig5HasIsInTheTable) {
  const Tables tables = ReadTables(file_);
  const suite::lingvale::ScriptConverter s2tw("s2tw.json", "CP936", "CP950");
  ASSERT_TRUE(s2tw.Valid());
  int checked = 0;
  for (int code = 0x8140; code <= 0xFEFE; ++code) {
    const std::string pair = Pair(code);
    const int index = GBIndex(pair);
    if (index < 0) continue;
    std::optional<std::string> form = s2tw.ConvertExactly(pair);
    if (!form || form->size() != 2 || static_cast<unsigned char>((*form)[0]) < 0x81) continue;
    ASSERT_LT(static_cast<size_t>(index), tables.gb.size());
    EXPECT_EQ(Pair(tables.gb[index]), *form) << std::hex << code;
    ++checked;
  }
  EXPECT_GT(checked, 13000);
}

// A BIG5 character that is the only one of its simplified form comes back from that form unchanged. The
// one exception is OpenCC's own: it writes 昵 as 暱 but leaves 暱 as it is, so BIG5 昵 comes back as 暱.
TEST_F(MakeCodeTableTest, UniqueSimplifiedFormsRoundTrip) {
  const int kOpenCCOneWay = 0xCEEE;  // 昵
  const Tables tables = ReadTables(file_);
  std::map<int, std::vector<int>> big5BySimplified;
  for (int code = 0xA140; code <= 0xFEFE; ++code) {
    const int index = Big5Index(Pair(code));
    if (index < 0 || static_cast<size_t>(index) >= tables.big5.size() || tables.big5[index] == 0) continue;
    big5BySimplified[tables.big5[index]].push_back(code);
  }
  int unique = 0;
  for (const auto& [simplified, big5] : big5BySimplified) {
    if (big5.size() != 1 || big5.front() == kOpenCCOneWay) continue;
    const int index = GBIndex(Pair(simplified));
    ASSERT_GE(index, 0);
    EXPECT_EQ(tables.gb[index], big5.front()) << std::hex << simplified << " " << big5.front();
    ++unique;
  }
  EXPECT_GT(unique, 12000);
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
