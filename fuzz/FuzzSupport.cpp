// The fuzz targets' temporary folder, one per process.
#include "fuzz/FuzzSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fuzz {
namespace {

// Makes a uniquely named folder when constructed and deletes it with its contents when destroyed.
// WriteInput holds the one instance in a local static, so the folder appears at the first write
// and goes at normal exit.
class TempFolder {
public:
  TempFolder() {
    // mkdtemp replaces the six X in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "xkv-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

private:
  std::filesystem::path path_;
};

}  // namespace

std::string WriteInput(const std::string& name, const std::string& bytes) {
  static TempFolder folder;
  std::string path = (folder.Path() / name).string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::pair<std::string, std::string> SplitAtZero(const std::string& bytes) {
  size_t zero = bytes.find('\0');
  if (zero == std::string::npos) return {bytes, {}};
  // The bytes a, 0, b, 0, c give "a" and the three bytes b, 0, c: later zeros stay in the second
  // part.
  return {bytes.substr(0, zero), bytes.substr(zero + 1)};
}

}  // namespace fuzz
