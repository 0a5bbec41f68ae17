// The form's broker to the host workbench: the identity of the running program, the host's system
// information and program information, the application server's parameters, messages by type and
// code, validator checks and queries, server functions through the counter, the look-up window and
// its pickers, program start, host print jobs and notices.
#pragma once

#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/ui/Dialogs.h"

namespace xkv {
class TDataSet;
}

namespace vorn {

using xkv::AnsiString;
using xkv::Byte;
using xkv::Integer;
using xkv::Variant;
using xkv::VariantArgs;

// What the F2 look-up path does: open the look-up window, collect its parameters for the outside
// look-up combo, or apply the row the combo handed back.
enum TF2Mode : Byte { f2mOpen, f2mCollect, f2mApply };

// What the broker and the data module ask of the document form that owns them; the form root
// implements it. A broker whose owner is no such form uses the values of a form without conversion:
// mode 0, the process code page, product code 3, no rights, F2 mode open.
class IOwnerForm {
public:
  // Runs after every message box of ShowMsg.
  virtual void AfterMessage() = 0;
  // The conversion mode of program texts and the code pages ("936", "950", "437") of the form.
  virtual Byte GetUIMode() const = 0;
  virtual void GetUICodePage(AnsiString& Text) const = 0;
  virtual void GetSystemCodePage(AnsiString& Text) const = 0;
  // The host's product code as the form kept it at its start.
  virtual Integer GetProductCode() = 0;
  // Bit of the user's rights (0 to 63).
  virtual bool HasPowerRight(int Bit) = 0;
  // Program text to display text, and typed text back to program text.
  virtual void ConvertForDisplay(const Variant& In, Variant& Out) = 0;
  virtual void ConvertFromInput(const Variant& In, Variant& Out) = 0;
#if XKV_EDITION >= 9
  virtual TF2Mode GetF2Mode() = 0;
  virtual void SetF2Params(const Variant& Params) = 0;
  virtual Variant GetF2Result() = 0;
#endif

protected:
  ~IOwnerForm() = default;
};

class TBrokers : public xkv::TComponent {
  XKV_CLASS(TBrokers, xkv::TComponent)
public:
  explicit TBrokers(xkv::TComponent* AOwner);

  AnsiString ProgramID;        // upper case
  AnsiString UserID;
  AnsiString UserGroup;        // the server parameter USER_GROUP
  AnsiString CompanyID;
  AnsiString DatabaseName;
  AnsiString ProgramInfo6;     // program information items 6 and 5: sign-off form settings
  AnsiString ProgramInfo5;
  AnsiString ProgramName;
  AnsiString PrintProgramID;   // the program that prints this program's documents
  AnsiString TxnServerProgID;  // ProgID of the transaction server replacing the form's default
  AnsiString TxnProgramID;     // program ID handed to that server
  std::unique_ptr<xkv::TStringList> SysInfo;       // name=value lines of the host's system information
  Byte ServiceMask = 15;       // services BindServices fetches: 2 Validator, 4 LookupWindow, 8 Counter
  Variant Manager;             // the host's automation object
  Variant LookupWindow;
  Variant Validator;
  Variant Counter;
  std::unique_ptr<xkv::TStringList> ServerParams;  // name=value lines of the application server
  bool ProgramFlag = false;
  Byte ProgramKind = 0;        // "W" 1, "E" 2, "Z" 3, else 0

  // ---- identity, lists and settings
  // Ignored for an empty name.
  void SetSysInfoValue(const AnsiString& Name, const AnsiString& Value);
  // '' when absent; names match without letter case.
  void GetSysInfoValue(const AnsiString& Name, AnsiString& Value) const;
  // The packet size of the data sets: the server parameter MAX_RECORD, at most 40. A missing, unreadable
  // or non-positive value gives 40 too, as a packet size of 0 would fetch no rows at all.
  Integer GetMaxRecord() const;
  void GetProgramName(AnsiString& Name) const { Name = ProgramName; }
  void GetPrintProgramID(AnsiString& ID) const { ID = PrintProgramID; }
  // TxnServerProgID ";" TxnProgramID.
  void GetTxnServerSetting(AnsiString& Text) const;
  // The Manager's ProductID; raises when the Manager fails.
  Integer GetProductCode() const;

