// Module and executable file names.
#include "platform/win/Module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/rtl/SysUtils.h"

namespace xkv {

// Finds paths through the dynamic loader and /proc, returning an empty string when the lookup
// fails; a module path that realpath cannot resolve is returned as the loader reports it.
AnsiString ModuleFileNameOf(const void* addressInModule) {
  Dl_info info{};
  if (!dladdr(addressInModule, &info) || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved)) return resolved;
  return info.dli_fname;
}

AnsiString ExecutableFileName() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  // readlink adds no terminator, so the length is passed.
  return AnsiString(buf, static_cast<size_t>(n));
}

AnsiString ExecutableDir() { return ExtractFilePath(ExecutableFileName()); }

}  // namespace xkv
