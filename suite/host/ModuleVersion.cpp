// The version resource of a module file, read from its ELF section headers.
#include "suite/host/ModuleVersion.h"

#include <elf.h>

#include <bit>
#include <cstring>
#include <fstream>

#include "platform/rtl/Exceptions.h"

namespace suite {
namespace {

constexpr char kVersionSection[] = ".xkv.version";

// The file, read piece by piece: only the headers and the one section are read.
class TElfImage {
public:
  explicit TElfImage(const std::string& path) : path_(path), in_(path, std::ios::binary | std::ios::ate) {
    if (!in_) throw xkv::Exception(path + " cannot be read");
    size_ = static_cast<uint64_t>(in_.tellg());
  }

  // A copy of the structure at Offset; raises when the file ends before it.
  template <typename T>
  T At(uint64_t Offset) {
    T value;
    std::memcpy(&value, Bytes(Offset, sizeof(T)).data(), sizeof(T));
    return value;
  }
  // Count bytes at Offset; raises when the file ends before them.
  std::string Bytes(uint64_t Offset, uint64_t Count) {
    if (Offset > size_ || Count > size_ - Offset) Fail("is cut short");
    std::string bytes(Count, '\0');
    in_.seekg(static_cast<std::streamoff>(Offset));
    if (!in_.read(bytes.data(), static_cast<std::streamsize>(Count))) Fail("cannot be read");
    return bytes;
  }
  [[noreturn]] void Fail(const std::string& why) const { throw xkv::Exception(path_ + " " + why); }

private:
  std::string path_;
  std::ifstream in_;
  uint64_t size_ = 0;
};

bool IsNativeElf64(TElfImage& image) {
  const std::string ident = image.Bytes(0, EI_NIDENT);
  const char nativeData = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  return ident.compare(0, SELFMAG, ELFMAG) == 0 && ident[EI_CLASS] == ELFCLASS64 && ident[EI_DATA] == nativeData;
}

// The bytes of the named section, or none.
std::string SectionBytes(TElfImage& image, const std::string& name) {
  const auto header = image.At<Elf64_Ehdr>(0);
  if (header.e_shentsize != sizeof(Elf64_Shdr)) image.Fail("has section headers of an unknown size");
  auto section = [&](uint64_t index) { return image.At<Elf64_Shdr>(header.e_shoff + index * sizeof(Elf64_Shdr)); };
  if (header.e_shstrndx >= header.e_shnum) image.Fail("has no section names");
  const Elf64_Shdr names = section(header.e_shstrndx);
  const std::string wanted = name + '\0';
  for (uint64_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr s = section(i);
    if (s.sh_name >= names.sh_size || names.sh_size - s.sh_name < wanted.size()) continue;
    if (image.Bytes(names.sh_offset + s.sh_name, wanted.size()) != wanted) continue;
    return s.sh_type == SHT_NOBITS ? std::string() : image.Bytes(s.sh_offset, s.sh_size);
  }
  return {};
}

}  // namespace

TVersionEntries ReadModuleVersion(const std::string& path) {
  TElfImage image(path);
  if (!IsNativeElf64(image)) image.Fail("is no 64-bit ELF module of this machine");
  const std::string bytes = SectionBytes(image, kVersionSection);
  TVersionEntries entries;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string text = bytes.substr(start, end - start);
    const size_t eq = text.find('=');
    if (eq != std::string::npos) entries.emplace_back(text.substr(0, eq), text.substr(eq + 1));
    start = end + 1;
  }
  if (entries.empty()) image.Fail("has no version resource");
  return entries;
}

}  // namespace suite
