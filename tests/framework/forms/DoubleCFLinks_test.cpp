// Links and attachments of the master-detail form over the demo settings and their department lines:
// the body grid's link cells (marks, hint, hand pointer with Ctrl, the Ctrl+click starting the linked
// program for the clicked line) and the attachment button (its image by the current document's
// attachments, its click opening the attachment server's window).
#include <gtest/gtest.h>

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
  void GoTo(const char* type) { ASSERT_TRUE(form->Module->cdsMain->Locate("MB002", xkv::Variant(type))) << type; }
  void Move(const char* field, xkv::TShiftState shift) {
    const auto [x, y] = CellOf(form->gdBody1, field);
    form->gdBody1MouseMove(form->gdBody1, shift, x, y);
  }
  void ClickCell(const char* field) {
    const auto [x, y] = CellOf(form->gdBody1, field);
    xkv::Application()->Input().Click(form->gdBody1, x, y);
  }
  bool DrawnAsLink(const char* field) {
    xkv::TFont font;
    xkv::TBrush brush;
    xkv::TStringField probe(nullptr);
    probe.SetFieldName(field);
    xkv::TField* f = form->Module->cdsBody1->FindField(field);
    form->gdBody1CalcCellColors(form->gdBody1, f ? f : &probe, {}, false, &font, &brush);
    const bool blue = font.Color() == xkv::clBlue, underlined = font.Style().Contains(xkv::fsUnderline);
    EXPECT_EQ(blue, underlined) << field;
    return blue;
  }
  // Runs the attachment window once: adds File when given, then closes it.
  void DriveAnnex(int& opened, const std::string& file = "") {
    xkv::Application()->RegisterModalDriver(suite::annex::TfrmAnnex::StaticClass(), [&opened, file](xkv::TCustomForm* w) {
      ++opened;
      auto* annex = static_cast<suite::annex::TfrmAnnex*>(w);
      if (!file.empty()) {
        xkv::DialogService().QueueChoice(file);
        xkv::Application()->Input().Click(annex->btnAdd);
      }
      xkv::Application()->Input().Click(annex->btnClose);
    });
  }
  void TearDown() override {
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
  const std::pair<const char*, bool> marks[] = {{"MC003", true}, {"mc004", true}, {"MC006", false}, {"MC00", false}};
  for (const auto& [field, link] : marks) EXPECT_EQ(DrawnAsLink(field), link) << field;

  form->Module->cdsBody1->Next();  // D02
  for (const char* field : {"MC003", "MC004"}) {
    SCOPED_TRACE(field);
    Move(field, {});
    EXPECT_EQ(form->gdBody1->Hint(), "按住CTRL并单击鼠标以跟踪链接");
    EXPECT_TRUE(form->gdBody1->ShowHint());
    EXPECT_EQ(form->gdBody1->Cursor(), xkv::crDefault);
    ClickCell(field);
    EXPECT_TRUE(Runs().empty()) << "without Ctrl a click follows no link";
  }
  EXPECT_EQ(form->gdBody1->SelectedField()->FieldName(), "MC004");

  const std::pair<const char*, const char*> runs[] = {{"MC003", "run INVN01 TA004='D02'"},
                                                      {"MC004", "run VORN74 MB006='5001'"}};
  for (const auto& [field, run] : runs) {
    SCOPED_TRACE(field);
    Move(field, {xkv::ssCtrl});
    EXPECT_EQ(form->gdBody1->Cursor(), xkv::crHandPoint);
    EXPECT_TRUE(form->LinkCursorOn);
    ClickCell(field);
    EXPECT_EQ(Runs(), std::vector<AnsiString>{run});
    EXPECT_FALSE(form->LinkCursorOn);
    EXPECT_EQ(form->gdBody1->Cursor(), xkv::crDefault);
  }

  Move("MC006", {xkv::ssCtrl});
  EXPECT_TRUE(form->gdBody1->Hint().empty()) << "no link column";
  EXPECT_FALSE(form->LinkCursorOn);
  form->gdBody1MouseMove(form->gdBody1, {xkv::ssCtrl}, 2, 2);
  EXPECT_FALSE(form->LinkCursorOn) << "the title row";

  ASSERT_TRUE(form->DoModify());
  EXPECT_FALSE(DrawnAsLink("MC003")) << "no links while editing";
  Move("MC003", {xkv::ssCtrl});
  EXPECT_FALSE(form->LinkCursorOn);
  ClickCell("MC004");
  EXPECT_TRUE(Runs().empty());
}

TEST_F(BodyLinkTest, TheAttachmentButtonShowsAndOpensTheDocumentsAttachments) {
  Execute("INSERT INTO ATTACH (Parent, CompanyID, KeyValues, FileName) VALUES ('VORN74', 'DEMO', 'Y4||5101', 'a.txt')");
  Open("VORMB.MB001 = 'Y4'");
  GoTo("5101");
  form->EnableCommands();
  EXPECT_TRUE(form->btnAttach->Enabled());
  EXPECT_EQ(form->btnAttach->ImageIndex(), 17) << "the keys are loaded as the form starts";
  GoTo("5102");
  form->EnableCommands();
  EXPECT_EQ(form->btnAttach->ImageIndex(), 16);

  int opened = 0;
  DriveAnnex(opened, folder.Write("upload/清单.txt", "attached"));
  xkv::Application()->Input().Click(form->btnAttach);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(form->CurrentAttachmentKey, "Y4||5102");
  EXPECT_EQ(Rows("SELECT KeyValues FROM ATTACH ORDER BY 1"), (std::vector<AnsiString>{"Y4||5101", "Y4||5102"}));
  EXPECT_EQ(form->btnAttach->ImageIndex(), 17) << "the keys are read again after the window";

  // A file attached elsewhere: edition 8 reads the keys whenever the commands are enabled.
  Execute("INSERT INTO ATTACH (Parent, CompanyID, KeyValues, FileName) VALUES ('VORN74', 'DEMO', 'Y4||5801', 'b.txt')");
  GoTo("5801");
  form->EnableCommands();
  EXPECT_EQ(form->btnAttach->ImageIndex(), XKV_EDITION >= 9 ? 16 : 17);

  form->AttachmentsEnabled = false;
  form->EnableCommands();
  EXPECT_FALSE(form->btnAttach->Enabled());
  form->btnAttachClick(form->btnAttach);
  EXPECT_EQ(opened, 1) << "attachments switched off";
  EXPECT_EQ(form->btnAttach->ImageIndex(), 17) << "the image still tells";
}

}  // namespace
