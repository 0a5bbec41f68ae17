// The journal-entry settings form's unit: the summary-source input and pick, and the account tree of
// the suite's code window over the demo chart of accounts.
#include "program/Vorn74CF.h"

#include <gtest/gtest.h>

#include "platform/com/ComObj.h"
#include "platform/ui/Dialogs.h"
#include "suite/servers/codewell/CodeWindow.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;
using xkv::VarArrayOf;
using xkv::Variant;

namespace {

constexpr bool kEdition9 = XKV_EDITION >= 9;

TEST(SummarySources, NamesAndCountOfTheEdition) {
  const std::vector<AnsiString> names(vorn::SummarySourceNames().begin(), vorn::SummarySourceNames().end());
  EXPECT_EQ(names, (std::vector<AnsiString>{"单别单号", "异动日期", "工厂名称", "备    注", "部门名称",
                                            kEdition9 ? "项目名称" : ""}));
  EXPECT_EQ(vorn::SummarySourceCount(), kEdition9 ? 6 : 5);
}

TEST(SummarySources, KeysTakenAreBackspaceAndDigitsNotYetThere) {
  const struct {
    const char* text;
    char key;
    bool accepted;
  } cases[] = {
      {"", '1', true},  {"1", '3', true},  {"13", '1', false}, {"", '7', false},  {"", '0', false},
      {"", 'a', false}, {"13", '\b', true}, {"", '\r', false}, {"12345", '6', kEdition9},
      {"", '5', true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vorn::SummarySourceKeyAccepted(c.text, c.key), c.accepted) << c.text << " + " << int(c.key);
}

TEST(SummarySources, AChosenCodeIsAppendedOnce) {
  const struct {
    const char* text;
    const char* code;
    const char* after;
  } cases[] = {{"", "1", "1"}, {"13", "4", "134"}, {"134", "4", "134"}, {"13", "", "13"}};
  for (const auto& c : cases) {
    AnsiString text = c.text;
    EXPECT_EQ(vorn::AppendSummarySource(text, c.code), AnsiString(c.text) != c.after) << c.text << " + " << c.code;
    EXPECT_EQ(text, c.after);
  }
}

class AccountTree : public hosttest::DemoServerTest {
protected:
  void SetUp() override {
    DemoServerTest::SetUp();
    xkv::RegisterComServer(suite::codewell::kCodeWindowProgId, [this] {
      return std::make_shared<suite::codewell::TCodeWindow>(std::make_shared<suite::THostDatabase>(database));
    });
    brokers = xkv::New<vorn::TBrokers>(nullptr);
    brokers->UserID = "U01";
    brokers->CompanyID = "DEMO";
    brokers->DatabaseName = "DEMO";
  }
  void TearDown() override {
    brokers->Free();
    xkv::RegisterComServer(suite::codewell::kCodeWindowProgId, nullptr);
    DemoServerTest::TearDown();
  }
  vorn::TBrokers* brokers = nullptr;
};

TEST_F(AccountTree, AnswersTheChosenAccountOfTheFilterAndOnCancelTheCurrentText) {
  xkv::DialogService().QueueChoice("6601");
  EXPECT_EQ(vorn::ShowAccountTree(*brokers, "6602", VarArrayOf({"ACTMA", "10", "D04"})), "6601");
  EXPECT_EQ(xkv::DialogService().Records().back().Text, "6602");
  EXPECT_EQ(vorn::ShowAccountTree(*brokers, "1403", VarArrayOf({"ACTMA", "09", ""})), "1403");
}

}  // namespace
