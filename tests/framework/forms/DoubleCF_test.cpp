// The master-detail form over the demo company's journal-entry settings and their department lines,
// served by the in-process application server: its window, its defaults, the head and body pages with
// their counters, and the body grid over the lines of the current document.
#include <gtest/gtest.h>

#include "framework/forms/DoubleCF.h"
#include "platform/dbctrls/wwDBComboDlg.h"
#include "tests/support/DemoFormTest.h"
#include "tests/support/DemoDoubleForm.h"

using xkv::AnsiString;
using demodouble::TfrmDemoDouble;

namespace {

class DoubleFormTest : public hosttest::DemoFormTest {
protected:
  TfrmDemoDouble* Open(const AnsiString& condition = "VORMB.MB002 = '5101'") {
    form = xkv::New<TfrmDemoDouble>(nullptr);
    form->Start("U01", vorn::homNormal, condition);
    return form;
  }
  AnsiString Panel(int index) const { return form->Status->Panels()->Items(index)->Text(); }

  TfrmDemoDouble* form = nullptr;
};

TEST_F(DoubleFormTest, OpensOverADocumentWithItsLinesInTheBodyGrid) {
  Open();
  EXPECT_EQ(form->gdBody1->DataSource(), form->Module->dsBody1);
  ASSERT_TRUE(form->Module->cdsMain->Active());
  EXPECT_EQ(form->Head("MB002")->AsString(), "5101");
  ASSERT_TRUE(form->Module->cdsBody1->Active());
  EXPECT_EQ(form->Module->cdsBody1->RecordCount(), 3);
  EXPECT_EQ(form->Line("MC003")->AsString(), "D01");
  EXPECT_TRUE(form->gdBody1->ReadOnly()) << "browsing";
  EXPECT_FALSE(form->gdBody1->KeyOptions().Contains(xkv::dgAllowInsert));
  EXPECT_FALSE(form->pnlFoot->Visible());
}

TEST_F(DoubleFormTest, AFormThatSetsNothingRunsWithTheDefaults) {
  Open();
  EXPECT_EQ(form->AutoConfirmMode, 2);
  EXPECT_FALSE(form->CheckClosingDate);
  EXPECT_EQ(form->ClosingDate, 0);
  EXPECT_EQ(form->PrintAfterSave, 0);
  EXPECT_TRUE(form->StatusFieldName.empty());
  EXPECT_EQ(form->StatusField, nullptr);
  EXPECT_TRUE(form->SignOffFieldName.empty());
  EXPECT_EQ(form->SignOffSetting, "N");
  EXPECT_TRUE(form->RefreshFromCurrent);
  EXPECT_TRUE(form->BodyTitleSortEnabled);
  EXPECT_TRUE(form->AttachmentsEnabled);
  EXPECT_FALSE(form->BatchRunning);
  EXPECT_TRUE(form->CopySourceKeys.IsEmpty());
  ASSERT_NE(form->FlowRows, nullptr);
  EXPECT_EQ(form->FlowRows->Count(), form->FlowDocTypes->Count()) << "the program's sign-off settings are read";
  EXPECT_FALSE(form->btnRouteway->Visible()) << "but without a sign-off field nothing is sent";
  EXPECT_GT(form->HeadPageHeight, 0);
  EXPECT_FALSE(form->IsLockedByState()) << "no status field";
  for (xkv::TBitmap* stamp : {form->ConfirmStamp, form->InvalidStamp, form->NoGoodStamp}) {
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->Width(), 49);
    EXPECT_EQ(stamp->Height(), 48);
  }
  // The seal of a confirmed document is whole; the seal of a withdrawn confirmation is broken.
  EXPECT_NE(form->ConfirmStamp->Pixel(38, 38), form->NoGoodStamp->Pixel(38, 38));
#if XKV_EDITION >= 9
  EXPECT_EQ(form->UserFieldKind, "F01");
  EXPECT_TRUE(form->miBodyToExcel->Enabled());
  EXPECT_FALSE(form->miBodyToExcel->Visible());
#endif
}

TEST_F(DoubleFormTest, HeadPagesShowTheBodyAndTheBrowsePageHidesIt) {
  Open("VORMB.MB001 = 'Y4'");
  form->pgHead->SetActivePage(form->tbsBrowse);
  form->pgHeadChange(form->pgHead);
  EXPECT_FALSE(form->pgBody->Visible());
  EXPECT_FALSE(form->sprBody->Visible());
  EXPECT_EQ(form->pgHead->Align(), xkv::alClient);
  EXPECT_EQ(Panel(2), "单头笔数");
  EXPECT_EQ(Panel(3), "1/4");

  form->pgHead->SetActivePage(form->tbsHead1);
  form->pgHeadChange(form->pgHead);
  EXPECT_TRUE(form->pgBody->Visible());
  EXPECT_EQ(form->pgHead->Align(), xkv::alTop);
  EXPECT_EQ(form->pgHead->Height(), form->HeadPageHeight);
  EXPECT_EQ(Panel(2), "单身笔数");
  EXPECT_EQ(Panel(3), "1/3");

  form->Module->cdsMain->Next();  // 5102 has no lines
  form->pgHeadChange(form->pgHead);
  EXPECT_EQ(Panel(3), "0/0");
}

}  // namespace

TEST_F(DoubleFormTest, BodyDateEditorsClearAnEmptiedDateOnLeaving) {
  Open();
  AnsiString dateMask;
  form->Module->DateFieldEditMask(dateMask);
  ASSERT_FALSE(dateMask.empty());
  form->Line("MC005")->SetEditMask(dateMask);  // a date column for the test
  auto* dateEditor = xkv::New<xkv::TwwDBComboDlg>(form);
  auto* textEditor = xkv::New<xkv::TwwDBComboDlg>(form);
  for (auto [editor, field] : {std::pair{dateEditor, "MC005"}, std::pair{textEditor, "MC003"}}) {
    editor->SetParent(form->gdBody1);
    editor->SetDataSource(form->Module->dsBody1);
    editor->SetDataField(field);
  }
  form->HookBodyDateCombos();
  EXPECT_TRUE(dateEditor->OnExit.Assigned());
  EXPECT_FALSE(textEditor->OnExit.Assigned()) << "not a date column";
}
