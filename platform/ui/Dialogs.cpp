// The dialog service, message boxes and message dialogs.
#include "platform/ui/Dialogs.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/Module.h"

namespace xkv {

XKV_DEFINE_CLASS(TMessageForm, TForm)
XKV_DEFINE_CLASS(TSaveDialog, TComponent,
                 meta.Property("FileName", &TSaveDialog::FileName, &TSaveDialog::SetFileName)
                     .Property("DefaultExt", &TSaveDialog::DefaultExt, &TSaveDialog::SetDefaultExt)
                     .Property("Filter", &TSaveDialog::Filter, &TSaveDialog::SetFilter)
                     .Property("Title", &TSaveDialog::Title, &TSaveDialog::SetTitle))

namespace {

// One row ties a button's enum value to its component name, its caption and the modal result it
// stands for. The name lookups both ways and CreateMessageDialog all read these rows.
struct ButtonKind {
  TMsgDlgBtn Btn;
  const char* Name;
  const char* Caption;
  int Result;
};

// In the order of TMsgDlgBtn.
constexpr ButtonKind kButtonKinds[] = {
    {mbYes, "Yes", "&Yes", mrYes},         {mbNo, "No", "&No", mrNo},
    {mbOK, "OK", "OK", mrOk},              {mbCancel, "Cancel", "Cancel", mrCancel},
    {mbAbort, "Abort", "&Abort", mrAbort}, {mbRetry, "Retry", "&Retry", mrRetry},
    {mbIgnore, "Ignore", "&Ignore", mrIgnore}, {mbAll, "All", "&All", mrAll},
    {mbNoToAll, "NoToAll", "N&o to All", mrNoToAll}, {mbYesToAll, "YesToAll", "Yes to &All", mrYesToAll},
    {mbHelp, "Help", "&Help", mrNone},
};

// Indexed by TMsgDlgType, like kTypeCaptions, so both arrays must keep the order of that enum.
constexpr const char* kTypeNames[] = {"mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom"};
// The null entry belongs to mtCustom: CreateMessageDialog then takes the application's title as
// the caption.
constexpr const char* kTypeCaptions[] = {"Warning", "Error", "Information", "Confirm", nullptr};

// MessageBox button sets by MB_ type.
const std::vector<std::vector<int>> kBoxButtons = {
    {IDOK}, {IDOK, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO}, {IDRETRY, IDCANCEL},
};

// The icon is a number within the mask and not a set of separate bits: 0x30 is the exclamation
// mark, not hand plus question. The masked value is therefore compared as a whole, and flags
// without an icon give mtCustom.
TMsgDlgType TypeOfIcon(UINT flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return mtError;
    case MB_ICONQUESTION: return mtConfirmation;
    case MB_ICONEXCLAMATION: return mtWarning;
    case MB_ICONASTERISK: return mtInformation;
    default: return mtCustom;
  }
}

}  // namespace

AnsiString TDialogRecord::Describe() const {
  AnsiString s = Kind + (Kind == "Choice" ? AnsiString() : AnsiString(" ") + kTypeNames[Type]) + " \"" + Caption +
                 "\": " + Text + " [";
  for (size_t i = 0; i < Buttons.size(); ++i) {
    if (i) s += ",";
    s += Buttons[i];
    // The default is matched by name, so the asterisk depends on DefaultButton being spelled as in
    // Buttons.
    if (Buttons[i] == DefaultButton) s += "*";
  }
  if (Kind == "Choice") return s + "] -> " + (Choice.empty() ? AnsiString("none") : Choice);
  return s + "] -> " + TDialogService::ButtonName(Result);
}

// MessageBox passes its ID values here and message dialogs their modal results, so both sets of
// numbers must agree for a name to be found. The Help row carries mrNone and is kept out by the
// second test; a result without a row comes back as its number in text.
AnsiString TDialogService::ButtonName(int result) {
  for (const ButtonKind& k : kButtonKinds)
    if (k.Result == result && result != mrNone) return k.Name;
  return IntToStr(result);
}

// The case of the name doesn't matter, so "ok" finds OK. Help yields mrNone, which callers can't
// tell from an unknown name.
int TDialogService::ButtonResult(const AnsiString& name) {
  for (const ButtonKind& k : kButtonKinds)
    if (SameText(k.Name, name)) return k.Result;
  return 0;
}

void TDialogService::QueueAnswer(int result) { answers_.push_back(result); }

