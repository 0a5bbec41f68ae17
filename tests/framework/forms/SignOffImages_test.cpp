// Page images of a document sent for sign-off, rendered by the workbench over a demo installation:
// the image prefix stays inside the image folder whatever the key values hold, only the document's
// own images are replaced, gathered and deleted, and the sizes list adds up to the bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "framework/forms/SignOffImages.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/SysUtils.h"
#include "suite/host/Manager.h"
#include "support/TempFolder.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;
using xkv::Variant;

namespace {

// Members are built in declaration order before the constructor body runs, so registry and manager
// can use the folder, and the folder goes last on destruction. The database file is created in the
// body, after the manager has been given its path.
class SignOffImagesTest : public ::testing::Test {
protected:
  SignOffImagesTest() {
    std::filesystem::create_directories(folder / "server/");
    std::filesystem::create_directories(folder / "client/");
    registry.WriteOrkestelKey(folder / "client/", folder / "server/");
    hosttest::MakeDemoDatabase(folder / "server/DEMO.db");
  }
  vorn::TSignOffImageJob Job(const AnsiString& keyText, bool jpg = false) {
    return {manager, "U01", "DEMO", "VORR74", keyText, 2, "标准格式", folder / "client", jpg};
  }
  AnsiString ImageFolder() const { return folder / "client/c_temp/DEMO/"; }
  // A directory iterator gives no fixed order, so the names are sorted before they are compared.
  // It raises when the folder does not exist, so call this only after a job has run or the folder
  // has been made.
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(std::string(ImageFolder())))
      files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
  }

  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  Variant manager = Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000, folder / "server/DEMO.db")));
};

TEST(SignOffImagePrefixTest, KeysJoinWithDashesAndNeverNameAnotherFolder) {
  // Each dot, slash and backslash becomes one underscore, a star becomes a blank, and the "||"
  // between keys becomes one dash. So "../..||x" gives five underscores for its first key, then
  // "-x".
  const std::pair<const char*, const char*> cases[] = {
      {"Y4||5101", "Y4-5101"},  {"A*||1", "A -1"},        {"../..||x", "_____-x"},
      {"a/b||c\\d", "a_b-c_d"}, {"..||/etc/passwd", "__-_etc_passwd"}};
  for (const auto& [keys, prefix] : cases) {
    AnsiString made = vorn::SignOffImagePrefix(keys);
    EXPECT_EQ(made, prefix) << keys;
    EXPECT_EQ(made.find('/'), AnsiString::npos);
    EXPECT_EQ(made.find(".."), AnsiString::npos);
  }
}

TEST_F(SignOffImagesTest, ImagesAreRenderedGatheredWithTheirSizesAndDeleted) {
  // Both passes use the same document. The second can count on an empty folder because the first
  // ended by deleting what it gathered.
  for (bool jpg : {false, true}) {
    vorn::TSignOffImageSpec spec = vorn::MakeSignOffImages(Job("Y4||5101", jpg));
    EXPECT_EQ(spec.Folder, ImageFolder());
    EXPECT_EQ(spec.Prefix, "Y4-5101");
    ASSERT_FALSE(Files().empty());
    std::string stream;
    AnsiString sizes;
    // The third argument asks for the image files to be deleted once they are in the stream, which
    // the last check of the loop confirms.
    vorn::CollectSignOffImages(spec, sizes, true, stream);
    std::vector<AnsiString> parts = vorn::SplitNonEmpty(sizes, ";");
    ASSERT_FALSE(parts.empty());
    long sum = 0;
    for (const AnsiString& p : parts) sum += xkv::StrToInt(p);
    // The sizes are what lets a reader cut the joined stream back into pages, so they must add up
    // to its length exactly.
    EXPECT_EQ(sum, static_cast<long>(stream.size())) << sizes;
    // A JPEG file starts with the bytes FF D8 FF and a GIF file with its name, so three bytes tell
    // which format was really written.
    EXPECT_EQ(stream.substr(0, 3), jpg ? std::string("\xFF\xD8\xFF") : std::string("GIF"));
    EXPECT_EQ(xkv::VarByteArrayBytes(vorn::StreamToByteArray(stream)), stream);
    EXPECT_TRUE(Files().empty()) << "the gathered images are deleted";
  }
}

