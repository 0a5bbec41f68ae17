// The confirm-date dialog: its set-up, typing into the date template in each layout, the checks on
// leaving the edit and on OK, and what a modal run hands out.
#include "framework/dialogs/XKConfirmDate.h"

#include <gtest/gtest.h>

#include "DialogOwner.h"

using namespace vorn;
using xkv::AnsiString;

namespace {

// The five date layouts, each with 2 January 2002, typed digits giving it, and 13 as the month.
struct Layout {
  // Goes into the owner's DateFormatCode and selects the order of the parts and the way the year
  // is written.
  int Code;
  const char* Sep;
  const char* Typed;
  const char* Shown;
  // Puts 13 where the layout expects the month. In layout 3, 05-13-2002 would be valid with day
  // and month swapped, so refusing it also proves the order.
  const char* BadMonth;
};
// Every row stands for the same day, 20020105. Layouts 4 and 5 count years from 1911, so 2002 is
// written 91 in the one and 091 in the other.
constexpr Layout kLayouts[] = {
    {1, "/", "20020105", "2002/01/05", "2002/13/05"}, {2, "/", "01052002", "01/05/2002", "13/05/2002"},
    {3, "-", "05012002", "05-01-2002", "05-13-2002"}, {4, "/", "910105", "91/01/05", "91/13/05"},
    {5, ".", "0910105", "091.01.05", "091.13.05"},
};

class ConfirmDateTest : public DialogOwnerTest {
protected:
  // The layout is written to the owner before the form is created, so the form already finds it
  // while it is being set up.
  TXKConfirmDateForm* NewForm(const Layout& l) {
    owner->DateFormatCode = l.Code;
    owner->DateSeparator = l.Sep;
    return xkv::New<TXKConfirmDateForm>(owner);
  }
  // Calls the key handler directly, so no edit control inserts the character afterwards. Text that
  // changes here was written by the handler itself.
  static void Press(TXKConfirmDateForm* form, const AnsiString& keys) {
    for (char c : keys) {
      char key = c;
      form->edDate01KeyPress(form->edDate01, key);
    }
  }
  // Runs the dialog: Text typed into the date, OK pressed; a dialog still open afterwards is
  // noted and cancelled.
  bool RunWith(TXKConfirmDateForm* form, const AnsiString& text, AnsiString& date) {
    // Reset on each call because the loops run several dialogs within one test.
    stayedOpen = false;
    // An accepted OK ends the modal run after the first step, so reaching the second step means
    // that OK was refused.
    DriveWith<TXKConfirmDateForm>({
        [text](TXKConfirmDateForm* f) {
          f->edDate01->SetText(text);
          Click(f->btnOK);
        },
        [this](TXKConfirmDateForm* f) {
          stayedOpen = true;
          EXPECT_EQ(f->ActiveControl(), f->edDate01);
          Click(f->btnCancel);
        },
    });
    return AskConfirmDate(form, date);
  }
  bool stayedOpen = false;
};

}  // namespace

TEST_F(ConfirmDateTest, SetUpWritesTheDateLabelAndButtons) {
  TXKConfirmDateForm* form = NewForm(kLayouts[0]);
  EXPECT_EQ(form->Caption(), "Settings");
  // With "0" the document date is used, turned from 20020105 into the layout's 2002/01/05.
  SetupConfirmDate(form, "0", "20020105", "审核日期");
  EXPECT_EQ(form->edDate01->Text(), "2002/01/05");
  EXPECT_EQ(form->lbl01->Caption(), "审核日期") << "the label already says confirm";
  // With "1" the document date is ignored. The label lacks 审核, so it is put in front: 单据日期 becomes
  // 审核单据日期.
  SetupConfirmDate(form, "1", "20020105", "单据日期");
  EXPECT_EQ(form->edDate01->Text(), xkv::FormatDateTime("yyyy/mm/dd", xkv::Date())) << "SYS025 1: today";
  EXPECT_EQ(form->lbl01->Caption(), "审核单据日期");
  // The edit is placed from the label's width and the button from the edit's, so a longer label
  // moves both to the right.
  EXPECT_EQ(form->edDate01->Left(), form->lbl01->Left() + form->lbl01->Width() + 5);
  EXPECT_EQ(form->edDate01->Top(), form->lbl01->Top() - 3);
  EXPECT_EQ(form->btn01->Left(), form->edDate01->Left() + form->edDate01->Width() + 2);
  EXPECT_EQ(form->btnOK->Caption(), "确定");
  EXPECT_EQ(form->btnCancel->Caption(), "取消");
  SetupConfirmDate(form, "0", "", "单据日期");
  EXPECT_EQ(form->edDate01->Text(), "") << "no document date: nothing to show";
}

