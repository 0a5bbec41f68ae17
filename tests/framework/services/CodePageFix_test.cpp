// The code-page-950 extension: extended BIG5 pairs survive a round trip through wide text, counts and
// buffers stay exact, and the registry value UseKBIG5 decides whether it is installed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "framework/services/CodeTables.h"
#include "platform/rtl/CodePage.h"
#include "platform/win/Registry.h"
#include "support/TempFolder.h"

using namespace vorn;
using xkv::AnsiString;
using xkv::WideString;

namespace {

constexpr xkv::UINT kBig5 = xkv::CP_BIG5;

// A registry file of its own, the process code page set to 950, and everything put back afterwards.
class CodePageFixTest : public ::testing::Test {
protected:
  void SetUp() override { xkv::SetACP(kBig5); }
  void TearDown() override {
    RemoveCodePageFix();
    xkv::SetACP(xkv::CP_GBK);
  }
  // Writes the Orkestel key; no value means the key without UseKBIG5.
  void WriteKey(std::optional<AnsiString> useKBig5) {
    registry_.WriteOrkestelKey(folder_.Path());
    if (!useKBig5) return;
    xkv::TRegistry reg;
    reg.SetRootKey(xkv::HKEY_LOCAL_MACHINE);
    reg.OpenKey("Software\\XKV\\Orkestel", false);
    reg.WriteString("UseKBIG5", *useKBig5);
  }
  testsupport::TempFolder folder_;
  testsupport::RegistryScope registry_{folder_};
};

AnsiString Pair(int lead, int trail) { return {static_cast<char>(lead), static_cast<char>(trail)}; }

TEST_F(CodePageFixTest, UseKBig5DecidesWhetherTheFixIsInstalled) {
  struct Case {
    const char* name;
    bool writeKey;
    std::optional<AnsiString> value;
    bool enabled;
  } cases[] = {
      {"value 0", true, "0", false},
      {"value 1", true, "1", true},
      {"empty value", true, "", true},
      {"missing value", true, std::nullopt, true},
      {"missing key", false, std::nullopt, true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(registry_.File());
    if (c.writeKey) WriteKey(c.value);
    EXPECT_EQ(UseKBig5Enabled(), c.enabled) << c.name;
    InstallCodePageFix();
    EXPECT_EQ(CodePageFixInstalled(), c.enabled) << c.name;
    EXPECT_EQ(xkv::MultiByteToWideChar == &xkv::SystemMultiByteToWideChar, !c.enabled) << c.name;
    RemoveCodePageFix();
    EXPECT_EQ(xkv::MultiByteToWideChar, &xkv::SystemMultiByteToWideChar) << c.name;
    EXPECT_EQ(xkv::WideCharToMultiByte, &xkv::SystemWideCharToMultiByte) << c.name;
  }
}

TEST_F(CodePageFixTest, NothingIsInstalledOnAGBSystem) {
  xkv::SetACP(xkv::CP_GBK);
  InstallCodePageFix();
  EXPECT_FALSE(CodePageFixInstalled());
  EXPECT_EQ(xkv::AnsiToWide(Pair(0x81, 0x80), kBig5), u"?");
}

TEST_F(CodePageFixTest, EveryExtendedPairRoundTrips) {
  InstallCodePageFix();
  ASSERT_TRUE(CodePageFixInstalled());
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x80; trail <= 0xA0; ++trail) {
      char16_t expected = static_cast<char16_t>(((trail + 0x20) << 8) + (lead - 0x80));
      ASSERT_EQ(xkv::AnsiToWide(Pair(lead, trail), kBig5), WideString(1, expected)) << lead << " " << trail;
      ASSERT_EQ(xkv::WideToAnsi(WideString(1, expected), kBig5), Pair(lead, trail)) << lead << " " << trail;
    }
  for (int trail = 0xC0; trail <= 0xFE; ++trail) {
    if (trail == 0xE0 || trail == 0xE1) continue;
    char16_t expected = static_cast<char16_t>(0xC041 + trail);
    ASSERT_EQ(xkv::AnsiToWide(Pair(0xA3, trail), xkv::CP_ACP), WideString(1, expected)) << trail;
    ASSERT_EQ(xkv::WideToAnsi(WideString(1, expected), xkv::CP_ACP), Pair(0xA3, trail)) << trail;
  }
}

TEST_F(CodePageFixTest, WhatTheCodePageDefinesAndTheOneWayPairsStayWithTheSystem) {
  InstallCodePageFix();
  EXPECT_EQ(xkv::AnsiToWide(Pair(0x81, 0x80), kBig5), u"\uA001");
  EXPECT_EQ(xkv::AnsiToWide(Pair(0xA3, 0xC0), kBig5), u"\uC101");
  EXPECT_EQ(xkv::AnsiToWide(Pair(0xA3, 0xE0), kBig5), u"?");        // left to the system
  EXPECT_EQ(xkv::AnsiToWide(Pair(0xA3, 0xE1), kBig5), u"\u20AC");   // the euro sign stays the euro sign
  EXPECT_EQ(xkv::WideToAnsi(u"\u20AC", kBig5), Pair(0xA3, 0xE1));
  EXPECT_EQ(xkv::WideToAnsi(u"\uC121\uC122", kBig5), "??");
  EXPECT_EQ(xkv::AnsiToWide(Pair(0xFF, 0x80), kBig5), u"\uA07F");   // one way only
  EXPECT_EQ(xkv::WideToAnsi(u"\uA07F", kBig5), "?");
  EXPECT_EQ(xkv::WideToAnsi(u"\uAC00\uAC01", kBig5), "?" + Pair(0x81, 0x8C));  // Hangul with low byte 01-7E
  // An undefined pair with an ASCII trail is two characters to the system; nothing after it shifts.
  EXPECT_EQ(xkv::AnsiToWide("\x81" "A" + Pair(0x81, 0x80) + "z", kBig5), u"?A\uA001z");
}

TEST_F(CodePageFixTest, OtherCodePagesPassThrough) {
  InstallCodePageFix();
  char16_t system[4];
  int n = xkv::SystemMultiByteToWideChar(xkv::CP_GBK, 0, "\x81\x80", 2, system, 4);
  EXPECT_EQ(xkv::AnsiToWide(Pair(0x81, 0x80), xkv::CP_GBK), WideString(system, n));
  EXPECT_EQ(xkv::WideToAnsi(u"\uA001", xkv::CP_GBK), "?");
}

TEST_F(CodePageFixTest, MixedTextsRoundTripWithExactCountsAndBuffers) {
  InstallCodePageFix();
  const AnsiString big5 = "A" + Pair(0x81, 0x80) + "\xA4\xA4" + Pair(0xA3, 0xC0) + "z" + Pair(0xFE, 0xA0);
  const WideString wide = u"A\uA001\u4E2D\uC101z\uC07E";
  EXPECT_EQ(xkv::AnsiToWide(big5, kBig5), wide);
  EXPECT_EQ(xkv::WideToAnsi(wide, kBig5), big5);

  // Size queries count exactly what a conversion writes.
  const int bytes = static_cast<int>(big5.size());
  EXPECT_EQ(xkv::WideCharToMultiByte(kBig5, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                     nullptr),
            bytes);
  EXPECT_EQ(xkv::MultiByteToWideChar(kBig5, 0, big5.data(), bytes, nullptr, 0), static_cast<int>(wide.size()));

  // A buffer one byte short gets nothing reported and nothing written beyond it.
  for (int room = 1; room < bytes; ++room) {
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(xkv::WideCharToMultiByte(kBig5, 0, wide.data(), static_cast<int>(wide.size()), buffer, room,
                                       nullptr, nullptr),
              0)
        << room;
    for (int i = room; i < static_cast<int>(sizeof buffer); ++i) ASSERT_EQ(buffer[i], '#') << room;
  }
  char16_t narrow[3];
  EXPECT_EQ(xkv::MultiByteToWideChar(kBig5, 0, big5.data(), bytes, narrow, 3), 0);

  // Zero-terminated sources count their terminator.
  char out[32];
  EXPECT_EQ(xkv::WideCharToMultiByte(kBig5, 0, wide.c_str(), -1, out, sizeof out, nullptr, nullptr), bytes + 1);
  EXPECT_STREQ(out, big5.c_str());
  char16_t back[32];
  EXPECT_EQ(xkv::MultiByteToWideChar(xkv::CP_ACP, 0, big5.c_str(), -1, back, 32), static_cast<int>(wide.size()) + 1);
  EXPECT_EQ(WideString(back), wide);
}

TEST_F(CodePageFixTest, DefaultCharacterIsReportedAcrossTheRuns) {
  InstallCodePageFix();
  int usedDefault = -1;
  char out[16];
  const WideString wide = u"\uA001\uAC00";  // an extended character, then one the code page lacks
  int n = xkv::WideCharToMultiByte(kBig5, 0, wide.data(), 2, out, sizeof out, "*", &usedDefault);
  EXPECT_EQ(AnsiString(out, n), Pair(0x81, 0x80) + "*");
  EXPECT_EQ(usedDefault, 1);
  n = xkv::WideCharToMultiByte(kBig5, 0, wide.data(), 1, out, sizeof out, "*", &usedDefault);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(usedDefault, 0);
}

}  // namespace
