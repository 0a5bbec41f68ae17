// Links and attachments of the master-detail form over the demo settings and their department lines:
// the body grid's link cells (marks, hint, hand pointer with Ctrl, the Ctrl+click starting the linked
// program for the clicked line), the attachment button (its image by the current document's
// attachments, its click opening the attachment server's window) and the import of documents with
// their lines.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "framework/dialogs/QBEForm.h"
#include "platform/rtl/CodePage.h"
#include "platform/ui/Graphics.h"
#include "suite/servers/annex/AnnexForm.h"
#include "tests/support/DemoDoubleForm.h"
#include "tests/support/DemoFormTest.h"

using demodouble::TfrmDemoDouble;
using xkv::AnsiString;

namespace {

class BodyLinkTest : public hosttest::DemoFormTest {
protected:
  void SetUp() override {
    DemoFormTest::SetUp();
    RegisterAnnex();
  }
  TfrmDemoDouble* Open(const AnsiString& condition) {
    form = xkv::New<TfrmDemoDouble>(nullptr);
    form->Printer = HostPrinter();
    form->Start("U01", vorn::homNormal, condition);
    return form;
  }
  // ASSERT inside a helper returns from the helper alone, so a test goes on with the wrong current
  // document after a failed Locate, and the failure names the type.
  void GoTo(const char* type) { ASSERT_TRUE(form->Module->cdsMain->Locate("MB002", xkv::Variant(type))) << type; }
  // Calls the grid's mouse handler directly, because the shift state has to be chosen by the test.
  // With Ctrl over a link cell it switches LinkCursorOn.
  void Move(const char* field, xkv::TShiftState shift) {
    const auto [x, y] = CellOf(form->gdBody1, field);
    form->gdBody1MouseMove(form->gdBody1, shift, x, y);
  }
  // The click carries no shift state of its own. Whether it follows a link depends on what the
  // preceding Move left behind, so a Ctrl+click is written as Move with ssCtrl and then ClickCell.
  void ClickCell(const char* field) {
    const auto [x, y] = CellOf(form->gdBody1, field);
    xkv::Application()->Input().Click(form->gdBody1, x, y);
  }
  bool DrawnAsLink(const char* field) {
    xkv::TFont font;
    xkv::TBrush brush;
    // A stand-alone field lends its name to the handler when the body data set has no such column,
    // as with "MC00".
    xkv::TStringField probe(nullptr);
    probe.SetFieldName(field);
    xkv::TField* f = form->Module->cdsBody1->FindField(field);
    // The handler gets a fresh font and brush, so blue and underline can come from this call
    // alone.
    form->gdBody1CalcCellColors(form->gdBody1, f ? f : &probe, {}, false, &font, &brush);
    const bool blue = font.Color() == xkv::clBlue, underlined = font.Style().Contains(xkv::fsUnderline);
    // A link mark consists of both blue and underline; a cell with just one of them fails here,
    // whatever the caller expects.
    EXPECT_EQ(blue, underlined) << field;
    return blue;
  }
  // Runs the attachment window once: adds File when given, then closes it.
  void DriveAnnex(int& opened, const std::string& file = "") {
    // The counter is captured by reference and must outlive the windows opened through this
    // driver; the file name is copied.
    xkv::Application()->RegisterModalDriver(suite::annex::TfrmAnnex::StaticClass(), [&opened, file](xkv::TCustomForm* w) {
      ++opened;
      auto* annex = static_cast<suite::annex::TfrmAnnex*>(w);
      if (!file.empty()) {
        // The choice is queued before the click, since the file dialog opened by btnAdd takes its
        // answer from the queue.
        xkv::DialogService().QueueChoice(file);
        xkv::Application()->Input().Click(annex->btnAdd);
      }
      xkv::Application()->Input().Click(annex->btnClose);
    });
  }
  void TearDown() override {
    // The driver is held by the application, not by the form, so it is removed before the base
    // fixture is torn down.
    xkv::Application()->UnregisterModalDriver(suite::annex::TfrmAnnex::StaticClass());
    DemoFormTest::TearDown();
  }

