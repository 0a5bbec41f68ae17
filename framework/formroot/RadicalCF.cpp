// The form root: creation defaults and the stand-alone start, the start from the host's parameters,
// keys and look-up messages, help, look-up routines, rebinding and the code-page wrappers.
#include "framework/formroot/RadicalCF.h"

#include <cctype>

#include "framework/base/CompUtils.h"
#include "framework/controls/F2Button.h"
#include "framework/data/AppServerIntf.h"
#include "framework/data/HostServices.h"
#include "framework/data/dmRadical.h"
#include "framework/services/OrkestelINI.h"
#include "framework/services/PropUtils.h"
#include "framework/services/libStrs.h"
#include "platform/classes/IniFiles.h"
#include "platform/com/ComObj.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/wwClientDataSet.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/wwDBComboDlg.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/win/Module.h"

namespace vorn {

namespace {

// The handlers the look-up combo's events are bound to (edition 9).
void PublishLookupComboHandlers([[maybe_unused]] xkv::TMetaClass& meta) {
#if XKV_EDITION >= 9
  // GetBaseClassParam and SetReturn are a pair: the first supplies what the combo needs to open
  // its look-up, the second takes the chosen rows back.
  meta.Handler("GetBaseClassParam", &TfrmRadical::GetBaseClassParam).Handler("SetReturn", &TfrmRadical::SetReturn);
#endif
}

}  // namespace

XKV_DEFINE_CLASS(TfrmRadical, TXKForm,
                 meta.Handler("FormCreate", &TfrmRadical::FormCreate)
                     .Handler("FormShow", &TfrmRadical::FormShow)
                     .Handler("FormClose", &TfrmRadical::FormClose)
                     .Handler("FormDestroy", &TfrmRadical::FormDestroy)
                     .Handler("FormKeyDown", &TfrmRadical::FormKeyDown)
                     .Handler("FormKeyPress", &TfrmRadical::FormKeyPress)
                     .Handler("FormPaint", &TfrmRadical::FormPaint)
                     .Handler("FormResize", &TfrmRadical::FormResize);
                 PublishLookupComboHandlers(meta);
                 MessageHandler(meta, WM_OPENF2, &TfrmRadical::WMOpenF2);
                 MessageHandler(meta, WM_OPENF3, &TfrmRadical::WMOpenF3);
                 MessageHandler(meta, WM_OPENF4, &TfrmRadical::WMOpenF4);
                 MessageHandler(meta, WM_OPENF11, &TfrmRadical::WMOpenF11);
                 MessageHandler(meta, xkv::WM_MOVE, &TfrmRadical::WMMove))

namespace {

using xkv::TField;
using xkv::TWinControl;

constexpr Integer kDefaultProductCode = 3;
constexpr Integer kPublicEditionProduct = 5;
constexpr Integer kHintPause = 100;
constexpr Integer kHintHidePause = 500000;
// Compared with the upper-cased path of the executable, so it has to be in capitals itself.
constexpr const char* kHostPathMark = "VANTOR";
constexpr const char* kStandAloneError = "Error!!";
constexpr const char* kLookupLogName = "Class RadicalCF-461";

// The client settings section that names the identity of a start outside the host.
constexpr const char* kStandAloneSection = "StandAlone";
// The order matters: the values become start parameters 0, 1 and 2, which StartFromHost reads as
// user, company and database.
constexpr const char* kStandAloneKeys[] = {"UserID", "CompanyID", "DatabaseName"};

// Help topic prefixes by the 4th character of the program ID.
struct HelpPrefix {
  char Kind;
  const char* Prefix;
};
#if XKV_EDITION >= 9
constexpr HelpPrefix kHelpPrefixes[] = {{'I', "1"}, {'Q', "1"}, {'A', "6"}, {'M', "8"}};
#else
constexpr HelpPrefix kHelpPrefixes[] = {{'I', "1"}, {'A', "6"}, {'M', "8"}};
#endif

bool IsGrid(const xkv::TControl* control) { return dynamic_cast<const xkv::TCustomGrid*>(control) != nullptr; }

// An index past the end counts as no digit, so callers need no length check. The cast is needed
// because std::isdigit is undefined for negative char values.
bool IsDigitAt(const AnsiString& text, size_t index) {
  return index < text.size() && std::isdigit(static_cast<unsigned char>(text[index]));
}

// The identity [user, company, database, host window 0, empty context] of a start outside the host,
// from the client settings.
Variant StandAloneStartParams() {
  TOrkestelIniC settings;
  settings.ReadClientSettings();
  xkv::TIniFile ini(settings.IniFileName);
  std::vector<Variant> params;
  for (const char* key : kStandAloneKeys) {
    AnsiString value = xkv::Trim(ini.ReadString(kStandAloneSection, key, ""));
    // A missing or blank key ends the start here; StartStandAlone catches the exception, shows its
    // text and marks the start as failed.
    if (value.empty())
      throw xkv::Exception("No " + AnsiString(key) + " in section [" + kStandAloneSection + "] of " +
                           settings.IniFileName);
    params.emplace_back(value);
  }
  // Parameter 3 is the host window. Zero means there is none, which makes RepaintHostWindow do
  // nothing.
  params.emplace_back(0);
  params.emplace_back(xkv::VarArrayOf({}));
  return xkv::VarArrayOf(params);
}

// Stays null until SetPickListDialog is called; PickFromList throws while it is null.
TPickListDialog pickListDialog = nullptr;

}  // namespace

void SetPickListDialog(TPickListDialog Dialog) { pickListDialog = Dialog; }

// The parent is tested too because the focused control inside a grid is often the cell editor, a
// child of the grid. A null control counts as outside.
bool IsInGrid(const xkv::TControl* Control) { return Control && (IsGrid(Control) || IsGrid(Control->Parent())); }

TfrmRadical::TfrmRadical(xkv::TComponent* owner) : TXKForm(owner) {
  Font()->SetCharset(xkv::ANSI_CHARSET);
  OnCreate = xkv::Bind(this, &TfrmRadical::FormCreate);
  OnShow = xkv::Bind(this, &TfrmRadical::FormShow);
  OnClose = xkv::Bind(this, &TfrmRadical::FormClose);
  OnDestroy = xkv::Bind(this, &TfrmRadical::FormDestroy);
  OnKeyDown = xkv::Bind(this, &TfrmRadical::FormKeyDown);
  OnKeyPress = xkv::Bind(this, &TfrmRadical::FormKeyPress);
  OnPaint = xkv::Bind(this, &TfrmRadical::FormPaint);
  OnResize = xkv::Bind(this, &TfrmRadical::FormResize);
}

// ------------------------------------------------------------------ creation and start

void TfrmRadical::FormCreate(xkv::TObject* Sender) {
  TXKForm::FormCreate(Sender);
  // Has to exist before StartStandAlone, which stores the manager in it and then runs the whole
  // start through it.
  Brokers = new TBrokers(this);
  LoadLanguageOnShow = false;
  // Provisional rights, in force until ParsePowerData replaces them during the start.
  PowerRights = CreationPowerRights();
  HostMask = kAllHostOperations;
  StartCondition.clear();
  OpenMode = homNormal;
  // Only a form outside the host starts itself during creation, with the identity from the client
  // settings; a hosted form gets its identity through the parameters of StartFromHost.
  if (!IsHosted()) StartStandAlone();
  xkv::Application()->SetHintPause(kHintPause);
  xkv::Application()->SetHintHidePause(kHintHidePause);
  // Clears the input method name on each component of the form that has such a property.
  for (int i = 0; i < ComponentCount(); ++i)
    if (HasProperty(Components(i), "ImeName")) SetStrPropByName(Components(i), "ImeName", "");
#if XKV_EDITION >= 9
  F2Mode = f2mOpen;
#endif
}

// Creates and connects the manager, then runs the same StartFromHost a host would use. A failure
// is not passed on: it is shown and kept in StartFailed, and FormPaint closes the form later.
void TfrmRadical::StartStandAlone() {
  Brokers->Manager = xkv::CreateOleObjectV(progid::Manager);
  try {
    ConnectManager(Brokers->Manager);
    StartFailed = !StartFromHost(StandAloneStartParams());
  } catch (const xkv::Exception& e) {
    xkv::MessageBox(ParentWindow(), e.Message(), kStandAloneError, xkv::MB_ICONERROR);
    StartFailed = true;
  }
}

// A known module name decides by its extension: ".exe" in any case means stand-alone, anything
// else hosted. Without a name, the path of the running executable is searched for the host's mark.
bool TfrmRadical::IsHosted() {
  if (!ModuleFileName.empty()) return !xkv::SameText(xkv::ExtractFileExt(ModuleFileName), ".Exe");
  if (xkv::UpperCase(xkv::ExecutableFileName()).find(kHostPathMark) != AnsiString::npos) return true;
  // Remembering the executable makes later calls take the first branch with the same answer, and
  // gives ExtractProgramID a name to work on.
  ModuleFileName = xkv::ExecutableFileName();
  return false;
}

// Takes the file name up to its last digit before the first dot, in capitals: "abci05_r.dll" gives
// "ABCI05". ID is left empty when there is no module name, no dot or no digit.
void TfrmRadical::ExtractProgramID(AnsiString& ID) const {
  ID.clear();
  if (ModuleFileName.empty()) return;
  AnsiString name = xkv::ExtractFileName(ModuleFileName);
  size_t dot = name.find('.');
  if (dot == AnsiString::npos) return;
  // Starts on the dot and walks left to a digit. The walk also ends at index 0, which may or may
  // not be a digit, so the test after the loop is needed.
  size_t pos = dot;
  while (pos > 0 && !IsDigitAt(name, pos)) --pos;
  if (!IsDigitAt(name, pos)) return;
  ID = xkv::UpperCase(name.substr(0, pos + 1));
}

// Runs the start in a fixed order: product and settings, identity, services and system
// information, data binding with the rights, then language and caption. Parameters 0 to 3 are
// user, company, database and host window.
bool TfrmRadical::StartFromHost(const Variant& StartParams) {
  Hide();
  if (IsHosted() && StartParams.HighBound(1) < 4) {
    Brokers->ShowMsg("E", "000038", {""});
    xkv::PostMessage(Handle(), xkv::WM_CLOSE, 0, 0);
  }
  try {
    // An error in reading the product code does not stop the start; the default code is used
    // instead.
    ProductCode = Brokers->GetProductCode();
  } catch (const std::exception&) {
    ProductCode = kDefaultProductCode;
  }
  InitFormSettings();
  Brokers->UserID = StartParams[0].ToStr();
  Brokers->CompanyID = StartParams[1].ToStr();
  Brokers->DatabaseName = StartParams[2].ToStr();
  AnsiString id;
  GetProgramID(id);
  Brokers->ProgramID = xkv::UpperCase(id);
  Brokers->BindServices();
  // InitDataBinding reads SYS001 and SYS002 and SetFormCaption reads XKV002 from the system
  // information, so it is loaded before them.
  Brokers->LoadSysInfo();
  InitDataBinding();
  RefreshLanguage();
  TranslateDataModule();
  SetFormCaption();
  // Works on the caption that SetFormCaption has just composed, so the two calls cannot be
  // swapped.
  XkConverter->ConvertFormCaption(this, GetUIMode());
  ApplySettings();
  HostWindow = static_cast<xkv::HWND>(StartParams[3].AsInteger());
  AnsiString printId = xkv::Trim(Brokers->PrintProgramID);
  // A blank value leaves the print program ID the form already has.
  if (!printId.empty()) PrintProgramID = printId;
  DatabaseName = Brokers->DatabaseName;
  return true;
}

void TfrmRadical::InitFormSettings() {
  std::shared_ptr<const TOrkestelIniC> settings = ClientSettings();
  IniFolder = settings->IniFolder;
  IniFileName = settings->IniFileName;
  CreateGifBeforeSendYQ = settings->CreateGifBeforeSendYQ;
}

// Reads the date settings, connects the data module and takes the rights from the server's
// parameters. The date settings come first, so a form without a TdmRadical still gets them.
void TfrmRadical::InitDataBinding() {
  AnsiString text;
  Brokers->GetSysInfoValue("SYS001", text);
  // A missing or non-numeric value gives format 1.
  DateFormatCode = xkv::StrToIntDef(text, 1);
  Brokers->GetSysInfoValue("SYS002", DateSeparator);
  auto* dm = dynamic_cast<TdmRadical*>(DataModule);
  if (!dm) return;
  // The data module gets its Brokers before ConnectServer is called on it.
  dm->Brokers = Brokers;
  if (!dm->ConnectServer()) return;
  // Read after ConnectServer has succeeded; a failed connection leaves this function above,
  // without touching the rights, the user group or SqlType.
  const xkv::TStringList& params = *Brokers->ServerParams;
  Brokers->UserGroup = params.Values("USER_GROUP");
  ParsePowerData(params.Values("POWER_DATA"), params.Values("GROUP_LIST"), params.Values("EX_POWER"));
  dm->DateFormatCode = DateFormatCode;
  dm->DateSeparator = DateSeparator;
  SqlType = static_cast<xkv::Byte>(xkv::StrToIntDef(WhatIs(dm->AppServer, "SQLTYPE").ToStr(), 0));
}

void TfrmRadical::ParsePowerData(const AnsiString& PowerData, const AnsiString& GroupList,
                                 const AnsiString& ExPower) {
  // The restrictive set is put in place first, so an empty rights text, which ends in the message
  // below, leaves the user with no commands. A text that is present replaces it completely.
  PowerRights = UnparsedPowerRights();
  this->GroupList = GroupList;
  ExPowerList = ExPower;
  if (PowerData.empty()) {
    Brokers->ShowMsg("E", "000004", {""});
    return;
  }
  PowerRights = ParsePowerText(PowerData);
}

void TfrmRadical::RefreshLanguage() {
  ConvertFormOnce();
  LoadLanguage(true);
  // These fonts belong to the shared screen object, not to this form, so the code page set here
  // applies to all icon, hint and menu text of the application.
  for (xkv::TFont* font : {xkv::Screen()->IconFont(), xkv::Screen()->HintFont(), xkv::Screen()->MenuFont()})
    TCodeConverter::SetCodePageFont(GetUIMode(), font);
  xkv::TApplication* app = xkv::Application();
  // Two flips end at the original value, but each hands the setter a changed one after the hint
  // font was set above. Dropping one of them would leave hints switched the wrong way.
  app->SetShowHint(!app->ShowHint());
  app->SetShowHint(!app->ShowHint());
}

void TfrmRadical::TranslateDataModule() {
  if (auto* dm = dynamic_cast<TdmRadical*>(DataModule)) dm->HookTextConversion();
  ApplyOwnLanguagePackages(DataModule, true);
}

// Builds the program name, the edition suffix for product code 5 and the company in brackets.
// ProductCode must already be set, as StartFromHost does before calling this.
void TfrmRadical::SetFormCaption() {
  AnsiString caption;
  Brokers->GetProgramName(caption);
  if (ProductCode == kPublicEditionProduct) {
    AnsiString edition;
    GetLangMsg("TfrmRadical", "sPublicVer", "-普及版", false, edition);
    caption += edition;
  }
  AnsiString company;
  Brokers->GetSysInfoValue("XKV002", company);
  SetCaption(caption + "[" + company + "]");
}

void TfrmRadical::CreateParams(xkv::TCreateParams& Params) {
  TXKForm::CreateParams(Params);
  // Set after the inherited call, which could otherwise overwrite it. A hosted window thereby
  // hangs on the desktop window and not on one chosen by the base class.
  if (IsHosted()) Params.WndParent = xkv::GetDesktopWindow();
}

// ------------------------------------------------------------------ form events

void TfrmRadical::FormShow(xkv::TObject* Sender) {
  TXKForm::FormShow(Sender);
  // A form that comes up minimized is restored before AfterFormShow runs and before it is brought
  // to the foreground.
  if (WindowState() == xkv::wsMinimized) SetWindowState(xkv::wsNormal);
  AfterFormShow();
  xkv::SetForegroundWindow(Handle());
}

void TfrmRadical::FormPaint(xkv::TObject*) {
  // StartFailed is set while the form is still being created, so closing waits until the form is
  // first painted.
  if (StartFailed) Close();
}

void TfrmRadical::FormResize(xkv::TObject*) { RepaintHostWindow(); }

void TfrmRadical::RepaintHostWindow() {
  // UpdateWindow makes the host repaint its invalid area at once, so moving or resizing this form
  // leaves no stale picture behind it. Without a host window there is nothing to do.
  if (HostWindow) xkv::UpdateWindow(HostWindow);
}

// Drops the connections that are still open. The close action is left as it came, so this handler
// neither prevents nor changes the closing.
void TfrmRadical::FormClose(xkv::TObject*, xkv::TCloseAction&) {
  auto* dm = dynamic_cast<TdmRadical*>(DataModule);
  if (!dm) return;
  if (dm->MIDAS->Connected()) dm->MIDAS->SetConnected(false);
#if XKV_EDITION >= 9
  if (dm->scLookUpData->Connected()) dm->scLookUpData->SetConnected(false);
#endif
}

void TfrmRadical::FormDestroy(xkv::TObject*) {}

// Sends the function keys to help and to the look-up routines with the focused control, which may
// be null. The WMOpenF2 to WMOpenF11 messages reach the same routines for a control named by the
// sender.
void TfrmRadical::FormKeyDown(xkv::TObject*, Word& Key, xkv::TShiftState Shift) {
  TWinControl* active = ActiveControl();
  switch (Key) {
    case xkv::VK_F1: ShowHelp(); break;
    case xkv::VK_F2:
#if XKV_EDITION >= 9
      // A key press means that the look-up should really open; GetBaseClassParam and SetReturn
      // call the same routine in the other two modes.
      F2Mode = f2mOpen;
#endif
      OpenF2Lookup(Key, active);
      break;
    case xkv::VK_F3: OpenF3Lookup(Key, active); break;
    case xkv::VK_F4: OpenF4Lookup(Key, active); break;
    case xkv::VK_F11: OpenF11Picker(Key, active); break;
    case 'V':
      // The shift state must match exactly, so Ctrl+Alt+Shift+V does nothing.
      if (Shift == xkv::TShiftState{xkv::ssCtrl, xkv::ssAlt})
        if (auto* dm = dynamic_cast<TdmRadical*>(DataModule)) dm->ShowFileProperties(ModuleFileName);
      break;
    default: break;
  }
}

void TfrmRadical::FormKeyPress(xkv::TObject*, char& Key) {
  // Makes Enter move on to the next control. Inside a grid the key is left alone, so the grid or
  // its cell editor handles it.
  if (Key != '\r' || IsInGrid(ActiveControl())) return;
  // Clearing the key keeps the focused control from acting on the Enter as well.
  Key = 0;
  // With both parameters zero this Windows message moves the focus to the next control in tab
  // order.
  Perform(xkv::WM_NEXTDLGCTL, 0, 0);
}

// ------------------------------------------------------------------ look-up messages

void TfrmRadical::OpenF2Lookup(Word&, TWinControl* Control) { FocusUnlessInGrid(Control); }
void TfrmRadical::OpenF3Lookup(Word&, TWinControl* Control) { FocusUnlessInGrid(Control); }
void TfrmRadical::OpenF4Lookup(Word&, TWinControl* Control) { FocusUnlessInGrid(Control); }
void TfrmRadical::OpenF11Picker(Word&, TWinControl* Control) { FocusUnlessInGrid(Control); }

// The common body of the four look-up routines above. It checks only the parent, so a grid itself
// may take the focus while an editor inside a grid is left as it is. A null control is ignored.
void TfrmRadical::FocusUnlessInGrid(TWinControl* Control) {
  if (Control && !IsGrid(Control->Parent()) && Control->CanFocus()) Control->SetFocus();
}

// LParam carries the control as a raw pointer, so the message must come from the same process and
// the control must still exist when it is handled.
void TfrmRadical::WMOpenF2(xkv::TMessage& Msg) {
#if XKV_EDITION >= 9
  F2Mode = f2mOpen;
#endif
  Word key = xkv::VK_F2;
  OpenF2Lookup(key, reinterpret_cast<TWinControl*>(Msg.LParam));
}

void TfrmRadical::WMOpenF3(xkv::TMessage& Msg) {
  Word key = xkv::VK_F3;
  OpenF3Lookup(key, reinterpret_cast<TWinControl*>(Msg.LParam));
}

void TfrmRadical::WMOpenF4(xkv::TMessage& Msg) {
  Word key = xkv::VK_F4;
  OpenF4Lookup(key, reinterpret_cast<TWinControl*>(Msg.LParam));
}

void TfrmRadical::WMOpenF11(xkv::TMessage& Msg) {
  Word key = xkv::VK_F11;
  OpenF11Picker(key, reinterpret_cast<TWinControl*>(Msg.LParam));
}

void TfrmRadical::WMMove(xkv::TMessage& Msg) {
  // The base class handles the move first; the host is then asked to repaint what the form
  // uncovered.
  InheritedMessage(TfrmRadical::StaticClass(), Msg);
  RepaintHostWindow();
}

// ------------------------------------------------------------------ programs and help

Integer TfrmRadical::LaunchProgram(const AnsiString& ProgramID, const AnsiString& Param) {
  // Required by RunProgram but not passed on: the caller gets just the return value.
  Variant output;
  return Brokers->RunProgram(ProgramID, Variant(Param), xkv::VarArrayOf({0, 0, Variant()}), output, true);
}

void TfrmRadical::FetchProgramName(const AnsiString& ProgramID, AnsiString& Name) {
  Brokers->LookupProgramName(ProgramID, Name);
}

// Builds a topic number from the 4th character of the program ID, its last two characters and the
// focused control. In edition 9, ABCI05 gives "1", "1" and "05", so with nothing focused the help
// is called with "ABC" and "11050000".
void TfrmRadical::ShowHelp() {
  AnsiString id;
  GetProgramID(id);
  // A program ID without a 4th character has no topic.
  if (id.size() < 4) return;
  const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(id[3])));
  const HelpPrefix* prefix = nullptr;
  for (const HelpPrefix& p : kHelpPrefixes)
    if (p.Kind == kind) prefix = &p;
  if (!prefix) return;