TEST_F(ConfirmDateTest, OnlyEditionNineTakesTheButtonCaptionsFromTheLanguageTexts) {
  TXKConfirmDateForm* form = NewForm(kLayouts[0]);
  // Captions of the test's own show whether SetupConfirmDate overwrites them: from edition 9 on it
  // does, below that they survive.
  form->btnOK->SetCaption("好");
  form->btnCancel->SetCaption("不要");
  SetupConfirmDate(form, "0", "20020105", "单据日期");
  EXPECT_EQ(form->btnOK->Caption(), XKV_EDITION >= 9 ? "确定" : "好");
  EXPECT_EQ(form->btnCancel->Caption(), XKV_EDITION >= 9 ? "取消" : "不要");
}

TEST_F(ConfirmDateTest, DigitsFillTheTemplateOfEachLayoutSteppingOverSeparators) {
  for (const Layout& l : kLayouts) {
    TXKConfirmDateForm* form = NewForm(l);
    // In layout 1 the fifth digit of 20020105 lands after the slash, as the first digit of the
    // month; the separators are not typed.
    Press(form, l.Typed);
    EXPECT_EQ(form->edDate01->Text(), l.Shown) << l.Code;
    Press(form, "7");
    EXPECT_EQ(form->edDate01->Text(), l.Shown) << "typing at the end changes nothing";
    form->Free();
  }
}

TEST_F(ConfirmDateTest, BackspaceBlanksDigitsOnlyAndDollarWritesToday) {
  TXKConfirmDateForm* form = NewForm(kLayouts[0]);
  form->edDate01->SetText("2002/01/05");
  form->edDate01->SetSelStart(5);  // right after the first separator
  // The caret stands behind the slash at index 4. Backspace moves it in front of the slash and
  // leaves the text alone, as removing a separator would break the template.
  Press(form, "\b");
  EXPECT_EQ(form->edDate01->Text(), "2002/01/05");
  EXPECT_EQ(form->edDate01->SelStart(), 4);
  // Blanks the characters at index 3 and then 2. Spaces replace them, so the month and day keep
  // their positions.
  Press(form, "\b\b");
  EXPECT_EQ(form->edDate01->Text(), "20  /01/05");
  EXPECT_EQ(form->edDate01->SelStart(), 2);
  // The x does nothing, two backspaces blank the rest of the year, and the third finds the caret
  // at 0.
  Press(form, "x\b\b\b");
  EXPECT_EQ(form->edDate01->Text(), "    /01/05") << "letters are discarded, the start stops the caret";
  EXPECT_EQ(form->edDate01->SelStart(), 0);
  Press(form, "$");
  EXPECT_EQ(form->edDate01->Text(), xkv::FormatDateTime("yyyy/mm/dd", xkv::Date()));
}

TEST_F(ConfirmDateTest, WithoutSeparatorDigitsAreTypedAsUsual) {
  TXKConfirmDateForm* form = NewForm({1, "", "", "", ""});
  // The key is passed by reference: a character left in it is for the edit to insert, while 0
  // tells the edit to ignore the key.
  char key = '5';
  form->edDate01KeyPress(form->edDate01, key);
  EXPECT_EQ(key, '5') << "left to the edit";
  key = 'a';
  form->edDate01KeyPress(form->edDate01, key);
  EXPECT_EQ(key, 0);
}

