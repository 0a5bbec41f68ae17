// The attachment server over a demo installation: its window driven headlessly adds, lists and
// removes files kept under the server folder and listed in ATTACH, per document; names and keys never
// reach outside the document's folder; a view-only window changes nothing; the plug-in is found
// through the registry file.
#include "suite/servers/annex/Annex.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/com/ComObj.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "suite/servers/annex/AnnexForm.h"
#include "support/TempFolder.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;
using xkv::VarArrayOf;
using xkv::Variant;

namespace {

using Actions = std::vector<std::pair<const char*, AnsiString>>;  // button, what is typed or chosen

// Run plays the user: it registers a modal driver for the window, queues what the dialogs are to
// answer, clicks the buttons, reads the list and closes. The outcome is then checked in the list
// shown, in the ATTACH rows read over a separate connection, and in the files at the place
// TAttachmentStore names. Each Run makes and initialises a new server, so only the database and
// the folder carry state from one window to the next. The dialog service outlives the fixture, so
// its queue and records are reset before and after each test.
class AnnexTest : public ::testing::Test {
protected:
  AnnexTest() {
    // The database file lies inside server/, so the folder has to exist before the demo database
    // is made.
    std::filesystem::create_directories(folder / "server/");
    hosttest::MakeDemoDatabase(database);
    xkv::DialogService().Reset();
  }
  ~AnnexTest() override { xkv::DialogService().Reset(); }

  Variant Server(const AnsiString& key, const AnsiString& mode = "1", const AnsiString& user = "U01") {
    Variant annex(xkv::DispatchPtr(std::make_shared<suite::annex::TAnnex>(database, folder / "server/")));
    // Init takes six values, the last being the mode: "1" allows changes, "0" only viewing. If
    // Init refuses them the exception leaves this helper, so a caller never holds a server that
    // failed to initialise.
    annex.Call("Init", {VarArrayOf({"DEMO", user, "VORN74", key, "MB001||MB002", mode})});
    return annex;
  }
  // Opens the window of the document, clicks the buttons in turn (each after queueing what the add
  // or remove window gets), closes it; answers the list shown at the end.
  std::vector<AnsiString> Run(const AnsiString& key, const Actions& actions, const AnsiString& mode = "1") {
    std::vector<AnsiString> shown;
    // The driver runs while ShowModal is waiting and refers to this function's locals, so it must
    // not stay registered after Run ends.
    xkv::Application()->RegisterModalDriver(suite::annex::TfrmAnnex::StaticClass(), [&](xkv::TCustomForm* form) {
      auto* window = static_cast<suite::annex::TfrmAnnex*>(form);
      for (const auto& [button, choice] : actions) {
        // The choice is queued before the click because the click opens the dialog that consumes
        // it. An empty choice queues nothing, which the dialog takes as cancelled.
        if (!choice.empty()) xkv::DialogService().QueueChoice(choice);
        xkv::Application()->Input().Click(static_cast<xkv::TControl*>(window->FindComponent(button)));
      }
      // The list is copied before the window is closed, since afterwards the form may no longer be
      // there to read.
      for (int i = 0; i < window->lbFiles->Items()->Count(); ++i) shown.push_back(window->lbFiles->Items()->Get(i));
      xkv::Application()->Input().Click(window->btnClose);
    });
    try {
      Server(key, mode).Call("ShowModal");
    } catch (...) {
      // A click can throw, as some tests expect. The driver has to be removed on that path too,
      // and the exception passed on for EXPECT_THROW to see.
      xkv::Application()->UnregisterModalDriver(suite::annex::TfrmAnnex::StaticClass());
      throw;
    }
    xkv::Application()->UnregisterModalDriver(suite::annex::TfrmAnnex::StaticClass());
    return shown;
  }
  std::vector<AnsiString> Rows(const AnsiString& where = "1=1") {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadOnly);
    // Each row becomes one text such as "Y4||5101:b.bin:1000:U01", and ORDER BY 1 sorts by that
    // whole text. Joining with a NULL column gives NULL in SQL, but such a row still counts
    // towards the size of the answer.
    suite::appserver::TSqlStatement st =
        db.Prepare("SELECT KeyValues || ':' || FileName || ':' || FileSize || ':' || Creator FROM ATTACH WHERE " + where +
                   " ORDER BY 1");
    std::vector<AnsiString> rows;
    while (st.Step()) rows.push_back(st.Text(0));
    return rows;
  }
  // Writes a file whose name, a text of the code page, the file system keeps in UTF-8; answers the
  // path as the user chooses it.
  AnsiString Input(const AnsiString& name, const std::string& bytes) {
    folder.Write(xkv::AnsiToUtf8(name), bytes);
    return folder / name;
  }
  std::vector<AnsiString> ErrorTexts() {
    std::vector<AnsiString> texts;
    // The records cover other dialogs as well, so only message boxes are taken. They add up over
    // several Run calls until the next Reset.
    for (const xkv::TDialogRecord& r : xkv::DialogService().Records())
      if (r.Kind == "MessageBox") texts.push_back(r.Text);
    return texts;
  }
  size_t Errors() { return ErrorTexts().size(); }

