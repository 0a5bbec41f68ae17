// The edition's rule for the host's interface version: accepts the number or shows one box and raises.
#pragma once

#include "platform/rtl/Types.h"

namespace vorn {

void AcceptHostVersion(xkv::Integer version);

}  // namespace vorn
