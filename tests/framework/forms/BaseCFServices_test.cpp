// The document form's services: the edit-state texts of other user interfaces, the read-only guard of
// the look-up keys, the F11 character picker, the clearing of emptied date editors, the users' grid
// layouts, the quick search's messages and the vault copies F10 opens (against fakes and against the
// demo company's items).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DocForm.h"
#include "framework/controls/XkvEdit.h"
#include "framework/data/KnlBase.h"
#include "framework/services/CodeTables.h"
#include "platform/dbctrls/wwDBComboDlg.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/ShellAPI.h"
#include "support/DemoRequisitionForm.h"
#include "tests/support/DemoFormTest.h"

using namespace formtest;

namespace {

// Exercises a form that Start creates, mostly by calling one service method directly and then
// comparing what the user or the server would see: a status text, a field's value, the recorded
// message boxes, the calls a fake received or the files handed to the shell. Client settings are
// written before Start and the screen format before Show, so that they are in place when the form
// reads them. VaultTest puts a fake vault behind the form and varies its answers row by row.
// ItemVaultTest runs the same service over a database and a vault library, triggered by the F10
// key.
TEST_F(DocFormTest, AnEnglishUserInterfaceShowsTheStatesInEnglish) {
  WriteClientIni("[Server Information]\r\nComputerName=127.0.0.1\r\n[CodePage]\r\nUICodePage=437\r\n");
  Start();
  EXPECT_EQ(form->Status->Panels()->Items(0)->Text(), "Browse");
  form->DoModify();
  EXPECT_EQ(form->Status->Panels()->Items(0)->Text(), "Edit");
  form->DoCancel(false);
  form->DoAdd(true);
  EXPECT_EQ(form->Status->Panels()->Items(0)->Text(), "Insert");
  // The panel still holds the text DoAdd set, so a code that wrote a blank or default text would
  // show up as a difference.
  form->ShowEditState(7);
  EXPECT_EQ(form->Status->Panels()->Items(0)->Text(), "Insert") << "other codes leave the panel";
}

TEST_F(DocFormTest, ABig5UserInterfaceShowsTheStatesInTheTraditionalCodePage) {
  std::filesystem::copy_file(XKV_BINARY_DIR "/Lingvale.so", Client() + "Lingvale.so");
  WriteClientIni("[Server Information]\r\nComputerName=127.0.0.1\r\nServerPort=211\r\n"
                 "[CodePage]\r\nUICodePage=950\r\nDBCodePage=936\r\n");
  vorn::LoadLanguageTableFile(std::string(XKV_BINARY_DIR) + "/Language");
  Start();
  ASSERT_EQ(form->GetUIMode(), 2);
  const AnsiString big5 = vorn::GBToBig5Text("更改");
  // The expected text comes from the same conversion the form relies on. If the tables were not
  // loaded and the text came back unchanged, the comparison below would prove nothing.
  ASSERT_NE(big5, "更改");
  ASSERT_TRUE(form->DoModify());
  EXPECT_EQ(form->Status->Panels()->Items(0)->Text(), big5);
}

TEST_F(DocFormTest, LookUpKeysOnAReadOnlyControlAreSwallowed) {
  Start();
  auto* lookup = xkv::New<vorn::TXkBtnDBEdit>(form);
  lookup->SetName("edLookup");
  lookup->SetParent(form);
  lookup->SetDataSource(form->Module->dsMain);
  lookup->SetDataField("NAME");
  form->Show();
  // Edition 8 guards the look-up edits only, edition 9 every read-only control.
  for (xkv::TDBEdit* edit : {static_cast<xkv::TDBEdit*>(lookup), form->edName}) {
    const bool guarded = edit == lookup || XKV_EDITION >= 9;
    edit->SetReadOnly(true);
    edit->SetFocus();
    for (xkv::Word key : {xkv::VK_F2, xkv::VK_F3, xkv::VK_F4}) {
      // FormKeyDown takes the key by reference and may zero it, so it works on a copy and the
      // loop's value stays usable for the comparison and the messages.
      xkv::Word pressed = key;
      if (guarded) {
        EXPECT_THROW(form->FormKeyDown(form, pressed, {}), xkv::EAbort) << edit->Name() << " " << key;
      } else {
        EXPECT_NO_THROW(form->FormKeyDown(form, pressed, {})) << edit->Name() << " " << key;
      }
      // The key has to be zeroed before EAbort is thrown. If only the exception were raised, the
      // caller would still hold a live key code.
      EXPECT_EQ(pressed, guarded ? 0 : key) << edit->Name() << " " << key;
    }
  }
  xkv::Word pressed = xkv::VK_F2;
  EXPECT_NO_THROW(form->OpenF2Lookup(pressed, form->edID));
  EXPECT_EQ(pressed, xkv::VK_F2) << "an editable control keeps its key";
}

TEST_F(DocFormTest, F11PicksCharactersIntoListedFieldsWhileEditing) {
  // The fake picker returns two characters; the field below ends up with the first one, 甲.
  host.Pickwin->On("ShowCharaters", [](xkv::VariantArgs&) { return VarArrayOf({"甲", "乙"}); });
  Start();
  form->Show();
  form->ItemFieldList = "cdsMain: ID, NAME";
  xkv::Word key = xkv::VK_F11;
  form->OpenF11Picker(key, form->edName);
  // The key is consumed while browsing too, even though nothing is written then.
  EXPECT_EQ(key, 0);
  EXPECT_EQ(form->Module->cdsMain->FieldByName("NAME")->AsString(), "Name D1") << "browsing writes nothing";
  form->DoModify();
  // The key is still 0 from the first call and the picker works all the same, so OpenF11Picker
  // itself does not test for F11; its caller has to.
  form->OpenF11Picker(key, form->edName);
  EXPECT_EQ(form->Module->cdsMain->FieldByName("NAME")->AsString(), "甲");
  form->OpenF11Picker(key, form->edCreator);
  EXPECT_EQ(form->Module->cdsMain->FieldByName("CREATOR")->AsString(), "U01") << "not a listed field";
  // OpenF11Picker was called three times but the fake was asked twice, so one of the calls ends
  // before a picker opens.
  EXPECT_EQ(host.Pickwin->CallsOf("ShowCharaters").size(), 2u);
}

TEST_F(DocFormTest, ADateEditorLeftWithOnlySeparatorsClearsItsDate) {
  Start();
  form->Show();
  AnsiString dateMask;
  form->Module->DateFieldEditMask(dateMask);
  ASSERT_FALSE(dateMask.empty());
  const AnsiString sep = form->DateSeparator;
  // NAME plays the date field here: the edit mask set in the loop is what makes the form treat it
  // as a date or not.
  xkv::TField* field = form->Module->cdsMain->FieldByName("NAME");
  auto* editor = xkv::New<xkv::TwwDBComboDlg>(form);
  editor->SetParent(form);
  editor->SetDataSource(form->Module->dsMain);
  editor->SetDataField("NAME");
  struct Case {
    AnsiString text, mask;
    bool cleared;
  };
  // With "/" as the separator the texts are " / / ", "2026/01/" and " / ". The first holds no
  // digit and clears the field, the second has digits left and keeps it, and the third is blank
  // but its field has no date mask.
  const Case cases[] = {
      {" " + sep + " " + sep + " ", dateMask, true},
      {"2026" + sep + "01" + sep, dateMask, false},
      {" " + sep + " ", "", false},  // not a date field
  };
  for (const Case& c : cases) {
    form->DoModify();
    field->SetEditMask(c.mask);
    // A known value goes in first, so that an empty field afterwards can only come from the exit
    // handler.
    field->SetAsString("20260102");
    editor->SetText(c.text);
    form->DateFieldDBComboDlgExit(editor);
    EXPECT_EQ(field->AsString().empty(), c.cleared) << "'" << c.text << "' mask " << c.mask;
    // Dropping the edit without a question lets the next row begin again from the stored record.
    form->DoCancel(false);
  }
  form->DateFieldDBComboDlgExit(form->edName);  // another kind of editor is left alone
}

TEST_F(DocFormTest, GridLayoutsAreKeptPerUser) {
  WriteClientIni("[Server Information]\r\nComputerName=127.0.0.1\r\n[Client Components]\r\nGridViewDataPath=" +
                 Client() + "views/\r\n");
  Start();
  form->Module->cdsMain->FieldByName("NAME")->SetDisplayWidth(33);
  // The click on NG is what writes the layout file, with the width of 33 set just above.
  form->NGClick(form->NG);
  EXPECT_TRUE(xkv::FileExists(Client() + "views/U01/VORN74C.ugs"));
  form->Free();
  // U01 gets back the stored 33. U02 has no file and sees 20, the width without a stored layout,
  // which shows that one user's file does not reach another.
  for (const auto& [user, width] : {std::pair{"U01", 33}, std::pair{"U02", 20}}) {
    Start(kAllRights, {{"D1", "U01", "G01"}}, user);
    form->Show();
    EXPECT_EQ(form->Module->cdsMain->FieldByName("NAME")->DisplayWidth(), width) << user;
    form->Free();
  }
}

TEST_F(DocFormTest, TheQuickSearchTellsOfABlankTextAndOfNothingFound) {
  Start();
  auto* dialog = xkv::New<vorn::TfrmSearchDlg>(form);
  // The blank text is reported in a box first and then EAbort stops the search.
  EXPECT_THROW(form->xkSearchDialog1BeforeSearch(dialog), xkv::EAbort);
  dialog->cbbText->SetText("XYZ");
  EXPECT_NO_THROW(form->xkSearchDialog1BeforeSearch(dialog));
  bool found = false;
  form->xkSearchDialog1AfterSearch(dialog, found);
  // A successful search adds no box, so the list below holds two entries for the four calls.
  found = true;
  form->xkSearchDialog1AfterSearch(dialog, found);
  EXPECT_EQ(TakeBoxes(), (std::vector<AnsiString>{"E000032 查找的值不可为空。 -> OK", "E000032 \"XYZ\"没有找到 -> OK"}));
}

}  // namespace

