// Files parsed once: stamps, reading the bytes with the stamp of what was read, and the rule that
// trusts a stamp only for a file that had stayed unchanged for a second when it was read.
#include "platform/rtl/FileCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace xkv {
namespace {

// A file changed this recently may change again within the same tick of the file system's clock.
constexpr std::int64_t kSettleNs = 1'000'000'000;

std::int64_t Nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

TFileStamp StampOf(const struct stat& st) {
  return {true,
          static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),
          Nanoseconds(st.st_mtim),
          Nanoseconds(st.st_ctim)};
}

// The file's bytes and the stamp of the file they came from; no bytes when it cannot be read.
std::string ReadBytes(const AnsiString& fileName, TFileStamp& stamp) {
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    stamp = FileStampOf(fileName);
    return {};
  }
  struct stat st {};
  stamp = fstat(fd, &st) == 0 ? StampOf(st) : FileStampOf(fileName);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) bytes.clear();
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace

TFileStamp FileStampOf(const AnsiString& fileName) {
  struct stat st {};
  return ::stat(fileName.c_str(), &st) == 0 ? StampOf(st) : TFileStamp{};
}

bool TFileCacheCore::Settled(const TEntry& entry) {
  const TFileStamp& s = entry.Stamp;
  return !s.Exists || std::max(s.ModifiedNs, s.ChangedNs) < entry.ReadNs - kSettleNs;
}

void TFileCacheCore::Load(TEntry& entry, const AnsiString& fileName) {
  entry.ReadNs = NowNs();
  std::string bytes = ReadBytes(fileName, entry.Stamp);
  if (entry.Value && bytes == entry.Bytes) return;
  entry.Value = parse_(fileName, bytes);
  entry.Bytes = std::move(bytes);
  ++entry.Parses;
}

std::shared_ptr<const void> TFileCacheCore::Get(const AnsiString& fileName, unsigned variant) {
  std::lock_guard<std::mutex> lock(mutex_);
  TEntry& entry = entries_[{fileName, variant}];
  if (!entry.Value || !Settled(entry) || FileStampOf(fileName) != entry.Stamp) Load(entry, fileName);
  return entry.Value;
}

void TFileCacheCore::Forget(const AnsiString& fileName) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = entries_.lower_bound({fileName, 0}); it != entries_.end() && it->first.first == fileName; ++it) {
    it->second.Value.reset();
    it->second.Bytes.clear();
  }
}

size_t TFileCacheCore::Parses(const AnsiString& fileName, unsigned variant) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find({fileName, variant});
  return it == entries_.end() ? 0 : it->second.Parses;
}

}  // namespace xkv
