// The code-table file "Language": loaded from arbitrary bytes, then used both ways on a mixed text.
#include "framework/services/CodeTables.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "platform/rtl/Exceptions.h"

namespace fuzz {

int FuzzCodeTable(const std::uint8_t* data, std::size_t size) {
  std::string bytes = Text(data, size);
  try {
    vorn::LoadLanguageTableFile(WriteInput("Language", bytes));
    std::string sample = bytes.substr(0, 64) + "\xb0\xa1\xa4\x40 abc \xff";
    vorn::GBToBig5Text(sample);
    vorn::Big5ToGBText(sample);
  } catch (const xkv::Exception&) {
  }
  vorn::ReleaseLanguageTable();
  return 0;
}

}  // namespace fuzz