#if XKV_EDITION >= 9
  const char* second = kind == 'I' ? "1" : "4";
#else
  const char* second = "1";
#endif
  AnsiString context;
  GetHelpContext(prefix->Prefix + AnsiString(second) + id.substr(id.size() - 2), context);
  CallHelp(Brokers->Manager, xkv::VarArrayOf({id.substr(0, 3), context}));
}

// Starts with the general topic, prefix plus "0000", and refines it: a control's own help number
// wins, then the field it is bound to, then the selected field of a grid. Fields of the main
// record add "1", grid fields "2", each followed by three characters of the field name.
void TfrmRadical::GetHelpContext(const AnsiString& Prefix, AnsiString& Context) {
  Context = Prefix + "0000";
  TWinControl* control = ActiveControl();
  if (!Active() || !control) return;
#if XKV_EDITION >= 9
  // The characters from the third on go into the topic, so field MB001 counts as numbered and
  // yields "001". A name whose third character is no digit keeps the general topic.
  auto numbered = [](const AnsiString& name) { return IsDigitAt(name, 2); };
#else
  auto numbered = [](const AnsiString& name) { return name.size() > 2; };
#endif
  // The control's own number replaces the whole topic, prefix included.
  if (control->HelpContext() != 0) {
    Context = xkv::IntToStr(control->HelpContext());
    return;
  }
  AnsiString dataField = GetStrPropByName(control, "DataField");
  if (!dataField.empty() && !IsInGrid(control)) {
    auto* source = dynamic_cast<xkv::TDataSource*>(GetClassProp(control, "DataSource"));
    // A bound control outside a grid gets a field topic only when its data set is named cdsMain;
    // for others the general topic stays. With prefix "1105", field MB001 gives "11051001".
    if (source && source->DataSet() && source->DataSet()->Name() == "cdsMain" && numbered(dataField))
      Context = Prefix + "1" + dataField.substr(2, 3);
    return;
  }
  if (!IsInGrid(control)) return;
  // The focus may be on the cell editor, but SelectedField is read from the grid, so the search
  // goes up to it.
  TWinControl* grid = IsGrid(control) ? control : control->Parent();
  auto* field = dynamic_cast<TField*>(GetClassProp(grid, "SelectedField"));
  if (field && numbered(field->FieldName())) Context = Prefix + "2" + field->FieldName().substr(2, 3);
}

