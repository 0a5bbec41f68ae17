// Files parsed once and served from memory while they stay unchanged. An entry keeps a file's bytes,
// what was made of them and the file's stamp (device, inode, size, modification and change times in
// nanoseconds); every use compares the stamp with the file's own, so a change by any program is seen
// at once. The file system stamps times from a clock that moves in ticks, so a file changed less than
// a second before it was read may change again without a new stamp: its bytes are read again on use
// and compared, until it has stayed unchanged for a second. Safe to use from many threads.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/rtl/Types.h"

namespace xkv {

// What the file system tells of a file; Exists false when it cannot be asked (no such file).
struct TFileStamp {
  bool Exists = false;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  std::int64_t ModifiedNs = 0;
  std::int64_t ChangedNs = 0;
  bool operator==(const TFileStamp&) const = default;
};

TFileStamp FileStampOf(const AnsiString& fileName);

class TFileCacheCore {
public:
  // Makes a file's content from its bytes (empty when the file is missing or unreadable).
  using TParse = std::function<std::shared_ptr<const void>(const AnsiString& fileName, const std::string& bytes)>;

  explicit TFileCacheCore(TParse parse) : parse_(std::move(parse)) {}
  // The content of the file as it is now; variant tells apart contents made under other conditions
  // (a code page) from the same file.
  std::shared_ptr<const void> Get(const AnsiString& fileName, unsigned variant);
  // Drops what is kept of the file (after the file was written).
  void Forget(const AnsiString& fileName);
  // How often the file's bytes were parsed since the process started.
  size_t Parses(const AnsiString& fileName, unsigned variant) const;

private:
  struct TEntry {
    TFileStamp Stamp;
    std::int64_t ReadNs = 0;  // when the bytes were read
    std::string Bytes;
    std::shared_ptr<const void> Value;
    size_t Parses = 0;
  };
  void Load(TEntry& entry, const AnsiString& fileName);
  static bool Settled(const TEntry& entry);

  TParse parse_;
  mutable std::mutex mutex_;
  std::map<std::pair<AnsiString, unsigned>, TEntry> entries_;
};

template <class T>
class TFileCache {
public:
  explicit TFileCache(std::function<T(const AnsiString& fileName, const std::string& bytes)> parse)
      : core_([parse = std::move(parse)](const AnsiString& fileName, const std::string& bytes)
                  -> std::shared_ptr<const void> { return std::make_shared<const T>(parse(fileName, bytes)); }) {}

  std::shared_ptr<const T> Get(const AnsiString& fileName, unsigned variant = 0) {
    return std::static_pointer_cast<const T>(core_.Get(fileName, variant));
  }
  void Forget(const AnsiString& fileName) { core_.Forget(fileName); }
  size_t Parses(const AnsiString& fileName, unsigned variant = 0) const { return core_.Parses(fileName, variant); }

private:
  TFileCacheCore core_;
};

}  // namespace xkv
