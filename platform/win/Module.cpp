// Module and executable file names, and the basic path splitting.
#include "platform/win/Module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace xkv {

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
  return AnsiString(buf, static_cast<size_t>(n));
}

AnsiString ExecutableDir() { return ExtractFilePath(ExecutableFileName()); }

AnsiString IncludeTrailingPathDelimiter(const AnsiString& path) {
  if (!path.empty() && path.back() == PathDelim) return path;
  return path + PathDelim;
}

AnsiString ExtractFilePath(const AnsiString& fileName) {
  size_t slash = fileName.rfind(PathDelim);
  return slash == AnsiString::npos ? AnsiString() : fileName.substr(0, slash + 1);
}

AnsiString ExtractFileName(const AnsiString& fileName) {
  size_t slash = fileName.rfind(PathDelim);
  return slash == AnsiString::npos ? fileName : fileName.substr(slash + 1);
}

AnsiString ExtractFileExt(const AnsiString& fileName) {
  AnsiString name = ExtractFileName(fileName);
  size_t dot = name.rfind('.');
  return dot == AnsiString::npos ? AnsiString() : name.substr(dot);
}

}  // namespace xkv
