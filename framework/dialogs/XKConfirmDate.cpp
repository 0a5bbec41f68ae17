// The confirm-date dialog.
#include "framework/dialogs/XKConfirmDate.h"

#include <algorithm>

#include "framework/dialogs/FormParts.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

// Lets the user enter a confirm date in a fixed template and hands it out in normalized form.
// SetupConfirmDate must run first to fill the edit and lay out the row; AskConfirmDate then shows
// the form and reads ConfirmDate. Typed keys go through TypeDateKey, which edits the text in
// place, edDate01Exit checks the date when the focus leaves, and FormCloseQuery has the last word
// before OK closes the dialog.
XKV_DEFINE_CLASS(TXKConfirmDateForm, TfrmXKDialog,
                 meta.Handler("FormKeyDown", &TXKConfirmDateForm::FormKeyDown)
                     .Handler("FormCloseQuery", &TXKConfirmDateForm::FormCloseQuery)
                     .Handler("edDate01KeyPress", &TXKConfirmDateForm::edDate01KeyPress)
                     .Handler("edDate01Exit", &TXKConfirmDateForm::edDate01Exit)
                     .Handler("btnOKClick", &TXKConfirmDateForm::btnOKClick))

namespace {

constexpr xkv::TColor kEntryColor = 0xAFFFFF;
constexpr int kDateButtonGlyph = 9;
constexpr const char* kLangSection = "TXKConfirmDateForm";
constexpr const char* kConfirm = "审核";
constexpr const char* kConfirmDate = "审核日期";
constexpr const char* kOK = "确定";
constexpr const char* kCancel = "取消";
// Where the edit sits beside its label, and the button beside the edit.
constexpr int kEditGap = 5;
constexpr int kEditRaise = 3;
constexpr int kButtonGap = 2;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

AnsiString WithoutSeparators(AnsiString Text, const AnsiString& Sep) {
  // An empty separator is found at every position and erases nothing, so the loop below would not
  // end.
  if (Sep.empty()) return Text;
  // The search resumes at the same position because the rest of the text has moved up:
  // "2024/05/06" becomes "20240506".
  for (size_t at = Text.find(Sep); at != AnsiString::npos; at = Text.find(Sep, at)) Text.erase(at, Sep.size());
  return Text;
}

}  // namespace

TXKConfirmDateForm::TXKConfirmDateForm(xkv::TComponent* owner) : TfrmXKDialog(owner) {
  SetName("XKConfirmDateForm");
  SetCaption(kConfirm);
  SetClientWidth(281);
  SetClientHeight(183);
  SetShowHint(true);
  Panel1 = PlaceControl<xkv::TPanel>(this, this, "Panel1", 0, 0, 281, 142);
  Panel1->SetAlign(xkv::alClient);
  lbl01 = PlaceControl<xkv::TLabel>(this, Panel1, "lbl01", 24, 60, 28, 13, kConfirm);
  edDate01 = PlaceControl<xkv::TEdit>(this, Panel1, "edDate01", 80, 56, 121, 21);
  edDate01->SetHint("[F2]日期快手");
  edDate01->SetColor(kEntryColor);
  edDate01->OnKeyPress = xkv::Bind(this, &TXKConfirmDateForm::edDate01KeyPress);
  edDate01->OnExit = xkv::Bind(this, &TXKConfirmDateForm::edDate01Exit);
  lbl01->SetFocusControl(edDate01);
  btn01 = PlaceControl<TF2Button>(this, Panel1, "btn01", 203, 56, 21, 21);
  btn01->SetHint("日期快手");
  btn01->SetFlat(true);
  btn01->SetGlyphIndex(kDateButtonGlyph);
  btn01->SetGap(kButtonGap);
  btn01->SetF2Control(edDate01);
  Panel2 = PlaceControl<xkv::TPanel>(this, this, "Panel2", 0, 142, 281, 41);
  Panel2->SetAlign(xkv::alBottom);
  btnOK = PlaceControl<xkv::TButton>(this, Panel2, "btnOK", 56, 8, 75, 25, kOK);
  btnOK->SetModalResult(xkv::mrOk);
  btnOK->OnClick = xkv::Bind(this, &TXKConfirmDateForm::btnOKClick);
  btnCancel = PlaceControl<xkv::TButton>(this, Panel2, "btnCancel", 150, 8, 75, 25, kCancel);
  // Makes Esc act as this button.
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(xkv::mrCancel);
  OnKeyDown = xkv::Bind(this, &TXKConfirmDateForm::FormKeyDown);
  OnCloseQuery = xkv::Bind(this, &TXKConfirmDateForm::FormCloseQuery);
}