// ------------------------------------------------------------------ look-up routines

void TfrmRadical::OpenLookupForField(TField* Field, const AnsiString& Table, const AnsiString& LookupNo,
                                     const Variant& Params) {
  OpenLookupForFields(Field, Field->FieldName(), Table, LookupNo, Params, false, false);
}

// Finds the combo on this form that the data set's control settings name for a field. The result
// is null when the field has no such setting, is of another control type or names no combo of this
// form.
xkv::TwwDBComboDlg* TfrmRadical::CustomEditComboDlg(xkv::TDataSet* DataSet, const AnsiString& FieldName) const {
  AnsiString controlType, params;
  if (!xkv::wwDataSet_GetControl(DataSet, FieldName, controlType, params) || controlType != "CustomEdit") return nullptr;
  return dynamic_cast<xkv::TwwDBComboDlg*>(FindComponent(xkv::Trim(params)));
}

// Searches with the text of the focused edit or the field, then writes the rows chosen into the
// listed fields of the field's data set. More than one row fills several records.
void TfrmRadical::OpenLookupForFields(TField* Field, AnsiString FieldList, const AnsiString& Table,
                                      const AnsiString& LookupNo, const Variant& Params, bool Flag1, bool Flag2) {
  if (FieldList.empty()) FieldList = Field->FieldName();
  auto* edit = Active() ? dynamic_cast<xkv::TCustomEdit*>(ActiveControl()) : nullptr;
  AnsiString text = Field->AsString();
  if (edit) {
    // The text in the edit may not have reached the field yet, so it takes precedence as the
    // search text. For a float field the commas are removed: "1,234.5" becomes "1234.5".
    text = edit->Text();
    if (Field->DataType() == xkv::ftFloat) text = ReplaceAll(text, ",", "", false);
  }
  Variant rows;
  Brokers->F2Lookup(Table, LookupNo, Params, text, Flag1, Flag2, static_cast<Integer>(Handle()), "", "", "", rows);
  // No array or an empty one means that nothing was chosen, and the fields keep their values.
  if (!rows.IsArray() || rows.HighBound(1) < rows.LowBound(1)) return;
  xkv::TDataSet* dataSet = Field->DataSet();
  const bool severalRows = rows.HighBound(1) > rows.LowBound(1);
  try {
    for (int r = rows.LowBound(1); r <= rows.HighBound(1); ++r) {
      const Variant& row = rows[r];
      // Values go to names by position. A name the data set does not know is skipped together with
      // its value, so the following pairs stay aligned.
      for (int j = 0; j < CountFields(FieldList, ","); ++j) {
        TField* target = dataSet->FindField(xkv::Trim(GetToken(FieldList, ",", j + 1)));
        if (!target) continue;
        // A row shorter than the field list empties the remaining fields: with "MB001,MB002" and a
        // row of one value, MB002 becomes blank.
        AnsiString value = row.LowBound(1) + j <= row.HighBound(1) ? row[row.LowBound(1) + j].ToStr() : "";
        if (edit) {
          edit->SetText(value);
#if XKV_EDITION >= 9
          edit->SelectAll();
#endif
          // The focused edit takes just the first value written; clearing the pointer keeps later
          // fields and rows from overwriting its text.
          edit = nullptr;
        }
        // A field shown through a custom combo also gets its text set there, besides the field
        // itself.
        if (auto* comboDlg = CustomEditComboDlg(dataSet, target->FieldName())) comboDlg->SetText(value);
        AssignFieldText(target, value, true);
      }
      // Each row of a multiple choice is posted and followed by a new record, so after the last
      // row an empty new record is open. A single row stays unposted in the current record.
      if (severalRows) {
        dataSet->Post();
        dataSet->Append();
      }
    }
  } catch (const xkv::Exception& e) {
    // Logged here and then thrown on, so the caller still learns that filling failed. Errors of
    // the look-up call itself arise before the try block and are not logged here.
    WriteAlertLog(kLookupLogName, e.Message(), "D");
    throw;
  }
}

