// The installation's folders.
#include "suite/appserver/InstallFolders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Registry.h"

namespace suite {

namespace {

constexpr const char* kInstallationKey = "\\Software\\XKV\\Orkestel";

// A missing key and a blank value are treated alike: both raise, so callers never get an empty
// folder, which would turn their paths into relative ones.
xkv::AnsiString RegisteredFolder(const char* name) {
  xkv::TRegistry reg;
  reg.SetRootKey(xkv::HKEY_LOCAL_MACHINE);
  xkv::AnsiString folder = reg.OpenKeyReadOnly(kInstallationKey) ? xkv::Trim(reg.ReadString(name)) : "";
  if (folder.empty())
    throw xkv::EOleException(xkv::AnsiString("The installation names no ") + name + " (HKEY_LOCAL_MACHINE" +
                                 kInstallationKey + ")");
  return xkv::IncludeTrailingPathDelimiter(folder);
}

// The existing folder in its canonical form, '' when it does not exist.
std::filesystem::path Canonical(const std::filesystem::path& folder) {
  // The overloads with an error code do not throw when the folder is missing; the empty path they
  // lead to makes ConfinedPath refuse or skip the folder.
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(folder, error);
  return error || !std::filesystem::is_directory(canonical, error) ? std::filesystem::path() : canonical;
}

// Compares whole path components, so /srv/app2 is not inside /srv/app, as a comparison of text
// would have it. The folder counts as inside itself. Both paths must be canonical, or ".." would
// defeat the comparison.
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto mismatch = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return mismatch.first == folder.end();
}

}  // namespace

xkv::AnsiString ClientFolder() { return RegisteredFolder("ClientPath"); }

xkv::AnsiString ServerFolder() { return RegisteredFolder("ServerPath"); }

// Resolves the folder part of the path and not the file, so the name of a file yet to be created
// is accepted. The result is built from the resolved folder, so callers should use it instead of
// the path they gave.
xkv::AnsiString ConfinedPath(const xkv::AnsiString& path, const std::vector<xkv::AnsiString>& folders) {
  std::filesystem::path given(path);
  std::filesystem::path parent = Canonical(given.parent_path());
  std::filesystem::path name = given.filename();
  // The name is joined on after the check, so "." and ".." are refused here. A path that ends in a
  // delimiter has no name and is refused too.
  if (!parent.empty() && !name.empty() && name != "." && name != "..")
    for (const xkv::AnsiString& folder : folders) {
      std::filesystem::path root = Canonical(std::filesystem::path(folder));
      if (!root.empty() && Inside(parent, root)) return (parent / name).string();
    }
  throw xkv::EOleException("The path " + path + " is not inside the installation's folders");
}

}  // namespace suite
