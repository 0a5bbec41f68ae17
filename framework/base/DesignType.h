// Which installation a converter or a language controller takes its settings from.
#pragma once

#include "platform/rtl/Types.h"

namespace vorn {

enum TDesignType : xkv::Byte { dtClient, dtServer };

}  // namespace vorn