TEST_F(SignOffImagesTest, OnlyTheDocumentsOwnImagesAreReplacedAndGathered) {
  // The fixture makes only the client folder, and files have to be planted here before the first
  // job runs.
  std::filesystem::create_directories(std::string(ImageFolder()));
  // Another document whose key starts like this one's, another kind of image and a look-alike.
  for (const char* other : {"Y4-51010_P01.GIF", "Y4-5101_P01.JPG", "Y4-5101_Pxx.GIF", "Y4-5101-2_P01.GIF"})
    folder.Write("client/c_temp/DEMO/" + std::string(other), "other");
  folder.Write("client/c_temp/DEMO/Y4-5101_P07.GIF", "stale page of this document");
  vorn::TSignOffImageSpec spec = vorn::MakeSignOffImages(Job("Y4||5101"));
  std::vector<AnsiString> own = vorn::SignOffImageFiles(spec);
  ASSERT_FALSE(own.empty());
  // Ten characters reach just past the page mark: a file of key 5101 has "_" in eighth place,
  // where one of key 51010 has "0". The last "0" admits pages 01 to 09.
  for (const AnsiString& f : own) EXPECT_EQ(xkv::ExtractFileName(f).substr(0, 10), "Y4-5101_P0");
  EXPECT_FALSE(xkv::FileExists(ImageFolder() + "Y4-5101_P07.GIF")) << "the old images of the document go first";
  std::string stream;
  AnsiString sizes;
  vorn::CollectSignOffImages(spec, sizes, true, stream);
  // The four planted files are all that is left, in byte order: "-" sorts before "0", and "0"
  // before "_".
  EXPECT_EQ(Files(), (std::vector<std::string>{"Y4-5101-2_P01.GIF", "Y4-51010_P01.GIF", "Y4-5101_P01.JPG",
                                               "Y4-5101_Pxx.GIF"}));
}

TEST_F(SignOffImagesTest, AKeyWithPathCharactersStaysInTheImageFolder) {
  std::filesystem::create_directories(folder / "server/x/");
  folder.Write("server/x_P01.GIF", "not the document's");
  try {
    vorn::MakeSignOffImages(Job("../../server/x||5101"));
  } catch (const xkv::Exception&) {
    // The host knows no such document; what matters is where anything was looked for.
  }
  EXPECT_TRUE(xkv::FileExists(folder / "server/x_P01.GIF"));
  // The whole temporary tree is walked, not just the image folder, so a page written anywhere else
  // in it is noticed. The planted file is the one exception.
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder.Path())) {
    if (e.is_regular_file() && e.path().extension() == ".GIF" && e.path().filename() != "x_P01.GIF") {
      EXPECT_EQ(AnsiString(e.path().parent_path().string()) + "/", ImageFolder()) << e.path();
    }
  }
}

TEST(SignOffStreamTest, FilesAreAppendedInOrderAndAMissingOneRaises) {
  testsupport::TempFolder folder;
  // The length 2 is given because a plain literal would end at its zero byte; the stream has to
  // carry binary content unchanged.
  std::vector<AnsiString> names = {folder.Write("a.GIF", "abc"), folder.Write("b.GIF", std::string("\0\1", 2))};
  std::string stream = "left over";
  AnsiString sizes;
  vorn::AppendFilesToStream(names, stream, sizes);
  // The text "left over" is gone, so the stream is started afresh, not extended.
  EXPECT_EQ(stream, std::string("abc\0\1", 5));
  EXPECT_EQ(sizes, "3;2");
  names.push_back(folder / "missing.GIF");
  // A missing page raises an exception, so a caller does not get a shorter document without being
  // told.
  EXPECT_THROW(vorn::AppendFilesToStream(names, stream, sizes), xkv::Exception);
}

}  // namespace
