// Print formats and attachments of the single-table form over the demo company: the format menus from
// WARRANT, the workstation's default format per document key in UserDef.ini (as the host's print job
// reads it), the attachment key, and attachments listed, shown and removed with their document.
#include <gtest/gtest.h>

#include "framework/services/UserDefINI.h"
#include "platform/rtl/CodePage.h"
#include "suite/host/PrintJob.h"
#include "tests/framework/forms/DemoPrintForm.h"

using printtest::PrintFormTest;
using xkv::AnsiString;
using xkv::Variant;

namespace {

// Order, check marks and enabled state are folded into the texts, so one comparison covers them
// all. A checked, disabled entry X would read "X * (disabled)".
std::vector<AnsiString> Captions(xkv::TMenuItem* menu) {
  std::vector<AnsiString> captions;
  for (int i = 0; i < menu->Count(); ++i)
    captions.push_back(menu->Items(i)->Caption() + (menu->Items(i)->Checked() ? " *" : "") +
                       (menu->Items(i)->Enabled() ? "" : " (disabled)"));
  return captions;
}

constexpr char kSettings[] = "VORMB.MB001 = 'Y4'";

// ------------------------------------------------------------------ print formats

TEST_F(PrintFormTest, FormatMenuListsThePrintProgramsFormatsIgnoringCaseAndOffersNoneWithout) {
  struct Row {
    const char* PrintProgram;
    std::vector<AnsiString> Items;
  };
  // The first program is written in lower case and must still find its formats. A program without
  // formats gets one disabled entry, so the submenu is never empty.
  const Row rows[] = {
      {"vorr74", {"宽幅格式", "标准格式", "简式格式"}},
      {"INVR01", {"领料单格式"}},
      {"NOPE01", {"<无格式> (disabled)"}},
  };
  Open(vorn::homNormal, kSettings);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.PrintProgram);
    form->PrintProgramID = row.PrintProgram;
    // Passing true rebuilds the menu for the program just set; the entries of the previous case
    // must not remain.
    form->BuildFormatMenu(form->miVoucherFormats, true);
    EXPECT_EQ(Captions(form->miVoucherFormats), row.Items);
  }
  // The pointer is compared, not the caption, because a rebuilt menu would hold new items. At this
  // point the menu still shows the NOPE01 entry, and opening the parent menu does not replace it
  // even though the program has changed.
  xkv::TMenuItem* kept = form->miVoucherFormats->Items(0);
  form->PrintProgramID = "VORR74";
  form->MenuItem1Click(form->MenuItem1);
  EXPECT_EQ(form->miVoucherFormats->Items(0), kept) << "a built menu is kept";
  form->popPrintPopup(form->popPrint);
  EXPECT_EQ(form->miVoucherFormatsPrint->Count(), 3) << "the drop-down of the print button has its own menu";
}

TEST_F(PrintFormTest, DefaultFormatIsMarkedPerDocumentKeyAndAskedBeforeItChanges) {
  Open(vorn::homNormal, kSettings);
  form->PrintProgramID = "vorr74";
  // The default format is stored under the print program and the value of this field, so documents
  // 5101 and 5102 can have different defaults.
  form->FormatKeyField = "MB002";
  form->GoTo("5101");
  form->popPrintPopup(form->popPrint);
  // This pointer is used until the end of the test, across several openings of the menu. That
  // works only because the built items are kept and just their check marks are renewed.
  xkv::TMenuItem* standard = form->miVoucherFormatsPrint->Find("标准格式");
  ASSERT_TRUE(standard);

  xkv::DialogService().QueueAnswer("Cancel");
  // Refusing the question raises EAbort, which ends the command silently. The check mark and the
  // file must both be as they were.
  EXPECT_THROW(form->MenuItemVoucherFormatClick(standard), xkv::EAbort);
  EXPECT_FALSE(standard->Checked());
  // "<New>" is the answer when no default is stored. The program was set as vorr74 and is read
  // here as VORR74, so the key is independent of its letter case.
  EXPECT_EQ(suite::WorkstationFormat("VORR74", "5101"), "<New>") << "UserDef.ini unchanged";
  EXPECT_EQ(TakeBoxes(), std::vector<AnsiString>{"将格式[标准格式]设为本机默认格式? 是否继续?"});

  // No answer is queued this time, and the question is then accepted.
  form->MenuItemVoucherFormatClick(standard);
  EXPECT_EQ(Captions(form->miVoucherFormatsPrint),
            (std::vector<AnsiString>{"宽幅格式", "标准格式 *", "简式格式"}));
  EXPECT_EQ(suite::WorkstationFormat("VORR74", "5101"), "标准格式") << "the host's print job reads the same key";

  // Opening the menu on another document must remove the mark, and returning to the first must
  // bring it back from the stored key.
  form->GoTo("5102");
  form->popPrintPopup(form->popPrint);
  EXPECT_EQ(Captions(form->miVoucherFormatsPrint), (std::vector<AnsiString>{"宽幅格式", "标准格式", "简式格式"}));
  form->GoTo("5101");
  form->popPrintPopup(form->popPrint);
  EXPECT_TRUE(standard->Checked());

  // The question of the previous click is still recorded and has to be taken away, so that the
  // next comparison sees one box.
  TakeBoxes();
  // Choosing the format that is already the default asks to cancel it, so the same entry works as
  // a switch.
  form->MenuItemVoucherFormatClick(standard);
  EXPECT_EQ(TakeBoxes(), std::vector<AnsiString>{"是否要取消本机默认格式? 是否继续?"});
  EXPECT_FALSE(standard->Checked());
  EXPECT_EQ(suite::WorkstationFormat("VORR74", "5101"), "<New>");
}

