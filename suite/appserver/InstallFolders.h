// The folders of the installation the host serves (the registry's ClientPath and ServerPath of
// HKLM\Software\XKV\Orkestel) and the confinement of paths that callers hand over to them.
#pragma once

#include <vector>

#include "platform/rtl/Types.h"

namespace suite {

// The folder with a trailing delimiter; raises EOleException when the registry names none.
xkv::AnsiString ClientFolder();
xkv::AnsiString ServerFolder();

// The path made absolute and normal when its folder exists and lies inside one of the folders;
// raises EOleException naming the path otherwise ("..", links and absolute paths cannot leave them).
xkv::AnsiString ConfinedPath(const xkv::AnsiString& path, const std::vector<xkv::AnsiString>& folders);

}  // namespace suite
