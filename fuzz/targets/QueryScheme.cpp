// Saved query schemes: an arbitrary scheme text restored on each page of the query dialog.
#include "framework/dialogs/QBEForm.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"

namespace fuzz {

int FuzzQueryScheme(const std::uint8_t* data, std::size_t size) {
  static vorn::TQBEForm* const form = xkv::New<vorn::TQBEForm>(nullptr);
  const xkv::AnsiString text = Text(data, size);
  for (int page = 0; page < 3; ++page) form->RestoreScheme(page, text);
  return 0;
}

}  // namespace fuzz
