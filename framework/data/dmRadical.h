// TdmRadical, the root of the data-module chain: the connection to the application server (or the
// in-process server at the loopback address) and to the look-up server, the server's parameters,
// the audit columns and the FLAG row version of every record, saving with one post-and-apply, the
// key condition of a record; and the field text handlers and validator-backed checks that the
// programs' data modules bind to their fields.
#pragma once

#include "framework/data/Brokers.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/SocketConnection.h"
#include "platform/ui/DataModule.h"

namespace vorn {

using xkv::TDataSet;
using xkv::TField;

class TdmRadical : public xkv::TDataModule {
  XKV_CLASS(TdmRadical, xkv::TDataModule)
public:
  explicit TdmRadical(xkv::TComponent* AOwner);

  // Components of the module.
  xkv::TSocketConnection* MIDAS = nullptr;
  xkv::TClientDataSet* cdsSaveCondition = nullptr;   // saved query schemes
#if XKV_EDITION >= 9
  xkv::TSocketConnection* scLookUpData = nullptr;    // the look-up server
#endif

  Integer DateFormatCode = 1;    // 1 Y-M-D, 2 M-D-Y, 3 D-M-Y, 4 and 5 with the ROC year
  AnsiString DateSeparator = "/";
  bool ConnectFlag = false;      // set at creation
  AnsiString ServerDate;         // "YYYYMMDD..." as the server tells it
  Variant AppServer;
  TField* BarCodeModeField = nullptr;  // holding "2": item codes are bar codes first
  TBrokers* Brokers = nullptr;         // the form's; not owned

  // ---- virtual operations
  // Defaults of a new master record.
  virtual void InitNewRecord() {}
  // The audit columns and the FLAG stamp of the record being inserted or edited.
  virtual void StampAuditFields(TDataSet* DataSet);
  virtual bool IsLocalServer() = 0;
  virtual bool OpenData() { return false; }
  // Connects MIDAS (the first configured server, port 211 by default) and the look-up server,
  // hands the server ConnectParams, loads the server parameters and opens the data; True when the
  // server accepted the session. A refused session opens nothing.
  virtual bool ConnectServer();
#if XKV_EDITION >= 9
  virtual bool ConnectLookupServer();
#endif
  virtual bool ApplyDataSet(TDataSet* DataSet) { return PostAndApply(DataSet); }
  // Opens every closed client data set of the module that has a provider, in component order.
  virtual void OpenClientDataSets();

  // ---- server connection and saving
  void LoadServerDate();
  // [ProgramID, UserID, CompanyID, DatabaseName, ConnectFlag, ProgramFlag] as wide texts.
  Variant ConnectParams() const;
  // Posts the data set and applies its changes (details travel inside the master's); True when the
  // server took every change. The FLAG of every stamped record becomes positive only once the
  // record has posted (see FlushFlags in the source).
  bool PostAndApply(TDataSet* DataSet);
  // Every negative FLAG of the data set (and of the nested details of its current record, or of
  // every record when Nested) becomes positive, with the ten data-set events suspended.
  void FlushFlags(TDataSet* DataSet, bool Nested);

  // ---- system columns
  static bool IsSystemField(const AnsiString& Name);
  void SetSystemFieldFlags(TDataSet* DataSet, bool Flag);
  // Labels from the language package "TdmRadical", else the built-in Chinese ones.
  void SetSystemFieldLabels(TDataSet* DataSet);
  // The key condition of the current record: "T.A='A1' and T.B=5"; numbers unquoted, every other
  // value a quoted literal.
  void BuildKeyCondition(TDataSet* DataSet, const AnsiString& KeyFields, const AnsiString& QualifiedFields,
                         const AnsiString& Alias, AnsiString& Where);
  // Every Null data field gets "" (texts) or 0 (small integers, integers and floats).
  void NullsToDefaults(TDataSet* DataSet);
  void SetNullDefaults(TDataSet* DataSet) { NullsToDefaults(DataSet); }
  void ShowFileProperties(const AnsiString& FileName);

