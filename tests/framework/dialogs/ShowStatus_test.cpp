// The progress window: shown without being modal, with or without its gauge, stepping up to Max;
// installed as the spreadsheet exports' progress.
#include "framework/dialogs/ShowStatus.h"

#include <gtest/gtest.h>

#include "SmallDialogs.h"
#include "framework/data/dmExport.h"

using namespace vorn;

// Checks the progress window directly, then as the object NewExportProgress hands to an export.
// StartProgress takes the caption, minimum and maximum and shows the window, StepProgress moves
// the gauge, and FinishProgress hides the window without freeing it. Here five steps of one from 2
// would give 7, but the gauge stops at the maximum of 4.
TEST_F(SmallDialogTest, ProgressStepsUpToMaxAndFinishingClosesTheWindow) {
  auto* status = xkv::New<TfrmShowStatus>(nullptr);
  status->StartProgress("导出中", 2, 4);
  EXPECT_TRUE(status->Visible());
  EXPECT_EQ(status->Caption(), "导出中");
  EXPECT_EQ(status->Label1->Caption(), "导出中");
  EXPECT_TRUE(status->StatusBar->Visible());
  EXPECT_EQ(status->StatusBar->MinValue(), 2);
  EXPECT_EQ(status->StatusBar->MaxValue(), 4);
  EXPECT_EQ(status->StatusBar->Progress(), 2);
  EXPECT_NE(xkv::DescribeForm(status).find("导出中"), std::string::npos);
  for (int i = 0; i < 5; ++i) status->StepProgress();
  EXPECT_EQ(status->StatusBar->Progress(), 4);
  status->FinishProgress();
  EXPECT_FALSE(status->Visible());
  status->Free();
}

TEST_F(SmallDialogTest, ProgressWithoutARangeShowsNoGauge) {
  auto* status = xkv::New<TfrmShowStatus>(nullptr);
  status->StartProgress("Export", 0, 0);
  EXPECT_TRUE(status->Visible());
  EXPECT_FALSE(status->StatusBar->Visible());
  status->Free();
}

TEST_F(SmallDialogTest, TheUnitInstallsTheWindowAsTheExportsProgress) {
  auto* form = xkv::New<xkv::TForm>(nullptr);
  // NewExportProgress depends on this registration; once FinalizeShowStatus has run, the same call
  // returns null.
  InitializeShowStatus();
  std::unique_ptr<IExportProgress> progress = NewExportProgress(form);
  ASSERT_NE(progress, nullptr);
  ASSERT_EQ(form->ComponentCount(), 1);
  auto* window = dynamic_cast<TfrmShowStatus*>(form->Components(0));
  ASSERT_NE(window, nullptr);
  progress->StartProgress("Export", 0, 2);
  // Raises the maximum from 2 to 3 after the start, so the third step still counts instead of
  // stopping at 2.
  progress->SetMaxValue(3);
  for (int i = 0; i < 3; ++i) progress->StepProgress();
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(window->StatusBar->Progress(), 3);
  progress->FinishProgress();
  EXPECT_FALSE(window->Visible());
  // The window is a component of the form, yet it goes away with the progress object, which is
  // released before the form is freed.
  progress.reset();
  EXPECT_EQ(form->ComponentCount(), 0);
  FinalizeShowStatus();
  EXPECT_EQ(NewExportProgress(form), nullptr);
  form->Free();
}
