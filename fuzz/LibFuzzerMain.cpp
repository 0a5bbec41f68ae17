// libFuzzer's entry of one fuzz target; the build names the target's function in XKV_FUZZ_TARGET.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::XKV_FUZZ_TARGET(data, size);
}