namespace {

// The document vault as the form sees it: CheckOut hands back the path Copy (or a negative answer).
class VaultTest : public DocFormTest {
protected:
  // The base set-up runs first because the folder, the registry file and the host used here belong
  // to it. The registry section is appended, which keeps the entries already written.
  void SetUp() override {
    DocFormTest::SetUp();
    copies = folder_ / "copies/";
    xkv::ForceDirectories(copies + "U01/");
    std::ofstream(registry_.File(), std::ios::app)
        << "\n[HKEY_CLASSES_ROOT\\DocvaultC.VaultClass1]\nCopyFolder=" << copies << "\n";
    // Notes the first two arguments and the first value asked about, then hands back document key
    // and version through a[4]. The form passes these on to CheckOut.
    host.Validator->On("CheckValue", [this](xkv::VariantArgs& a) {
      Checked.push_back(a[0].ToStr() + " " + a[1].ToStr() + " " + a[3][0].ToStr());
      a[4] = VarArrayOf({"DOC-1", "2"});
      return Variant(true);
    });
    // Copy and Answer are read when the call happens, so a test can change them between two calls
    // without installing a new handler.
    vault->On("CheckOut", [this](xkv::VariantArgs& a) {
      CheckOuts.push_back(a[0][0].ToStr() + " " + a[0][1].ToStr() + " " + a[0][2].ToStr() + " " + a[0][3].ToStr());
      a[1] = VarArrayOf({Copy});
      return Variant(Answer);
    });
    xkv::RegisterComServer("DocvaultC.VaultClass1", [this] { return xkv::DispatchPtr(vault); });
    xkv::ClearShellRequests();
  }
  // The registered factory and the handlers capture this fixture, so the registration is taken
  // back while the fixture still exists. A later creation would otherwise go through a dangling
  // pointer.
  void TearDown() override {
    xkv::RegisterComServer("DocvaultC.VaultClass1", nullptr);
    vault->Forget();
    DocFormTest::TearDown();
  }
  // Writes a file of the test folder with the permissions; its path.
  std::string File(const std::string& name, std::filesystem::perms perms = std::filesystem::perms::owner_read) {
    std::string path = folder_.Write(name, "text");
    // Permissions follow the writing because a file that its owner may only read could not be
    // written. The default leaves out the execute bit, so a row is runnable by permission just
    // where it asks for it.
    std::filesystem::permissions(path, perms);
    return path;
  }