TEST_F(PrintFormTest, ADefaultThatCannotBeStoredIsToldAndTheCheckRestored) {
  Open(vorn::homNormal, kSettings);
  form->PrintProgramID = "VORR74";
  // A folder standing where the ini file belongs makes the write fail without touching any
  // permissions.
  std::filesystem::create_directories(folder / "client/UserDef.ini/");
  form->BuildFormatMenu(form->miVoucherFormats, false);
  xkv::TMenuItem* item = form->miVoucherFormats->Items(0);
  form->MenuItemVoucherFormatClick(item);
  EXPECT_FALSE(item->Checked());
  const std::vector<AnsiString> boxes = TakeBoxes();
  // Two boxes are expected: the question whether to store the default, then the failure. The size
  // is asserted because the second is read by index.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find("更新失败!"), AnsiString::npos) << boxes[1];
}

TEST_F(PrintFormTest, PrintAndPreviewCommandsPrintTheCurrentDocument) {
  Open(vorn::homNormal, "VORMB.MB002 = '5102'");
  form->PrintProgramID = "VORR74";
  form->EnableCommands();
  ASSERT_TRUE(form->btnPrint->Enabled());
  // The preview runs first on purpose: if its flag were left set, the print after it would come
  // out as a second preview.
  xkv::Application()->Input().Click(form->miPreview);
  xkv::Application()->Input().Click(form->miPrint);
  EXPECT_EQ(form->Printed, (std::vector<AnsiString>{"5102 preview", "5102 print"}));
  EXPECT_FALSE(form->PrintPreview);
}

// ------------------------------------------------------------------ attachments

TEST_F(PrintFormTest, AttachmentKeyJoinsTheKeyFieldsAndTakesTheNewNumberWhileAdding) {
  Open(vorn::homNormal, kSettings);
  form->GoTo("5101");
  AnsiString key;
  form->GetAttachmentKey("||", key);
  EXPECT_EQ(key, "Y4||5101");
  form->GetAttachmentKey(",", key);
  EXPECT_EQ(key, "Y4,5101");

  // An automatic number is ready here, but the form is only browsing, so the key must still use
  // the stored 5101 and not 5999.
  form->Module->SetAutoKey(true);
  form->NewDocNo = "5999";
  form->GetAttachmentKey("||", key);
  EXPECT_EQ(key, "Y4||5101") << "browsing, the field's own value";
  form->DoAdd(true);
  form->Module->SetAutoKey(true);
  // While adding, the number field holds the placeholder 0000 and is replaced by NewDocNo, whereas
  // MB001 is taken from the record as typed. That gives Y5||5999.
  form->Field("MB001")->SetAsString("Y5");
  form->Field("MB002")->SetAsString("0000");
  form->GetAttachmentKey("||", key);
  EXPECT_EQ(key, "Y5||5999");
}

