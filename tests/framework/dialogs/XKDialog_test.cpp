// The base dialog: what it takes from its owner, the date template of each layout, the date picker,
// look-ups into controls, look-up validation, captions of controls, and its keys.
#include "framework/dialogs/XKDialog.h"

#include <gtest/gtest.h>

#include "DialogOwner.h"
#include "platform/ui/Grids.h"

using namespace vorn;
using xkv::AnsiString;
using xkv::VarArrayOf;
using xkv::Variant;

// Each test creates a dialog owned by the fixture's owner form, calls its methods or sends it
// window messages, and then reads the controls, the focus and the calls recorded on the fixture's
// host. What the picker and the look-up answer is set in PickedDay and LookupRows before the call.
// Where the focus matters, the dialog is first shown and made the active form. The probe class
// swaps the function-key operations for a log, while the last test uses a plain dialog to see the
// default ones.
XKV_DEFINE_CLASS(TfrmDialogOwner, TfrmRadical)

namespace {

// A dialog that records its function-key operations, with an edit, a memo and a label.
class TProbeDialog : public TfrmXKDialog {
  XKV_CLASS(TProbeDialog, TfrmXKDialog)
public:
  explicit TProbeDialog(xkv::TComponent* owner) : TfrmXKDialog(owner) {
    ed1 = Place<xkv::TEdit>("ed1", 10);
    ed2 = Place<xkv::TEdit>("ed2", 40);
    memo = Place<xkv::TMemo>("memo", 70);
    lbl = xkv::New<xkv::TLabel>(this);
    lbl->SetName("lbl");
    lbl->SetParent(this);
    lbl->SetCaption("Customer");
    // Ties the label to ed1 only, so ed1 can be called "Customer" in captions and messages while
    // ed2 has no caption to borrow.
    lbl->SetFocusControl(ed1);
  }
  // The three overrides do not call the inherited operations, which focus the control. The focus
  // thus stays where a test put it, and the Enter check can still start from ed1 after messages
  // that named ed2 and the memo.
  void DoF2Key(Word& Key, xkv::TWinControl* Control) override { Record("F2", Key, Control); }
  void DoF3Key(Word& Key, xkv::TWinControl* Control) override { Record("F3", Key, Control); }
  void DoF4Key(Word& Key, xkv::TWinControl* Control) override { Record("F4", Key, Control); }

  xkv::TEdit* ed1;
  xkv::TEdit* ed2;
  xkv::TMemo* memo;
  xkv::TLabel* lbl;
  std::vector<AnsiString> keys;

private:
  template <class T>
  T* Place(const char* name, int top) {
    T* c = xkv::New<T>(this);
    c->SetName(name);
    c->SetParent(this);
    c->SetTop(top);
    return c;
  }
  // Builds one text for each call, such as "F2 113 ed1": the operation, the key code it received
  // and the control's name, or "nil" when there is no control.
  void Record(const char* what, Word Key, xkv::TWinControl* Control) {
    keys.push_back(AnsiString(what) + " " + xkv::IntToStr(Key) + " " + (Control ? Control->Name() : "nil"));
  }
};

class XKDialogTest : public DialogOwnerTest {
protected:
  // Set the owner's date fields before calling this, because the dialog takes them over when it is
  // created.
  TfrmXKDialog* NewDialog() { return xkv::New<TfrmXKDialog>(owner); }
};

}  // namespace

XKV_DEFINE_CLASS(TProbeDialog, TfrmXKDialog)

TEST_F(XKDialogTest, CreationTakesTheOwnersBrokerDateLayoutAndCaption) {
  owner->DateFormatCode = 3;
  owner->DateSeparator = "-";
  TfrmXKDialog* dialog = NewDialog();
  EXPECT_EQ(dialog->Brokers, owner->Brokers);
  EXPECT_EQ(dialog->DateFormatCode, 3);
  EXPECT_EQ(dialog->DateSeparator, "-");
  EXPECT_EQ(dialog->Caption(), "Settings");
  EXPECT_TRUE(dialog->KeyPreview());
  EXPECT_EQ(dialog->ClientWidth(), 394);
  EXPECT_EQ(dialog->ClientHeight(), 322);
}

TEST_F(XKDialogTest, BlankDateTextFollowsTheLayout) {
  // Each digit of a layout becomes a blank and the separators stay. Code 1 has groups of 4, 2 and
  // 2, codes 2 and 3 of 2, 2 and 4, code 4 of 2, 2 and 2, and code 5 of 3, 2 and 2. Without a
  // separator, code 1 leaves eight blanks.
  const std::tuple<int, const char*, const char*> cases[] = {
      {1, "/", "    /  /  "}, {2, "/", "  /  /    "}, {3, "-", "  -  -    "},
      {4, "/", "  /  /  "},   {5, ".", "   .  .  "},  {1, "", "        "},
  };
  for (const auto& [code, sep, blank] : cases) {
    owner->DateFormatCode = code;
    owner->DateSeparator = sep;
    // Starts non-empty so that a call which writes nothing fails the comparison.
    AnsiString text = "x";
    TfrmXKDialog* dialog = NewDialog();
    dialog->BlankDateText(text);
    EXPECT_EQ(text, blank) << code << sep;
    dialog->Free();
  }
}

