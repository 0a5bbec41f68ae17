// Client condition and sort texts as the application server checks and rewrites them.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "platform/rtl/Exceptions.h"
#include "suite/appserver/SqlGuard.h"
#include "suite/appserver/SqlRewriter.h"

namespace fuzz {

int FuzzSqlText(const std::uint8_t* data, std::size_t size) {
  const xkv::AnsiString text = Text(data, size);
  for (int sqlType : {0, 1}) {
    try {
      suite::appserver::RewriteSql("SELECT * FROM ..VORMB WHERE " + text, sqlType);
    } catch (const xkv::Exception&) {
    }
  }
  try {
    suite::appserver::CheckWhereText(text);
  } catch (const xkv::Exception&) {
  }
  try {
    suite::appserver::CheckOrderText(text);
  } catch (const xkv::Exception&) {
  }
  return 0;
}

}  // namespace fuzz