TEST_F(PrintFormTest, AttachmentsAreShownListedAndGoOnlyWithADocumentReallyDeleted) {
  folder.Write(xkv::AnsiToUtf8("upload/清单.txt"), "attached");  // the file system keeps names in UTF-8
  const std::string file = folder / "upload/清单.txt";
  Open(vorn::homNormal, kSettings);
  form->AttachmentsEnabled = true;
  form->EnableCommands();
  form->GoTo("5102");
  // The driver works the attachment window while ShowAttachments waits for it. The file has to be
  // queued before the click on btnAdd, which asks for it.
  xkv::Application()->RegisterModalDriver(suite::annex::TfrmAnnex::StaticClass(), [&](xkv::TCustomForm* window) {
    auto* annex = static_cast<suite::annex::TfrmAnnex*>(window);
    xkv::DialogService().QueueChoice(file);
    xkv::Application()->Input().Click(annex->btnAdd);
    xkv::Application()->Input().Click(annex->btnClose);
  });
  form->ShowAttachments();
  // The driver captures local variables by reference, so it must not stay registered after they
  // are gone.
  xkv::Application()->UnregisterModalDriver(suite::annex::TfrmAnnex::StaticClass());
  EXPECT_EQ(form->CurrentAttachmentKey, "Y4||5102");
  // Another user's document, and a key that differs only in letter case.
  Execute("INSERT INTO ATTACH (Parent, CompanyID, KeyValues, FileName) VALUES ('VORN74', 'DEMO', 'Y4||5802', 'a.txt'), "
          "('VORN74', 'DEMO', 'y4||5101', 'b.txt'), ('VORN74', 'DEMO2', 'Y4||5101', 'c.txt')");

  // The rows above were inserted behind the form's back, so the list has to be read again. The
  // DEMO2 row stays out, as it belongs to another company.
  form->LoadAttachmentKeys();
  EXPECT_EQ(form->AttachmentKeys->Text(), "y4||5101\r\nY4||5102\r\nY4||5802\r\n");
  // 5101 must report none: the list holds y4||5101, and keys are compared with their letter case.
  const std::pair<const char*, bool> has[] = {{"5102", true}, {"5802", true}, {"5101", false}, {"5801", false}};
  for (const auto& [type, expected] : has) {
    form->GoTo(type);
    EXPECT_EQ(form->HasAttachments(), expected) << type;
  }

  form->GoTo("5802");
  // A refused deletion must leave the attachments alone too; the query further down covers this
  // case together with the cancelled one.
  EXPECT_FALSE(form->DoDelete(false)) << "another group's document";
  form->GoTo("5102");
  xkv::DialogService().QueueAnswer("Cancel");
  EXPECT_FALSE(form->DoDelete(true));
  // The database sorts capitals before small letters, so y4 comes last here, while the form's own
  // list puts it first.
  EXPECT_EQ(Rows("SELECT KeyValues FROM ATTACH WHERE CompanyID = 'DEMO' ORDER BY 1"),
            (std::vector<AnsiString>{"Y4||5102", "Y4||5802", "y4||5101"}))
      << "nothing goes with a document that stays";

  form->GoTo("5102");
  ASSERT_TRUE(form->DoDelete(false));
  // This query has no company filter, so it also shows that the DEMO2 attachment was not removed.
  // Only Y4||5102 has gone.
  EXPECT_EQ(Rows("SELECT KeyValues FROM ATTACH ORDER BY 1"),
            (std::vector<AnsiString>{"Y4||5101", "Y4||5802", "y4||5101"}));
  EXPECT_TRUE(form->CurrentAttachmentKey.empty());
#if XKV_EDITION >= 9
  EXPECT_EQ(form->AttachmentKeys->Text(), "y4||5101\r\nY4||5802\r\n");
#else
  EXPECT_EQ(form->AttachmentKeys->Count(), 3) << "edition 8 keeps the list";
#endif
}

TEST_F(PrintFormTest, AttachmentsAreOfferedOnlyForAStoredDocument) {
  Open(vorn::homNormal, kSettings);
  // Counts how often the window really opens, since ShowAttachments gives the test no other sign
  // when it declines.
  int opened = 0;
  xkv::Application()->RegisterModalDriver(suite::annex::TfrmAnnex::StaticClass(), [&](xkv::TCustomForm* window) {
    ++opened;
    xkv::Application()->Input().Click(static_cast<suite::annex::TfrmAnnex*>(window)->btnClose);
  });
  form->EnableCommands();
  form->ShowAttachments();
  EXPECT_EQ(opened, 0) << "attachments not enabled";
  form->AttachmentsEnabled = true;
  form->ShowAttachments();
  EXPECT_EQ(opened, 1);
  form->DoAdd(true);
  form->ShowAttachments();
  EXPECT_EQ(opened, 1) << "a document being added has no key yet";
  // The driver refers to the local counter, so it is removed before the counter goes out of scope.
  xkv::Application()->UnregisterModalDriver(suite::annex::TfrmAnnex::StaticClass());
}

}  // namespace
