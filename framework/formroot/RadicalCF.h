// TfrmRadical, the root of every document form: what the host hands over (identity, start condition,
// rights mask, open mode, host window) and what it reads back (close kind, result value); the start
// from the host's parameters or, outside the host, from the configured test identity; the function
// keys and look-up messages; help; look-up routines that write picked values into fields; rebinding
// of data-aware controls to the form's data module; the code-page wrappers; and the owner-form and
// export-form interfaces through which the broker and the data modules ask the form.
#pragma once

#include "framework/base/XKForm.h"
#include "framework/data/Brokers.h"
#include "framework/data/dmExport.h"
#include "framework/formroot/PowerRights.h"
#include "platform/dbctrls/XkBtnDBCombo.h"
#include "platform/ui/DataModule.h"

namespace xkv {
class TDataSet;
class TDataSource;
class TField;
class TToolBar;
class TwwDBComboDlg;
}  // namespace xkv

namespace vorn {

using xkv::AnsiString;
using xkv::Integer;
using xkv::Variant;
using xkv::Word;

enum TEditState : xkv::Byte { esBrowse, esModify, esAdd };

enum THostOpenMode : xkv::Byte {
  homNormal = 0,
  homAdd = 1,
  homReserved2 = 2,
  homModify = 3,
  homReserved4 = 4,
  homPrint = 5,
  homAddWithValues = 7,
  homModifyWithValues = 8,
  homReserved9 = 9,
  homView = 10,
  homImport = 11,
};

// Commands the host allows: bit 0 add, 1 modify, 2 query, 3 delete, 4 print, 5 confirm, 6 unconfirm,
// 7 void; bit 8 is always set.
using THostOperations = xkv::Word;
constexpr THostOperations kAllHostOperations = 511;


// Look-up requests a control sends its form (WParam 0, LParam the control); WM_OPENF2 is the
// controls' own (F2Button.h).
constexpr xkv::UINT WM_OPENF3 = xkv::WM_USER + 11;
constexpr xkv::UINT WM_OPENF4 = xkv::WM_USER + 12;
constexpr xkv::UINT WM_OPENF11 = xkv::WM_USER + 13;


class TfrmRadical : public TXKForm, public IOwnerForm, public IExportForm {
  XKV_CLASS(TfrmRadical, TXKForm)
public:
  explicit TfrmRadical(xkv::TComponent* owner);

  // ---- virtual operations, in slot order
  // The look-ups of the function keys; here they focus the control unless it sits in a grid.
  virtual void OpenF2Lookup(Word& Key, xkv::TWinControl* Control);
  virtual void OpenF3Lookup(Word& Key, xkv::TWinControl* Control);
  virtual void OpenF4Lookup(Word& Key, xkv::TWinControl* Control);
  virtual void OpenF11Picker(Word& Key, xkv::TWinControl* Control);
  // The last step of FormShow.
  virtual void AfterFormShow() {}
  virtual void ReservedRootHook() {}
  // Called near the end of StartFromHost.
  virtual void ApplySettings() {}
  // The date layout from the system parameters; with a data module, the server connection, the
  // user's group and rights and the server's SQL type.
  virtual void InitDataBinding();
  // IniFolder, IniFileName and CreateGifBeforeSendYQ from the client settings.
  virtual void InitFormSettings();
  // Starts another program through the host; answers the host's result code.
  virtual Integer LaunchProgram(const AnsiString& ProgramID, const AnsiString& Param);
  virtual void FetchProgramName(const AnsiString& ProgramID, AnsiString& Name);
  virtual void LoadRequiredFields() {}
  virtual void SetupUserFields() {}
  // Starts the form from the host's parameters [user, company, database, host window, context].
  virtual bool StartFromHost(const Variant& StartParams);
  // Enables the commands the host mask and the rights allow; the document forms fill it in.
  virtual void EnableCommands() {}
  // The class of the form's data module.
  virtual const xkv::TMetaClass* DataModuleClass() { return xkv::TDataModule::StaticClass(); }

  // ---- dynamic operations
  virtual void GetProgramID(AnsiString& ID) { ExtractProgramID(ID); }
  // The help context of the focused control under the topic prefix.
  virtual void GetHelpContext(const AnsiString& Prefix, AnsiString& Context);
  // Runs after every message box of the broker's ShowMsg.
  void AfterMessage() override {}

  // ---- fields
  Integer DateFormatCode = 1;   // SYS001
  AnsiString DateSeparator;     // SYS002
  AnsiString FormTitle;         // the host's GetFormTitle; nothing fills it
  TPowerRights PowerRights;
  THostOperations HostMask = kAllHostOperations;
  xkv::TDataModule* DataModule = nullptr;  // made by the concrete form before the creation chain
  xkv::Byte SqlType = 0;
  Integer ProductCode = 0;
  AnsiString StartCondition;    // WHERE text of the first query, or the XML of homImport
  Variant StartValue;
  THostOpenMode OpenMode = homNormal;
  AnsiString PrintProgramID;
  xkv::HWND HostWindow = 0;
  AnsiString GroupList;
  TBrokers* Brokers = nullptr;
  Variant OpenModeValue;
  Variant ResultValue;
  Integer CloseKind = 0;
  AnsiString DatabaseName;
  AnsiString IniFolder;
  AnsiString IniFileName;
  AnsiString ModuleFileName;    // the library's path, or the executable's when not hosted
  AnsiString ExPowerList;
  AnsiString CreateGifBeforeSendYQ;
#if XKV_EDITION >= 9
  TF2Mode F2Mode = f2mOpen;
#endif
  bool FastInputEnabled = false;
  bool StartFailed = false;
#if XKV_EDITION >= 9
  Variant F2Params;
  Variant F2Result;
#endif