  std::shared_ptr<fakes::FakeObject> vault = std::make_shared<fakes::FakeObject>();
  std::string copies;
  AnsiString Copy;
  int Answer = 0;
  std::vector<AnsiString> Checked, CheckOuts;
};

TEST_F(VaultTest, OnlyTheVaultsOwnCopiesAreOpened) {
  namespace fs = std::filesystem;
  const std::string outside = File("elsewhere.txt");
  fs::create_symlink(outside, copies + "U01/link.txt");
  struct Case {
    std::string Copy;
    int Answer;
    bool Opened;
  };
  // The climbing path begins with the right folder but resolves to elsewhere.txt, so comparing the
  // start of the text would not be enough; the link needs its target resolved for the same reason.
  // setup.exe has no execute bit and is refused by its name alone. The last row names an
  // acceptable file, so the negative answer is what stops it.
  const Case cases[] = {
      {File("copies/U01/DOC-1-2.txt"), 0, true},
      {outside, 0, false},                                        // a path from elsewhere
      {copies + "U01/../../elsewhere.txt", 0, false},             // climbing out
      {copies + "U01/link.txt", 0, false},                        // a link that leads out
      {File("copies/U02/DOC-1-2.txt"), 0, false},                 // another user's copy
      {File("copies/U01/run.sh", fs::perms::owner_all), 0, false},  // runnable
      {File("copies/U01/setup.exe"), 0, false},
      {copies + "U01/missing.txt", 0, false},
      {File("copies/U01/DOC-1-1.txt"), -1, false},                // the vault refused
  };
  Start();
  Checked.clear();
  // Two fields are listed, and the value sent to the validator is that of the first, NAME.
  form->ItemFieldList = "cdsMain:NAME;cdsMain:ID";
  for (const Case& c : cases) {
    Copy = c.Copy;
    Answer = c.Answer;
    xkv::ClearShellRequests();
    EXPECT_TRUE(form->ViewDocument());
    // ViewDocument returns true in every row, so the shell requests are the only sign of an opened
    // file. The check is an ASSERT because the lines below index the first request.
    ASSERT_EQ(xkv::ShellRequests().size(), c.Opened ? 1u : 0u) << c.Copy;
    if (c.Opened) {
      EXPECT_EQ(xkv::ShellRequests()[0].lpFile, c.Copy);
      EXPECT_EQ(xkv::ShellRequests()[0].lpVerb, "open");
    }
  }
  EXPECT_EQ(Checked.front(), "INVMB 12 Name D1") << "an item key by default";
  EXPECT_EQ(CheckOuts.front(), "U01 R DOC-1 2");
  // ViewByItem switches the question from INVMB with 12 to CMSMV with 07. Answer is still -1 from
  // the last row, so this call opens nothing and just the question is looked at.
  form->ViewByItem = 0;
  form->ViewDocument();
  EXPECT_EQ(Checked.back(), "CMSMV 07 Name D1");
}

TEST_F(VaultTest, NothingIsAskedWithoutAnItemFieldOrAKey) {
  Start();
  Checked.clear();
  EXPECT_TRUE(form->ViewDocument());
  // The list now names a data set the form does not have, which ends as quietly as an empty list.
  form->ItemFieldList = "cdsNone:ID";
  EXPECT_TRUE(form->ViewDocument());
  EXPECT_TRUE(Checked.empty());
  // This handler replaces the recording one, so Checked had to be examined before. It accepts the
  // value but returns a blank document key, and the form must stop before CheckOut.
  host.Validator->On("CheckValue", [](xkv::VariantArgs& a) {
    a[4] = VarArrayOf({"", "1"});
    return Variant(true);
  });
  form->ItemFieldList = "cdsMain:ID";
  EXPECT_TRUE(form->ViewDocument());
  EXPECT_TRUE(CheckOuts.empty()) << "an empty document key";
}

}  // namespace

