// Every saved input of every fuzz target fed to the target as the fuzzer fed it: its corpus
// (fuzz/corpus/<target>/) and each input that once made it crash, leak or run away
// (fuzz/regressions/<target>/). Run under the sanitizer build, this replays what scripts/fuzz found
// without clang.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "fuzz/FuzzTargets.h"

namespace {

class FuzzReplay : public ::testing::TestWithParam<fuzz::TFuzzTargetEntry> {};

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_P(FuzzReplay, EverySavedInputReturns) {
  const fuzz::TFuzzTargetEntry& target = GetParam();
  int replayed = 0;
  for (const char* kind : {"corpus", "regressions"}) {
    std::filesystem::path folder = std::filesystem::path(XKV_SOURCE_DIR) / "fuzz" / kind / target.Name;
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      // Named before it runs: a crash ends the program, and this line says which input did it.
      std::cout << "replaying " << entry.path().string() << "\n" << std::flush;
      std::string bytes = ReadAll(entry.path());
      EXPECT_EQ(target.Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0) << entry.path();
      ++replayed;
    }
  }
  EXPECT_EQ(target.Run(nullptr, 0), 0) << "the empty input";
  std::cout << target.Name << ": " << replayed << " saved inputs\n";
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(fuzz::kFuzzTargets),
                         [](const auto& info) { return std::string(info.param.Name); });
