// The host service broker.
#include "framework/data/Brokers.h"

#include <algorithm>

#include "framework/data/HostServices.h"
#include "framework/services/CodeTables.h"
#include "framework/services/XmlUtils.h"
#include "framework/services/libStrs.h"
#include "platform/com/ComObj.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"

namespace vorn {

// Connects a form to the host's automation services and turns their loosely typed answers into
// flags, texts and fields. Manager has to be set first: BindServices takes the other services from
// it and then reads the program information through Validator, while LoadSysInfo needs Counter.
// Requests are packed into positional variant arrays and go out through the typed wrappers of
// HostServices. The owner form, found by a cast at each use, supplies UI mode, code pages and
// rights, with fixed fallbacks when there is none. ServerParams supplies the packet size and the
// BaseLimited setting sent with checks and look-ups.
XKV_DEFINE_CLASS(TBrokers, xkv::TComponent)

namespace {

using xkv::TMsgDlgBtn;
using xkv::TMsgDlgButtons;
using xkv::TMsgDlgType;
using xkv::VarArrayOf;

constexpr Integer kMaxPacketRecords = 40;
constexpr Integer kDefaultProductCode = 3;
constexpr const char* kUnknownSeq = "unKnow";
constexpr const char* kUSCodePage = "437";
constexpr const char* kBig5CodePage = "950";
constexpr const char* kContinueQuestion = "是否继续?";

struct MessageKind {
  char Type;
  TMsgDlgType DlgType;
  TMsgDlgButtons Buttons;
};

// The dialog of each message type letter; any other letter gets a custom dialog with OK.
constexpr MessageKind kMessageKinds[] = {
    {'T', xkv::mtError, {xkv::mbYes, xkv::mbNo, xkv::mbCancel, xkv::mbYesToAll}},
    {'C', xkv::mtWarning, {xkv::mbOK, xkv::mbCancel}},
    {'D', xkv::mtWarning, {xkv::mbYes, xkv::mbNo, xkv::mbCancel}},
    {'E', xkv::mtError, {xkv::mbOK}},
    {'I', xkv::mtInformation, {xkv::mbOK}},
    {'Q', xkv::mtConfirmation, {xkv::mbOK, xkv::mbCancel}},
    {'W', xkv::mtWarning, {xkv::mbOK, xkv::mbCancel}},
};
// The zero letter is a placeholder; KindOf returns this entry only after the table search has
// failed.
constexpr MessageKind kOtherMessage = {'\0', xkv::mtCustom, {xkv::mbOK}};

// Button names in the order of TMsgDlgBtn.
constexpr const char* kButtonNames[] = {"Yes",    "No",  "OK",      "Cancel",   "Abort", "Retry",
                                        "Ignore", "All", "NoToAll", "YesToAll", "Help"};

// Font charset of the message dialog by UI mode (other modes keep the dialog's own).
constexpr std::pair<Byte, Byte> kDialogCharsets[] = {{0, 134}, {1, 134}, {4, 134}, {2, 136}, {3, 136}};

// Texts of RunProgram's failure codes -1 to -7.
constexpr const char* kRunProgramErrors[] = {
    "[%s]作业程序文档不存在!",
    "[%s]作业程序文档装入失败!",
    "[%s]作业程序启动时无法录入公用元件!",
    "[%s]作业程序启动时取作业权限错误!",
    "[%s]作业程序无运行作业权限!",
    "[%s]作业程序起始化错误!",
    "[%s]作业程序发生不可预知的错误!",
};

// Program kinds by the letter of program-information item 8.
constexpr std::pair<char, Byte> kProgramKinds[] = {{'W', 1}, {'E', 2}, {'Z', 3}};

// Needs exactly one character in the same letter case: "E" finds the error dialog, while "e", ""
// and "EW" fall through to the custom one. The returned reference points into constant tables and
// stays valid.
const MessageKind& KindOf(const AnsiString& msgType) {
  for (const MessageKind& k : kMessageKinds)
    if (msgType.size() == 1 && msgType[0] == k.Type) return k;
  return kOtherMessage;
}

// An array without elements has a high bound below its low bound, such as 0 to -1, so it fails
// here and callers may read the first element after a true answer.
bool IsNonEmptyArray(const Variant& v) { return v.IsArray() && v.HighBound(1) >= v.LowBound(1); }

// The message text with the arguments in its placeholders. A text the arguments do not fit (a
// stray "%", too few arguments) is still shown: as it is, with the arguments after it.
AnsiString FormatMessage(const AnsiString& pattern, const VariantArgs& args) {
  try {
    return xkv::Format(pattern, args);
  } catch (const xkv::EConvertError&) {
    // For the pattern "%s of %s" with the single argument "A", the text becomes "%s of %s A", so
    // no argument is lost to the user.
    AnsiString text = pattern;
    for (const Variant& a : args) text += " " + a.ToStr();
    return text;
  }
}

}  // namespace

// Looks at the type tag alone. An empty or null variant counts as unbound, which is how the
// service slots start out; the object itself is not called.
bool IsBound(const Variant& Service) { return Service.VarType() == xkv::varDispatch; }

// Both lists exist from construction on, so the name=value look-ups need no null test even before
// anything is loaded.
TBrokers::TBrokers(xkv::TComponent* AOwner)
    : xkv::TComponent(AOwner),
      SysInfo(std::make_unique<xkv::TStringList>()),
      ServerParams(std::make_unique<xkv::TStringList>()) {}

// ------------------------------------------------------------------ the owner form

IOwnerForm* TBrokers::OwnerForm() const { return dynamic_cast<IOwnerForm*>(Owner()); }

// Mode 0 means no conversion in ConvertByUIMode, so a broker without an owner form passes texts
// through unchanged.
Byte TBrokers::UIMode() const { return OwnerForm() ? OwnerForm()->GetUIMode() : 0; }

// The process code page is filled in before the form is asked, so it remains the answer if there
// is no form or the form leaves the text alone.
AnsiString TBrokers::UICodePage() const {
  AnsiString text = xkv::IntToStr(xkv::GetACP());
  if (IOwnerForm* form = OwnerForm()) form->GetUICodePage(text);
  return text;
}

AnsiString TBrokers::SystemCodePage() const {
  AnsiString text = xkv::IntToStr(xkv::GetACP());
  if (IOwnerForm* form = OwnerForm()) form->GetSystemCodePage(text);
  return text;
}

// The code kept by the form, used for validator calls. GetProductCode asks the Manager instead and
// can raise.
Integer TBrokers::FormProductCode() const {
  return OwnerForm() ? OwnerForm()->GetProductCode() : kDefaultProductCode;
}

// An owner that is not a windowed control gives 0, which is then passed on as the window handle.
xkv::HWND TBrokers::OwnerHandle() const {
  auto* control = dynamic_cast<xkv::TWinControl*>(Owner());
  return control ? control->Handle() : 0;
}

// Modes other than 1 and 2, including 3 and 4, leave the text as it is, even though the message
// dialog gives those modes a font charset.
AnsiString TBrokers::ConvertByUIMode(const AnsiString& Text) const {
  switch (UIMode()) {
    case 1: return Big5ToGBText(Text);
    case 2: return GBToBig5Text(Text);
    default: return Text;
  }
}

// ------------------------------------------------------------------ identity, lists and settings

void TBrokers::SetSysInfoValue(const AnsiString& Name, const AnsiString& Value) {
  if (!Name.empty()) SysInfo->SetValue(Name, Value);
}

void TBrokers::GetSysInfoValue(const AnsiString& Name, AnsiString& Value) const { Value = SysInfo->Values(Name); }

AnsiString TBrokers::ServerParam(const AnsiString& Name) const { return ServerParams->Values(Name); }

Integer TBrokers::GetMaxRecord() const {
  // "25" gives 25 and "100" is cut to 40; "", "abc" and "-5" all end at 40, because the default 0
  // is treated like any other non-positive number.
  Integer n = xkv::StrToIntDef(xkv::Trim(ServerParam("MAX_RECORD")), 0);
  return n > 0 ? std::min(n, kMaxPacketRecords) : kMaxPacketRecords;
}

void TBrokers::GetTxnServerSetting(AnsiString& Text) const { Text = TxnServerProgID + ";" + TxnProgramID; }

Integer TBrokers::GetProductCode() const { return ProductID(Manager); }

// Lets the look-up parameters be built even when the Manager is unbound or fails, by catching what
// GetProductCode raises.
Integer TBrokers::ProductCodeOrDefault() const {
  try {
    return GetProductCode();
  } catch (const std::exception&) {
    return kDefaultProductCode;
  }
}

// ------------------------------------------------------------------ binding

bool TBrokers::BindServices() {
  if (!IsBound(Manager)) return false;
  struct Service {
    Byte Bit;
    Variant TBrokers::*Slot;
    Variant (*Fetch)(const Variant&);
  };
  // Each row ties a mask bit to the slot it fills and the call that fetches it. A mask of 6 (2 +
  // 4) fetches Validator and LookupWindow and leaves Counter alone.
  static const Service kServices[] = {
      {2, &TBrokers::Validator, &ComValidator},
      {4, &TBrokers::LookupWindow, &ComPickwin},
      {8, &TBrokers::Counter, &ComCounter},
  };
  try {
    // Slots already bound are kept, so a repeated call fetches just what is still lacking.
    for (const Service& s : kServices)
      if ((ServiceMask & s.Bit) && !IsBound(this->*s.Slot)) this->*s.Slot = s.Fetch(Manager);
    // Has to follow the loop, because the program information is read through the Validator slot.
    // A failed read is not an error here: the binding still counts as done.
    LoadProgramInfo();
    return true;
  } catch (const std::exception&) {
    // Services fetched before the exception stay bound; the caller learns of the failure from the
    // beeps and the false answer.
    for (int i = 0; i < 3; ++i) xkv::MessageBeep(0);
    return false;
  }
}

bool TBrokers::LoadSysInfo() {
  if (!IsBound(Counter)) return false;
  Variant company(CompanyID);
  Variant info = GetSysInfo(Counter, company);
  // The answer must be two-dimensional: the second dimension runs over the entries, the first
  // holds the name at its low bound and the value one above. Existing SysInfo entries are not
  // cleared, only overwritten by name.
  if (!info.IsArray() || info.DimCount() != 2 || info.HighBound(2) < info.LowBound(2)) return false;
  int low = info.LowBound(1);
  for (int i = info.LowBound(2); i <= info.HighBound(2); ++i)
    SetSysInfoValue(info.At({low, i}).ToStr(), info.At({low + 1, i}).ToStr());
  return true;
}

void TBrokers::LoadProgramInfo() {
  // Cleared before the check, so after a failed one the name is empty while the other program
  // fields keep their earlier values.
  ProgramName.clear();
  Variant info;
  if (!CheckByValidator("ADMMB", "06", VarArrayOf({ProgramID, DatabaseName}), info) || !IsNonEmptyArray(info)) return;
  int low = info.LowBound(1);
  // Items are counted from the array's low bound, and one past the end reads as empty. A short
  // answer therefore gives empty fields, a false ProgramFlag and kind 0 instead of an index error.
  auto item = [&](int i) { return low + i <= info.HighBound(1) ? info[low + i].ToStr() : AnsiString(); };
  ProgramName = item(0);
  PrintProgramID = item(1);
  TxnServerProgID = item(2);
  TxnProgramID = item(3);
  ProgramInfo5 = item(5);
  ProgramInfo6 = item(6);
  ProgramFlag = item(7) == "Y";
  ProgramKind = 0;
  for (const auto& [letter, kind] : kProgramKinds)
    if (item(8) == AnsiString(1, letter)) ProgramKind = kind;
  // A difference above 8 means that item 9 exists. With code page 437 it replaces the name from
  // item 0.
  if (info.HighBound(1) - low > 8 && UICodePage() == kUSCodePage) ProgramName = item(9);
}

// ------------------------------------------------------------------ messages

void TBrokers::GetMessageText(const AnsiString& MsgType, const AnsiString& MsgCode, AnsiString& Text) const {
  Text = IsBound(Manager) ? GetHostMessage(Manager, MsgType, MsgCode) : AnsiString();
}

Integer TBrokers::ShowMsg(const AnsiString& MsgType, const AnsiString& MsgCode, const VariantArgs& Args,
                          bool AbortOnCancel, TMsgDlgBtn DefaultButton) {
  // Type "T" has no texts of its own: the host is asked for the "E" text of the code, while the
  // dialog kind is still looked up under "T" and so gets the Yes/No buttons.
  bool continueQuestion = MsgType == "T";
  AnsiString text;
  GetMessageText(continueQuestion ? "E" : MsgType, MsgCode, text);
  text = ConvertByUIMode(text);
  if (UICodePage() == kBig5CodePage || SystemCodePage() == kBig5CodePage) text += "    ";
  text = FormatMessage(text + " ", Args);
  // Added after formatting, so the question is never searched for placeholders.
  if (continueQuestion) text += "\r\n" + ConvertByUIMode(kContinueQuestion);
  const MessageKind& kind = KindOf(MsgType);
  Integer result = ShowMessageDialog(text, kind.DlgType, kind.Buttons, DefaultButton);
  // Only type "W" can abort. The exception leaves before AfterMessage, so the form is not called
  // back for a warning that was turned down.
  if (MsgType == "W" && AbortOnCancel && result != xkv::mrOk) xkv::Abort();
  if (IOwnerForm* form = OwnerForm()) form->AfterMessage();
  return result;
}

Integer TBrokers::ShowMessageDialog(AnsiString Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                   TMsgDlgBtn DefaultButton) {
  Byte mode = UIMode();
  if (mode != 0 || xkv::GetACP() != xkv::CP_GBK) Text += "      ";
  xkv::TForm* dialog = xkv::CreateMessageDialog(Text, DlgType, Buttons);
  try {
    if (auto* form = dynamic_cast<xkv::TCustomForm*>(Owner())) dialog->SetCaption(form->Caption());
    bool localize = UICodePage() != kUSCodePage;
    // Buttons are recognised by component name, not caption, so replacing the caption does not
    // disturb the default-button test below.
    for (xkv::TComponent* c : std::vector<xkv::TComponent*>(dialog->ComponentList())) {
      auto* button = dynamic_cast<xkv::TButton*>(c);
      if (!button) continue;
      if (localize) {
        AnsiString caption = LocalizeButtonCaption(button->Name());
        button->SetCaption(mode == 2 ? GBToBig5Text(caption) : caption);
      }
      // The enum value indexes kButtonNames, so that table must keep the order of TMsgDlgBtn. If
      // the wanted button is not in the dialog, as with mbOK in a "D" message, no button becomes
      // the default.
      bool isDefault = button->Name() == kButtonNames[DefaultButton];
      button->SetDefault(isDefault);
      if (isDefault) button->SetTabOrder(0);
    }
    dialog->Font()->SetName("SimSun");
    for (const auto& [m, charset] : kDialogCharsets)
      if (m == mode) dialog->Font()->SetCharset(charset);
    Integer result = dialog->ShowModal();
    dialog->Free();
    return result;
  } catch (...) {
    // The dialog has no other owner to release it here, so it is freed on the exception path as
    // well as after ShowModal.
    dialog->Free();
    throw;
  }
}

// ------------------------------------------------------------------ validator

void TBrokers::PrepareValidatorCall() const {
  // Repeated before each validator call, so a changed product code or BaseLimited parameter takes
  // effect at the next check.
  PrepareValidator(Validator, FormProductCode(), ServerParam("BaseLimited"));
}

bool TBrokers::CheckByValidator(const AnsiString& CheckTable, const AnsiString& CheckNo, const Variant& Params,
                                Variant& Result) {
  // False stands for an unbound validator, a call that raised and a check that said no; callers
  // cannot tell them apart. When the call raises, Result keeps its old value, since arguments are
  // copied back only after success.
  if (!IsBound(Validator)) return false;
  PrepareValidatorCall();
  try {
    // The validator receives its arguments by reference. These copies take whatever it writes
    // back, so DatabaseName and the caller's Params stay unchanged.
    Variant database(DatabaseName), params(Params);
    return CheckValue(Validator, CheckTable, CheckNo, database, params, Result);
  } catch (const std::exception&) {
    return false;
  }
}

bool TBrokers::QueryByValidator(const AnsiString& CheckTable, const AnsiString& CheckNo, const Variant& Params,
                                Variant& Result) {
  // Follows the same rules as CheckByValidator, but calls QueryData.
  if (!IsBound(Validator)) return false;
  PrepareValidatorCall();
  try {
    Variant database(DatabaseName), params(Params);
    return QueryData(Validator, CheckTable, CheckNo, database, params, Result);
  } catch (const std::exception&) {
    return false;
  }
}

void TBrokers::FetchMaxSeq(xkv::TDataSet* DataSet, const AnsiString& Table, const AnsiString& KeyFields,
                           const AnsiString& DateText, AnsiString& Out) {
  Out = kUnknownSeq;
  if (!IsBound(Validator)) return;
  try {
    std::vector<Variant> values;
    // The loop stops before the last key field. For "A,B,C" it reads A and B from the current
    // record, and the empty string added below holds the place of C, so names and values have
    // equal counts.
    for (int i = 1; i < CountFields(KeyFields, ","); ++i)
      values.emplace_back(DataSet->FieldByName(xkv::Trim(GetToken(KeyFields, ",", i)))->AsString());
    values.emplace_back(AnsiString());
    PrepareValidatorCall();
    Variant table(Table), keys(KeyFields), keyValues(VarArrayOf(values)), date(DateText), program(ProgramID),
        database(DatabaseName), number;
    if (QueryMaxSeq(Validator, table, keys, keyValues, date, program, database, number)) Out = number.ToStr();
  } catch (const std::exception&) {
    Out = kUnknownSeq;
  }
}

// ------------------------------------------------------------------ counter

Variant TBrokers::CallServerFunction(const AnsiString& FunctionName, const Variant& Params) {
  // Exceptions from the counter pass through to the caller; just the unbound case is answered
  // quietly.
  if (!IsBound(Counter)) return Variant();
  Variant function(FunctionName), params(Params);
  return GetCounter(Counter, function, params, CompanyID, DatabaseName);
}

void TBrokers::LookupProgramName(const AnsiString& ID, AnsiString& Name) {
  // Set first, so that each early way out leaves the ID as the name to display.
  Name = ID;
  Variant rows = CallServerFunction(
      "SimpleSQL", VarArrayOf({"SELECT MB002,MB011,MB012,MB013 FROM ADMMB WHERE MB001=" + xkv::QuotedStr(ID),
                               "MB002,MB011,MB012,MB013", DatabaseName, "N"}));
  if (!IsNonEmptyArray(rows)) return;
  const Variant& row = rows[rows.LowBound(1)];
  // Each row lists the columns in the order of the SELECT: code page 437 takes the second, MB011,
  // and others the first, MB002.
  int column = UICodePage() == kUSCodePage ? 1 : 0;
  if (IsNonEmptyArray(row) && row.LowBound(1) + column <= row.HighBound(1)) Name = row[row.LowBound(1) + column].ToStr();
}

// ------------------------------------------------------------------ look-up window and pickers

Variant TBrokers::F2LookupParams(const Variant& Table, const Variant& LookupNo, const Variant& Values,
                                 const AnsiString& Text, bool Flag3, bool CodeCompletion, Integer Handle,
                                 const AnsiString& RefFieldID, const AnsiString& F2FieldID,
                                 const AnsiString& F2Field) {
  IOwnerForm* form = OwnerForm();
  // Either of the two rights is enough; without an owner form both answers are false.
  auto right = [&](int a, int b) { return form && (form->HasPowerRight(a) || form->HasPowerRight(b)); };
  Integer window = Handle ? Handle : static_cast<Integer>(OwnerHandle());
  // The look-up window gets these 19 values by position, so inserting or reordering one shifts the
  // meaning of those after it.
  return VarArrayOf({Table, LookupNo, Values, Flag3, Text, CompanyID, DatabaseName, window, 1, CodeCompletion,
                     ProductCodeOrDefault(), RefFieldID, F2FieldID, F2Field, ServerParam("BaseLimited"),
                     right(33, 35), right(32, 34), Manager, UserID});
}

#if XKV_EDITION >= 9
void TBrokers::HandleF2Mode(TF2Mode Mode, const Variant& Table, const Variant& LookupNo, const Variant& Values,
                            const AnsiString& Text, const AnsiString& RefFieldID, const AnsiString& F2FieldID,
                            const AnsiString& F2Field, Variant& Result) {
  // Used without a null test because F2Lookup comes here only in a mode other than f2mOpen, and
  // that mode can only have come from an existing form.
  IOwnerForm* form = OwnerForm();
  if (Mode == f2mCollect) {
    // The three reference values go together: without RefFieldID the two F2 names are blanked too.
    // Collecting leaves Result untouched.
    bool ref = !RefFieldID.empty();
    form->SetF2Params(VarArrayOf({Table, LookupNo, Values, 1, Text, DatabaseName, ProductCodeOrDefault(),
                                  ref ? RefFieldID : "", ref ? F2FieldID : "", ref ? F2Field : "",
                                  ServerParam("BaseLimited"), "", "", "9"}));
  } else if (Mode == f2mApply) {
    Result = form->GetF2Result();
  }
}
#endif

void TBrokers::F2Lookup(const Variant& Table, const Variant& LookupNo, const Variant& Values, const AnsiString& Text,
                        bool Flag3, bool CodeCompletion, Integer Handle, const AnsiString& RefFieldID,
                        const AnsiString& F2FieldID, const AnsiString& F2Field, Variant& Result) {
#if XKV_EDITION >= 9
  IOwnerForm* form = OwnerForm();
  TF2Mode mode = form ? form->GetF2Mode() : f2mOpen;
  // Collect and apply end here without opening the look-up window, so LookupWindow need not be
  // bound for them.
  if (mode != f2mOpen)
    return HandleF2Mode(mode, Table, LookupNo, Values, Text, RefFieldID, F2FieldID, F2Field, Result);
#endif
  Variant params = F2LookupParams(Table, LookupNo, Values, Text, Flag3, CodeCompletion, Handle, RefFieldID,
                                  F2FieldID, F2Field);
  Result = IsBound(LookupWindow) ? F2GetData(LookupWindow, params) : Variant();
}

AnsiString TBrokers::PickDay(bool RocYear, const AnsiString& DateText) {
  if (!IsBound(LookupWindow)) return {};
  return ShowInputDay(LookupWindow, VarArrayOf({RocYear, DateText, DatabaseName})).ToStr();
}

AnsiString TBrokers::PickPhrase(const AnsiString& Text) {
  if (!IsBound(LookupWindow)) return {};
  Variant text(Text);
  // The text goes in as the starting value and comes back changed through the same variant. A
  // negative answer discards it and gives an empty string.
  if (GetPhrase2(LookupWindow, UserID, CompanyID, static_cast<Integer>(OwnerHandle()), text) < 0) return {};
  return text.ToStr();
}

void TBrokers::PickCharacter(Integer Kind, bool Flag, const AnsiString& UserText, const AnsiString& CompanyText,
                             Integer Handle, Variant& Result) {
  if (!IsBound(LookupWindow)) {
    Result = Variant();
    return;
  }
  // Empty user or company texts fall back to the broker's own identity. The window handle travels
  // as text, unlike in the other pickers.
  Variant user(UserText.empty() ? UserID : UserText), company(CompanyText.empty() ? CompanyID : CompanyText),
      kind(Kind), window(xkv::IntToStr(Handle ? Handle : static_cast<Integer>(OwnerHandle())));
  Result = ShowCharaters(LookupWindow, user, company, kind, Flag, window);
}

#if XKV_EDITION >= 9
AnsiString TBrokers::ShowCalculator(const AnsiString& Text) {
  if (!IsBound(LookupWindow)) return {};
  try {
    Variant text(Text);
    return GetCalcValue(LookupWindow, text, static_cast<Integer>(OwnerHandle())).ToStr();
  } catch (const std::exception&) {
    // Any failure of the call is answered with a request to update the picker library, then an
    // empty result.
    Variant notice("请更新PickwinC.dll");
    // The input is a separate copy because the output is written to the same variable.
    if (IOwnerForm* form = OwnerForm()) form->ConvertForDisplay(Variant(notice), notice);
    ShowMsg("E", "000032", {notice});
    return {};
  }
}
#endif

// ------------------------------------------------------------------ programs, jobs and notices

Integer TBrokers::RunProgram(const AnsiString& ID, const Variant& Param, const Variant& Options, Variant& Output,
                             bool ShowErrors) {
  // The same code as a missing program document, but returned before any message is shown, even
  // with ShowErrors.
  if (!IsBound(Manager)) return -1;
  Variant start = VarArrayOf({UserID, CompanyID, ID, static_cast<Integer>(OwnerHandle())});
  Variant param(Param), options(Options), mode(2);
  if (options.IsEmpty() || options.IsNull()) options = VarArrayOf({0, 4, Variant()});
  Output = Variant();
  Integer rc = ExecWork(Manager, start, param, options, mode, Output).AsInteger();
  if (ShowErrors && rc < 0) {
    // Code -1 maps to index 0 and -7 to index 6. Codes below -7 have no text here, and the bound
    // keeps the index inside the table.
    AnsiString text = rc >= -7 ? ConvertByUIMode(kRunProgramErrors[-rc - 1]) : AnsiString();
    AnsiString name;
    LookupProgramName(ID, name);
    ShowMsg("E", "000032", {FormatMessage(text, {ConvertByUIMode(name)})});
  }
  return rc;
}

Variant TBrokers::RunHostJob(const Variant& Params, const Variant& Extra) {
  if (!IsBound(Manager)) return Variant();
  // The job's answer arrives through the last by-reference argument; the return value of ExecWork
  // is dropped.
  Variant params(Params), unused, options(VarArrayOf({6, 0, Extra})), mode(0), answer;
  ExecWork(Manager, params, unused, options, mode, answer);
  return answer;
}

bool TBrokers::SendNotice(Integer Kind, const Variant& Data) {
  switch (Kind) {
    case 1: return SendWorkflowJob(Data);
    case 2: return SendPagerMessage(Data);
    case 3: return SendMessageCentreLink(Data);
    default: return false;
  }
}

bool TBrokers::SendWorkflowJob(const Variant& Data) {
  try {
    // Data is read from index 0. A high bound of 15 marks the longer form, whose items 12 and 13
    // go to the outer parameters instead of the job.
    bool extended = Data.HighBound(1) == 15;
    AnsiString kind = xkv::AnsiPos("§", ProgramInfo5) > 0 ? "SP8" : "SP7";
    std::vector<Variant> job = {UserID, CompanyID, ProgramID, Data[1].ToStr(), Data[2].ToStr(), Data[0]};
    // Both forms give a job of 17 values: the plain one adds items 3 to 13 to the first six, the
    // extended one adds items 3 to 11 and then 14 and 15.
    for (int i = 3; i <= (extended ? 11 : 13); ++i) job.push_back(Data[i]);
    if (extended) job.insert(job.end(), {Data[14], Data[15]});
    std::vector<Variant> params = {CompanyID, ProgramID, Data[6], UserID, VarArrayOf(job), "N", "",
                                   xkv::NullVariant, xkv::NullVariant, "", "936"};
    if (extended) params.insert(params.end(), {Data[12], Data[13]});
    // The kind must come last: it is the 12th value in the plain form and the 14th in the extended
    // one.
    params.push_back(kind);
    Variant answer = CallServerFunction("INSERTYQJOB", VarArrayOf({VarArrayOf(params)}));
    if (answer.IsEmpty() || answer.IsNull()) return false;
    // Only 0 counts as sent. Codes 1 and 2 are reported to the user, while others return false
    // without a message.
    switch (answer.AsInteger()) {
      case 0: ShowMsg("I", "200007", {""}); return true;
      case 1: ShowMsg("E", "200128", {""}); return false;
      case 2: ShowMsg("E", "200129", {""}); return false;
      default: return false;
    }
  } catch (const std::exception&) {
    return false;
  }
}

bool TBrokers::SendPagerMessage(const Variant& Data) {
  // A new pager object is created for each message. True means that the call returned; a failure
  // to create or call it is raised to the caller.
  Variant pager = xkv::CreateOleObjectV(progid::Pager);
  Variant user(UserID);
  ShowSendVantor(pager, user, VarArrayOf({CompanyID, ProgramID}), Data[Data.LowBound(1)]);
  return true;
}

bool TBrokers::SendMessageCentreLink(const Variant& Data) {
  AnsiString name;
  LookupProgramName(ProgramID, name);
  // Each variable part is escaped on its own, so markup characters in an ID or name cannot break
  // the anchor built around them.
  AnsiString link = "<A href=\"vexa://Lumora/" + EscapeMarkup(CompanyID) + "/" + EscapeMarkup(ProgramID) + "/query/" +
                    EscapeMarkup(Data.ToStr()) + "\">" + EscapeMarkup(name) + "</A>";
  Variant start = VarArrayOf({UserID, CompanyID, "WNPQ17"}), param = VarArrayOf({"0", VarArrayOf({"", "", link})}),
          options = VarArrayOf({0, 4, Variant()}), mode(2), result;
  ExecWork(Manager, start, param, options, mode, result);
  return false;
}

}  // namespace vorn
