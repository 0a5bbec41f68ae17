// The suite's document vault "DocvaultC.VaultClass1", loaded as a plug-in through the registry file
// over a fresh demo database and vault folder: checkouts copy the kept file into the user's own copy
// folder (and nowhere else), refusals answer negative numbers and copy nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/com/ComObj.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/SqlDatabase.h"
#include "support/TempFolder.h"

using namespace xkv;
using suite::appserver::TSqlDatabase;

namespace {

constexpr const char* kProgId = "DocvaultC.VaultClass1";

class DocvaultTest : public ::testing::Test {
protected:
  void SetUp() override {
    TSqlDatabase demo(folder / "DEMO.db", TSqlDatabase::dmReadWrite);
    demo.ExecuteFile(XKV_SOURCE_DIR "/suite/demo/schema.sql");
    demo.ExecuteFile(XKV_SOURCE_DIR "/suite/demo/seed.sql");
    demo.Execute("INSERT INTO CMSMV VALUES ('5901', 'DOC-0009', '1', 'gone.txt', ''), "
                 "('5902', 'DOC-0010', '1', '../registry.ini', '')");
    folder.Write("vault/DOC-0001-1.txt", "first edition");
    folder.Write("vault/DOC-0001-2.txt", "second edition");
    folder.Write("vault/DOC-0002-1.txt", "finished goods");
    std::ofstream(registry.File()) << "[HKEY_CLASSES_ROOT\\DocvaultC.VaultClass1]\nLibrary=" XKV_BINARY_DIR
                                      "/DocvaultC.so\nDatabase=DEMO.db\nVaultFolder=vault\nCopyFolder=copies\n";
    RegisterComServer(kProgId, nullptr);
    vault = CreateOleObjectV(kProgId);
  }
  // CheckOut's answer; its Out lands in out.
  int CheckOut(const AnsiString& user, const AnsiString& document, const AnsiString& version = {},
               const AnsiString& mode = "R") {
    VariantArgs args{VarArrayOf({user, mode, document, version, ""}), Variant()};
    int answer = vault.Invoke("CheckOut", ikMethod, args).AsInteger();
    out = args[1];
    return answer;
  }
  std::string Copies() {
    std::string names;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder / "copies", ec))
      names += std::filesystem::relative(e.path(), folder / "copies").string() + " ";
    return names;
  }

  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  Variant vault, out;
};

TEST_F(DocvaultTest, ACheckOutCopiesTheKeptFileIntoTheUsersCopyFolder) {
  AnsiString u01 = vault.Call("CopyFolder", {"U01"}).AsString();
  EXPECT_EQ(u01, folder / "copies/U01/");

  ASSERT_EQ(CheckOut("U01", "DOC-0001"), 0) << "the highest version";
  ASSERT_TRUE(out.IsArray());
  EXPECT_EQ(out[0].AsString(), u01 + "DOC-0001-2.txt");
  EXPECT_EQ(folder.Read("copies/U01/DOC-0001-2.txt"), "second edition");
  struct stat st {};
  ASSERT_EQ(stat(out[0].AsString().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the owner's, never executable";

  ASSERT_EQ(CheckOut("U01", "DOC-0001", "1"), 0);
  EXPECT_EQ(folder.Read("copies/U01/DOC-0001-1.txt"), "first edition");

  // A copy changed or replaced by a link is written anew, and the link's target is left alone.
  folder.Write("copies/U01/DOC-0001-1.txt", "scribbled");
  folder.Write("elsewhere.txt", "keep me");
  std::filesystem::remove(folder / "copies/U01/DOC-0001-2.txt");
  std::filesystem::create_symlink(folder / "elsewhere.txt", folder / "copies/U01/DOC-0001-2.txt");
  ASSERT_EQ(CheckOut("U01", "DOC-0001", "1"), 0);
  ASSERT_EQ(CheckOut("U01", "DOC-0001", "2"), 0);
  EXPECT_EQ(folder.Read("copies/U01/DOC-0001-1.txt"), "first edition");
  EXPECT_EQ(folder.Read("copies/U01/DOC-0001-2.txt"), "second edition");
  EXPECT_EQ(folder.Read("elsewhere.txt"), "keep me");

  ASSERT_EQ(CheckOut("U03", "DOC-0002"), 0);
  EXPECT_EQ(out[0].AsString(), folder / "copies/U03/DOC-0002-1.txt");
}

TEST_F(DocvaultTest, RefusalsAnswerANegativeNumberAndCopyNothing) {
  struct Case {
    const char* User;
    const char* Document;
    const char* Version;
    const char* Mode;
    int Answer;
  };
  const Case cases[] = {
      {"U01", "DOC-0404", "", "R", -1},       // no such document
      {"U01", "DOC-0001", "9", "R", -1},      // no such version
      {"U01", "", "", "R", -1},
      {"U01", "DOC-0009", "", "R", -2},       // its file is not in the vault
      {"U01", "DOC-0010", "", "R", -2},       // a name that would leave the vault folder
      {"U99", "DOC-0001", "", "R", -3},       // unknown user
      {"U04", "DOC-0001", "", "R", -3},       // locked user
      {"../U01", "DOC-0001", "", "R", -3},    // an ID that would leave the copy folder
      {"", "DOC-0001", "", "R", -3},
      {"U01", "DOC-0001", "", "W", -4},       // only reading copies
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckOut(c.User, c.Document, c.Version, c.Mode), c.Answer) << c.User << " " << c.Document;
    EXPECT_TRUE(out.IsEmpty()) << c.Document;
  }
  EXPECT_EQ(Copies(), "");
  EXPECT_EQ(vault.Call("CopyFolder", {"../U01"}).AsString(), "");
}

}  // namespace
