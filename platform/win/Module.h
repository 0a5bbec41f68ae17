// Module and executable file names (the original's GetModuleFileName and ParamStr(0)).
#pragma once

#include "platform/rtl/Types.h"

namespace xkv {

// Full path of the shared object (or executable) that contains the given address.
AnsiString ModuleFileNameOf(const void* addressInModule);
// Full path of the running executable, and its folder with a trailing delimiter.
AnsiString ExecutableFileName();
AnsiString ExecutableDir();

}  // namespace xkv