void TfrmRadical::PickPhraseIntoField(TField* Field) {
  AnsiString phrase = Brokers->PickPhrase(Field->AsString());
  // An empty phrase leaves the field as it was.
  if (!phrase.empty()) AssignFieldText(Field, phrase, true);
}

void TfrmRadical::PickFromList(const Variant& Names, const Variant& Codes, AnsiString& Code) {
#if XKV_EDITION >= 9
  // While parameters are collected or results applied no dialog may appear, so Code is returned
  // unchanged.
  if (F2Mode != f2mOpen) return;
#endif
  if (!pickListDialog) throw xkv::EInvalidOperation("No pick-list dialog is installed");
  pickListDialog(this, Names, Codes, Code);
}

// Points the components of this form to the given data source when their present one is another
// object of the same name. Matching by name leaves components bound to differently named sources
// alone.
void TfrmRadical::RebindDataSource(xkv::TDataSource* DataSource) {
  for (int i = 0; i < ComponentCount(); ++i) {
    xkv::TComponent* c = Components(i);
    auto* current = dynamic_cast<xkv::TDataSource*>(GetClassProp(c, "DataSource"));
    if (current && current != DataSource && current->Name() == DataSource->Name())
      xkv::SetObjectProp(c, "DataSource", DataSource);
  }
}