AnsiString TXKConfirmDateForm::NormalizedDate() const {
  return NormalizeDateText(edDate01->Text(), DateFormatCode, DateSeparator);
}

void TXKConfirmDateForm::DoF2Key(Word& Key, xkv::TWinControl* Control) {
  TfrmXKDialog::DoF2Key(Key, Control);
  if (Control == edDate01) PickDate(edDate01);
}

void TXKConfirmDateForm::FormKeyDown(xkv::TObject* Sender, Word& Key, xkv::TShiftState Shift) {
  xkv::TWinControl* active = ActiveControl();
  // Delete would pull the following characters to the left and break the template, so it is
  // swallowed before the base class sees it. The test goes by the control's name, so renaming
  // edDate01 without "Date" would switch it off.
  if (Key == xkv::VK_DELETE && active && xkv::Pos("Date", active->Name()) > 0) {
    Key = 0;
    return;
  }
  TfrmXKDialog::FormKeyDown(Sender, Key, Shift);
}

void TXKConfirmDateForm::edDate01KeyPress(xkv::TObject*, char& Key) {
  if (DateSeparator.empty() && IsDigit(Key)) return;  // no template: the digit is typed as usual
  const char typed = Key;
  // Clearing the key stops the edit from inserting it as well; TypeDateKey writes the whole text
  // itself. Characters it does not handle are dropped this way too.
  Key = 0;
  TypeDateKey(typed);
}

// Overwrite mode within the template: digits replace the blanks and step over the separators,
// backspace blanks the digit before the caret, "$" writes today.
void TXKConfirmDateForm::TypeDateKey(char Key) {
  AnsiString text = edDate01->Text();
  int caret = edDate01->SelStart();
  // A blank edit has no positions to overwrite, so it first gets the empty template, with the
  // caret at the front.
  if (xkv::Trim(text).empty()) {
    BlankDateText(text);
    caret = 0;
  }
  const char sep = DateSeparator.empty() ? '\0' : DateSeparator[0];
  const int size = static_cast<int>(text.size());
  // Keeps the index expressions below within the text.
  caret = std::min(caret, size);
  if (Key == '$') {
    text = DateToTextByKind(DateFormatCode, DateSeparator, xkv::Date());
    caret = static_cast<int>(text.size());
  } else if (Key == '\b') {
    if (caret == 0) return;
    // A separator is stepped over, not blanked. In "2024/05/06" with the caret at 5, the first
    // backspace moves to 4, and the second gives "202 /05/06" with the caret at 3.
    if (text[caret - 1] != sep) text[caret - 1] = ' ';
    --caret;
  } else if (IsDigit(Key)) {
    // At the end of the template a further digit is ignored, so the text does not grow.
    if (caret >= size) return;
    if (text[caret] != sep) {
      text[caret] = Key;
      caret += 1;
    } else {
      // The caret stands before a separator, so the digit goes behind it: in "2024/  /  " at caret
      // 4, a 0 lands at index 5 and the caret moves to 6.
      if (caret + 1 >= size) return;
      text[caret + 1] = Key;
      caret += 2;
    }
  } else {
    return;
  }
  edDate01->SetText(text);
  // Must follow SetText, since replacing the text does not keep the caret where the next key
  // belongs.
  edDate01->SetSelStart(caret);
}

void TXKConfirmDateForm::edDate01Exit(xkv::TObject*) {
  // Without this exception a wrong date would hold the focus and keep the user from reaching
  // Cancel.
  if (ActiveControl() == btnCancel) return;
  // A template without digits may be left, for instance to pick a date with the button;
  // FormCloseQuery refuses it on OK.
  if (xkv::Trim(WithoutSeparators(edDate01->Text(), DateSeparator)).empty() || IsValidYYYYMMDD(NormalizedDate())) return;
  if (Brokers) Brokers->ShowMsg("E", "000005", {});
  xkv::Abort();  // the focus stays on the edit
}