void TDialogService::QueueAnswer(const AnsiString& buttonName) {
  int result = ButtonResult(buttonName);
  // Zero can't be queued by name, because in Show it would mean the default button.
  if (!result) throw EConvertError("'" + buttonName + "' is no button of a message box");
  answers_.push_back(result);
}

void TDialogService::Reset() {
  records_.clear();
  answers_.clear();
  answerer_ = nullptr;
  OnRecord = nullptr;
  choices_.clear();
  beeps_ = 0;
}

void TDialogService::QueueChoice(const AnsiString& item) { choices_.push_back(item); }

// Takes the oldest queued choice, checks it against the items offered and records the outcome. The
// choice leaves the queue before the check, so a refused one does not come back for the next
// window.
AnsiString TDialogService::Choose(TDialogRecord record) {
  record.Kind = "Choice";
  if (!choices_.empty()) {
    record.Choice = choices_.front();
    choices_.pop_front();
  }
  // An empty choice passes as a cancelled window, whatever is offered. Otherwise the text must
  // equal an offered item exactly, case included.
  bool offered = record.Buttons.empty() || record.Choice.empty() ||
                 std::find(record.Buttons.begin(), record.Buttons.end(), record.Choice) != record.Buttons.end();
  if (!offered) {
    AnsiString item = record.Choice;
    // The record is kept with no choice, so the list still shows that the window was opened
    // although the call fails.
    record.Choice.clear();
    records_.push_back(record);
    throw EInputError("The choice " + item + " is not offered by \"" + record.Text + "\"");
  }
  records_.push_back(record);
  if (OnRecord) OnRecord(records_.back());
  return record.Choice;
}

int TDialogService::Show(TDialogRecord record) {
  // Answers are compared by button name and not by caption, so renamed captions on a message
  // dialog do not matter.
  auto has = [&](int result) {
    return std::find(record.Buttons.begin(), record.Buttons.end(), ButtonName(result)) != record.Buttons.end();
  };
  int answer = 0;
  // The answerer is asked only when the queue is empty. A queued 0 is used up like any other
  // answer and takes the default button without asking it.
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  } else if (answerer_) {
    answer = answerer_(record);
  }
  if (answer && !has(answer)) {
    record.Result = 0;
    records_.push_back(record);
    throw EInputError("The answer " + ButtonName(answer) + " does not fit the box \"" + record.Text + "\"");
  }
  // The default button is turned back into its result by name: with Yes and No, default "No" and
  // answer 0, the box returns mrNo.
  record.Result = answer ? answer : ButtonResult(record.DefaultButton);
  records_.push_back(record);
  if (OnRecord) OnRecord(records_.back());
  return record.Result;
}

// One service for the whole program, built on the first call. Message boxes, message dialogs, save
// dialogs and beeps share its queues and records.
TDialogService& DialogService() {
  static TDialogService service;
  return service;
}

void MessageBeep(UINT) { DialogService().Beep(); }

int MessageBox(HWND owner, const AnsiString& text, const AnsiString& caption, UINT flags) {
  TDialogRecord r;
  r.Kind = "MessageBox";
  r.Text = text;
  r.Caption = caption;
  r.Type = TypeOfIcon(flags);
  r.Owner = owner;
  UINT type = flags & MB_TYPEMASK;
  // The mask lets 0 to 15 through but the table has six rows; types 6 to 15 fall back to the
  // single OK button.
  const std::vector<int>& ids = kBoxButtons[type < kBoxButtons.size() ? type : 0];
  for (int id : ids) r.Buttons.push_back(TDialogService::ButtonName(id));
  r.ButtonCaptions = r.Buttons;
  // The shift makes the default button's flag a zero-based index: MB_DEFBUTTON2 is 0x100 and gives
  // 1, which is "No" for MB_YESNO. An index beyond the set's buttons falls back to the first.
  size_t def = (flags & MB_DEFMASK) >> 8;
  r.DefaultButton = r.Buttons[def < r.Buttons.size() ? def : 0];
  return DialogService().Show(r);
}

// ---------------------------------------------------------------- message dialogs

TMessageForm::TMessageForm(TComponent* owner) : TForm(owner) {}