namespace {

TEST_F(DocFormTest, RequiredMarksComeFromTheScreenFormatDocumentOnce) {
  Start();
  // Required is -1 for a marked component and 0 for an unmarked one. edMB003 therefore becomes
  // cdsMain:MB003 and is added behind the entry already in the list, while edID adds nothing.
  server->Format = "<?xml version=\"1.0\"?><MT_User><Components><Component ID=\"edMB003\"><Required>-1</Required>"
                   "</Component><Component ID=\"edID\"><Required>0</Required></Component></Components></MT_User>";
  form->RequiredFields = "cdsBody1:X";
  form->Show();
  EXPECT_EQ(form->RequiredFields, "cdsBody1:X;cdsMain:MB003") << "the last five characters of each marked ID";
  // The server's text is emptied after the first read; finding edMB003 still there proves that the
  // form kept its document.
  server->Format = "";
  EXPECT_NE(form->GetFormatDocument()->Xml().find("edMB003"), AnsiString::npos) << "read once";
}

TEST_F(DocFormTest, AFormatDocumentThatDoesNotParse) {
  Start();
  server->Format = "<MT_User><Components>";
#if XKV_EDITION >= 9
  // From edition 9 on the broken text must not keep the form from showing; it just yields no
  // required fields. Earlier editions let the parser's exception through.
  form->Show();
  EXPECT_EQ(form->RequiredFields, "") << "an empty document instead";
#else
  EXPECT_THROW(form->GetFormatDocument(), xkv::Exception);
#endif
}

TEST_F(DocFormTest, AHintWithoutAShortPartGetsABlankInFront) {
  Start();
  form->edName->SetHint("|long hint");
  form->edID->SetHint("short|long");
  // The hints were changed after Start, so the settings are applied again by hand.
  form->ApplySettings();
  EXPECT_EQ(form->edName->Hint(), " |long hint");
  EXPECT_EQ(form->edID->Hint(), "short|long");
}

}  // namespace