// FormCloseQuery computes the value again on OK, and that later result is the one that counts.
void TXKConfirmDateForm::btnOKClick(xkv::TObject*) { ConfirmDate = NormalizedDate(); }

// OK hands out only a valid date: a missing part asks for the date (E 000003), a date the calendar
// lacks is refused as invalid (E 000005); the dialog stays open on the edit in both cases.
void TXKConfirmDateForm::FormCloseQuery(xkv::TObject*, bool& CanClose) {
  if (ModalResult() != xkv::mrOk) {
    ConfirmDate.clear();
    return;
  }
  ConfirmDate = NormalizedDate();
  // "0" is how the normalized text shows an incomplete date, so it is told apart from a complete
  // but impossible one for the choice of message.
  if (ConfirmDate != "0" && IsValidYYYYMMDD(ConfirmDate)) return;
  if (Brokers) {
    if (ConfirmDate == "0")
      Brokers->ShowMsg("E", "000003", {lbl01->Caption()});
    else
      Brokers->ShowMsg("E", "000005", {});
  }
  // The refused date does not stay behind; the next OK computes it anew and a Cancel clears it.
  ConfirmDate = '0';
  CanClose = false;
  FocusIfCan(edDate01);
}

void SetupConfirmDate(TXKConfirmDateForm* Form, const AnsiString& Sys025, const AnsiString& DocumentDate,
                      const AnsiString& FieldLabel) {
  // "1" proposes today, any other setting the document's own date. A date of 0 leaves the edit
  // empty.
  const xkv::TDateTime date = Sys025 == "1" ? xkv::Date() : DateFromYYYYMMDD(DocumentDate);
  Form->edDate01->SetText(date == 0 ? AnsiString() : DateToTextByKind(Form->DateFormatCode, Form->DateSeparator, date));
  AnsiString confirm;
  Form->GetLangMsg(kLangSection, "sConfirm", kConfirm, true, confirm);
  AnsiString caption = confirm + FieldLabel;
  // Avoids doubling the word: "审核" with the label "日期" gives "审核日期", but a label already reading
  // "审核日期" would become "审核审核日期", so the complete text is fetched instead.
  if (xkv::Pos(confirm, FieldLabel) > 0) Form->GetLangMsg(kLangSection, "sConfirmDate", kConfirmDate, true, caption);
  Form->lbl01->SetCaption(caption);
  // Runs after the new caption is set, because the label's width decides where the edit and button
  // go. A label 56 wide at 24 puts the edit at 24 + 56 + 5 = 85 and, with an edit 121 wide, the
  // button at 85 + 121 + 2 = 208.
  Form->edDate01->SetLeft(Form->lbl01->Left() + Form->lbl01->Width() + kEditGap);
  Form->edDate01->SetTop(Form->lbl01->Top() - kEditRaise);
  Form->btn01->SetBounds(Form->edDate01->Left() + Form->edDate01->Width() + kButtonGap, Form->edDate01->Top(),
                         Form->btn01->Width(), Form->edDate01->Height());
#if XKV_EDITION >= 9
  // Editions below 9 keep the button captions set in the constructor.
  AnsiString text;
  Form->GetLangMsg(kLangSection, "btnOK", kOK, true, text);
  Form->btnOK->SetCaption(text);
  Form->GetLangMsg(kLangSection, "btnCancel", kCancel, true, text);
  Form->btnCancel->SetCaption(text);
#endif
  // Drops the date of an earlier run when the same form is set up again.
  Form->ConfirmDate.clear();
}

bool AskConfirmDate(TXKConfirmDateForm* Form, AnsiString& Date) {
  // Without OK the caller's Date stays as it was. The form is not freed here, so it remains the
  // caller's to release.
  if (Form->ShowModal() != xkv::mrOk) return false;
  Date = Form->ConfirmDate;
  return true;
}

}  // namespace vorn