  testsupport::TempFolder folder;
  AnsiString database = folder / "server/DEMO.db";
};

TEST_F(AnnexTest, FilesAreAddedListedAndRemovedPerDocument) {
  AnsiString a = Input("in/报价单.txt", "quotation"), b = Input("in/b.bin", std::string(1000, 'x'));
  // The list is in name order and not in the order of adding, with the size in bytes in brackets:
  // "quotation" has 9.
  EXPECT_EQ(Run("Y4||5101", {{"btnAdd", a}, {"btnAdd", b}}),
            (std::vector<AnsiString>{"b.bin (1000)", "报价单.txt (9)"}));
  EXPECT_EQ(Run("Y4||5102", {{"btnAdd", a}}), (std::vector<AnsiString>{"报价单.txt (9)"}));
  EXPECT_EQ(Rows(), (std::vector<AnsiString>{"Y4||5101:b.bin:1000:U01", "Y4||5101:报价单.txt:9:U01",
                                             "Y4||5102:报价单.txt:9:U01"}));
  auto store = suite::annex::TAttachmentStore(database, folder / "server/", {"DEMO", "VORN74", "Y4||5101", ""});
  // Read takes a path relative to the temporary folder, so that part is cut from the store's full
  // path. The name is converted because the disk holds it in UTF-8.
  EXPECT_EQ(folder.Read(xkv::AnsiToUtf8(store.Folder().substr(folder.Path().size()) + "报价单.txt")), "quotation");

  // The remove window is answered with the bare name, not with the list's text that has the size
  // behind it.
  EXPECT_EQ(Run("Y4||5101", {{"btnRemove", "报价单.txt"}}), (std::vector<AnsiString>{"b.bin (1000)"}));
  EXPECT_FALSE(std::filesystem::exists(xkv::AnsiToUtf8(store.Folder() + "报价单.txt")));
  EXPECT_EQ(Rows("KeyValues = 'Y4||5102'").size(), 1u);  // the other document keeps its file
  EXPECT_EQ(Errors(), 0u);
}

