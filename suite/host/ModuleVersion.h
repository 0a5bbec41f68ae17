// Reads the version resource of a module file: the NUL-terminated "Key=Value" texts of its ELF
// section ".xkv.version" (file version, product version, ...), as the workbench's `about` prints them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace suite {

using TVersionEntries = std::vector<std::pair<std::string, std::string>>;

// The entries in the order the module stores them. Raises xkv::Exception naming the file when it
// cannot be read, is no 64-bit ELF file of this machine's byte order, is cut short, or has no
// version resource.
TVersionEntries ReadModuleVersion(const std::string& path);

}  // namespace suite
