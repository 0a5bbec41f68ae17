// The version resource of the built module and of files that carry none or are no module.
#include "suite/host/ModuleVersion.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/rtl/Exceptions.h"
#include "support/TempFolder.h"

namespace {

const suite::TVersionEntries kEditionVersion =
    XKV_EDITION >= 9 ? suite::TVersionEntries{{"FileVersion", "9.0.0.0"}, {"ProductVersion", "9.0"}, {"InternalName", "VORN74C"}}
                     : suite::TVersionEntries{{"FileVersion", "8.0.6.0"}, {"ProductVersion", "8.0"}, {"InternalName", "VORN74C"}};

// The first bytes of a file.
std::string ReadHead(const std::string& path, size_t count) {
  std::string bytes(count, '\0');
  std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(count));
  return bytes;
}

// The message ReadModuleVersion raises for the file, or "" when it reads it.
std::string Refusal(const std::string& path) {
  try {
    suite::ReadModuleVersion(path);
    return "";
  } catch (const xkv::Exception& e) {
    return e.Message();
  }
}

}  // namespace

TEST(ModuleVersion, TheModuleCarriesItsEditionsVersions) {
  EXPECT_EQ(suite::ReadModuleVersion(XKV_MODULE_PATH), kEditionVersion);
}

TEST(ModuleVersion, FilesWithoutAReadableResourceAreRefusedByName) {
  testsupport::TempFolder folder;
  const std::string head = ReadHead(XKV_MODULE_PATH, 4096);  // the ELF header, not the section headers
  std::string bigEndian = head;
  bigEndian[5] = 2;  // EI_DATA: ELFDATA2MSB
  const struct {
    std::string file;
    const char* why;
  } cases[] = {
      {folder / "missing.so", "cannot be read"},
      {folder.Write("text.so", "not a module at all"), "is no 64-bit ELF module of this machine"},
      {folder.Write("short.so", "\x7f" "ELF"), "is cut short"},
      {folder.Write("big.so", bigEndian), "is no 64-bit ELF module of this machine"},
      {folder.Write("cut.so", head), "is cut short"},
      {XKV_DEMODOC_MODULE_PATH, "has no version resource"},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.file), c.file + " " + c.why);
}