#if XKV_EDITION >= 9
// Closes the visible buttons up from the left edge. With widths 23, 23 and 30 and the middle one
// hidden, the first stands at 0 and the third at 23.
void TfrmRadical::LayoutToolBar(xkv::TToolBar* ToolBar) {
  int left = 0;
  for (int i = 0; i < ToolBar->ButtonCount(); ++i) {
    xkv::TToolButton* button = ToolBar->Buttons(i);
    if (!button->Visible()) continue;
    button->SetLeft(left);
    left += button->Width();
  }
}

// Runs the form's own F2 routine in collect mode, so the parameters it leaves in F2Params can be
// handed to the combo without opening a dialog through PickFromList.
void TfrmRadical::GetBaseClassParam(xkv::TObject* Sender, xkv::TInteraParam& Param) {
  F2Mode = f2mCollect;
  // Emptied first, so a routine that sets nothing does not pass on the parameters of an earlier
  // look-up.
  F2Params = Variant();
  Word key = xkv::VK_F2;
  OpenF2Lookup(key, dynamic_cast<TWinControl*>(Sender));
  Param.SetFF2OpenParam(F2Params);
  Param.DateFormatCode = DateFormatCode;
  Param.DateSeparator = DateSeparator;
  // Bit 32 is the edit right and bit 34 the read right of group A; either one makes the group
  // visible. Group B uses 33 and 35 in the same way.
  Param.GroupAVisible = PowerRights.test(32) || PowerRights.test(34);
  Param.GroupBVisible = PowerRights.test(33) || PowerRights.test(35);
  Param.FastInput = FastInputEnabled;
  // Both callbacks are bound to this form, so they must not be called after it is destroyed.
  Param.ConvertForDisplay = xkv::Bind(this, &TfrmRadical::ConvertForDisplayInPlace);
  Param.ConvertDBForDisplay = xkv::Bind(this, &TfrmRadical::ConvertDBForDisplayInPlace);
  Param.Caption = Caption();
  GetUICodePage(Param.UICodePage);
  // Back to the normal mode, so that the next F2 opens a look-up again.
  F2Mode = f2mOpen;
}