  TfrmDemoDouble* form = nullptr;
};

TEST_F(BodyLinkTest, BodyLinkCellsAreMarkedAndCtrlClickStartsTheLinkedProgramForTheLine) {
  // The department (the grid's fixed column) links to requisitions, the debit account to settings.
  Execute("INSERT INTO ADMMR (MR001, MR002, MR003, MR004, MR005, MR006, MR007, MR008, MR009, MR010, MR011) VALUES "
          "('VORN74', 'LK09', '', 'MC004', 'MC004', 'VORN74', 'MB006', 'MB006', '', '', 9)");
  Open("VORMB.MB002 = '5101'");
  EXPECT_EQ(form->LinkFieldNames, AnsiString("MB002\x03MC003\x03MC004"));
  // The lower-case name shows that case does not matter, and "MC00", the beginning of two link
  // columns, shows that names are compared whole.
  const std::pair<const char*, bool> marks[] = {{"MC003", true}, {"mc004", true}, {"MC006", false}, {"MC00", false}};
  for (const auto& [field, link] : marks) EXPECT_EQ(DrawnAsLink(field), link) << field;

  // The second line is made current so that a program started with the first line's values would
  // be noticed.
  form->Module->cdsBody1->Next();  // D02
  for (const char* field : {"MC003", "MC004"}) {
    SCOPED_TRACE(field);
    Move(field, {});
    // The hint appears without Ctrl too and tells how to follow the link; the hand pointer waits
    // for the key.
    EXPECT_EQ(form->gdBody1->Hint(), "按住CTRL并单击鼠标以跟踪链接");
    EXPECT_TRUE(form->gdBody1->ShowHint());
    EXPECT_EQ(form->gdBody1->Cursor(), xkv::crDefault);
    ClickCell(field);
    EXPECT_TRUE(Runs().empty()) << "without Ctrl a click follows no link";
  }
  // The plain clicks still did their normal work: the last one selected its column.
  EXPECT_EQ(form->gdBody1->SelectedField()->FieldName(), "MC004");

  // The condition pairs the linked program's own column with the value of the clicked line: MC003
  // holds D02, which becomes TA004='D02', and MC004 holds 5001, which becomes MB006='5001'.
  const std::pair<const char*, const char*> runs[] = {{"MC003", "run INVN01 TA004='D02'"},
                                                      {"MC004", "run VORN74 MB006='5001'"}};
  for (const auto& [field, run] : runs) {
    SCOPED_TRACE(field);
    Move(field, {xkv::ssCtrl});
    EXPECT_EQ(form->gdBody1->Cursor(), xkv::crHandPoint);
    EXPECT_TRUE(form->LinkCursorOn);
    ClickCell(field);
    EXPECT_EQ(Runs(), std::vector<AnsiString>{run});
    // Following the link clears the state, so a second click without a new Ctrl move would start
    // nothing.
    EXPECT_FALSE(form->LinkCursorOn);
    EXPECT_EQ(form->gdBody1->Cursor(), xkv::crDefault);
  }

  Move("MC006", {xkv::ssCtrl});
  // The previous column had set a hint, so the handler has to clear it when the pointer enters a
  // column without a link.
  EXPECT_TRUE(form->gdBody1->Hint().empty()) << "no link column";
  EXPECT_FALSE(form->LinkCursorOn);
  // The point lies in the title row, which belongs to no line and so offers no link.
  form->gdBody1MouseMove(form->gdBody1, {xkv::ssCtrl}, 2, 2);
  EXPECT_FALSE(form->LinkCursorOn) << "the title row";

  ASSERT_TRUE(form->DoModify());
  EXPECT_FALSE(DrawnAsLink("MC003")) << "no links while editing";
  Move("MC003", {xkv::ssCtrl});
  EXPECT_FALSE(form->LinkCursorOn);
  // The Ctrl move before it did not arm the link, so this is an ordinary click in the grid.
  ClickCell("MC004");
  EXPECT_TRUE(Runs().empty());
}

TEST_F(BodyLinkTest, TheAttachmentButtonShowsAndOpensTheDocumentsAttachments) {
  // KeyValues joins the document's keys with "||": MB001 Y4 and MB002 5101 give Y4||5101.
  Execute("INSERT INTO ATTACH (Parent, CompanyID, KeyValues, FileName) VALUES ('VORN74', 'DEMO', 'Y4||5101', 'a.txt')");
  Open("VORMB.MB001 = 'Y4'");
  GoTo("5101");
  form->EnableCommands();
  EXPECT_TRUE(form->btnAttach->Enabled());
  // The expectations here tell the images apart: 17 for a document with attachments, 16 for one
  // without.
  EXPECT_EQ(form->btnAttach->ImageIndex(), 17) << "the keys are loaded as the form starts";
  GoTo("5102");
  form->EnableCommands();
  EXPECT_EQ(form->btnAttach->ImageIndex(), 16);

  int opened = 0;
  folder.Write(xkv::AnsiToUtf8("upload/清单.txt"), "attached");  // the file system keeps names in UTF-8
  // The driver has to be in place before the button is clicked, because the click returns only
  // after the modal window has closed.
  DriveAnnex(opened, folder / "upload/清单.txt");
  xkv::Application()->Input().Click(form->btnAttach);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(form->CurrentAttachmentKey, "Y4||5102");
  EXPECT_EQ(Rows("SELECT KeyValues FROM ATTACH ORDER BY 1"), (std::vector<AnsiString>{"Y4||5101", "Y4||5102"}));
  EXPECT_EQ(form->btnAttach->ImageIndex(), 17) << "the keys are read again after the window";

  // A file attached elsewhere: edition 8 reads the keys whenever the commands are enabled.
  Execute("INSERT INTO ATTACH (Parent, CompanyID, KeyValues, FileName) VALUES ('VORN74', 'DEMO', 'Y4||5801', 'b.txt')");
  GoTo("5801");
  form->EnableCommands();
  // From edition 9 on, the keys read after the window are still in use, so the new file does not
  // show yet; edition 8 has just read them again.
  EXPECT_EQ(form->btnAttach->ImageIndex(), XKV_EDITION >= 9 ? 16 : 17);

  form->AttachmentsEnabled = false;
  form->EnableCommands();
  EXPECT_FALSE(form->btnAttach->Enabled());
  // The handler is called directly because a click on a disabled button would not test the
  // handler's own check.
  form->btnAttachClick(form->btnAttach);
  EXPECT_EQ(opened, 1) << "attachments switched off";
  // With edition 9 the image was 16 a moment ago. That it is 17 now shows that the keys were read
  // again although no window opened.
  EXPECT_EQ(form->btnAttach->ImageIndex(), 17) << "the image still tells";
}

// Files attached since the form started show on the documents a query or a saved condition brings.
TEST_F(BodyLinkTest, AQueryShowsTheAttachmentsAddedSinceTheStart) {
  // The doubled quotes belong to the SQL literal; the stored condition reads VORMB.MB002 = '5102'.
  // The control characters separate the parts of the saved text and must stay in place.
  Execute(AnsiString("INSERT INTO ADMCS (NCONDITION, CREATOR, PROGRAMME, VCONDITION, ActivePage, CREATE_DATE) "
                     "VALUES ('only5102', 'U01', 'VORN74', '500") + '\x07' + "VORMB.MB002 = ''5102''" + '\x03' +
          '\x03' + "0" + '\x03' + "', 1, '20240101')");
  // The form starts on 5801, and the attachments are inserted afterwards, so keys read at the
  // start cannot contain them.
  Open("VORMB.MB002 = '5801'");
  const auto attach = [this](const char* key) {
    Execute(AnsiString("INSERT INTO ATTACH (Parent, CompanyID, KeyValues, FileName) VALUES ('VORN74', 'DEMO', '") +
            key + "', 'a.txt')");
  };
  attach("Y4||5101");
  // The query dialog is confirmed as it comes up. No condition is entered, so the result is no
  // longer limited to 5801 and begins with 5101.
  xkv::Application()->RegisterModalDriver(vorn::TQBEForm::StaticClass(), [](xkv::TCustomForm* f) {
    xkv::Application()->Input().QueueClick(static_cast<vorn::TQBEForm*>(f)->BBOK);
  });
  ASSERT_TRUE(form->DoQuery());
  ASSERT_EQ(form->Module->cdsMain->FieldByName("MB002")->AsString(), "5101");
  EXPECT_EQ(form->btnAttach->ImageIndex(), 17) << "after the query";
  xkv::Application()->UnregisterModalDriver(vorn::TQBEForm::StaticClass());

  attach("Y4||5102");
  form->RebuildConditionMenu();
  // Exactly one entry makes sure that item 0, run next, is the condition saved above.
  ASSERT_EQ(form->mnCondition->Items()->Count(), 1);
  form->RunCondition(form->mnCondition->Items()->Items(0));
  ASSERT_EQ(form->Module->cdsMain->FieldByName("MB002")->AsString(), "5102");
  EXPECT_EQ(form->btnAttach->ImageIndex(), 17) << "after the saved condition";
}

// ------------------------------------------------------------------ data import

// The demo form with the settings program's lines: a line's last key is its department, not a number.
class TfrmImportDouble : public TfrmDemoDouble {
public:
  using TfrmDemoDouble::TfrmDemoDouble;
  void InitFormSettings() override {
    TfrmDemoDouble::InitFormSettings();
    // Switched off after the base settings, so that they cannot switch it on again; the
    // departments then come from the imported lines.
    Module->SetDetailAutoKey(false);
  }
};

class BodyImportTest : public BodyLinkTest {
protected:
  // Starts the form importing the XML; answers the last message box shown (the host shows what the
  // start raised).
  AnsiString Import(const AnsiString& xml) {
    // Boxes from an earlier import are dropped, so the answer belongs to this one.
    TakeBoxes();
    form = xkv::New<TfrmImportDouble>(nullptr);
    // For homImport the third argument is the XML text, where the other tests pass a condition.
    form->Start("U01", vorn::homImport, xml);
    // Messages still pending after the start are handled before the boxes are read and before
    // callers check that the form has closed.
    xkv::Application()->ProcessMessages();
    const std::vector<AnsiString> boxes = TakeBoxes();
    return boxes.empty() ? AnsiString() : boxes.back();
  }
  std::vector<AnsiString> Saved() {
    // One text for a document: type, MB005, creator, flag and its lines as
    // department/account/creator. The inner query sorts the lines before they are joined, and
    // IFNULL keeps a document without lines from turning the whole text into NULL.
    return Rows("SELECT MB002 || ' ' || MB005 || ' ' || CREATOR || ' ' || CAST(FLAG AS INTEGER) || ' ' || "
                "(SELECT IFNULL(GROUP_CONCAT(MC003 || '/' || MC004 || '/' || CREATOR, ','), '') FROM "
                "(SELECT * FROM VORMC WHERE MC001 = MB001 AND MC002 = MB002 ORDER BY MC003)) "
                "FROM VORMB WHERE MB002 IN ('5901', '5902') ORDER BY MB002");
  }
};

// Two settings split by department: the first with two lines, then the second.
AnsiString BodyImportXml(const AnsiString& second) {
  // The first document brings creator U99 and flag 9 on purpose; the saved rows must show U01 and
  // 1 instead. The lines name no document keys, so they have to take them from their head.
  return "<?xml version=\"1.0\"?><import><dataimport headfields=\"MB001|MB002|MB003|MB005|MB006|CREATOR\" "
         "bodyfields=\"MC003|MC004|MC006|CREATOR|FLAG\"><setting><head><row MB001=\"Y4\" MB002=\"5901\" "
         "MB003=\"9101\" MB005=\"Y\" MB006=\"1403\" CREATOR=\"U99\"/></head><body>"
         "<line MC003=\"D01\" MC004=\"6602\" MC006=\"1403\" CREATOR=\"U99\" FLAG=\"9\"/>"
         "<line MC003=\"D02\" MC004=\"5001\" MC006=\"1403\"/></body></setting>" +
         second + "</dataimport></import>";
}

TEST_F(BodyImportTest, EachGoodDocumentIsSavedWithItsLinesAndABrokenOneSavesNothing) {
  struct Row {
    const char* Name;
    AnsiString Second;
  };
  const AnsiString head = "<head><row MB001=\"Y4\" MB002=\"5902\" MB003=\"9102\" MB005=\"Y\" MB006=\"1405\"/></head>";
  // The second case repeats 5901, which the first document of the same import has just saved; the
  // last two have a good head, so they show that a bad line also keeps its head from being saved.
  const Row rows[] = {
      {"no head row", "<setting><body><line MC003=\"D01\" MC004=\"6602\" MC006=\"1405\"/></body></setting>"},
      {"a key the server already holds",
       "<setting><head><row MB001=\"Y4\" MB002=\"5901\" MB003=\"9102\" MB005=\"Y\"/></head></setting>"},
      {"one department twice", "<setting>" + head + "<body><line MC003=\"D01\" MC004=\"6602\" MC006=\"1405\"/>"
                                                    "<line MC003=\"D01\" MC004=\"5001\" MC006=\"1405\"/></body></setting>"},
      {"a line of a department that does not exist",
       "<setting>" + head + "<body><line MC003=\"D99\" MC004=\"6602\" MC006=\"1405\"/></body></setting>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Every round imports 5901 anew and would otherwise collide with the one before. The lines are
    // deleted before the heads they belong to.
    Execute("DELETE FROM VORMC WHERE MC002 IN ('5901', '5902')");
    Execute("DELETE FROM VORMB WHERE MB002 IN ('5901', '5902')");
    const AnsiString message = Import(BodyImportXml(row.Second));
    // Searching backwards from position 0 can match only at the very beginning, so this checks
    // that the message starts with the number of the failed document.
    EXPECT_EQ(message.rfind("第2张单据导入失败(之前的单据已保存): ", 0), 0u) << message;
    EXPECT_EQ(Saved(), std::vector<AnsiString>{"5901 Y U01 1 D01/6602/U01,D02/5001/U01"})
        << "the first document saved with its lines, stamped by the session";
    EXPECT_TRUE(IsClosed(form));
  }
}

TEST_F(BodyImportTest, TheDemoImportFileSavesBothSettings) {
  // Read in binary so that the bytes reach the conversion unchanged: the file is UTF-8, while the
  // form takes its text in the ANSI code page.
  std::ifstream in(XKV_SOURCE_DIR "/suite/demo/import-vorn74.xml", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const AnsiString message = Import(xkv::Utf8ToAnsi(text.str()));
  EXPECT_EQ(message.find("导入失败"), AnsiString::npos) << message;
  // The second setting has no lines, so its text ends with the blank that precedes the empty list.
  EXPECT_EQ(Saved(), (std::vector<AnsiString>{"5901 Y U01 1 D01/6602/U01,D02/5001/U01", "5902 N U01 1 "}));
  EXPECT_TRUE(IsClosed(form));
}

}  // namespace
