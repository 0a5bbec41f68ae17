// The message pager over the demo database: the receiver chosen among the company's other active
// users, the message stored for them, a cancelled window storing nothing, refused senders.
#include "suite/servers/pager/Pager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "support/TempFolder.h"
#include "tests/suite/host/DemoInstallation.h"

using xkv::AnsiString;
using xkv::VarArrayOf;
using xkv::Variant;

namespace {

// Members are built before the constructor body runs, so the pager receives the database path
// before the demo database exists there. The path in turn needs the folder, which fixes the order
// of the three members.
class PagerTest : public ::testing::Test {
protected:
  PagerTest() {
    hosttest::MakeDemoDatabase(database);
    // The dialog service is shared by the whole process; it is reset before and after each test so
    // that a queued answer or old record can't leak into another.
    xkv::DialogService().Reset();
  }
  ~PagerTest() override { xkv::DialogService().Reset(); }

  Variant Send(const AnsiString& sender, const AnsiString& company, const AnsiString& message) {
    xkv::VariantArgs args{Variant(sender), VarArrayOf({company, "VORN74"}), Variant(message), Variant()};
    return pager.Call("ShowSendVantor", args);
  }
  std::vector<AnsiString> Messages() {
    // Opens its own read-only connection on every call, so the rows come from the stored database
    // and not from the pager's state.
    suite::appserver::TSqlDatabase db(database, suite::appserver::TSqlDatabase::dmReadOnly);
    suite::appserver::TSqlStatement st = db.Prepare(
        "SELECT MS002 || ':' || MS003 || ':' || MS004 || '->' || MS005 || ':' || MS006 FROM XKVMS ORDER BY MS001");
    std::vector<AnsiString> rows;
    while (st.Step()) rows.push_back(st.Text(0));
    return rows;
  }

  testsupport::TempFolder folder;
  AnsiString database = folder / "DEMO.db";
  Variant pager = Variant(xkv::DispatchPtr(std::make_shared<suite::pager::TPager>(database)));
};

TEST_F(PagerTest, TheMessageIsStoredForTheChosenReceiver) {
  // One queued answer serves one dialog: the first Send uses it up, and the second finds none,
  // which counts as cancelling the window.
  xkv::DialogService().QueueChoice("U02");
  EXPECT_TRUE(Send("U01", "DEMO", "请审核分录设置 Y4 5101").AsBoolean());
  // This refers into the service's own records, so it is read completely before the next Send
  // opens another dialog.
  const std::vector<AnsiString>& offered = xkv::DialogService().Records().back().Buttons;
  EXPECT_EQ(offered.front(), "DS");
  // Captions run parallel to Buttons: entry 1 shows number and name, while the answer queued above
  // is the bare number.
  EXPECT_EQ(xkv::DialogService().Records().back().ButtonCaptions[1], "U02 李娜");
  for (const char* user : {"U01", "U04", "U05"})  // the sender, one who left, another company's
    EXPECT_EQ(std::count(offered.begin(), offered.end(), user), 0) << user;
  EXPECT_FALSE(Send("U01", "DEMO", "cancelled").AsBoolean());
  EXPECT_EQ(Messages(), (std::vector<AnsiString>{"DEMO:VORN74:U01->U02:请审核分录设置 Y4 5101"}));
}

TEST_F(PagerTest, RefusedSendsStoreNothing) {
  EXPECT_THROW(Send("U04", "DEMO", "from one who left"), xkv::EOleException);
  EXPECT_THROW(Send("U05", "DEMO", "from another company"), xkv::EOleException);
  EXPECT_THROW(Send("U01", "DEMO", "  "), xkv::EOleException);
  xkv::DialogService().QueueChoice("U05");  // not a user of the company
  // The type differs from the refusals above: here the sender is accepted and the dialog rejects
  // an answer it did not offer.
  EXPECT_THROW(Send("U01", "DEMO", "to another company"), xkv::EInputError);
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
