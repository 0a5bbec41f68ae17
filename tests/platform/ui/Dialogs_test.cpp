// Message boxes and message dialogs: what the headless dialog service records and answers.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/StdCtrls.h"

using namespace xkv;
using namespace xkv::testing;

namespace {
using Boxes_t = std::vector<AnsiString>;
// Adds nothing to UiTest; it gives these tests their own suite name.
class DialogsTest : public UiTest {};
}  // namespace

TEST_F(DialogsTest, MessageBoxRecordsTypeButtonsAndDefaultAndAnswersTheDefault) {
  struct Case {
    UINT flags;
    int answer;
    const char* record;
  };
  // The icon flag decides the recorded type, with mtCustom when there is none. The default is the
  // first button unless a MB_DEFBUTTON flag moves it: MB_DEFBUTTON3 with Yes, No, Cancel makes it
  // Cancel. The star marks it in the record.
  const Case cases[] = {
      {MB_OK, IDOK, "MessageBox mtCustom \"Cap\": Text [OK*] -> OK"},
      {MB_OKCANCEL | MB_ICONQUESTION, IDOK, "MessageBox mtConfirmation \"Cap\": Text [OK*,Cancel] -> OK"},
      {MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3, IDCANCEL,
       "MessageBox mtWarning \"Cap\": Text [Yes,No,Cancel*] -> Cancel"},
      {MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2, IDNO, "MessageBox mtError \"Cap\": Text [Yes,No*] -> No"},
      {MB_ABORTRETRYIGNORE | MB_ICONINFORMATION, IDABORT,
       "MessageBox mtInformation \"Cap\": Text [Abort*,Retry,Ignore] -> Abort"},
  };
  for (const Case& c : cases) {
    // Clearing first leaves just this case's line to compare.
    DialogService().ClearRecords();
    EXPECT_EQ(MessageBox(0, "Text", "Cap", c.flags), c.answer);
    EXPECT_EQ(Boxes(), Boxes_t{c.record});
  }
}

