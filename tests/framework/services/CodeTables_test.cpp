// GB/BIG5 code tables: index formulas, the "Language" file format and the conversion walks over a small
// fixture table written by the tests.
#include "framework/services/CodeTables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/Module.h"
#include "support/TempFolder.h"

using namespace vorn;
using xkv::AnsiString;
using xkv::Word;

namespace {

using Codes = std::map<int, Word>;

std::string Hex4(Word code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", code);
  return buf;
}

// A code-table file with `big5Count` BIG5 lines and then `gbCount` GB lines; codes not given are 0000.
std::string TableText(int big5Count, const Codes& big5, int gbCount, const Codes& gb) {
  std::string text = "[BIG5]\n";
  for (int i = 0; i < big5Count; ++i)
    text += "BIG5_" + std::to_string(i) + "=$" + Hex4(big5.count(i) ? big5.at(i) : 0) + "\n";
  text += "\n[GB]\n";
  for (int i = 0; i < gbCount; ++i)
    text += "GB_" + std::to_string(i) + "=$" + Hex4(gb.count(i) ? gb.at(i) : 0) + "\n";
  return text;
}

class CodeTablesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ReleaseLanguageTable();
    xkv::DialogService().Reset();
  }
  void TearDown() override {
    ReleaseLanguageTable();
    xkv::DialogService().Reset();
  }
  AnsiString Write(const std::string& text, const std::string& name = "Language") {
    return folder_.Write(name, text);
  }
  // The registry's client folder (written without a trailing delimiter, as a user may).
  void SetClientPath(const AnsiString& folder) {
    std::filesystem::create_directories(folder);
    registry_.WriteOrkestelKey(folder);
  }
  static std::vector<AnsiString> Notices() {
    std::vector<AnsiString> texts;
    for (const xkv::TDialogRecord& r : xkv::DialogService().Records()) texts.push_back(r.Text);
    return texts;
  }
  // The fixture table: 國/国, 中, the euro row and a few pairs that fall back to the system.
  void LoadFixture() {
    LoadLanguageTableFile(Write(TableText(1000,
                                          {{537, 0xD6D0},     // BIG5 中 A4A4 -> GB 中
                                           {441, 0x0000}},    // BIG5 euro A3E1: the single byte 0x80
                                          3000,
                                          {{1410, 0xB0DA},    // GB 啊 B0A1 -> BIG5 啊
                                           {2345, 0xB0EA},    // GB 国 B9FA -> BIG5 國
                                           {2432, 0x0000}})));  // GB 后 BAF3: no mapping
  }
  testsupport::TempFolder folder_;
  testsupport::RegistryScope registry_{folder_};
};

struct IndexCase {
  const char* pair;
  int index;
};

TEST(CodeTableIndex, GBIndexAtTheRegionEdges) {
  const IndexCase cases[] = {
      {"\xA1\xA1", 0},      {"\xA9\xFE", 845},     {"\xB0\xA1", 1410},   {"\xF7\xFE", 8177},
      {"\x81\x40", 8178},   {"\xA0\xFE", 14289},   {"\xAA\x40", 14290},  {"\xFE\xA0", 22534},
      {"\xA8\x40", 22535},  {"\xA9\xA0", 22728},   {"\xA1\xA0", -1},     {"\xAA\xA1", -1},
      {"\xAF\xFE", -1},     {"\xF8\xA1", -1},      {"\x80\x40", -1},     {"\xA1\x3F", -1},
      {"\xB0", -1},         {"", -1},
  };
  for (const IndexCase& c : cases) EXPECT_EQ(GBIndex(c.pair), c.index) << testing::PrintToString(c.pair);
  EXPECT_EQ(GBIndex(AnsiString("\xB0\xA1" "more")), 1410);  // only the first two bytes count
}

TEST(CodeTableIndex, Big5IndexOfBothTrailRanges) {
  const IndexCase cases[] = {
      {"\xA1\x40", 0},   {"\xA1\x7E", 62},     {"\xA1\xA1", 63},  {"\xA1\xFE", 156}, {"\xA2\x40", 157},
      {"\xFE\xFE", 14757}, {"\xA1\x80", -1},   {"\xA1\xA0", -1},  {"\xA1\x3F", -1},  {"\xA0\xFE", -1},
      {"\x81\x40", -1},  {"\xA1", -1},
  };
  for (const IndexCase& c : cases) EXPECT_EQ(Big5Index(c.pair), c.index) << testing::PrintToString(c.pair);
}

