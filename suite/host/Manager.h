// The host's automation object "VantorWorkCenter.Manager" as the workbench offers it to the module.
#pragma once

#include "platform/com/Dispatch.h"

namespace suite {

class TManager : public xkv::TAutoObject {
public:
  explicit TManager(xkv::Integer dependencyVersion);

private:
  xkv::Integer dependencyVersion_;
};

}  // namespace suite
