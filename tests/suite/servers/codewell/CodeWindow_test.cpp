// The account tree over the demo chart of accounts: the accounts of the filter under their classes,
// the chosen code answered, a cancelled tree answering the current text, refused tables and filters.
#include "suite/servers/codewell/CodeWindow.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "support/TempFolder.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;
using xkv::VarArrayOf;
using xkv::Variant;

namespace {

// Each test asks for an account code through ShowTree while a queued choice takes the place of the
// user's click, so the choice must be queued before the call it answers. What the window offered
// is read back from the last dialog record. The dialog service outlives the fixture and is
// therefore reset on both sides of a test.
class CodeWindowTest : public ::testing::Test {
protected:
  CodeWindowTest() {
    hosttest::MakeDemoDatabase(database);
    window = Variant(xkv::DispatchPtr(
        std::make_shared<suite::codewell::TCodeWindow>(std::make_shared<suite::THostDatabase>(database))));
    xkv::DialogService().Reset();
  }
  ~CodeWindowTest() override { xkv::DialogService().Reset(); }

  Variant ShowTree(const AnsiString& current, const Variant& filter, const AnsiString& table = "ACTMA") {
    return window.Call("ShowTree", {VarArrayOf({table, "DEMO", "DEMO", current, filter, "U01"})});
  }

  testsupport::TempFolder folder;
  AnsiString database = folder / "DEMO.db";
  Variant window;
};

TEST_F(CodeWindowTest, TheChosenAccountOfTheFilterIsAnswered) {
  xkv::DialogService().QueueChoice("6601");
  EXPECT_EQ(ShowTree("6602", VarArrayOf({"ACTMA", "10", "D04"})).ToStr(), "6601");
  // This refers into the record list, so it is read before the next ShowTree adds a record.
  // Buttons and ButtonCaptions run in parallel: index 4 is 6601 in both.
  const xkv::TDialogRecord& box = xkv::DialogService().Records().back();
  EXPECT_EQ(box.Text, "6602");
  EXPECT_EQ(box.Buttons, (std::vector<AnsiString>{"1403", "1405", "2202", "6401", "6601", "6711"}));
  EXPECT_EQ(box.ButtonCaptions[0], "资产类 / 1403 原材料");
  EXPECT_EQ(box.ButtonCaptions[4], "损益类 / 6601 销售费用");

  xkv::DialogService().QueueChoice("5001");
  EXPECT_EQ(ShowTree("", VarArrayOf({"ACTMA", "09", ""})).ToStr(), "5001");
  EXPECT_EQ(xkv::DialogService().Records().back().Buttons.size(), 8u);
  xkv::DialogService().QueueChoice("6602");
  EXPECT_EQ(ShowTree("", Variant()).ToStr(), "6602");  // no filter: every detail account
}

TEST_F(CodeWindowTest, ACancelledTreeAnswersTheCurrentText) {
  // Nothing is queued, which counts as cancelling.
  EXPECT_EQ(ShowTree("1403", VarArrayOf({"ACTMA", "09", ""})).ToStr(), "1403");
  EXPECT_EQ(ShowTree("", VarArrayOf({"ACTMA", "09", ""})).ToStr(), "");
}

TEST_F(CodeWindowTest, OtherTablesAndUnknownFiltersAreRefused) {
  // 6602 is a real account but not among the six offered for D04, so the choice itself fails with
  // EInputError. The other calls fail on their table or filter with EOleException.
  xkv::DialogService().QueueChoice("6602");  // not for department D04
  EXPECT_THROW(ShowTree("", VarArrayOf({"ACTMA", "10", "D04"})), xkv::EInputError);
  EXPECT_THROW(ShowTree("", VarArrayOf({"ACTMA", "09", ""}), "CMSME"), xkv::EOleException);
  EXPECT_THROW(ShowTree("", VarArrayOf({"ACTMA", "99", ""})), xkv::EOleException);
  EXPECT_THROW(ShowTree("", VarArrayOf({"ACTMA'--", "09", ""})), xkv::EOleException);
}

}  // namespace