// Reads the record from the form's components at the moment of the call, so whatever the caller
// changed after CreateMessageDialog is what gets recorded and answered.
int TMessageForm::ShowModal() {
  TDialogRecord r;
  r.Kind = "MessageDlg";
  r.Caption = Caption();
  r.Type = dlgType_;
  r.FontName = Font()->Name();
  r.FontCharset = Font()->Charset();
  if (auto* label = dynamic_cast<TLabel*>(FindComponent("Message"))) r.Text = label->Caption();
  std::vector<TWinControl*> order;
  // The buttons are listed in tab order, which also decides which one stands in when none is
  // marked as default.
  GetTabOrderList(order);
  TButton* first = nullptr;
  for (TWinControl* c : order) {
    auto* b = dynamic_cast<TButton*>(c);
    if (!b) continue;
    if (!first) first = b;
    r.Buttons.push_back(b->Name());
    r.ButtonCaptions.push_back(b->Caption());
    if (b->Default() && r.DefaultButton.empty()) r.DefaultButton = b->Name();
  }
  if (r.DefaultButton.empty() && first) r.DefaultButton = first->Name();
  SetModalResult(DialogService().Show(r));
  return ModalResult();
}

TForm* CreateMessageDialog(const AnsiString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons) {
  auto* form = New<TMessageForm>(Application());
  form->dlgType_ = dlgType;
  form->SetBorderStyle(bsDialog);
  form->SetPosition(poScreenCenter);
  form->SetCaption(kTypeCaptions[dlgType] ? AnsiString(kTypeCaptions[dlgType]) : Application()->Title());
  auto* label = new TLabel(form);
  label->SetName("Message");
  label->SetParent(form);
  label->SetCaption(msg);
  // If the set has neither OK, Yes nor Retry, as with mbAbortIgnore, no button matches and none is
  // marked; ShowModal then takes the first button in tab order.
  TMsgDlgBtn defaultButton = buttons.Contains(mbOK) ? mbOK : buttons.Contains(mbYes) ? mbYes : mbRetry;
  TMsgDlgBtn cancelButton = buttons.Contains(mbCancel) ? mbCancel : buttons.Contains(mbNo) ? mbNo : mbOK;
  int x = 8;
  // Walking the table and not the set puts the buttons in the order of TMsgDlgBtn, however the
  // caller listed them.
  for (const ButtonKind& k : kButtonKinds) {
    if (!buttons.Contains(k.Btn)) continue;
    auto* b = new TButton(form);
    b->SetName(k.Name);
    b->SetParent(form);
    b->SetCaption(k.Caption);
    b->SetModalResult(k.Result);
    b->SetDefault(k.Btn == defaultButton);
    b->SetCancel(k.Btn == cancelButton);
    b->SetBounds(x, label->Top() + label->Height() + 16, 75, 25);
    x += 83;
  }
  // Each button takes 75 pixels plus a gap of 8, so three buttons end at x = 8 + 3 * 83 = 257,
  // with the last gap as right margin. A wider label stretches the form instead.
  form->SetClientWidth(std::max(x, label->Width() + 16));
  return form;
}

int MessageDlg(const AnsiString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, Integer helpCtx) {
  TForm* form = CreateMessageDialog(msg, dlgType, buttons);
  // The form must be freed on both ways out, since an answer that fits no button makes ShowModal
  // throw.
  try {
    form->SetHelpContext(helpCtx);
    int result = form->ShowModal();
    form->Free();
    return result;
  } catch (...) {
    form->Free();
    throw;
  }
}

void ShowMessage(const AnsiString& msg) { MessageDlg(msg, mtCustom, TMsgDlgButtons{mbOK}, 0); }

// The new name is held in a local until every question is settled, so a cancelled or refused
// dialog leaves FileName as it was.
bool TSaveDialog::Execute() {
  TDialogRecord record;
  record.Caption = title_.empty() ? AnsiString("Save As") : title_;
  record.Text = filter_;
  AnsiString name = DialogService().Choose(record);
  if (name.empty()) return false;
  // DefaultExt is given without its dot: "report" with "txt" becomes "report.txt". This comes
  // before the file check, so the question concerns the name that will really be used.
  if (ExtractFileExt(name).empty() && !defaultExt_.empty()) name += "." + defaultExt_;
  if (options_.Contains(ofOverwritePrompt) && FileExists(name)) {
    TDialogRecord question;
    question.Kind = "MessageBox";
    question.Text = name + " already exists.\r\nDo you want to replace it?";
    question.Caption = record.Caption;
    question.Type = mtWarning;
    question.Buttons = {"Yes", "No"};
    question.DefaultButton = "No";
    // The question draws on the queued answers, not on the queued choices. With nothing queued and
    // no answerer it takes the default "No", and the file is not chosen.
    if (DialogService().Show(question) != IDYES) return false;
  }
  fileName_ = name;
  return true;
}

}  // namespace xkv
