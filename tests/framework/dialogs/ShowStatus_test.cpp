// The progress window: shown without being modal, with or without its gauge, stepping up to Max.
#include "framework/dialogs/ShowStatus.h"

#include <gtest/gtest.h>

#include "SmallDialogs.h"

using namespace vorn;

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
