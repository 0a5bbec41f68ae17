// The silent abort.
#include "platform/rtl/Exceptions.h"

namespace xkv {

void Abort() { throw EAbort("Operation aborted"); }

}  // namespace xkv
