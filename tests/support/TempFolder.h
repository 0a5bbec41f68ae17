// Test support: a fresh folder removed at the end of the test, and a registry file inside it that the
// registry of the process uses while the scope lives.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "xkvtest.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing "/".
  std::string Path() const { return path_ + "/"; }
  std::string operator/(const std::string& name) const { return Path() + name; }

  // Writes a file below the folder (creating its folders) and returns its full name.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = Path() + name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path() + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

private:
  std::string path_;
};

// Points XKV_REGISTRY at folder/registry.ini for the scope's life.
class RegistryScope {
public:
  explicit RegistryScope(const TempFolder& folder) : file_(folder / "registry.ini") {
    if (const char* old = getenv("XKV_REGISTRY")) old_ = old, hadOld_ = true;
    setenv("XKV_REGISTRY", file_.c_str(), 1);
  }
  ~RegistryScope() {
    if (hadOld_) setenv("XKV_REGISTRY", old_.c_str(), 1);
    else unsetenv("XKV_REGISTRY");
  }
  RegistryScope(const RegistryScope&) = delete;
  RegistryScope& operator=(const RegistryScope&) = delete;

  // Writes the Orkestel key with the given values (empty values are left out).
  void WriteOrkestelKey(const std::string& clientPath, const std::string& serverPath = {},
                        const std::string& profileType = {}) const {
    std::ofstream out(file_, std::ios::binary);
    out << "[HKEY_LOCAL_MACHINE\\Software\\XKV\\Orkestel]\n";
    if (!clientPath.empty()) out << "ClientPath=" << clientPath << "\n";
    if (!serverPath.empty()) out << "ServerPath=" << serverPath << "\n";
    if (!profileType.empty()) out << "ProfileType=" << profileType << "\n";
  }
  const std::string& File() const { return file_; }

private:
  std::string file_;
  std::string old_;
  bool hadOld_ = false;
};

}  // namespace testsupport
