// The GB/BIG5 translator plug-in, loaded by absolute path as its users load it: the characters change
// script and code page, and the caller-owned buffer protocol holds.
#include "suite/servers/lingvale/Lingvale.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

class LingvaleTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    handle_ = dlopen(XKV_BINARY_DIR "/Lingvale.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    toBig5_ = reinterpret_cast<LingvaleConvertFn>(dlsym(handle_, "GBtoBIG5"));
    toGB_ = reinterpret_cast<LingvaleConvertFn>(dlsym(handle_, "BIG5toGB"));
  }
  static void TearDownTestSuite() {
    if (handle_) dlclose(handle_);
  }
  // Length query, then the conversion into a buffer of exactly that size plus the terminator.
  static std::string Call(LingvaleConvertFn fn, const std::string& in) {
    int length = fn(in.data(), static_cast<int>(in.size()), nullptr, 0);
    EXPECT_GE(length, 0);
    std::string out(static_cast<size_t>(length) + 1, '#');
    EXPECT_EQ(fn(in.data(), static_cast<int>(in.size()), out.data(), length + 1), length);
    EXPECT_EQ(out[length], '\0');
    out.resize(length);
    return out;
  }
  static inline void* handle_ = nullptr;
  static inline LingvaleConvertFn toBig5_ = nullptr;
  static inline LingvaleConvertFn toGB_ = nullptr;
};

TEST_F(LingvaleTest, ExportsBothConversions) {
  ASSERT_NE(toBig5_, nullptr);
  ASSERT_NE(toGB_, nullptr);
}

TEST_F(LingvaleTest, ConvertsScriptAndCodePage) {
  struct Case {
    bool toBig5;
    std::string in, out;
  };
  const Case cases[] = {
      {true, "国家后来发展", "\xB0\xEA\xAE\x61\xAB\xE1\xA8\xD3\xB5\x6F\xAE\x69"},
      {true, "A\x80z", "A\xA3\xE1z"},                   // ASCII and the euro sign
      {true, "ぁ中", "?\xA4\xA4"},                      // BIG5 has no kana
      {true, "\xB0 1", "? 1"},                          // a lone lead byte keeps the ASCII after it
      {true, std::string("a\0b", 3), std::string("a\0b", 3)},
      {true, "", ""},
      {false, "\xAB\xE1\xA8\xD3\xB5\x6F\xAE\x69\xBB\x4F\xC6\x57", "后来发展台湾"},
      {false, "\xA3\xE1", "\x80"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Call(c.toBig5 ? toBig5_ : toGB_, c.in), c.out) << testing::PrintToString(c.in);
}

TEST_F(LingvaleTest, BufferProtocol) {
  const std::string gb = "国家";
  char small[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(toBig5_(gb.c_str(), -1, small, 4), 4);  // no room for the terminator: nothing written
  EXPECT_EQ(small[0], '\0');
  EXPECT_EQ(small[1], '#');
  char exact[5];
  EXPECT_EQ(toBig5_(gb.c_str(), -1, exact, 5), 4);
  EXPECT_STREQ(exact, "\xB0\xEA\xAE\x61");
  EXPECT_EQ(toBig5_(nullptr, 2, exact, 5), -1);
  EXPECT_EQ(toBig5_(gb.c_str(), -1, nullptr, 5), -1);
  EXPECT_EQ(toBig5_(gb.c_str(), -1, exact, -1), -1);
  EXPECT_EQ(toGB_(nullptr, 0, nullptr, 0), 0);
}

}  // namespace
