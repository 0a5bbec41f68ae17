// The workbench Manager's print job and sign-off page images over a demo installation: the document
// of the print program rendered from the demo database, the print-jobs folder, the workstation's
// format, real GIF and JPG pages, and paths confined to the installation's folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/host/Manager.h"
#include "suite/host/PageImages.h"
#include "support/TempFolder.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;
using xkv::VarArrayOf;
using xkv::Variant;

namespace {

// The constructor body runs after the members are initialised, so the Manager is given the path of
// DEMO.db before MakeDemoDatabase creates that file. Its callback appends every printed line to
// lines, which the tests compare word for word.
class HostJobsTest : public ::testing::Test {
protected:
  HostJobsTest() {
    std::filesystem::create_directories(folder / "server/");
    std::filesystem::create_directories(folder / "client/c_temp/DEMO/");
    registry.WriteOrkestelKey(folder / "client/", folder / "server/");
    hosttest::MakeDemoDatabase(file);
  }

  Variant Print(const Variant& keys, bool preview = false, const AnsiString& company = "DEMO") {
    // The first number of the third argument selects the job: 6 prints a document and 11 draws its
    // page images. The last argument is the slot for an object the job hands back, which a print
    // leaves unread.
    xkv::VariantArgs args{VarArrayOf({"U01", company, "VORR74", 0}), Variant(),
                          VarArrayOf({6, 0, VarArrayOf({preview, keys})}), 0, Variant()};
    return manager.Call("ExecWork", args);
  }
  Variant Images(const Variant& keys, int kind, const AnsiString& prefix, Variant& out) {
    xkv::VariantArgs args{VarArrayOf({"U01", "DEMO", "VORR74"}), Variant(),
                          VarArrayOf({11, 0, VarArrayOf({keys, kind, prefix, 96, "标准格式"})}), 0, Variant()};
    Variant answer = manager.Call("ExecWork", args);
    // The job object comes back through the last argument, so it can be read only after the call.
    // When the call throws, out keeps what it held.
    out = args[4];
    return answer;
  }
  std::vector<std::string> JobFiles() {
    std::vector<std::string> files;
    // The error_code overload turns a missing PrintJobs folder into an empty range instead of an
    // exception, so no folder counts as no jobs.
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(folder / "server/PrintJobs", error))
      files.push_back(e.path().filename().string());
    return files;
  }
  std::vector<std::string> ImageFiles() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder / "client/c_temp/DEMO"))
      files.push_back(e.path().filename().string());
    // directory_iterator yields names in no fixed order, so they are sorted before a test compares
    // the list.
    std::sort(files.begin(), files.end());
    return files;
  }

  // The order of these members matters: registry, file and manager are built from folder, and
  // destruction runs backwards, so the manager goes before the lines its callback writes to and
  // the folder goes last.
  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  AnsiString file = folder / "server/DEMO.db";
  std::vector<AnsiString> lines;
  Variant manager = Variant(xkv::DispatchPtr(
      std::make_shared<suite::TManager>(8000, file, [this](const AnsiString& l) { lines.push_back(l); })));
};

TEST_F(HostJobsTest, PrintJobWritesTheDocumentWithWhatTheJobWasGiven) {
  // The key joins the print program and the document type, so VORR74_Y4 sets the format for Y4
  // documents printed by VORR74.
  folder.Write("client/UserDef.ini", "[VoucherFormatDef]\r\nVORR74_Y4=简式格式\r\n");
  EXPECT_TRUE(Print(VarArrayOf({"Y4", "5101"}), true).AsBoolean());
  ASSERT_EQ(JobFiles().size(), 1u);
  std::string job = folder.Read("server/PrintJobs/" + JobFiles()[0]);
  for (const char* expected : {"print program: VORR74\n", "program: VORN74\n", "format: 简式格式\n", "output: preview\n",
                               "user: U01\n", "keys: Y4||5101\n", "MB019: 领料按部门分摊\n", "  MC001=Y4 MC002=5101 MC003=D01"})
    EXPECT_NE(job.find(xkv::AnsiToUtf8(expected)), std::string::npos) << xkv::AnsiToUtf8(expected) << "\n" << job;
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "print VORR74 Y4||5101 preview " + folder / "server/PrintJobs/" + JobFiles()[0]);

  // The same Manager prints again after the file is gone, so the format has to be looked up for
  // each job and not kept from the first one.
  std::filesystem::remove(folder / "client/UserDef.ini");  // no format chosen on this workstation
  EXPECT_TRUE(Print(VarArrayOf({"Y4", "5102"})).AsBoolean());
  EXPECT_EQ(JobFiles().size(), 2u);
  // The two files come in no fixed order, so both are searched together. The first job holds a
  // named format and "output: preview", so these two lines can only come from the second.
  std::string other = folder.Read("server/PrintJobs/" + JobFiles()[0]) + folder.Read("server/PrintJobs/" + JobFiles()[1]);
  EXPECT_NE(other.find("format: <New>\n"), std::string::npos);
  EXPECT_NE(other.find("output: print\n"), std::string::npos);
}

