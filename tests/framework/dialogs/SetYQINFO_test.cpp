// The send-form information dialog: urgency and contact person, the checks on OK, the user look-up.
#include "framework/dialogs/SetYQINFO.h"

#include <gtest/gtest.h>

#include "DialogOwner.h"

using namespace vorn;
using xkv::AnsiString;
using xkv::VarArrayOf;
using xkv::Variant;

namespace {

// Drives the send-form dialog through ShowSendFormInfo and checks what it hands back. Each test
// passes Run a list of steps that act on the open form, and the last one closes it with OK or
// cancel. After OK, result is an array with the urgency number at index 0 and the contact at index
// 1; after cancel it is empty. Messages are read from Boxes, and user look-ups from the calls
// recorded by host.Pickwin.
class SendFormInfoTest : public DialogOwnerTest {
protected:
  // The steps are installed before the call because ShowSendFormInfo returns once the dialog has
  // closed.
  bool Run(std::vector<std::function<void(TfrmSetYQINFO*)>> steps) {
    DriveWith<TfrmSetYQINFO>(std::move(steps));
    return ShowSendFormInfo(owner, result);
  }
  // Starts as a text, so an empty result after cancel shows that the dialog cleared it.
  Variant result = "unset";
};

}  // namespace

TEST_F(SendFormInfoTest, ConfirmedAtOnceHandsOutNormalUrgencyAndTheCurrentUser) {
  AnsiString shown;
  EXPECT_TRUE(Run({[&](TfrmSetYQINFO* f) {
    shown = f->cbo01->Text() + "|" + f->ed02->Text() + "|" + f->Caption();
    Click(f->btnOK);
  }}));
  EXPECT_EQ(shown, "1.一般|DS|Settings");
  ASSERT_TRUE(result.IsArray());
  EXPECT_EQ(result[0].AsInteger(), 1);
  EXPECT_EQ(result[1].ToStr(), "DS");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SendFormInfoTest, TheUrgencyIsTheItemsPosition) {
  // The blank item carries no digit, so its 3 has to come from its place in the list.
  const std::pair<const char*, int> cases[] = {{"2.急件", 2}, {" ", 3}};
  for (const auto& [item, urgency] : cases) {
    EXPECT_TRUE(Run({[item](TfrmSetYQINFO* f) {
      f->cbo01->SetItemIndex(f->cbo01->Items()->IndexOf(item));
      Click(f->btnOK);
    }}));
    EXPECT_EQ(result[0].AsInteger(), urgency) << item;
  }
}

TEST_F(SendFormInfoTest, AMissingOrUnknownContactKeepsTheDialogOpen) {
  std::vector<bool> focusOnContact;
  EXPECT_FALSE(Run({
      [](TfrmSetYQINFO* f) {
        f->ed02->SetText("");
        Click(f->btnOK);
      },
      [&](TfrmSetYQINFO* f) {
        // Read one step after the click, when the refused OK has put the focus back on the
        // contact.
        focusOnContact.push_back(f->ActiveControl() == f->ed02);
        f->ed02->SetText("NOBODY");
        Click(f->btnOK);
      },
      [&](TfrmSetYQINFO* f) {
        focusOnContact.push_back(f->ActiveControl() == f->ed02);
        Click(f->btnCancel);
      },
  }));
  EXPECT_EQ(Boxes(), (std::vector<AnsiString>{"E000003 表单关系人", "E000001 表单关系人"}));
  EXPECT_EQ(focusOnContact, (std::vector<bool>{true, true}));
  EXPECT_TRUE(result.IsEmpty()) << "cancel hands out nothing";
}

TEST_F(SendFormInfoTest, F2LooksUpTheUserIntoTheContact) {
  LookupRows = VarArrayOf({VarArrayOf({"U2", "Second user"})});
  EXPECT_TRUE(Run({
      [](TfrmSetYQINFO* f) {
        // The focus is queued ahead of F2 so that the key reaches the contact edit; OK waits for
        // the next step, after the look-up has filled it.
        xkv::Application()->Input().QueueFocus(f->ed02);
        xkv::Application()->Input().QueueKeyDown(xkv::VK_F2);
      },
      [](TfrmSetYQINFO* f) { Click(f->btnOK); },
  }));
  EXPECT_EQ(result[1].ToStr(), "U2");
  const auto lookups = host.Pickwin->CallsOf("F2GetData");
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0].Args[0][0].ToStr(), "XKVMA");
  EXPECT_EQ(lookups[0].Args[0][4].ToStr(), "DS") << "the edit's text";
}
