// TdmBase, the base of every document data module: the master data set cdsMain and the colour data set
// cdsMainColor, opened in packets of the server's MAX_RECORD; the master table, key fields, select list,
// detail columns and join from the server's parameters; the data-permission check of records against
// the server's base-data limits; the server's record count; and the number and currency formats of
// number fields (dmBaseNumbers.cpp).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "framework/data/dmRadical.h"
#include "platform/db/wwClientDataSet.h"

namespace vorn {

using xkv::TStringList;

// The Denied text of a data-permission check that refuses every record.
inline constexpr char kDeniedAll[] = "ALL";

// Values a user may use under the base-data limits, by column name in upper case.
using TLimitedValues = std::map<AnsiString, std::set<AnsiString>>;

// What the base data module asks of the document form that owns it; the base form implements it.
// A data module whose owner is no such form stamps no edits, applies no record rights and lets
// every post pass.
class IDocumentForm {
public:
  // The form is modifying the current document (its edit state is modify).
  virtual bool IsModifying() = 0;
  // Enables the form's commands by the rights the user has on the current record.
  virtual void ApplyRecordRights(TDataSet* DataSet) = 0;
  // False (after telling the user) when a required field of the data set is empty.
  virtual bool CheckRequired(TDataSet* DataSet) = 0;

protected:
  ~IDocumentForm() = default;
};

// The decimals a currency gives: unit prices (CMSMF.MF003), amounts (MF004), unit costs (MF005) and
// costs amounts (MF006). The names are part of the currency-format spec keys.
enum TCurrencyDigitType : xkv::Byte { cdtPrice, cdtMoney, cdtUnitCost, cdtCostsAmount };

// The decimals of one currency as the server keeps them (all -1 for a code it does not know).
class TCurrencySetting : public xkv::TPersistent {
  XKV_CLASS(TCurrencySetting, xkv::TPersistent)
public:
  TCurrencySetting() = default;
  Integer UnitCostDecimals = 0;
  AnsiString CurrencyCode;
  Integer AmountDecimals = 0;
  Integer PriceDecimals = 0;
  Integer CostsAmountDecimals = 0;
  Integer DecimalsOf(TCurrencyDigitType Type) const;
};

// The decimals that override a decimal group's number (the object of its DecimalGroups entry).
class TGroupDecimals : public xkv::TObject {
  XKV_CLASS(TGroupDecimals, xkv::TObject)
public:
  explicit TGroupDecimals(Integer decimals = 0) : Decimals(decimals) {}
  Integer Decimals;
};

class TdmBase : public TdmRadical {
  XKV_CLASS(TdmBase, TdmRadical)
public:
  explicit TdmBase(xkv::TComponent* AOwner);
  ~TdmBase() override;

  // Components of the module.
  xkv::TwwClientDataSet* cdsMain = nullptr;
  xkv::TwwDataSource* dsMain = nullptr;
#if XKV_EDITION >= 9
  xkv::TwwClientDataSet* cdsMainColor = nullptr;
  xkv::TwwDataSource* dsMainColor = nullptr;
#endif

  AnsiString KeyFields;       // the master key fields (M11_KEY), comma-separated
  AnsiString MasterSelect;    // extra master columns of the query dialog (from M11_SELECT)
  AnsiString DetailColumns;   // extra detail columns (from D11_SELECT), with a leading blank
  AnsiString DetailJoin;      // the join of the detail select (from D11_SELECT)
  std::unique_ptr<TStringList> NumberFieldDefs;   // NAME=precision.scale
  Integer ServerRecordCount = 0;
  bool FetchOnScroll = true;  // scrolling past the last fetched record fetches the next packet
  AnsiString QuantityFields;  // fields whose decimals are sys068
  Variant KeyValues[11];      // 1 to 10: key values of the current master record
  AnsiString MasterTable;     // M11_TABLE
  AnsiString AutoKeyField;
  AnsiString DocDateField;
  bool MoneyFieldAutoZero = true;
  bool MoneyFieldThousand = true;
  bool QuantityFieldAutoZero = true;
  bool QuantityFieldThousand = true;
  std::unique_ptr<TStringList> DecimalGroups;        // "n=fields", object: TGroupDecimals or nil
  AnsiString QuantityDecimalsCache;
  std::unique_ptr<TStringList> CurrencyFormatSpecs;  // "source||digit type=ds:f1,f2;ds2:f3"
  std::unique_ptr<TStringList> CurrencyCache;        // code, object: its TCurrencySetting (owned)

  // ---- virtual operations
  bool IsLocalServer() override;
  // KeyFields := List unless the two are equal ignoring case.
  virtual void SetKeyFields(const AnsiString& List);
  virtual void SetMasterSelect(const AnsiString& SelectText);
  virtual void SetDetailSelect(const AnsiString& SelectText);
  // Runs after the form has pointed its data-aware controls at the module's data sources.
  virtual void AfterFormBinding() {}
  // Adds the NUMFD definitions of the table's number columns.
  virtual void LoadNumberFieldDefs(const AnsiString& Tables);
  virtual void ApplyCurrencyFormats(TDataSet* DataSet, TField* Field, const AnsiString& CurrencyCode);
  // Gives a currency field without an OnChange handler CurrencyFieldChange.
  virtual void HookCurrencyField(TField* Field);
  // Asks the server which records of DataSet the user may use under the base-data limits of Area
  // ("H11", "D11", "F11"). False with Denied "ALL" when none may be used, or when the check itself
  // fails; False with up to four denied keys (";" between them, ";..." after a fourth) when some may
  // not be used, DataSet then standing on the first of them.
  virtual bool CheckDataPermission(TDataSet* DataSet, const AnsiString& Area, AnsiString& Denied);
  virtual bool CheckModifyRights() { return true; }
  // Limits := the values of Area's table the user may use under the base-data limits (values without
  // trailing blanks); empty when no limit applies (the server parameter BaseLimited is not "Y" or the
  // area names no table). False when the server cannot tell; that is written to the alert log.
  bool BaseLimitedValues(const AnsiString& Area, TLimitedValues& Limits);