TEST_F(HostJobsTest, PrintJobOfADocumentThatCannotBePrintedAnswersFalse) {
  struct Case {
    Variant keys;
    const char* company;
  };
  // In order: an unknown number, a company without this document, a missing second key, a quote
  // inside a key and no keys at all. Each answers False instead of throwing, writes no job and
  // still prints one line.
  const Case cases[] = {{VarArrayOf({"Y4", "9999"}), "DEMO"},
                        {VarArrayOf({"Y4", "5101"}), "DEMO2"},  // another company's document
                        {VarArrayOf({"Y4"}), "DEMO"},
                        {VarArrayOf({"Y4", "5101' OR '1'='1"}), "DEMO"},
                        {Variant(), "DEMO"}};
  for (const Case& c : cases) EXPECT_FALSE(Print(c.keys, false, c.company).AsBoolean());
  EXPECT_TRUE(JobFiles().empty());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "print VORR74 Y4||9999 refused: The document Y4||9999 of VORN74 does not exist");
}

TEST_F(HostJobsTest, SignOffImagesAreRealPagesNamedAfterThePrefix) {
  Variant job;
  Images(VarArrayOf({"Y4", "5101"}), suite::kGifImages, folder / "client/c_temp/DEMO/Y4-5101", job);
  ASSERT_EQ(ImageFiles(), (std::vector<std::string>{"Y4-5101_P01.GIF"}));
  EXPECT_EQ(folder.Read("client/c_temp/DEMO/Y4-5101_P01.GIF").substr(0, 4), "GIF8");
  // Files is read after Quit on purpose: the job object must still name its pages once the caller
  // has ended it.
  job.Call("Quit", {0});
  EXPECT_EQ(job.Get("Files"), VarArrayOf({folder / "client/c_temp/DEMO/Y4-5101_P01.GIF"}));

  // A prefix may also lie in the server folder, and each image kind brings its own file ending and
  // leading bytes.
  Images(VarArrayOf({"Y4", "5102"}), suite::kJpgImages, folder / "server/Y4-5102", job);
  EXPECT_EQ(folder.Read("server/Y4-5102_P01.JPG").substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_EQ(lines.back(), "images VORN74 1 " + folder / "server/Y4-5102");
}

TEST_F(HostJobsTest, PagesHoldTheirShareOfLines) {
  // Two full pages and five lines over make three pages; at forty lines a page, 85 lines split
  // into 40, 40 and 5.
  std::vector<AnsiString> text(2 * suite::kPageLines + 5, "MB001: Y4 分录");
  std::vector<std::string> gifs = suite::DrawPages(text, suite::kGifImages, 96);
  ASSERT_EQ(gifs.size(), 3u);
  EXPECT_EQ(suite::DrawPages({}, suite::kJpgImages, 96).size(), 1u);  // an empty document is one blank page
  EXPECT_LT(gifs[2].size(), gifs[0].size());                          // five lines against forty
}

TEST_F(HostJobsTest, ImagePathsOutsideTheInstallationAreRefusedAndNothingIsWritten) {
  testsupport::TempFolder elsewhere;
  // The second prefix climbs from DEMO over c_temp and client to the root of the installation,
  // hence the check for escaped_P01.GIF below. The third would resolve to a place inside DEMO and
  // is refused all the same. The last two lack a file name and a folder.
  const AnsiString refused[] = {elsewhere / "Y4-5101",
                                folder / "client/c_temp/DEMO/../../../escaped",
                                folder / "client/c_temp/DEMO/Y4/../5101",  // a key with "/" names no folder
                                folder / "client/c_temp/DEMO/",
                                "Y4-5101"};
  for (const AnsiString& prefix : refused) {
    Variant job;
    EXPECT_THROW(Images(VarArrayOf({"Y4", "5101"}), suite::kGifImages, prefix, job), xkv::EOleException) << prefix;
  }
  // With a good prefix, an unknown document or image kind still throws, whereas a print job of an
  // unknown document answers False.
  Variant job;
  EXPECT_THROW(Images(VarArrayOf({"Y4", "9999"}), suite::kGifImages, folder / "client/c_temp/DEMO/Y4-9999", job),
               xkv::EOleException);
  EXPECT_THROW(Images(VarArrayOf({"Y4", "5101"}), 3, folder / "client/c_temp/DEMO/Y4-5101", job), xkv::EOleException);
  EXPECT_TRUE(ImageFiles().empty());
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
  EXPECT_FALSE(std::filesystem::exists(folder / "escaped_P01.GIF"));
}

}  // namespace