TEST_F(ConfirmDateTest, AValidDateInEachLayoutIsHandedOut) {
  for (const Layout& l : kLayouts) {
    TXKConfirmDateForm* form = NewForm(l);
    // Starts from another day, so 20020105 can only come from the text entered in the run.
    SetupConfirmDate(form, "0", "20000101", "日期");
    AnsiString date = "unset";
    EXPECT_TRUE(RunWith(form, l.Shown, date)) << l.Code;
    EXPECT_EQ(date, "20020105") << l.Code;
    EXPECT_FALSE(stayedOpen);
    form->Free();
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConfirmDateTest, AnInvalidDateInEachLayoutKeepsTheDialogOpenAndHandsOutNothing) {
  for (const Layout& l : kLayouts) {
    TXKConfirmDateForm* form = NewForm(l);
    SetupConfirmDate(form, "0", "20000101", "日期");
    // Cleared for each layout, so that the comparison below sees the boxes of this run alone.
    xkv::DialogService().ClearRecords();
    AnsiString date = "unset";
    EXPECT_FALSE(RunWith(form, l.BadMonth, date)) << l.Code;
    EXPECT_TRUE(stayedOpen) << l.Code;
    EXPECT_EQ(date, "unset");
    EXPECT_EQ(form->ConfirmDate, "") << "cancel hands out nothing";
    // Exactly one box: OK reports the date, and the cancel that follows does not check it again.
    EXPECT_EQ(Boxes(), std::vector<AnsiString>{"E000005 %s"}) << l.Code;
    form->Free();
  }
}

TEST_F(ConfirmDateTest, AnEmptyDateAsksForTheDateAndAPartialOneIsRefusedOnLeavingTheEdit) {
  // A template holding only blanks and separators counts as empty and gives the same message as
  // "", naming the label 审核日期 that the set-up made from 日期. With just the month blank, the date
  // counts as invalid instead.
  const std::pair<const char*, const char*> cases[] = {
      {"", "E000003 审核日期"}, {"    /  /  ", "E000003 审核日期"}, {"2002/  /05", "E000005 %s"}};
  for (const auto& [text, box] : cases) {
    TXKConfirmDateForm* form = NewForm(kLayouts[0]);
    SetupConfirmDate(form, "0", "", "日期");
    xkv::DialogService().ClearRecords();
    AnsiString date = "unset";
    EXPECT_FALSE(RunWith(form, text, date)) << text;
    EXPECT_TRUE(stayedOpen) << text;
    EXPECT_EQ(date, "unset");
    EXPECT_EQ(Boxes(), std::vector<AnsiString>{box}) << text;
    form->Free();
  }
}

TEST_F(ConfirmDateTest, CancelHandsOutNothing) {
  TXKConfirmDateForm* form = NewForm(kLayouts[0]);
  SetupConfirmDate(form, "0", "20020105", "日期");
  DriveWith<TXKConfirmDateForm>({[](TXKConfirmDateForm* f) { Click(f->btnCancel); }});
  AnsiString date = "unset";
  EXPECT_FALSE(AskConfirmDate(form, date));
  EXPECT_EQ(date, "unset");
  EXPECT_EQ(form->ConfirmDate, "");
}

TEST_F(ConfirmDateTest, LeavingTheEditChecksTheDateUnlessTowardsCancel) {
  TXKConfirmDateForm* form = NewForm(kLayouts[0]);
  SetupConfirmDate(form, "0", "", "日期");
  std::vector<xkv::TWinControl*> focusAfter;
  DriveWith<TXKConfirmDateForm>({
      [](TXKConfirmDateForm* f) {
        // The digits become 2002/13/05, a date that a check would refuse.
        Type(f->edDate01, "20021305");
        xkv::Application()->Input().QueueFocus(f->btnCancel);
      },
      [&](TXKConfirmDateForm* f) {
        focusAfter.push_back(f->ActiveControl());
        xkv::Application()->Input().QueueFocus(f->edDate01);
        // Moves the focus without clicking OK, so the box comes from leaving the edit. The refusal
        // puts the focus back on the date, which the next step records.
        xkv::Application()->Input().QueueFocus(f->btnOK);
      },
      [&](TXKConfirmDateForm* f) {
        focusAfter.push_back(f->ActiveControl());
        Click(f->btnCancel);
      },
  });
  AnsiString date;
  EXPECT_FALSE(AskConfirmDate(form, date));
  EXPECT_EQ(focusAfter, (std::vector<xkv::TWinControl*>{form->btnCancel, form->edDate01}));
  EXPECT_EQ(Boxes(), std::vector<AnsiString>{"E000005 %s"}) << "only leaving towards OK is checked";
}

TEST_F(ConfirmDateTest, DeleteIsDiscardedInTheDateAndF2PicksADay) {
  TXKConfirmDateForm* form = NewForm(kLayouts[0]);
  SetupConfirmDate(form, "0", "20020105", "日期");
  // FormKeyDown is called without a modal run, so the form has to be shown and activated and the
  // date focused by hand first.
  form->Show();
  xkv::Screen()->SetActiveForm(form);
  form->edDate01->SetFocus();
  xkv::Word key = xkv::VK_DELETE;
  form->FormKeyDown(form, key, {});
  EXPECT_EQ(key, 0);
  // The picker works with yyyymmdd in both directions: it receives the current date as 20020105,
  // and its answer 20240229 is shown as 2024/02/29.
  PickedDay = "20240229";
  key = xkv::VK_F2;
  form->FormKeyDown(form, key, {});
  EXPECT_EQ(form->edDate01->Text(), "2024/02/29");
  EXPECT_EQ(host.Pickwin->CallsOf("ShowInputDay").at(0).Args[0][1].ToStr(), "20020105");
}

TEST_F(ConfirmDateTest, OkRefusesAnInvalidDateThatNeverLeftTheEdit) {
  TXKConfirmDateForm* form = NewForm(kLayouts[0]);
  SetupConfirmDate(form, "0", "20020105", "日期");
  DriveWith<TXKConfirmDateForm>({
      [](TXKConfirmDateForm* f) {
        // With the focus already on cancel, clicking OK does not leave the edit, so the one box
        // expected below comes from OK's own check.
        xkv::Application()->Input().QueueFocus(f->btnCancel);  // no check on the way to cancel
        f->edDate01->SetText("2002/02/30");
        Click(f->btnOK);
      },
      [](TXKConfirmDateForm* f) {
        // A refused OK leaves "0" here, whereas a cancelled dialog ends with an empty text.
        EXPECT_EQ(f->ConfirmDate, "0");
        EXPECT_EQ(f->ActiveControl(), f->edDate01);
        Click(f->btnCancel);
      },
  });
  AnsiString date = "unset";
  EXPECT_FALSE(AskConfirmDate(form, date));
  EXPECT_EQ(date, "unset");
  EXPECT_EQ(Boxes(), std::vector<AnsiString>{"E000005 %s"});
}