namespace {

// F10 on the stock requisitions of the demo company: the host's validator looks the line's item up
// in the item table (INVMB) and the suite's document vault checks out the file kept for it.
class ItemVaultTest : public hosttest::DemoFormTest {
protected:
  void SetUp() override {
    DemoFormTest::SetUp();
    copies = folder / "client/VaultCopies/";
    xkv::ForceDirectories(copies);
    folder.Write("server/Vault/DOC-0101-2.txt", "second edition");
    folder.Write("server/Vault/DOC-0199-1.txt", "no item's");
    // Write replaces the file, so the old registry text is read and put in front of the new
    // section.
    folder.Write("registry.ini", folder.Read("registry.ini") + "\n[HKEY_CLASSES_ROOT\\DocvaultC.VaultClass1]\nLibrary=" +
                                     XKV_BINARY_DIR "/DocvaultC.so\nDatabase=" + database + "\nVaultFolder=" +
                                     folder / "server/Vault/" + "\nCopyFolder=" + copies + "\n");
    // Removes an in-process factory, so that the vault comes from the Library entry written above.
    xkv::RegisterComServer("DocvaultC.VaultClass1", nullptr);
    xkv::ClearShellRequests();
  }
  // The manager must be set before StartFromHost, and the condition and item field before Show,
  // which opens the requisition.
  demorequisition::TfrmRequisition* Open(const char* number) {
    form = xkv::New<demorequisition::TfrmRequisition>(nullptr);
    form->Brokers->Manager = Variant(xkv::DispatchPtr(std::make_shared<suite::TManager>(8000)));
    form->StartFromHost(VarArrayOf({"U01", "DEMO", "DEMO", 0, VarArrayOf({})}));
    form->StartCondition = AnsiString("INVTA.TA002 = '") + number + "'";
    form->ItemFieldList = "cdsBody1:TB004";
    form->Show();
    return form;
  }
  // The files F10 opened since the last call.
  static std::vector<AnsiString> Opened() {
    std::vector<AnsiString> files;
    for (const xkv::TShellExecuteInfo& request : xkv::ShellRequests()) files.push_back(request.lpFile);
    xkv::ClearShellRequests();
    return files;
  }

  std::string copies;
  demorequisition::TfrmRequisition* form = nullptr;
};

TEST_F(ItemVaultTest, F10OpensTheCopyOfTheItemsDocumentAndNothingForAnUnknownItem) {
  // The vault keeps a file for M-9001, which is no item.
  Execute("UPDATE INVTB SET TB004 = 'M-9001' WHERE TB002 = '20240115001' AND TB003 = '0002'");
  Execute("INSERT INTO CMSMV VALUES ('M-9001', 'DOC-0199', '1', 'DOC-0199-1.txt', '')");
  Open("20240115001");
  ASSERT_TRUE(form->miViewItem->Visible());
  xkv::TDataSet* lines = form->Module->cdsBody1;
  lines->First();
  ASSERT_EQ(lines->FieldByName("TB004")->AsString(), "M-1001");
  xkv::Application()->Input().KeyDown(xkv::VK_F10);
  const AnsiString copy = copies + "U01/DOC-0101-2.txt";
  EXPECT_EQ(Opened(), std::vector<AnsiString>{copy}) << "the highest version of the item's file";
  // Reading the copy back shows that the vault's file was really fetched, not just a path named.
  EXPECT_EQ(folder.Read("client/VaultCopies/U01/DOC-0101-2.txt"), "second edition");

  lines->Next();
  ASSERT_EQ(lines->FieldByName("TB004")->AsString(), "M-9001");
  xkv::Application()->Input().KeyDown(xkv::VK_F10);
  EXPECT_TRUE(Opened().empty());
  EXPECT_FALSE(xkv::FileExists(copies + "U01/DOC-0199-1.txt")) << "nothing checked out";
  EXPECT_TRUE(TakeBoxes().empty());

  // The same line and key open DOC-0199-1.txt now, so the empty result before came from the item
  // look-up and not from a lacking file.
  form->ViewByItem = 0;  // looked up as a document key, the file is found
  xkv::Application()->Input().KeyDown(xkv::VK_F10);
  EXPECT_EQ(Opened(), std::vector<AnsiString>{copies + "U01/DOC-0199-1.txt"});
}

}  // namespace
