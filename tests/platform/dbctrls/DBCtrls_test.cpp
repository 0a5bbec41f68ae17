// The data-aware edit and combo box: what they show, how typing edits the record, and leaving.
#include "platform/dbctrls/DBCtrls.h"

#include <gtest/gtest.h>

#include "platform/db/ClientDataSet.h"
#include "platform/db/FieldClasses.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/dbctrls/wwDBComboDlg.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/UiFixture.h"

using namespace xkv;

namespace {

// Gives each test a form with one posted record, A01 and 1234.5, and an edit that has a data
// source but no field yet. The tests pick the field and show the form themselves.
class DBCtrlsTest : public xkv::testing::UiTest {
public:
  // Bound to a field's OnValidate, this makes any write to that field fail.
  void Refuse(TField*) { throw EDatabaseError("refused"); }
  void Ask(TObject* sender) { asked.push_back(sender); }
  std::vector<TObject*> asked;

protected:
  void SetUp() override {
    UiTest::SetUp();
    form = New<TForm>(nullptr);
    data = New<TClientDataSet>(form);
    data->FieldDefs().Add("CODE", ftString, 6);
    data->FieldDefs().Add("QTY", ftFloat);
    data->CreateDataSet();
    data->Append();
    data->FieldByName("CODE")->SetAsString("A01");
    data->FieldByName("QTY")->SetAsFloat(1234.5);
    data->Post();
    source = New<TDataSource>(form);
    source->SetDataSet(data);
    // A plain edit that takes the focus, so that a test can leave the data-aware control.
    other = new TEdit(form);
    other->SetParent(form);
    edit = new TDBEdit(form);
    edit->SetParent(form);
    edit->SetTop(30);
    edit->SetDataSource(source);
  }
  TInput& Input() { return Application()->Input(); }
  TForm* form = nullptr;
  TClientDataSet* data = nullptr;
  TDataSource* source = nullptr;
  TEdit* other = nullptr;
  TDBEdit* edit = nullptr;
};

}  // namespace

TEST_F(DBCtrlsTest, ShowsTheDisplayTextAndEditsTheEditText) {
  auto* qty = static_cast<TFloatField*>(data->FieldByName("QTY"));
  qty->DisplayFormat = "#,##0.00";
  qty->EditFormat = "0.0";
  edit->SetDataField("QTY");
  EXPECT_EQ(edit->Text(), "1,234.50");
  form->Show();
  Input().Focus(edit);
  EXPECT_EQ(edit->Text(), "1234.5");  // the edit text while focused
  // Typing alone puts the data set into the edit state; no call to Edit is needed.
  Input().TypeText("77");
  EXPECT_EQ(data->State(), dsEdit);
  // Leaving writes the text into the field and goes back to the display format, so 77 shows as
  // 77.00.
  Input().Focus(other);
  EXPECT_DOUBLE_EQ(data->FieldByName("QTY")->AsFloat(), 77);
  EXPECT_EQ(edit->Text(), "77.00");
}

TEST_F(DBCtrlsTest, StringFieldsLimitTheLengthAndEscapeShowsTheFieldAgain) {
  edit->SetDataField("CODE");
  // The limit comes from the field's size of 6, so G and H of the eight typed letters are dropped.
  EXPECT_EQ(edit->MaxLength(), 6);
  form->Show();
  Input().Focus(edit);
  Input().TypeText("ABCDEFGH");
  EXPECT_EQ(edit->Text(), "ABCDEF");
  Input().KeyDown(VK_ESCAPE);
  EXPECT_EQ(edit->Text(), "A01");
  // Escape selects the restored text as well, all three characters of A01.
  EXPECT_EQ(edit->SelLength(), 3);
  data->SetReadOnly(true);
  // Back in the browse state, a keystroke would have to start a new edit, which the read-only data
  // set refuses; the Z therefore leaves no trace.
  data->Cancel();
  Input().TypeText("Z");
  EXPECT_EQ(edit->Text(), "A01");
  EXPECT_EQ(data->State(), dsBrowse);
}

TEST_F(DBCtrlsTest, TypedAndPastedTextStopsBeforeADoubleByteCharacterThatDoesNotFit) {
  edit->SetDataField("CODE");  // six bytes
  form->Show();
  struct Case {
    const char* Input;
    bool Paste;
    const char* Shown;
  };
  // The limit counts bytes, and each of these Chinese characters takes two. A and two of them make
  // 5 bytes and a third would need 7, so one byte stays unused; three of them alone, or AB and
  // two, fill the 6 exactly.
  for (const Case& c : {Case{"A汉汉汉", false, "A汉汉"}, Case{"A汉汉汉", true, "A汉汉"}, Case{"汉汉汉汉", false, "汉汉汉"},
                        Case{"AB汉汉汉", true, "AB汉汉"}}) {
    Input().Focus(edit);
    // The selection makes the new text replace what the previous case left in the field.
    edit->SelectAll();
    if (c.Paste) {
      Clipboard()->SetAsText(c.Input);
      edit->PasteFromClipboard();
    } else {
      Input().TypeText(c.Input);
    }
    EXPECT_EQ(edit->Text(), c.Shown) << c.Input;
    Input().Focus(other);
    EXPECT_EQ(data->FieldByName("CODE")->AsString(), c.Shown) << "what is shown is stored";
  }
}

