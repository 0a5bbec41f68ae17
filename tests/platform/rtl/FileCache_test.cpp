// Files parsed once: an unchanged file is not parsed again, every kind of change on disk between two
// reads is seen (also one of the same size within the same tick of the file system's clock, before
// and after the file has settled), and readers on many threads always get a whole content.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/rtl/FileCache.h"
#include "support/TempFolder.h"

using namespace xkv;

namespace {

TFileCache<std::string> NewCache() {
  return TFileCache<std::string>([](const AnsiString&, const std::string& bytes) { return bytes; });
}

// Writes the bytes into the existing file itself (same inode), as an editor saving in place does.
void WriteInPlace(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc) << bytes;
}

// Sets the file's modification time back to what it was: a change within the same clock tick.
void RestoreModified(const std::string& file, const struct stat& before) {
  timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

struct stat StatOf(const std::string& file) {
  struct stat st {};
  stat(file.c_str(), &st);
  return st;
}

}  // namespace

TEST(FileCache, AnUnchangedFileIsParsedOnce) {
  testsupport::TempFolder dir;
  const std::string file = dir.Write("a.ini", "A=1\r\n");
  auto cache = NewCache();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(*cache.Get(file), "A=1\r\n");
  EXPECT_EQ(cache.Parses(file), 1u);
  // Another variant of the same file is parsed on its own.
  EXPECT_EQ(*cache.Get(file, 950), "A=1\r\n");
  EXPECT_EQ(cache.Parses(file, 950), 1u);
  // A missing file reads as empty, and is parsed once as well.
  EXPECT_EQ(*cache.Get(dir / "missing.ini"), "");
  EXPECT_EQ(*cache.Get(dir / "missing.ini"), "");
  EXPECT_EQ(cache.Parses(dir / "missing.ini"), 1u);
}

TEST(FileCache, EveryChangeOnDiskBetweenTwoReadsIsSeen) {
  struct Case {
    const char* name;
    void (*change)(const std::string& file);
    const char* after;
  };
  const Case cases[] = {
      {"same size in place, same modification time",
       [](const std::string& f) {
         struct stat before = StatOf(f);
         WriteInPlace(f, "A=2\r\n");
         RestoreModified(f, before);
       },
       "A=2\r\n"},
      {"same size through a new file moved over it, same modification time",
       [](const std::string& f) {
         struct stat before = StatOf(f);
         std::ofstream(f + ".new", std::ios::binary) << "A=3\r\n";
         RestoreModified(f + ".new", before);
         std::rename((f + ".new").c_str(), f.c_str());
       },
       "A=3\r\n"},
      {"grown", [](const std::string& f) { WriteInPlace(f, "A=1\r\nB=2\r\n"); }, "A=1\r\nB=2\r\n"},
      {"shrunk", [](const std::string& f) { WriteInPlace(f, "A=\r\n"); }, "A=\r\n"},
      {"deleted", [](const std::string& f) { std::remove(f.c_str()); }, ""},
  };
  for (const Case& c : cases) {
    testsupport::TempFolder dir;
    const std::string file = dir.Write("a.ini", "A=1\r\n");
    auto cache = NewCache();
    ASSERT_EQ(*cache.Get(file), "A=1\r\n") << c.name;
    c.change(file);
    EXPECT_EQ(*cache.Get(file), c.after) << c.name;
  }
  testsupport::TempFolder dir;
  auto cache = NewCache();
  EXPECT_EQ(*cache.Get(dir / "late.ini"), "");
  dir.Write("late.ini", "A=1\r\n");
  EXPECT_EQ(*cache.Get(dir / "late.ini"), "A=1\r\n") << "created after the first read";
}

TEST(FileCache, ASettledFileChangedInPlaceWithItsOldTimeIsSeen) {
  testsupport::TempFolder dir;
  const std::string file = dir.Write("a.ini", "A=1\r\n");
  auto cache = NewCache();
  // Past the settling time the stamp alone decides whether the file is read again.
  const timespec settle{1, 100'000'000};
  nanosleep(&settle, nullptr);
  ASSERT_EQ(*cache.Get(file), "A=1\r\n");
  ASSERT_EQ(*cache.Get(file), "A=1\r\n");
  const size_t parses = cache.Parses(file);
  struct stat before = StatOf(file);
  WriteInPlace(file, "A=9\r\n");
  RestoreModified(file, before);
  EXPECT_EQ(*cache.Get(file), "A=9\r\n");
  EXPECT_EQ(cache.Parses(file), parses + 1);
}

TEST(FileCache, ReadersOnManyThreadsGetWholeContents) {
  testsupport::TempFolder dir;
  const std::string file = dir.Write("a.ini", "A=1\r\n");
  auto cache = NewCache();
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!done) {
        std::string text = *cache.Get(file);
        if (text != "A=1\r\n" && text != "A=2\r\n") ++torn;
      }
    });
  for (int i = 0; i < 200; ++i) {
    std::ofstream(file + ".new", std::ios::binary) << (i % 2 ? "A=1\r\n" : "A=2\r\n");
    std::rename((file + ".new").c_str(), file.c_str());
    if (i % 50 == 0) cache.Forget(file);
  }
  done = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(*cache.Get(file), "A=1\r\n");
}
