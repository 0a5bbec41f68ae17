// SysUtils: paths, files, folders and the environment.
#include "platform/rtl/SysUtils.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/Exceptions.h"

namespace xkv {

// ======================================================================== paths

AnsiString IncludeTrailingPathDelimiter(const AnsiString& path) {
  if (!path.empty() && path.back() == PathDelim) return path;
  return path + PathDelim;
}

AnsiString ExtractFilePath(const AnsiString& fileName) {
  size_t slash = fileName.rfind(PathDelim);
  // Keeps the delimiter, so this result followed by ExtractFileName gives the full name again.
  return slash == AnsiString::npos ? AnsiString() : fileName.substr(0, slash + 1);
}

AnsiString ExtractFileName(const AnsiString& fileName) {
  size_t slash = fileName.rfind(PathDelim);
  return slash == AnsiString::npos ? fileName : fileName.substr(slash + 1);
}

AnsiString ExtractFileExt(const AnsiString& fileName) {
  // Taking the name first keeps a dot in a folder from counting: "/a.b/c" has no extension. The
  // result includes the dot.
  AnsiString name = ExtractFileName(fileName);
  size_t dot = name.rfind('.');
  return dot == AnsiString::npos ? AnsiString() : name.substr(dot);
}

// ======================================================================== files and environment

bool FileExists(const AnsiString& fileName) {
  struct stat st {};
  return !fileName.empty() && stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const AnsiString& dir) {
  struct stat st {};
  return !dir.empty() && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const AnsiString& dir) { return !dir.empty() && mkdir(dir.c_str(), 0777) == 0; }

bool ForceDirectories(const AnsiString& dir) {
  AnsiString path = dir;
  while (path.size() > 1 && path.back() == PathDelim) path.pop_back();
  if (path.empty()) throw EInOutError("Unable to create directory", ENOENT);
  if (DirectoryExists(path)) return true;
  size_t slash = path.rfind(PathDelim);
  // Creates the parents first, one level per call, until a folder exists or no parent is left to
  // name; slash > 0 stops before the root.
  if (slash != AnsiString::npos && slash > 0 && !ForceDirectories(path.substr(0, slash))) return false;
  // The second test covers a folder that another process created in the meantime, which makes
  // CreateDir fail.
  return CreateDir(path) || DirectoryExists(path);
}

bool DeleteFile(const AnsiString& fileName) { return unlink(fileName.c_str()) == 0; }

bool AppendTextLine(const AnsiString& fileName, const AnsiString& line) {
  std::FILE* f = std::fopen(fileName.c_str(), "ab");
  if (!f) return false;
  AnsiString text = line + "\r\n";
  bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Closing writes out the buffer, so a full disk may show only here. fclose stands first so that
  // the file is closed even after a short write.
  return std::fclose(f) == 0 && written;
}

AnsiString GetEnvironmentVariable(const AnsiString& name) {
  const char* v = std::getenv(name.c_str());
  // An unset variable gives the same empty text as an empty one.
  return v ? v : "";
}

AnsiString GetTempPath() {
  AnsiString dir = GetEnvironmentVariable("TMPDIR");
  return IncludeTrailingPathDelimiter(dir.empty() ? AnsiString("/tmp") : dir);
}

AnsiString GetUserName() {
  passwd entry{};
  passwd* found = nullptr;
  char buf[4096];
  // A successful call may still find no entry, hence the test of found. The name lies in buf and
  // is copied into the result before buf goes away.
  if (getpwuid_r(geteuid(), &entry, buf, sizeof buf, &found) == 0 && found && found->pw_name)
    return found->pw_name;
  return GetEnvironmentVariable("USER");
}

}  // namespace xkv