TEST_F(AnnexTest, RefusedFilesShowAnErrorAndChangeNothing) {
  AnsiString a = folder.Write("in/a.txt", "a");
  std::filesystem::create_directories(folder / "in/dir");
  // Of six clicks the first adds a file, the next four are errors and the last, being cancelled,
  // is neither. Their order fixes the positions in ErrorTexts: 0 is the repeated file, 1 the
  // missing one.
  EXPECT_EQ(Run("Y4||5101", {{"btnAdd", a},
                             {"btnAdd", a},                         // attached already
                             {"btnAdd", folder / "in/附件测试.txt"},  // no such file
                             {"btnAdd", folder / "in/dir"},         // a folder
                             {"btnAdd", folder / "in/.."},
                             {"btnAdd", ""}}),                      // cancelled: nothing
            (std::vector<AnsiString>{"a.txt (1)"}));
  EXPECT_EQ(Errors(), 4u);
  // A name attached already and a missing file are refused with the message table's texts.
  EXPECT_EQ(ErrorTexts().at(0), "a.txt 资料重复!");
  EXPECT_EQ(ErrorTexts().at(1), folder / "in/附件测试.txt" + " 输入的值不存在!");
  EXPECT_EQ(Rows().size(), 1u);
  // Another document's file cannot be removed from this window.
  Run("Y4||5102", {{"btnAdd", folder.Write("in/b.txt", "b")}});
  // The name belongs to Y4||5101 and isn't a valid choice here, so this ends as an exception
  // through Run and not as a message box.
  EXPECT_THROW(Run("Y4||5102", {{"btnRemove", "a.txt"}}), xkv::EInputError);
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(AnnexTest, KeysAndNamesStayInsideTheDocumentsFolder) {
  AnsiString evil = folder.Write("in/x.txt", "x");
  // As plain path parts these keys would climb or add a level; "%2E%2E" is ".." in percent
  // encoding and would climb if it were ever decoded.
  for (const char* key : {"../../../etc", "a/b", "..", "%2E%2E"}) {
    Run(key, {{"btnAdd", evil}});
    auto store = suite::annex::TAttachmentStore(database, folder / "server/", {"DEMO", "VORN74", key, ""});
    std::filesystem::path stored = std::filesystem::weakly_canonical(std::filesystem::path(store.Folder() + "x.txt"));
    EXPECT_TRUE(std::filesystem::exists(stored)) << key;
    // The key must make exactly one folder level under VORN74. Used as a path, "a/b" would give
    // VORN74/a/b/x.txt, whose grandparent is VORN74/a, and ".." would end up in DEMO; both would
    // fail here.
    EXPECT_EQ(stored.parent_path().parent_path(),
              std::filesystem::weakly_canonical(std::filesystem::path(folder / "server/Annex/DEMO/VORN74")))
        << key;
  }
  EXPECT_EQ(Rows().size(), 4u);
  EXPECT_EQ(suite::annex::PlainFileName("C:\\docs\\a.txt"), "a.txt");
  EXPECT_EQ(suite::annex::PlainFileName("/x/.."), "");
  EXPECT_EQ(suite::annex::PlainFileName("/x/a\nb"), "");
  // Cutting at the last backslash byte would leave only ".txt", so the name has to be read
  // character by character in its code page.
  EXPECT_EQ(suite::annex::PlainFileName("C:\\docs\\\x81\x5C.txt"), "\x81\x5C.txt");  // a backslash as second byte
}

TEST_F(AnnexTest, RowsWhoseNamesLeadOutOfTheFolderAreRefusedAndNothingIsDeleted) {
  Run("Y4||5101", {{"btnAdd", folder.Write("in/a.txt", "a")}});
  auto store = suite::annex::TAttachmentStore(database, folder / "server/", {"DEMO", "VORN74", "Y4||5101", ""});
  const AnsiString victim = folder.Write("victim.txt", "keep me");
  std::filesystem::create_symlink(std::filesystem::path(victim), std::filesystem::path(store.Folder() + "link.txt"));
  // Rows as a client's statements may write them: a climbing name, an absolute one, a link out.
  const AnsiString climbing = "../../../../../victim.txt";
  // Five steps up lead from the key's folder through VORN74, DEMO, Annex and server to the
  // temporary folder, where victim.txt lies. Without this check a refusal might only mean that the
  // path leads nowhere.
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(store.Folder() + climbing)));
  const AnsiString names[] = {climbing, victim, "link.txt"};
  {
    // The inner block closes this connection before the windows below open the same database.
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadWrite);
    for (const AnsiString& name : names)
      db.Execute("INSERT INTO ATTACH (Parent, CompanyID, KeyValues, FileName) VALUES ('VORN74', 'DEMO', 'Y4||5101', '" +
                 name + "')");
  }
  for (const AnsiString& name : names) {
    // Resetting for each name makes the count of 1 belong to that name alone. It also means that
    // the text checked after the loop is the one for link.txt.
    xkv::DialogService().Reset();
    Run("Y4||5101", {{"btnRemove", name}});
    EXPECT_EQ(Errors(), 1u) << name;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(victim))) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::path(store.Folder() + "link.txt"))) << name;
  }
  // One row for a.txt and the three planted ones.
  EXPECT_EQ(Rows().size(), 4u) << "the refused rows stay";
  EXPECT_NE(ErrorTexts().at(0).find("outside the attachment folder"), AnsiString::npos) << ErrorTexts().at(0);
  EXPECT_EQ(folder.Read("victim.txt"), "keep me");
}