  // ---- dynamic operations
  // Opens cdsMain by the server's parameters (exceptions reach the caller), then the colour data set
  // (a failure there leaves it closed). True when cdsMain is open.
  bool OpenData() override;
  // The master's system columns visible and read-only, or not.
  virtual void SetSystemFieldsState(bool Flag);

  // ---- number and currency formats
  // The decimals of a field: quantity fields, then decimal groups, then currency specs; -1 when none.
  Integer GetNumberFieldDecimals(const AnsiString& FieldName);
  Integer GetQuantityDecimals(const AnsiString& FieldName);
  AnsiString GetQuantityDecimalsText();
  Integer FindGroupDecimals(const AnsiString& FieldName) const;
  AnsiString GetGroupFields(Integer N) const;
  Integer DecimalsOfGroup(Integer N) const;
  Integer FindCurrencyDecimals(const AnsiString& FieldName);
  // The decimals of a currency from the cache, else from CMSMF through the server; -1 when the code is
  // empty or the server cannot tell (asked again next time).
  Integer GetCurrencyDecimals(const AnsiString& CurrencyCode, TCurrencyDigitType DigitType);
  AnsiString CurrencySpecKey(TField* Field, TCurrencyDigitType DigitType) const;
  AnsiString GetCurrencySpec(TField* Field, TCurrencyDigitType DigitType) const;
  // Display and edit handlers for the fields of Spec ("ds:f1,f2;ds2:f3") with Decimals (-1: any).
  void FormatNumericFields(const AnsiString& Spec, Integer Decimals, bool Money);
  void HookAllCurrencyFields();
  void CurrencyFieldChange(TField* Field);
  // Value, or (after message E 100280 or E 100288 when ShowMessages) 0 when it lies outside what the
  // field's column holds.
  double CheckNumberRange(const AnsiString& FieldName, Integer Decimals, bool ShowMessages, double Value);
  // The user's "NumberFieldsSetting"; errors leave the four settings as they were.
  void LoadNumberDisplaySettings();
  // Adds a decimal group: "N=Fields", its decimals N unless Decimals is 0 or more.
  void AddDecimalGroup(Integer N, const AnsiString& Fields, Integer Decimals = -1);

  // ---- handlers (published)
  void DataModuleCreate(xkv::TObject* Sender);
  void DataModuleDestroy(xkv::TObject* Sender);
  void cdsMainNewRecord(TDataSet* DataSet);
  void cdsMainBeforeScroll(TDataSet* DataSet);
  void cdsMainAfterEdit(TDataSet* DataSet);
  void cdsMainAfterScroll(TDataSet* DataSet);
  void cdsMainBeforePost(TDataSet* DataSet);
  void cdsMainBeforeOpen(TDataSet* DataSet);
  void cdsMainAfterOpen(TDataSet* DataSet);
  // Typed text of number fields: thousands separators dropped, rounded to the field's decimals and
  // checked against its column; text that is no number is refused with a message and not stored.
  void NumberFieldSetText(TField* Sender, const AnsiString& Text);
  void MoneyFieldGetText(TField* Sender, AnsiString& Text, bool DisplayText);
  void QuantityFieldGetText(TField* Sender, AnsiString& Text, bool DisplayText);

protected:
  // Walks DataSet from its first record; the key texts (KeyText of the record) of the records Refused
  // answers true for go into Denied, ";" between them, at most four and ";..." after a fourth. DataSet
  // then stands on the first of them, or where it stood when there is none.
  void CollectDenied(TDataSet* DataSet, const std::function<AnsiString()>& KeyText,
                     const std::function<bool(const AnsiString& Key)>& Refused, AnsiString& Denied);
  // The fields of DataSet named in KeyList (comma list, each name without any "table." prefix;
  // names DataSet lacks are left out).
  static std::vector<TField*> KeyListFields(TDataSet* DataSet, const AnsiString& KeyList);
  // The values of the fields, each padded with blanks to its field's size, joined by "-".
  static AnsiString PaddedKeyText(const std::vector<TField*>& Fields);

private:
  IDocumentForm* DocumentForm() const;
  AnsiString ServerParam(const AnsiString& Name) const;
  void OpenColorData();
  void CollectDeniedKeys(TDataSet* DataSet, const AnsiString& KeyList, const Variant& Permitted, AnsiString& Denied);
  void FreeCurrencyCache();
  TCurrencySetting* CacheCurrency(const AnsiString& Code);
  TField* CurrencySourceField(const AnsiString& Source) const;
  // Value lies within what the column of FieldName holds (a message with Label when not, if asked).
  bool NumberInRange(const AnsiString& FieldName, const AnsiString& Label, Integer Decimals, bool ShowMessages,
                     double Value);
  AnsiString DisplayLabelOf(const AnsiString& FieldName) const;
};

// The position of Word in Text as a whole word (bounded by the text's ends, CR, LF, blank, ",", ":"
// or ";"); 0 when it occurs only inside other words.
int FindWholeWord(const AnsiString& Word, const AnsiString& Text);

}  // namespace vorn
