// Message boxes and message dialogs through the dialog service. The headless service records
// every box (text, caption, type, buttons, default button, answer) and answers it from the queued
// answers, else from the registered answerer, else with the default button.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/Forms.h"

namespace xkv {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline constexpr TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// Flags and answers of MessageBox.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFBUTTON4 = 0x300;
constexpr UINT MB_DEFMASK = 0xF00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// One box as it was shown.
struct TDialogRecord {
  AnsiString Kind;                         // "MessageBox" or "MessageDlg"
  AnsiString Text;
  AnsiString Caption;
  TMsgDlgType Type = mtCustom;
  std::vector<AnsiString> Buttons;         // button names: "OK", "Cancel", "Yes", ...
  std::vector<AnsiString> ButtonCaptions;  // as shown (message dialogs may rename them)
  AnsiString DefaultButton;
  AnsiString FontName;                     // message dialogs: the dialog's font
  Byte FontCharset = DEFAULT_CHARSET;
  HWND Owner = 0;
  int Result = 0;                          // the answer: IDOK..IDNO or a modal result
  AnsiString Choice;                       // choices: the item chosen, '' for none
  // "MessageDlg mtConfirmation "Caption": text [Yes*,No,Cancel] -> Yes" (* marks the default);
  // choices: "Choice "Caption": text [D01,D02] -> D02" ("-> none" when nothing was chosen).
  AnsiString Describe() const;
};

// Answers a box with a modal result (IDYES, mrOk, ...); 0 takes the default button.
using TDialogAnswerer = std::function<int(const TDialogRecord&)>;

class TDialogService {
public:
  const std::vector<TDialogRecord>& Records() const { return records_; }
  void ClearRecords() { records_.clear(); }
  // The next box takes this answer; EInputError when the box has no such button.
  void QueueAnswer(int result);
  // By button name ("Yes", "ok", "Cancel", ...); EConvertError for an unknown name.
  void QueueAnswer(const AnsiString& buttonName);
  size_t PendingAnswers() const { return answers_.size(); }
  void ClearAnswers() { answers_.clear(); }
  void SetAnswerer(TDialogAnswerer answerer) { answerer_ = std::move(answerer); }
  // Told of every box once it is answered (the workbench prints it).
  std::function<void(const TDialogRecord&)> OnRecord;
  // Records, answers, beeps and handlers back to the start.
  void Reset();
  // System beeps so far (headless: counted, not sounded).
  int Beeps() const { return beeps_; }
  void Beep() { ++beeps_; }

  // Shows a box: chooses the answer, records the box and returns the answer.
  int Show(TDialogRecord record);

  // Choices of pick windows (look-up lists, date and text pickers), Kind "Choice": the record's
  // Buttons are the items offered; with none, any text may be chosen. The next choice takes the
  // queued item; nothing queued chooses nothing (as a cancelled window). EInputError when the queued
  // item is not offered.
  void QueueChoice(const AnsiString& item);
  size_t PendingChoices() const { return choices_.size(); }
  AnsiString Choose(TDialogRecord record);

  static AnsiString ButtonName(int result);
  // The modal result of a button name, 0 when there is none.
  static int ButtonResult(const AnsiString& name);

private:
  std::vector<TDialogRecord> records_;
  std::deque<int> answers_;
  TDialogAnswerer answerer_;
  std::deque<AnsiString> choices_;
  int beeps_ = 0;
};

TDialogService& DialogService();

// The system beep of the sound type (MB_OK, MB_ICONHAND, ...); counted by the dialog service.
void MessageBeep(UINT type);

// The platform's message box.
int MessageBox(HWND owner, const AnsiString& text, const AnsiString& caption, UINT flags);

// The form of a message dialog: a label "Message" and one button per kind, named "Yes", "No", "OK",
// "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help". Callers may rename
// captions, change the default button and the font before ShowModal, which goes to the dialog
// service.
class TMessageForm : public TForm {
  XKV_CLASS(TMessageForm, TForm)
public:
  explicit TMessageForm(TComponent* owner);
  TMsgDlgType DlgType() const { return dlgType_; }
  int ShowModal() override;

private:
  friend TForm* CreateMessageDialog(const AnsiString&, TMsgDlgType, TMsgDlgButtons);
  TMsgDlgType dlgType_ = mtCustom;
};

enum TOpenOption { ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofFileMustExist };
using TOpenOptions = TSet<TOpenOption>;

// The save-file dialog. Headless, the file name is a choice of the dialog service (Kind "Choice",
// any text; none chosen: cancelled). A name without an extension gets DefaultExt; with
// ofOverwritePrompt an existing file is only taken after a Yes to "NAME already exists. Do you want
// to replace it?".
class TSaveDialog : public TComponent {
  XKV_CLASS(TSaveDialog, TComponent)
public:
  explicit TSaveDialog(TComponent* owner) : TComponent(owner) {}

  // True with FileName set when a file was chosen.
  virtual bool Execute();

  const AnsiString& FileName() const { return fileName_; }
  void SetFileName(const AnsiString& v) { fileName_ = v; }
  const AnsiString& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const AnsiString& v) { defaultExt_ = v; }
  const AnsiString& Filter() const { return filter_; }
  void SetFilter(const AnsiString& v) { filter_ = v; }
  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& v) { title_ = v; }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions v) { options_ = v; }

private:
  AnsiString fileName_;
  AnsiString defaultExt_;
  AnsiString filter_;
  AnsiString title_;
  TOpenOptions options_{ofHideReadOnly};
};

TForm* CreateMessageDialog(const AnsiString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons);
int MessageDlg(const AnsiString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, Integer helpCtx);
void ShowMessage(const AnsiString& msg);

}  // namespace xkv