  // ---- binding
  bool BindServices();
  bool LoadSysInfo();
  void LoadProgramInfo();

  // ---- messages
  void GetMessageText(const AnsiString& MsgType, const AnsiString& MsgCode, AnsiString& Text) const;
  // Shows the host's message of the type letter and code with the arguments; answers the modal
  // result. "W" with AbortOnCancel raises the silent abort on any answer but OK.
  Integer ShowMsg(const AnsiString& MsgType, const AnsiString& MsgCode, const VariantArgs& Args,
                  bool AbortOnCancel = true, xkv::TMsgDlgBtn DefaultButton = xkv::mbOK);

  // ---- validator
  bool CheckByValidator(const AnsiString& CheckTable, const AnsiString& CheckNo, const Variant& Params,
                        Variant& Result);
  bool QueryByValidator(const AnsiString& CheckTable, const AnsiString& CheckNo, const Variant& Params,
                        Variant& Result);
  // The next document number for the current record of DataSet, whose last key field is the one
  // numbered; "unKnow" when the validator cannot tell.
  void FetchMaxSeq(xkv::TDataSet* DataSet, const AnsiString& Table, const AnsiString& KeyFields,
                   const AnsiString& DateText, AnsiString& Out);

  // ---- counter
  // Unassigned when no counter is bound.
  Variant CallServerFunction(const AnsiString& FunctionName, const Variant& Params);
  void LookupProgramName(const AnsiString& ID, AnsiString& Name);

  // ---- look-up window and pickers
  void F2Lookup(const Variant& Table, const Variant& LookupNo, const Variant& Values, const AnsiString& Text,
                bool Flag3, bool CodeCompletion, Integer Handle, const AnsiString& RefFieldID,
                const AnsiString& F2FieldID, const AnsiString& F2Field, Variant& Result);
  AnsiString PickDay(bool RocYear, const AnsiString& DateText);
  AnsiString PickPhrase(const AnsiString& Text);
  void PickCharacter(Integer Kind, bool Flag, const AnsiString& UserText, const AnsiString& CompanyText,
                     Integer Handle, Variant& Result);
#if XKV_EDITION >= 9
  AnsiString ShowCalculator(const AnsiString& Text);
#endif

  // ---- programs, jobs and notices
  Integer RunProgram(const AnsiString& ID, const Variant& Param, const Variant& Options, Variant& Output,
                     bool ShowErrors);
  Variant RunHostJob(const Variant& Params, const Variant& Extra);
  // Kind 1 workflow job, 2 pager message, 3 message-centre link.
  bool SendNotice(Integer Kind, const Variant& Data);

private:
  IOwnerForm* OwnerForm() const;
  Byte UIMode() const;
  AnsiString UICodePage() const;
  AnsiString SystemCodePage() const;
  Integer FormProductCode() const;
  xkv::HWND OwnerHandle() const;
  // Text converted by the UI mode: 1 BIG5 to GB, 2 GB to BIG5.
  AnsiString ConvertByUIMode(const AnsiString& Text) const;
  AnsiString ServerParam(const AnsiString& Name) const;
  void PrepareValidatorCall() const;
  Integer ShowMessageDialog(AnsiString Text, xkv::TMsgDlgType DlgType, xkv::TMsgDlgButtons Buttons,
                            xkv::TMsgDlgBtn DefaultButton);
  Variant F2LookupParams(const Variant& Table, const Variant& LookupNo, const Variant& Values,
                         const AnsiString& Text, bool Flag3, bool CodeCompletion, Integer Handle,
                         const AnsiString& RefFieldID, const AnsiString& F2FieldID, const AnsiString& F2Field);
#if XKV_EDITION >= 9
  void HandleF2Mode(TF2Mode Mode, const Variant& Table, const Variant& LookupNo, const Variant& Values,
                    const AnsiString& Text, const AnsiString& RefFieldID, const AnsiString& F2FieldID,
                    const AnsiString& F2Field, Variant& Result);
#endif
  Integer ProductCodeOrDefault() const;
  bool SendWorkflowJob(const Variant& Data);
  bool SendPagerMessage(const Variant& Data);
  bool SendMessageCentreLink(const Variant& Data);
};

// True when the variant holds an automation object.
bool IsBound(const Variant& Service);

}  // namespace vorn
