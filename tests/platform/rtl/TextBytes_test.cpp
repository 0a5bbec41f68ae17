// Cutting texts of the process code page to a byte count.
#include "platform/rtl/TextBytes.h"

#include <gtest/gtest.h>

namespace xkv {
namespace {

TEST(TextBytes, CuttingToBytesNeverSplitsADoubleByteCharacter) {
  struct Case {
    const char* Text;
    size_t Bytes;
    const char* Cut;
  };
  for (const Case& c : {Case{"A汉汉", 4, "A汉"}, Case{"A汉汉", 5, "A汉汉"}, Case{"汉汉", 3, "汉"},
                        Case{"汉", 1, ""}, Case{"abc", 2, "ab"}, Case{"ab", 9, "ab"}, Case{"\x81", 1, "\x81"}})
    EXPECT_EQ(CutToBytes(c.Text, c.Bytes), c.Cut) << c.Text << " " << c.Bytes;
}

}  // namespace
}  // namespace xkv