  // ---- field text handlers (published). Dates are stored "YYYYMMDD" and shown by DateFormatCode
  // and DateSeparator; see the source for each kind.
  void DateFieldEditMask(AnsiString& Mask);
  void DateFieldGetText(TField* Sender, AnsiString& Text, bool DisplayText);
  void DateFieldSetText(TField* Sender, const AnsiString& Text);
  void DateFieldValidate(TField* Sender);
  void DateTimeFieldGetText(TField* Sender, AnsiString& Text, bool DisplayText);
  void MDFieldEditMask(AnsiString& Mask);
  void MDFieldGetText(TField* Sender, AnsiString& Text, bool DisplayText);
  void MDFieldSetText(TField* Sender, const AnsiString& Text);
  void MDFieldValidate(TField* Sender);
  void YMFieldEditMask(AnsiString& Mask);
  void YMFieldGetText(TField* Sender, AnsiString& Text, bool DisplayText);
  void YMFieldSetText(TField* Sender, const AnsiString& Text);
  void YMFieldValidate(TField* Sender);
  void YearFieldEditMask(AnsiString& Mask);
  void YearFieldGetText(TField* Sender, AnsiString& Text, bool DisplayText);
  void YearFieldSetText(TField* Sender, const AnsiString& Text);
  void TimeFieldEditMask(AnsiString& Mask);
  void TimeFieldGetText(TField* Sender, AnsiString& Text, bool DisplayText);
  void TimeFieldSetText(TField* Sender, const AnsiString& Text);
  void TimeFieldValidate(TField* Sender);
  void SecondFieldEditMask(AnsiString& Mask);
  void SecondFldGetText(TField* Sender, AnsiString& Text, bool DisplayText);
  void SecondFldSetText(TField* Sender, const AnsiString& Text);
  void DayFieldEditMask(AnsiString& Mask);
  void DayFieldSetText(TField* Sender, const AnsiString& Text);
  void DayFieldValidate(TField* Sender);
  void MonthFieldEditMask(AnsiString& Mask);
  void MonthFieldSetText(TField* Sender, const AnsiString& Text);
  void MonthFieldValidate(TField* Sender);
  void PercentFieldEditMask(AnsiString& Mask);
  void PercentFieldGetText(TField* Sender, AnsiString& Text, bool DisplayText);
  void PercentFieldSetText(TField* Sender, const AnsiString& Text);
  void NumberFieldDisplayFormat(Integer Decimals, AnsiString& Format);
  void NumberFieldEditFormat(AnsiString& Format);
  // Database text shown and typed in the user's code page.
  void DOGetText(TField* Sender, AnsiString& Text, bool DisplayText);
  void DOSetText(TField* Sender, const AnsiString& Text);
  void HookTextConversion();

  // ---- code completion: the typed text is looked up in the host's look-up window unless the
  // system parameter's mode says codes are typed whole.
  void CostFieldSetText(TField* Sender, const AnsiString& Text, const AnsiString& Table = "",
                        const AnsiString& LookupNo = "", const Variant& Params = Variant());
  void BarCodeFieldSetText(TField* Sender, const AnsiString& Text, const AnsiString& Table = "",
                           const AnsiString& LookupNo = "", const Variant& Params = Variant());
  void ProviderFieldSetText(TField* Sender, const AnsiString& Text, const AnsiString& LookupNo);
  void CustomerFieldSetText(TField* Sender, const AnsiString& Text);

  // ---- checks against the host's validator. Mode "E": message and silent abort; "W": warning that
  // aborts unless confirmed; other modes: silent.
  bool CheckField(TField* Field, const AnsiString& CheckTable, const AnsiString& CheckNo, const Variant& Params,
                  Variant& Result, const AnsiString& Mode);
  // After a check that passes while the record is edited, the fields of FillFields (comma-separated,
  // read-only ones too) take the found values in order, or are emptied when Field is empty.
  bool CheckAndFill(TField* Field, const AnsiString& CheckTable, const AnsiString& CheckNo,
                    const AnsiString& FillFields, const AnsiString& Mode);
  bool CheckAndFillWith(TField* Field, const AnsiString& CheckTable, const AnsiString& CheckNo,
                        const AnsiString& FillFields, const Variant& Params, const AnsiString& Mode);
  bool CheckQuiet(TField* Field, const AnsiString& CheckTable, const AnsiString& CheckNo, const Variant& Params,
                  Variant& Result);
  // Result := [count, found values...].
  bool CheckQuietCounted(TField* Field, const AnsiString& CheckTable, const AnsiString& CheckNo,
                         const Variant& Params, Variant& Result);
  bool CheckNotExists(TField* Field, const AnsiString& CheckTable, const AnsiString& CheckNo,
                      const AnsiString& KeyFields, const AnsiString& Mode);

  void DataModuleCreate(xkv::TObject* Sender);

private:
  IOwnerForm* OwnerForm() const;
  Variant FromInput(const AnsiString& Text) const;
  AnsiString SysInfo(const AnsiString& Name) const;
  // The message of a failed field check or handler (one empty argument), then the silent abort.
  [[noreturn]] void FieldError(const AnsiString& MsgCode);
  AnsiString YearMask() const;
  struct TCompletion;
  void CompleteCode(TField* Sender, const AnsiString& Text, const TCompletion& Kind, const AnsiString& Mode,
                    AnsiString Table, AnsiString LookupNo, Variant Params);
};

// "YYYYMM" of a year-month text of the date kind; '' for an empty or unreadable text.
AnsiString YearMonthToStorage(const AnsiString& Text, int DateKind, const AnsiString& Separator);
// '' or "HHHH:MM:SS" with hours not negative, minutes and seconds 0 to 59.
bool IsValidDuration(const AnsiString& Text);

}  // namespace vorn