TEST_F(DBCtrlsTest, AFailedWriteOnLeavingKeepsTheFocus) {
  edit->SetDataField("CODE");
  data->FieldByName("CODE")->OnValidate = Bind(this, &DBCtrlsTest::Refuse);
  form->Show();
  Input().Focus(edit);
  Input().TypeText("B");
  // The attempt to leave triggers the write, and the validation handler raises. The error shows up
  // as one dialog, the focus stays, the field keeps A01 and the refused text B is selected.
  Input().Focus(other);
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(DialogService().Records().size(), 1u);
  EXPECT_EQ(data->FieldByName("CODE")->AsString(), "A01");
  EXPECT_EQ(edit->SelLength(), 1);
}

TEST_F(DBCtrlsTest, ComboBoxWritesTheChosenItem) {
  auto* combo = new TwwDBComboBox(form);
  combo->SetParent(form);
  combo->SetTop(60);
  combo->Items()->SetCommaText("A01,B02");
  combo->SetDataSource(source);
  combo->SetDataField("CODE");
  EXPECT_EQ(combo->ItemIndex(), 0);
  form->Show();
  Input().Choose(combo, "B02");
  EXPECT_EQ(data->State(), dsEdit);
  // Choosing an item only starts the edit and changes the text; the field gets B02 when the focus
  // leaves.
  Input().Focus(other);
  EXPECT_EQ(data->FieldByName("CODE")->AsString(), "B02");
  // Posting makes B02 the stored value to which the Cancel below returns.
  data->Post();
  data->Edit();
  data->FieldByName("CODE")->SetAsString("X");
  // A value that is not among the items still shows as text, but no item is selected.
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "X");
  data->Cancel();
  EXPECT_EQ(combo->ItemIndex(), 1);
}

TEST_F(DBCtrlsTest, AFieldFocusesTheControlThatShowsIt) {
  edit->SetDataField("CODE");
  form->Show();
  Input().Focus(other);
  // The field finds its control through the shared data source; the test never tells it about the
  // edit.
  data->FieldByName("CODE")->FocusControl();
  EXPECT_TRUE(edit->Focused());
}

TEST_F(DBCtrlsTest, ComboDialogEditsTheFieldAndItsButtonAsksTheOwner) {
  auto* dialog = new TwwDBComboDlg(form);
  dialog->SetParent(form);
  dialog->SetTop(90);
  dialog->SetDataSource(source);
  dialog->SetDataField("CODE");
  // The button has no dialog of its own to run here; it calls this handler with the control as
  // sender.
  dialog->OnCustomDlg = Bind(this, &DBCtrlsTest::Ask);
  form->Show();
  Input().Focus(dialog);
  Input().TypeText("Z");
  Input().Focus(other);
  EXPECT_EQ(data->FieldByName("CODE")->AsString(), "Z");  // focusing selects the whole text
  dialog->ButtonClick();
  EXPECT_EQ(asked, std::vector<TObject*>{dialog});
  dialog->SetShowButton(false);
  dialog->ButtonClick();
  // The button is shown again first, so that the disabled state alone accounts for the next click
  // having no effect.
  dialog->SetShowButton(true);
  dialog->SetEnabled(false);
  dialog->ButtonClick();
  EXPECT_EQ(asked.size(), 1u);  // no button, or a disabled editor, runs no dialog
}

TEST_F(DBCtrlsTest, TextLabelFollowsItsFieldsDisplayText) {
  auto* label = new TDBText(form);
  label->SetParent(form);
  static_cast<TFloatField*>(data->FieldByName("QTY"))->DisplayFormat = "#,##0.00";
  label->SetDataSource(source);
  label->SetDataField("QTY");
  EXPECT_EQ(label->Caption(), "1,234.50");
  data->Edit();
  // The label follows the field while the record is still being edited, before any Post, and
  // Cancel brings the old value back.
  data->FieldByName("QTY")->SetAsFloat(7);
  EXPECT_EQ(label->Caption(), "7.00");
  data->Cancel();
  EXPECT_EQ(label->Caption(), "1,234.50");
  // The form owns the source, but freeing it early is allowed: it leaves its owner, so it is not
  // freed twice.
  source->Free();  // the label lets go of a freed source
  EXPECT_EQ(label->DataSource(), nullptr);
  EXPECT_EQ(label->Caption(), "");
}