TEST_F(XKDialogTest, PickDateStartsOnTheEditsDateOrTodayAndWritesTheAnswerInTheLayout) {
  owner->DateFormatCode = 2;
  TfrmXKDialog* dialog = NewDialog();
  auto* edit = xkv::New<xkv::TEdit>(dialog);
  edit->SetParent(dialog);
  const AnsiString today = xkv::FormatDateTime("yyyymmdd", xkv::Date());
  // Code 2 puts the month first: "03/04/2001" goes out as 20010304, and the answer 20240229 comes
  // back as "02/29/2024". An empty start date in the table stands for today.
  const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
      // edit text, picker's answer, start date sent, edit afterwards
      {"03/04/2001", "20240229", "20010304", "02/29/2024"},
      {"", "20240101", "", "01/01/2024"},
      {"13/45/2001", "", "", "13/45/2001"},  // no valid date: today; nothing chosen leaves the edit
  };
  for (const auto& [text, answer, start, after] : cases) {
    // Drops the calls of the previous pass, so that the count of one below belongs to this case
    // alone.
    host.Pickwin->Forget();
    edit->SetText(text);
    PickedDay = answer;
    dialog->PickDate(edit);
    const auto calls = host.Pickwin->CallsOf("ShowInputDay");
    ASSERT_EQ(calls.size(), 1u) << text;
    EXPECT_FALSE(calls[0].Args[0][0].AsBoolean()) << "no ROC year for code 2";
    EXPECT_EQ(calls[0].Args[0][1].ToStr(), *start ? AnsiString(start) : today) << text;
    EXPECT_EQ(edit->Text(), after) << text;
  }
  dialog->Free();
  // Changed before the next dialog is created; the freed one had already taken code 2.
  owner->DateFormatCode = 4;
  dialog = NewDialog();
  edit = xkv::New<xkv::TEdit>(dialog);
  dialog->PickDate(edit);
  EXPECT_TRUE(host.Pickwin->CallsOf("ShowInputDay").back().Args[0][0].AsBoolean()) << "ROC year for code 4";
}

TEST_F(XKDialogTest, LookupFillsTheControlsByPositionAndNothingChosenLeavesThem) {
  auto* dialog = xkv::New<TProbeDialog>(owner);
  dialog->ed1->SetText("C");
  // The row has three values for two controls, so the third has nowhere to go and is dropped.
  LookupRows = VarArrayOf({VarArrayOf({"C01", "Name 1", "ignored"})});
  dialog->LookupIntoControls({dialog->ed1, dialog->lbl}, VarArrayOf({"x"}), "02", "COPMA");
  EXPECT_EQ(dialog->ed1->Text(), "C01");
  EXPECT_EQ(dialog->lbl->Caption(), "Name 1");
  const Variant params = host.Pickwin->CallsOf("F2GetData").at(0).Args[0];
  EXPECT_EQ(params[0].ToStr(), "COPMA");
  // Still "C" although ed1 now holds "C01": the text is read for the request before the answer
  // overwrites it.
  EXPECT_EQ(params[4].ToStr(), "C") << "the first control's text";

  // Three forms of no choice: an empty value, an array without rows, and an array whose element is
  // not itself a row. Each must leave the "C01" of the first look-up.
  for (const Variant& nothing : {Variant(), VarArrayOf({}), VarArrayOf({"not a row"})}) {
    LookupRows = nothing;
    dialog->LookupIntoEdit(dialog->ed1, "COPMA", Variant(), "02");
    EXPECT_EQ(dialog->ed1->Text(), "C01");
  }
}