TEST_F(AnnexTest, AViewOnlyWindowOffersNoChanges) {
  AnsiString a = folder.Write("in/a.txt", "a");
  Run("Y4||5101", {{"btnAdd", a}});
  EXPECT_EQ(Run("Y4||5101", {}, "0"), (std::vector<AnsiString>{"a.txt (1)"}));
  // The attempt ends in an exception in view-only mode, and the row count below confirms that the
  // attachment is still listed.
  EXPECT_THROW(Run("Y4||5101", {{"btnRemove", "a.txt"}}, "0"), xkv::EInputError);
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(AnnexTest, FilesOfRowsDeletedWithTheirDocumentAreSweptAtTheNextInit) {
  AnsiString a = folder.Write("in/a.txt", "a");
  Run("Y4||5101", {{"btnAdd", a}});
  auto store = suite::annex::TAttachmentStore(database, folder / "server/", {"DEMO", "VORN74", "Y4||5101", ""});
  ASSERT_TRUE(std::filesystem::exists(store.Folder() + "a.txt"));
  {
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadWrite);
    // Only the rows go here; the file stays on disk, as it does when a document is deleted with
    // its rows.
    db.Execute("DELETE FROM ATTACH");
  }
  // No window is shown, so the clearing is the work of Init alone.
  Server("Y4||5101");
  EXPECT_FALSE(std::filesystem::exists(store.Folder() + "a.txt"));
}

TEST_F(AnnexTest, InitRefusesIncompleteValuesAndUnknownUsers) {
  Variant annex(xkv::DispatchPtr(std::make_shared<suite::annex::TAnnex>(database, folder / "server/")));
  const Variant refused[] = {
      VarArrayOf({"DEMO", "U01", "VORN74", "Y4||5101", "MB001||MB002"}),
      VarArrayOf({"DEMO", "U01", "VORN74", "", "MB001||MB002", "1"}),
      VarArrayOf({"DEMO", "U04", "VORN74", "Y4||5101", "MB001||MB002", "1"}),  // has left
      VarArrayOf({"DEMO", "U05", "VORN74", "Y4||5101", "MB001||MB002", "1"}),  // another company's
      Variant("DEMO"),
  };
  // The same object takes all the refused values, so the ShowModal check that follows shows that
  // none of them left it half ready. ParentHandle, by contrast, works without a successful Init.
  for (const Variant& values : refused) EXPECT_THROW(annex.Call("Init", {values}), xkv::EOleException);
  EXPECT_THROW(annex.Call("ShowModal"), xkv::EOleException);
  annex.Put("ParentHandle", 42);
  EXPECT_EQ(annex.Get("ParentHandle").AsInteger(), 42);
}

TEST_F(AnnexTest, ThePlugInIsFoundThroughTheRegistry) {
  testsupport::RegistryScope registry{folder};
  // The stream is a temporary that is closed at the end of this statement, so the registry file is
  // complete before the object is created from it.
  std::ofstream(registry.File()) << "[HKEY_LOCAL_MACHINE\\Software\\XKV\\Orkestel]\nServerPath=" << folder / "server/"
                                 << "\n\n[HKEY_CLASSES_ROOT\\COPNV01S.Class1]\nDatabase=" << database
                                 << "\n\n[HKEY_CLASSES_ROOT\\AnnexC.Class1]\nLibrary=" XKV_BINARY_DIR "/AnnexC.so\n";
  Variant annex = xkv::CreateOleObjectV(suite::annex::kAnnexProgId);
  annex.Call("Init", {VarArrayOf({"DEMO", "U01", "VORN74", "Y4||5101", "MB001||MB002", "1"})});
  // The exception is thrown inside the loaded library and must still arrive here as an
  // EOleException.
  EXPECT_THROW(annex.Call("Init", {VarArrayOf({"DEMO", "U04", "VORN74", "Y4||5101", "", "1"})}), xkv::EOleException);
}

}  // namespace