void TfrmRadical::SetReturn(xkv::TObject* Sender, const Variant& Rows) {
  F2Mode = f2mApply;
  // Stored before the F2 routine runs, because in apply mode that routine has its rows to read
  // from here.
  F2Result = Rows;
  Word key = xkv::VK_F2;
  OpenF2Lookup(key, dynamic_cast<TWinControl*>(Sender));
  F2Mode = f2mOpen;
}
#endif

// ------------------------------------------------------------------ code-page wrappers

void TfrmRadical::ConvertByMode(xkv::Byte Mode, const Variant& In, Variant& Out) {
  Out = XkConverter->ConvertVariant(Mode, In);
}
void TfrmRadical::ConvertDBForDisplay(const Variant& In, Variant& Out) { Out = XkConverter->DBToDisplay(In); }
void TfrmRadical::ConvertForDisplay(const Variant& In, Variant& Out) { Out = XkConverter->ProgramToDisplay(In); }
void TfrmRadical::ConvertFromInput(const Variant& In, Variant& Out) { Out = XkConverter->DisplayToProgram(In); }
// The in-place forms overwrite their argument, which gives them the single-parameter shape
// GetBaseClassParam needs for the combo's callbacks.
void TfrmRadical::ConvertDBForDisplayInPlace(Variant& V) { V = XkConverter->DBToDisplay(V); }
void TfrmRadical::ConvertForDisplayInPlace(Variant& V) { V = XkConverter->ProgramToDisplay(V); }

}  // namespace vorn