TEST_F(XKDialogTest, ValidateByLookupChecksTheFirstEditAndFillsTheOthers) {
  auto* dialog = xkv::New<TProbeDialog>(owner);
  dialog->Show();
  xkv::Screen()->SetActiveForm(dialog);
  // Puts the focus away from ed1, the control being checked, so that keeping it and taking it back
  // can be told apart.
  dialog->ed2->SetFocus();

  dialog->ed1->SetText("U2");
  EXPECT_TRUE(dialog->ValidateByLookup({dialog->ed1, dialog->lbl}, "E", Variant(), "01", "XKVMA"));
  EXPECT_EQ(dialog->lbl->Caption(), "Name of U2");
  EXPECT_EQ(host.Validator->CallsOf("CheckValue").back().Args[3][0].ToStr(), "U2") << "the edit's text as value";
  EXPECT_TRUE(Boxes().empty());

  dialog->ed1->SetText("NOBODY");
  // The successful check above replaced this caption with "Name of U2". It is put back because the
  // message boxes name ed1 by its label.
  dialog->lbl->SetCaption("Customer");
  // The warning has to come before the error: once the error has moved the focus to ed1, an
  // untouched focus on ed2 could no longer be shown.
  EXPECT_FALSE(dialog->ValidateByLookup({dialog->ed1}, "W", " ", "01", "XKVMA"));
  EXPECT_EQ(dialog->ActiveControl(), dialog->ed2) << "a warning leaves the focus";
  EXPECT_FALSE(dialog->ValidateByLookup({dialog->ed1}, "E", "NOBODY", "01", "XKVMA"));
  EXPECT_EQ(dialog->ActiveControl(), dialog->ed1) << "an error takes the focus back";
  EXPECT_EQ(Boxes(), (std::vector<AnsiString>{"W000004 Customer", "E000001 Customer"}));

  dialog->ed1->SetText("");
  EXPECT_TRUE(dialog->ValidateByLookup({dialog->ed1}, "E", Variant(), "01", "XKVMA")) << "nothing to check";
  EXPECT_TRUE(dialog->ValidateByLookup({dialog->lbl}, "E", Variant(), "01", "XKVMA")) << "no edit";
}

TEST_F(XKDialogTest, CaptionOfControlIsItsOwnOrItsLabels) {
  auto* dialog = xkv::New<TProbeDialog>(owner);
  AnsiString caption = "x";
  TfrmXKDialog::CaptionOfControl(dialog, dialog->lbl, caption);
  EXPECT_EQ(caption, "Customer");
  TfrmXKDialog::CaptionOfControl(dialog, dialog->ed1, caption);
  EXPECT_EQ(caption, "Customer");
  // The variable still holds "Customer" from the call before, so the empty result shows that a
  // control without a label clears it.
  TfrmXKDialog::CaptionOfControl(dialog, dialog->ed2, caption);
  EXPECT_EQ(caption, "");
}

TEST_F(XKDialogTest, FunctionKeysAndLookupMessagesReachTheOperationsAndEnterMovesOnOutsideMemos) {
  auto* dialog = xkv::New<TProbeDialog>(owner);
  dialog->Show();
  xkv::Screen()->SetActiveForm(dialog);
  dialog->ed1->SetFocus();
  for (xkv::Word key : {xkv::VK_F2, xkv::VK_F3, xkv::VK_F4}) {
    xkv::Word k = key;
    dialog->FormKeyDown(dialog, k, {});
  }
  // The message carries the control as a pointer in its last parameter and no key code. The
  // recorded 113 is therefore supplied by the dialog, as if F2 had been pressed.
  xkv::SendMessage(dialog->Handle(), WM_OPENF2, 0, reinterpret_cast<intptr_t>(dialog->ed2));
  xkv::SendMessage(dialog->Handle(), WM_OPENF4, 0, reinterpret_cast<intptr_t>(dialog->memo));
  EXPECT_EQ(dialog->keys, (std::vector<AnsiString>{"F2 113 ed1", "F3 114 ed1", "F4 115 ed1", "F2 113 ed2",
                                                   "F4 115 memo"}));

  char enter = '\r';
  dialog->FormKeyPress(dialog, enter);
  // A key set to zero counts as handled, so the edit does not receive the Enter as well.
  EXPECT_EQ(enter, 0);
  EXPECT_EQ(dialog->ActiveControl(), dialog->ed2) << "Enter moved on";
  dialog->memo->SetFocus();
  enter = '\r';
  dialog->FormKeyPress(dialog, enter);
  EXPECT_EQ(enter, '\r') << "a memo takes its line break";
  EXPECT_EQ(dialog->ActiveControl(), dialog->memo);
}

TEST_F(XKDialogTest, TheDefaultOperationsFocusTheControl) {
  TfrmXKDialog* dialog = NewDialog();
  auto* edit = xkv::New<xkv::TEdit>(dialog);
  edit->SetParent(dialog);
  auto* other = xkv::New<xkv::TEdit>(dialog);
  other->SetParent(dialog);
  dialog->Show();
  xkv::Screen()->SetActiveForm(dialog);
  // Focus starts on the other edit; otherwise the move to the first one could not be seen.
  other->SetFocus();
  xkv::SendMessage(dialog->Handle(), WM_OPENF3, 0, reinterpret_cast<intptr_t>(edit));
  EXPECT_EQ(dialog->ActiveControl(), edit);
  xkv::SendMessage(dialog->Handle(), WM_OPENF2, 0, 0);
  EXPECT_EQ(dialog->ActiveControl(), edit) << "no control: nothing moves";
}