  // ---- rights
  // PowerRights from the user's rights text (see PowerRights.h); an empty text is told to the user
  // (E 000004) and leaves no command right and no header page but the first.
  void ParsePowerData(const AnsiString& PowerData, const AnsiString& GroupList, const AnsiString& ExPower);

  // ---- host and program
  void SetModuleFileName(const AnsiString& Path) { ModuleFileName = Path; }
  // True when running inside the host: the module is no executable, or, before the module's name
  // is known, "VANTOR" is in the executable's path (else the executable becomes ModuleFileName).
  bool IsHosted();
  // The program ID from the module's file name: "VORN74C.dll" gives "VORN74".
  void ExtractProgramID(AnsiString& ID) const;

  // ---- look-ups and pickers
  void OpenLookupForField(xkv::TField* Field, const AnsiString& Table, const AnsiString& LookupNo,
                          const Variant& Params);
  // The F2 look-up for Field, whose chosen rows fill the fields of FieldList (comma-separated; the
  // field itself when empty) in column order; several rows fill several records.
  void OpenLookupForFields(xkv::TField* Field, AnsiString FieldList, const AnsiString& Table,
                           const AnsiString& LookupNo, const Variant& Params, bool Flag1, bool Flag2);
  void PickPhraseIntoField(xkv::TField* Field);
  // The pick-list dialog over Names and Codes (while the F2 look-up opens its window); Code is set
  // only when the user chose one.
  void PickFromList(const Variant& Names, const Variant& Codes, AnsiString& Code);
  // Points every control bound to a data source of DataSource's name at DataSource.
  void RebindDataSource(xkv::TDataSource* DataSource);
  void FocusUnlessInGrid(xkv::TWinControl* Control);
  // F1: the host's help for the program's topic and the focused control's context.
  void ShowHelp();
#if XKV_EDITION >= 9
  // Places the visible buttons left to right without gaps.
  void LayoutToolBar(xkv::TToolBar* ToolBar);
#endif

  // ---- code-page wrappers over the form's converter
  void ConvertByMode(xkv::Byte Mode, const Variant& In, Variant& Out);
  void ConvertDBForDisplay(const Variant& In, Variant& Out);
  void ConvertForDisplay(const Variant& In, Variant& Out) override;
  void ConvertFromInput(const Variant& In, Variant& Out) override;
  void ConvertDBForDisplayInPlace(Variant& V);
  void ConvertForDisplayInPlace(Variant& V);

  // ---- the owner-form interface
  xkv::Byte GetUIMode() const override { return TXKForm::GetUIMode(); }
  void GetUICodePage(AnsiString& Text) const override { TXKForm::GetUICodePage(Text); }
  void GetSystemCodePage(AnsiString& Text) const override { TXKForm::GetSystemCodePage(Text); }
  Integer GetProductCode() override { return ProductCode; }
  bool HasPowerRight(int Bit) override { return Bit >= 0 && Bit < 64 && PowerRights.test(Bit); }

  // ---- the export-form interface
  void GetIniFolder(AnsiString& Folder) const override { Folder = IniFolder; }
#if XKV_EDITION >= 9
  TF2Mode GetF2Mode() override { return F2Mode; }
  void SetF2Params(const Variant& Params) override { F2Params = Params; }
  Variant GetF2Result() override { return F2Result; }
#endif

  // ---- published handlers
  void FormCreate(xkv::TObject* Sender);
  void FormShow(xkv::TObject* Sender);
  void FormClose(xkv::TObject* Sender, xkv::TCloseAction& Action);
  void FormDestroy(xkv::TObject* Sender);
  void FormKeyDown(xkv::TObject* Sender, Word& Key, xkv::TShiftState Shift);
  void FormKeyPress(xkv::TObject* Sender, char& Key);
  void FormPaint(xkv::TObject* Sender);
  void FormResize(xkv::TObject* Sender);
#if XKV_EDITION >= 9
  // The look-up combo protocol: the combo asks what the F2 look-up of Sender would send, and hands
  // back the row it chose.
  void GetBaseClassParam(xkv::TObject* Sender, xkv::TInteraParam& Param);
  // Rows: the chosen row as a look-up answer (an array holding the row).
  void SetReturn(xkv::TObject* Sender, const Variant& Rows);
#endif

protected:
  void CreateParams(xkv::TCreateParams& Params) override;

private:
  void StartStandAlone();
  void RefreshLanguage();
  void TranslateDataModule();
  void SetFormCaption();
  void RepaintHostWindow();
  // The combo-dialog editor of the form that the data set's control types name for the field, or nil.
  xkv::TwwDBComboDlg* CustomEditComboDlg(xkv::TDataSet* DataSet, const AnsiString& FieldName) const;
  void WMOpenF2(xkv::TMessage& Msg);
  void WMOpenF3(xkv::TMessage& Msg);
  void WMOpenF4(xkv::TMessage& Msg);
  void WMOpenF11(xkv::TMessage& Msg);
  void WMMove(xkv::TMessage& Msg);
};

// The pick-list dialog behind PickFromList; the dialogs hand it in from their unit initialisation,
// as they build on the form root.
using TPickListDialog = void (*)(xkv::TCustomForm* Owner, const Variant& Names, const Variant& Codes,
                                 AnsiString& Code);
void SetPickListDialog(TPickListDialog Dialog);

// Whether the control is a grid or sits directly in one.
bool IsInGrid(const xkv::TControl* Control);

}  // namespace vorn