TEST_F(DialogsTest, QueuedAnswersComeFirstThenTheAnswererThenTheDefault) {
  DialogService().QueueAnswer(IDNO);
  // An answer can be queued by button name as well as by id, without regard to case.
  DialogService().QueueAnswer("cancel");
  int asked = 0;
  DialogService().SetAnswerer([&](const TDialogRecord& r) {
    ++asked;
    // Returning 0 passes the question on to the default button.
    return r.Text == "third" ? IDYES : 0;
  });
  EXPECT_EQ(MessageBox(0, "first", "", MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(MessageBox(0, "second", "", MB_YESNOCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBox(0, "third", "", MB_YESNOCANCEL), IDYES);
  EXPECT_EQ(MessageBox(0, "fourth", "", MB_YESNOCANCEL), IDYES);  // the answerer gave 0: default
  // The first two boxes used up the queued answers, so the answerer was asked only about the third
  // and fourth.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(DialogService().Records().size(), 4u);
  // A name that fits no known button is refused when it is queued, before any box is shown.
  EXPECT_THROW(DialogService().QueueAnswer("Maybe"), EConvertError);
}

TEST_F(DialogsTest, AnAnswerThatFitsNoButtonIsAnError) {
  DialogService().QueueAnswer(IDYES);
  // A box with only OK cannot be answered Yes. The box is recorded and the answer used up even so,
  // as the two counts show.
  EXPECT_THROW(MessageBox(0, "Saved.", "", MB_OK), EInputError);
  EXPECT_EQ(DialogService().Records().size(), 1u);
  EXPECT_EQ(DialogService().PendingAnswers(), 0u);
}

TEST_F(DialogsTest, MessageDialogsAreFormsWhoseButtonsCallersMayChange) {
  EXPECT_EQ(MessageDlg("Delete?", mtConfirmation, mbYesNoCancel, 0), mrYes);
  EXPECT_EQ(MessageDlg("Sure?", mtWarning, mbOKCancel, 0), mrOk);
  // The default here is Retry, the middle button, where a message box with the same buttons starts
  // on Abort.
  EXPECT_EQ(MessageDlg("Again?", mtError, mbAbortRetryIgnore, 0), mrRetry);
  ShowMessage("Done");
  Application()->SetTitle("Workbench");
  // ShowMessage takes its caption from the application title, while the other dialogs name their
  // type.
  ShowMessage("Titled");
  EXPECT_EQ(Boxes(), (Boxes_t{"MessageDlg mtConfirmation \"Confirm\": Delete? [Yes*,No,Cancel] -> Yes",
                              "MessageDlg mtWarning \"Warning\": Sure? [OK*,Cancel] -> OK",
                              "MessageDlg mtError \"Error\": Again? [Abort,Retry*,Ignore] -> Retry",
                              "MessageDlg mtCustom \"\": Done [OK*] -> OK",
                              "MessageDlg mtCustom \"Workbench\": Titled [OK*] -> OK"}));
  Application()->SetTitle("");

  // As a caller renames the buttons, makes Cancel the default and first in tab order.
  DialogService().ClearRecords();
  TForm* dialog = CreateMessageDialog("Leave?", mtConfirmation, mbOKCancel);
  dialog->SetCaption("Form caption");
  // The buttons are found by component name, which stays the same when their caption changes.
  auto* okButton = static_cast<TButton*>(dialog->FindComponent("OK"));
  auto* cancelButton = static_cast<TButton*>(dialog->FindComponent("Cancel"));
  okButton->SetCaption("确定");
  // The default has to be taken from OK as well as given to Cancel, so that one button holds it.
  okButton->SetDefault(false);
  cancelButton->SetDefault(true);
  // The record lists the buttons in tab order, so this puts Cancel in front of OK.
  cancelButton->SetTabOrder(0);
  dialog->Font()->SetName("SimSun");
  dialog->Font()->SetCharset(134);
  // The changed default is what answers the dialog, hence mrCancel.
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  const TDialogRecord& r = DialogService().Records().back();
  // Describe names the buttons by their standard names, while ButtonCaptions holds the captions as
  // changed.
  EXPECT_EQ(r.Describe(), "MessageDlg mtConfirmation \"Form caption\": Leave? [Cancel*,OK] -> Cancel");
  EXPECT_EQ(r.ButtonCaptions, (std::vector<AnsiString>{"Cancel", "确定"}));
  EXPECT_EQ(r.FontName, "SimSun");
  EXPECT_EQ(r.FontCharset, 134);
  dialog->Free();
}

TEST_F(DialogsTest, HandleExceptionShowsTheMessageButNeverAnAbort) {
  Application()->SetTitle("VORN74C");
  try {
    throw EConvertError("'x' is not a valid integer value");
  } catch (...) {
    // Called inside the catch block, where the current exception is still available; no exception
    // object is passed to it.
    Application()->HandleException(nullptr);
  }
  try {
    // Abort raises an exception meant to end an action silently, so no box is recorded for it.
    Abort();
  } catch (...) {
    Application()->HandleException(nullptr);
  }
  try {
    throw EDatabaseError("Key violation.");
  } catch (...) {
    Application()->HandleException(nullptr);
  }
  Application()->SetTitle("");
  // A full stop is added to the first message, which has none; the second already ends with one
  // and is left as it is.
  EXPECT_EQ(Boxes(), (Boxes_t{"MessageBox mtError \"VORN74C\": 'x' is not a valid integer value. [OK*] -> OK",
                              "MessageBox mtError \"VORN74C\": Key violation. [OK*] -> OK"}));
}

TEST_F(DialogsTest, ChoicesTakeTheQueuedItemOrNothing) {
  TDialogRecord list;
  list.Caption = "Departments";
  list.Text = "CMSME 01";
  // With buttons listed, a choice must be one of them; the free record below has none and takes
  // any text.
  list.Buttons = {"D01", "D02"};
  DialogService().QueueChoice("D02");
  EXPECT_EQ(DialogService().Choose(list), "D02");
  EXPECT_EQ(DialogService().Choose(list), "");  // nothing queued: nothing chosen
  DialogService().QueueChoice("D09");
  // D09 is not in the list. The refused choice is still recorded, as "none", just like the one
  // with nothing queued.
  EXPECT_THROW(DialogService().Choose(list), EInputError);
  TDialogRecord free;
  free.Text = "20240229";
  DialogService().QueueChoice("20240301");
  EXPECT_EQ(DialogService().Choose(free), "20240301");
  EXPECT_EQ(Boxes(), (Boxes_t{"Choice \"Departments\": CMSME 01 [D01,D02] -> D02",
                              "Choice \"Departments\": CMSME 01 [D01,D02] -> none",
                              "Choice \"Departments\": CMSME 01 [D01,D02] -> none",
                              "Choice \"\": 20240229 [] -> 20240301"}));
}