TEST(CodeTableIndex, HexCodesAreFourUpperCaseDigitsAfterTheFirstCharacter) {
  EXPECT_EQ(ParseHexCode("$B0EA"), 0xB0EA);
  EXPECT_EQ(ParseHexCode("x0000"), 0x0000);
  EXPECT_EQ(ParseHexCode("$FFFF and more"), 0xFFFF);
  for (const char* bad : {"$b0ea", "$B0G1", "$B0E", "B0EA", "", "$ B0E"})
    EXPECT_THROW(ParseHexCode(bad), xkv::EConvertError) << bad;
  EXPECT_EQ(CodeToText(0xB0EA), "\xB0\xEA");
  EXPECT_EQ(CodeToText(0x0041), AnsiString("\0A", 2));
}

TEST_F(CodeTablesTest, GBTextConvertsThroughTheTableAndFallsBackToTheSystem) {
  LoadFixture();
  struct Case {
    const char* gb;
    const char* big5;
  } cases[] = {
      {"A" "\xB0\xA1", "A" "\xB0\xDA"},        // ASCII copied, pair from the table
      {"\xB9\xFA", "\xB0\xEA"},                // 国 -> 國, which the system cannot do
      {"\xBA\xF3", "\xA6\x5A"},                // code 0000: the system converts 后
      {"\xD6\xD0", "\xA4\xA4"},                // beyond the table: the system converts 中
      {"\x80", "\xA3\xE1"},                    // the euro sign
      {"x\x80y", "x\xA3\xE1y"},
      {"A\xB0", "A\xB0"},                      // a trailing lone lead byte is kept
      {"\xB0 1", "\xB0 1"},                    // a lead byte before a non-trail byte swallows nothing
      {"\xB0\x7F", "\xB0\x7F"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GBToBig5Text(c.gb), c.big5) << testing::PrintToString(c.gb);
}

TEST_F(CodeTablesTest, LongTextsConvertAsTheirPiecesDo) {
  // Pairs at every offset across the conversion's blocks, the system's pairs between them, and a run
  // of euro signs that doubles the text.
  LoadFixture();
  const char* pieces[] = {"A", "\xB0\xA1", "\x80", "\xBA\xF3", "\xD6\xD0", "\xB9\xFA", "z"};
  AnsiString gb, big5;
  for (unsigned i = 0, seed = 7; gb.size() < 24000; ++i) {
    seed = seed * 1103515245 + 12345;
    const char* piece = i >= 1000 && i < 13000 ? "\x80" : pieces[(seed >> 16) % 7];
    gb += piece;
    big5 += GBToBig5Text(piece);
  }
  EXPECT_EQ(GBToBig5Text(gb), big5);
  EXPECT_EQ(GBToBig5Text(gb + "\xB0"), big5 + "\xB0");
}

TEST_F(CodeTablesTest, Big5TextConvertsThroughTheTableAndFallsBackToTheSystem) {
  LoadFixture();
  struct Case {
    const char* big5;
    const char* gb;
  } cases[] = {
      {"A" "\xA4\xA4", "A" "\xD6\xD0"},        // table
      {"\xA1\x40", "\xA1\xA1"},                // code 0000: the system converts the ideographic space
      {"\xB0\xEA", "\x87\xF8"},                // beyond the table: the system keeps 國 in GBK
      {"\xA3\xE1", "\x80"},                    // the euro sign, whatever the table's code
      {"\xA4 z", "\xA4 z"},                    // a lead byte before a non-trail byte swallows nothing
      {"z\xA4", "z\xA4"},
      {"\x80", "\x80"},                        // no rule for a lone 0x80
  };
  for (const Case& c : cases) EXPECT_EQ(Big5ToGBText(c.big5), c.gb) << testing::PrintToString(c.big5);
}

// One test for the whole search, since the executable's folder is shared by every test process.
TEST_F(CodeTablesTest, SearchesTheClientFolderThenTheExecutableFolderElseGivesANoticeOnEveryCall) {
  const AnsiString exeTable = xkv::ExecutableDir() + "Language";
  std::filesystem::remove(exeTable);
  const std::string client = folder_ / "client";
  SetClientPath(client);
  Write(TableText(0, {}, 2400, {{2345, 0xB0EA}}), "client/Language");
  EXPECT_EQ(GBToBig5Text("\xB9\xFA"), "\xB0\xEA");
  EXPECT_EQ(LanguageTableFolder(), client + "/");

  ReleaseLanguageTable();
  std::filesystem::remove(client + "/Language");
  std::ofstream(exeTable, std::ios::binary) << TableText(0, {}, 2400, {{2345, 0xB0EA}});
  EXPECT_EQ(GBToBig5Text("\xB9\xFA"), "\xB0\xEA");
  EXPECT_EQ(LanguageTableFolder(), xkv::ExecutableDir());
  std::filesystem::remove(exeTable);

  // Nowhere: a notice at every call, the tables stay unloaded and the system converts what it can.
  ReleaseLanguageTable();
  EXPECT_EQ(GBToBig5Text("\xB0\xA1\xB9\xFA"), "\xB0\xDA?");  // 啊 converts, BIG5 has no 国
  EXPECT_EQ(Big5ToGBText("\xA4\xA4"), "\xD6\xD0");
  EXPECT_EQ(LanguageTableFolder(), "");
  // No client folder in the registry: the working folder is not searched.
  std::filesystem::remove(registry_.File());
  Write(TableText(0, {}, 2400, {{2345, 0xB0EA}}));
  const std::filesystem::path workingFolder = std::filesystem::current_path();
  std::filesystem::current_path(folder_.Path());
  EXPECT_EQ(GBToBig5Text("\xB9\xFA"), "?");
  std::filesystem::current_path(workingFolder);
  const std::vector<AnsiString> notice(3, "Can't find file Language !!");
  EXPECT_EQ(Notices(), notice);
}

TEST_F(CodeTablesTest, MalformedCodeRaisesOutOfEveryConversionUntilMended) {
  SetClientPath(folder_ / "client");
  Write("BIG5A140=$A1A1\nGBA1A1=$a140\n", "client/Language");
  EXPECT_THROW(GBToBig5Text("\xA1\xA1"), xkv::EConvertError);
  EXPECT_THROW(Big5ToGBText("\xA1\x40"), xkv::EConvertError);
  EXPECT_EQ(LanguageTableFolder(), "");
  Write("BIG5A140=$A1A1\nGBA1A1=$A140\n", "client/Language");
  EXPECT_EQ(GBToBig5Text("\xA1\xA1"), "\xA1\x40");
  EXPECT_TRUE(Notices().empty());
}

TEST_F(CodeTablesTest, FileFormatTakesTablesByPositionAndSkipsSectionAndBlankLines) {
  Write("[Head]\r\n"
        "\r\n"
        "BIG5A140=$A1A1=ideographic space\r\n"
        "   \r\n"
        "BIG5A141=$0000\r\n"
        "GBA1A1=$A140\r\n");
  LoadLanguageTableFile(folder_ / "Language");
  EXPECT_EQ(LanguageTableFolder(), folder_.Path());
  EXPECT_EQ(Big5ToGBText("\xA1\x40"), "\xA1\xA1");
  EXPECT_EQ(GBToBig5Text("\xA1\xA1"), "\xA1\x40");
}

TEST_F(CodeTablesTest, MalformedCodeRaisesAndKeepsTheTablesAsTheyWere) {
  LoadFixture();
  AnsiString bad = Write("BIG5A140=$A1A1\nGBA1A1=$a140\n", "Bad");
  EXPECT_THROW(LoadLanguageTableFile(bad), xkv::EConvertError);
  EXPECT_EQ(GBToBig5Text("\xB9\xFA"), "\xB0\xEA");  // the fixture is still in place
  ReleaseLanguageTable();
  EXPECT_THROW(LoadLanguageTableFile(bad), xkv::EConvertError);
  EXPECT_EQ(LanguageTableFolder(), "");
  EXPECT_THROW(LoadLanguageTableFile(folder_ / "none"), xkv::EFOpenError);
}

}  // namespace
