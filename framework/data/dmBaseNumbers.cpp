// The base data module's number and currency formats: the decimals of a field (quantity fields,
// decimal groups, currency specs over CMSMF), the column bounds from the NUMFD definitions, the
// user's display settings, and the display and input handlers of number fields.
#include "framework/data/dmBase.h"

#include <set>

#include "framework/base/CompUtils.h"
#include "framework/services/XmlUtils.h"
#include "framework/services/libStrs.h"
#include "platform/db/FieldClasses.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace vorn {

namespace {

// Indexed by the enum value itself (kDigitTypeNames[t]), so the order here must match the numeric
// values of TCurrencyDigitType. The names also form the second half of the keys in
// CurrencyFormatSpecs, so a changed spelling stops existing specs from matching.
constexpr const char* kDigitTypeNames[] = {"cdtPrice", "cdtMoney", "cdtUnitCost", "cdtCostsAmount"};
constexpr TCurrencyDigitType kDigitTypes[] = {cdtPrice, cdtMoney, cdtUnitCost, cdtCostsAmount};
constexpr const char* kLocalCurrency = "SYS003";
constexpr const char* kSpecSeparator = "||";
constexpr const char* kCurrencyColumns = "MF001,MF003,MF004,MF005,MF006";
constexpr Integer kDefaultQuantityDecimals = 3;
constexpr Integer kMaxEditDecimals = 21;
constexpr const char* kAnyDecimalsEditFormat = "##0.#######";
constexpr const char* kNumberSettings = "NumberFieldsSetting";
constexpr char kWordMask = '\x01';

// A dot, a hyphen or an underscore is no boundary, so "A.MB01" does not contain the word MB01. The
// colon and semicolon count because the same search runs over currency specs, where they separate
// data sets from field lists.
bool IsWordBoundary(char c) { return c == '\r' || c == '\n' || c == ' ' || c == ',' || c == ':' || c == ';'; }

// "#,##0.00" and its kin: the thousands separator and trailing zeros by the user's settings.
AnsiString NumberPattern(Integer decimals, bool thousand, bool autoZero) {
  // Two decimals with both settings on give "#,##0.00"; three with both off give "###0.###".
  // Decimals is used as a string length, so it must not be negative, and callers return on -1
  // first.
  return AnsiString("#") + (thousand ? "," : "") + "##0." + AnsiString(decimals, autoZero ? '0' : '#');
}

}  // namespace

// The result -1 means that no number of decimals is laid down, the same convention as in the
// module's other decimals methods.
Integer TCurrencySetting::DecimalsOf(TCurrencyDigitType Type) const {
  switch (Type) {
    case cdtPrice: return PriceDecimals;
    case cdtMoney: return AmountDecimals;
    case cdtUnitCost: return UnitCostDecimals;
    case cdtCostsAmount: return CostsAmountDecimals;
  }
  return -1;
}

// Returns the 1-based position of the first occurrence that stands alone, or 0. For "MB01" in
// "MB011,MB01" the hit at index 0 is followed by "1" and rejected, and the hit at index 6 gives 7.
// The comparison is case-sensitive.
int FindWholeWord(const AnsiString& Word, const AnsiString& Text) {
  if (Word.empty()) return 0;
  AnsiString text = Text;
  for (size_t at = text.find(Word); at != AnsiString::npos; at = text.find(Word, at + Word.size())) {
    size_t end = at + Word.size();
    if ((at == 0 || IsWordBoundary(text[at - 1])) && (end == text.size() || IsWordBoundary(text[end])))
      return static_cast<int>(at) + 1;
    // The mask has the word's own length, so later positions stay valid for the original text, and
    // its byte is no boundary.
    text.replace(at, Word.size(), Word.size(), kWordMask);
  }
  return 0;
}

// ------------------------------------------------------------------ definitions and settings

void TdmBase::LoadNumberFieldDefs(const AnsiString& Tables) {
  // Builds entries of the form NAME=precision.scale, which NumberInRange takes apart again.
  // Without a connection or a usable reply the list stays as it is, and a column with no entry has
  // no bounds.
  if (Tables.empty() || !Brokers) return;
  Variant reply;
  if (!Brokers->QueryByValidator("NUMFD", "01", xkv::VarArrayOf({Tables}), reply) || !reply.IsArray()) return;
  for (int i = reply.LowBound(1); i <= reply.HighBound(1); ++i) {
    const Variant& row = reply[i];
    if (!row.IsArray() || row.HighBound(1) - row.LowBound(1) < 2) continue;
    AnsiString name = xkv::Trim(row[row.LowBound(1)].ToStr());
    // The first definition of a column wins, both within one reply and over repeated calls, so
    // loading further tables cannot change bounds already in use.
    if (name.empty() || NumberFieldDefs->IndexOfName(name) >= 0) continue;
    NumberFieldDefs->Add(name + "=" + row[row.LowBound(1) + 1].ToStr() + "." + row[row.LowBound(1) + 2].ToStr());
  }
}

void TdmBase::LoadNumberDisplaySettings() {
  if (!Brokers) return;
  try {
    Variant reply = Brokers->CallServerFunction(
        "GetUserDefine",
        xkv::VarArrayOf({Brokers->CompanyID, Brokers->UserID, Brokers->ProgramID, AnsiString(kNumberSettings)}));
    if (VarIsEmptyOrNull(reply)) return;
    xkv::TXmlNode root = LoadXmlText(reply.ToStr()).DocumentElement();
    if (!root) return;
    bool quantityZero = ReadXmlBoolNode(root, "QuantityFieldAutoZero", true);
    bool quantityThousand = ReadXmlBoolNode(root, "QuantityFieldThousand", true);
    bool moneyZero = ReadXmlBoolNode(root, "MoneyFieldAutoZero", true);
    bool moneyThousand = ReadXmlBoolNode(root, "MoneyFieldThousand", true);
    // The settings are assigned after all four nodes have been read, so an exception while reading
    // cannot leave a mixture of old and new values.
    QuantityFieldAutoZero = quantityZero;
    QuantityFieldThousand = quantityThousand;
    MoneyFieldAutoZero = moneyZero;
    MoneyFieldThousand = moneyThousand;
  } catch (const std::exception&) {
    // The settings stay as they were.
  }
}

void TdmBase::AddDecimalGroup(Integer N, const AnsiString& Fields, Integer Decimals) {
  // A negative Decimals stores no object, and DecimalsOfGroup then takes the group number itself
  // as the decimals: group 4 without an object means four decimals, while group 4 with Decimals 2
  // means two. The lookup goes by number and finds the first entry, so numbers should be unique.
  DecimalGroups->AddObject(xkv::IntToStr(N) + "=" + Fields, Decimals >= 0 ? xkv::New<TGroupDecimals>(Decimals) : nullptr);
}

// ------------------------------------------------------------------ decimals of a field

Integer TdmBase::GetNumberFieldDecimals(const AnsiString& FieldName) {
  // The sources are asked in a fixed order, quantity fields, then groups, then currency specs, and
  // the first that gives something other than -1 decides. A result of -1 means that input is not
  // rounded.
  if (FieldName.empty()) return -1;
  Integer decimals = GetQuantityDecimals(FieldName);
  if (decimals == -1) decimals = FindGroupDecimals(FieldName);
  if (decimals == -1) decimals = FindCurrencyDecimals(FieldName);
  return decimals;
}

Integer TdmBase::GetQuantityDecimals(const AnsiString& FieldName) {
  if (FindWholeWord(FieldName, QuantityFields) == 0) return -1;
  // A system value that is blank or no integer falls back to three decimals, so a listed quantity
  // field does not end up without a format.
  return xkv::StrToIntDef(xkv::Trim(GetQuantityDecimalsText()), kDefaultQuantityDecimals);
}

AnsiString TdmBase::GetQuantityDecimalsText() {
  AnsiString text;
#if XKV_EDITION >= 9
  // An empty cache means "not loaded", so an empty answer is not remembered and the server is
  // asked again on the next call.
  if (!QuantityDecimalsCache.empty()) return QuantityDecimalsCache;
#endif
  if (Brokers) Brokers->GetSysInfoValue("sys068", text);
  QuantityDecimalsCache = text;
  return text;
}

Integer TdmBase::FindGroupDecimals(const AnsiString& FieldName) const {
  for (int i = 0; i < DecimalGroups->Count(); ++i)
    if (FindWholeWord(FieldName, DecimalGroups->ValueFromIndex(i)) > 0)
      return DecimalsOfGroup(xkv::StrToIntDef(xkv::Trim(DecimalGroups->Names(i)), -1));
  return -1;
}

AnsiString TdmBase::GetGroupFields(Integer N) const { return DecimalGroups->Values(xkv::IntToStr(N)); }

Integer TdmBase::DecimalsOfGroup(Integer N) const {
  int index = DecimalGroups->IndexOfName(xkv::IntToStr(N));
  if (index < 0) return -1;
  auto* decimals = dynamic_cast<TGroupDecimals*>(DecimalGroups->Objects(index));
  // A missing object is a valid state, not an error: the group's number doubles as its decimals.
  return decimals ? decimals->Decimals : N;
}

TField* TdmBase::CurrencySourceField(const AnsiString& Source) const {
  return dynamic_cast<TField*>(FindComponent(Source));
}

// The first spec that lists the field settles the result, even when that result is -1; later specs
// are not tried.
Integer TdmBase::FindCurrencyDecimals(const AnsiString& FieldName) {
  for (int i = 0; i < CurrencyFormatSpecs->Count(); ++i) {
    if (FindWholeWord(FieldName, CurrencyFormatSpecs->ValueFromIndex(i)) == 0) continue;
    AnsiString typeName = CurrencyFormatSpecs->Names(i), source;
    // CutHead moves the part before the separator into source and leaves the rest:
    // "Source||cdtMoney" becomes source "Source" and typeName "cdtMoney".
    CutHead(typeName, kSpecSeparator, source);
    const TCurrencyDigitType* type = std::find_if(std::begin(kDigitTypes), std::end(kDigitTypes),
                                                  [&](TCurrencyDigitType t) { return typeName == kDigitTypeNames[t]; });
    if (type == std::end(kDigitTypes)) return -1;
    // The currency code is read from the field at call time, so the decimals follow the current
    // record of the source's data set.
    if (TField* field = CurrencySourceField(source)) return GetCurrencyDecimals(field->AsString(), *type);
    // The local currency has no field in the module to read from, so its code is taken from the
    // system values instead.
    if (source == kLocalCurrency && Brokers) {
      AnsiString code;
      Brokers->GetSysInfoValue(kLocalCurrency, code);
      return GetCurrencyDecimals(code, *type);
    }
    return -1;
  }
  return -1;
}

// Finds or creates the entry for a code, so callers can fill the returned object in place and
// repeated codes share one entry.
TCurrencySetting* TdmBase::CacheCurrency(const AnsiString& Code) {
  int index = CurrencyCache->IndexOf(Code);
  if (index >= 0) return static_cast<TCurrencySetting*>(CurrencyCache->Objects(index));
  auto* setting = xkv::New<TCurrencySetting>();
  setting->CurrencyCode = Code;
  CurrencyCache->AddObject(Code, setting);
  return setting;
}

Integer TdmBase::GetCurrencyDecimals(const AnsiString& CurrencyCode, TCurrencyDigitType DigitType) {
  AnsiString code = xkv::Trim(CurrencyCode);
  // A blank code gives -1 without being cached, because a new record often has no currency yet.
  if (code.empty() || !Brokers) return -1;
  if (int index = CurrencyCache->IndexOf(code); index >= 0)
    return static_cast<TCurrencySetting*>(CurrencyCache->Objects(index))->DecimalsOf(DigitType);
  Variant reply;
  try {
    // The columns are also passed as a separate argument, and the loop below reads the row by
    // position, so the order in kCurrencyColumns must stay code, price, amount, unit cost, costs
    // amount. QuotedStr doubles quotes inside the code.
    AnsiString query = "SELECT TOP 1 " + AnsiString(kCurrencyColumns) + " FROM $$CMSMF WHERE MF001=" + xkv::QuotedStr(code);
    reply = Brokers->CallServerFunction(
        "SimpleSql", xkv::VarArrayOf({query, AnsiString(kCurrencyColumns), Brokers->DatabaseName, "N"}));
  } catch (const std::exception&) {
    return -1;  // asked again next time
  }
  if (VarIsEmptyOrNull(reply) || !reply.IsArray()) {
    // A currency the server does not know has no decimals to give: fields show and take what is typed.
    TCurrencySetting* unknown = CacheCurrency(code);
    unknown->PriceDecimals = unknown->AmountDecimals = unknown->UnitCostDecimals = unknown->CostsAmountDecimals = -1;
    return -1;
  }
  // An array without rows leaves last null: the result is -1 and nothing enters the cache, so the
  // next call asks the server again.
  TCurrencySetting* last = nullptr;
  for (int i = reply.LowBound(1); i <= reply.HighBound(1); ++i) {
    const Variant& row = reply[i];
    int b = row.LowBound(1);
    last = CacheCurrency(xkv::Trim(row[b].ToStr()));
    last->PriceDecimals = row[b + 1].AsInteger();
    last->AmountDecimals = row[b + 2].AsInteger();
    last->UnitCostDecimals = row[b + 3].AsInteger();
    last->CostsAmountDecimals = row[b + 4].AsInteger();
  }
  return last ? last->DecimalsOf(DigitType) : -1;
}

// ------------------------------------------------------------------ formats and handlers

AnsiString TdmBase::CurrencySpecKey(TField* Field, TCurrencyDigitType DigitType) const {
  // A null field stands for the local currency and gives, for example, "SYS003||cdtPrice".
  // FindCurrencyDecimals splits this same form, so both must change together.
  return (Field ? Field->Name() : AnsiString(kLocalCurrency)) + kSpecSeparator + kDigitTypeNames[DigitType];
}

AnsiString TdmBase::GetCurrencySpec(TField* Field, TCurrencyDigitType DigitType) const {
  return CurrencyFormatSpecs->Values(CurrencySpecKey(Field, DigitType));
}

// Spec reads "dataset:field,field;dataset:field". Names that match no component or no numeric
// field are passed over, so one spec can serve modules that lack some of them. Two decimals give
// the edit format "##0.##", and counts above 21 are cut to 21.
void TdmBase::FormatNumericFields(const AnsiString& Spec, Integer Decimals, bool Money) {
  if (Spec.empty()) return;
  AnsiString editFormat =
      Decimals == -1 ? AnsiString(kAnyDecimalsEditFormat) : "##0." + AnsiString(std::min(Decimals, kMaxEditDecimals), '#');
  for (int g = 1; g <= CountFields(Spec, ";"); ++g) {
    AnsiString fields = GetToken(Spec, ";", g), name;
    CutHead(fields, ":", name);
    auto* dataSet = dynamic_cast<TDataSet*>(FindComponent(xkv::Trim(name)));
    if (!dataSet) continue;
    // The data set's events are detached while its fields are reformatted, so that these changes
    // do not run its handlers. The matching resume must be reached for each data set suspended
    // here.
    TSavedDataSetEvents saved = SuspendDataSetEvents(dataSet);
    for (int f = 1; f <= CountFields(fields, ","); ++f) {
      auto* field = dynamic_cast<xkv::TNumericField*>(dataSet->FindField(xkv::Trim(GetToken(fields, ",", f))));
      if (!field || !field->DataSet()) continue;
      // A display handler already on the field is kept. The one bound here works out the decimals
      // when the text is asked for, so it needs no renewal after a currency change.
      if (!field->OnGetText)
        field->OnGetText = Money ? xkv::Bind(this, &TdmBase::MoneyFieldGetText)
                                 : xkv::Bind(this, &TdmBase::QuantityFieldGetText);
      // Unlike the display handler, the edit format is a fixed text for the decimals of this
      // moment, which is why ApplyCurrencyFormats has to run again whenever the currency changes.
      field->EditFormat = editFormat;
      if (!field->OnSetText) field->OnSetText = xkv::Bind(this, &TdmBase::NumberFieldSetText);
    }
    ResumeDataSetEvents(dataSet, saved);
  }
}

// With a Field, just that source is handled, and only if it belongs to DataSet. Without one, the
// sources are gathered from the spec keys, limited to DataSet unless it is null. One source may
// have up to four specs, hence the check for duplicates.
void TdmBase::ApplyCurrencyFormats(TDataSet* DataSet, TField* Field, const AnsiString& CurrencyCode) {
  std::vector<TField*> sources;
  if (Field) {
    if (Field->DataSet() == DataSet) sources.push_back(Field);
  } else {
    for (int i = 0; i < CurrencyFormatSpecs->Count(); ++i) {
      AnsiString typeName = CurrencyFormatSpecs->Names(i), source;
      CutHead(typeName, kSpecSeparator, source);
      TField* field = source == kLocalCurrency ? nullptr : CurrencySourceField(source);
      if (field && (!DataSet || field->DataSet() == DataSet) &&
          std::find(sources.begin(), sources.end(), field) == sources.end())
        sources.push_back(field);
    }
  }
  for (TField* source : sources) {
    // An empty CurrencyCode means the source's own current value. If that is blank too, the
    // decimals are -1 and the fields get the edit format for any decimals.
    AnsiString code = CurrencyCode.empty() ? source->AsString() : CurrencyCode;
    for (TCurrencyDigitType type : kDigitTypes) {
      AnsiString spec = xkv::Trim(GetCurrencySpec(source, type));
      if (!spec.empty()) FormatNumericFields(spec, GetCurrencyDecimals(code, type), true);
    }
  }
}

void TdmBase::HookCurrencyField(TField* Field) {
  if (Field && !Field->OnChange) Field->OnChange = xkv::Bind(this, &TdmBase::CurrencyFieldChange);
}

void TdmBase::CurrencyFieldChange(TField* Field) { ApplyCurrencyFormats(Field->DataSet(), Field, Field->AsString()); }

// Runs the change handler once for each distinct source field, which applies the formats for its
// present currency. OnChange itself is bound in HookCurrencyField, not here.
void TdmBase::HookAllCurrencyFields() {
  std::set<TField*> done;
  for (int i = 0; i < CurrencyFormatSpecs->Count(); ++i) {
    AnsiString typeName = CurrencyFormatSpecs->Names(i), source;
    CutHead(typeName, kSpecSeparator, source);
    TField* field = CurrencySourceField(source);
    if (field && done.insert(field).second) CurrencyFieldChange(field);
  }
}

void TdmBase::MoneyFieldGetText(TField* Sender, AnsiString& Text, bool) {
  Text = Sender->AsString();
  Integer decimals = FindCurrencyDecimals(Sender->FieldName());
  if (Text.empty() || decimals == -1) return;
  // RoundFloat is also what NumberFieldSetText applies before storing, so a money amount is shown
  // by the same rounding rule as it is stored.
  Text = xkv::FormatFloat(NumberPattern(decimals, MoneyFieldThousand, MoneyFieldAutoZero),
                          RoundFloat(decimals, Sender->AsFloat()));
}

void TdmBase::QuantityFieldGetText(TField* Sender, AnsiString& Text, bool) {
  Text = Sender->AsString();
  Integer decimals = GetQuantityDecimals(Sender->FieldName());
  if (decimals == -1) decimals = FindGroupDecimals(Sender->FieldName());
  if (Text.empty() || decimals == -1) return;
  Text = xkv::FormatFloat(NumberPattern(decimals, QuantityFieldThousand, QuantityFieldAutoZero), Sender->AsFloat());
}

void TdmBase::NumberFieldSetText(TField* Sender, const AnsiString& Text) {
  if (!dynamic_cast<xkv::TNumericField*>(Sender)) return;
  // Blank input counts as 0, and commas are dropped as thousands separators: "1,234.5" is read as
  // 1234.5.
  AnsiString typed = xkv::Trim(Text);
  // Text that is no number raises the conversion error: the user reads it and nothing is stored.
  double value = typed.empty() ? 0 : xkv::StrToFloat(xkv::Trim(ReplaceAll(typed, ",", "", false)));
  Integer decimals = GetNumberFieldDecimals(Sender->FieldName());
  // Rounding has to come before the range check because it can carry over the limit: with two
  // decimals and a limit of 99.99, a typed 99.996 becomes 100.00 and must be refused.
  if (decimals >= 0) value = RoundFloat(decimals, value);
  if (!NumberInRange(Sender->FieldName(), Sender->DisplayLabel(), decimals, true, value)) xkv::Abort();
  Sender->SetValue(Variant(value));
}

// The first data set in component order that has the field supplies the label; if none has it, the
// field name serves in the message.
AnsiString TdmBase::DisplayLabelOf(const AnsiString& FieldName) const {
  for (xkv::TComponent* c : ComponentList())
    if (auto* dataSet = dynamic_cast<TDataSet*>(c))
      if (TField* field = dataSet->FindField(FieldName)) return field->DisplayLabel();
  return FieldName;
}

double TdmBase::CheckNumberRange(const AnsiString& FieldName, Integer Decimals, bool ShowMessages, double Value) {
  // A value out of range comes back as 0, not cut to the limit, so a caller cannot tell it from a
  // genuine 0 by the result alone.
  return NumberInRange(FieldName, DisplayLabelOf(FieldName), Decimals, ShowMessages, Value) ? Value : 0;
}

bool TdmBase::NumberInRange(const AnsiString& FieldName, const AnsiString& Label, Integer Decimals,
                            bool ShowMessages, double Value) {
  int index = NumberFieldDefs->IndexOfName(FieldName);
  if (index < 0) return true;
  AnsiString scaleText = NumberFieldDefs->ValueFromIndex(index), precisionText;
  // The entry is stored as precision.scale, so the head goes to precisionText and the rest stays
  // in scaleText.
  CutHead(scaleText, ".", precisionText);
  Integer precision = xkv::StrToIntDef(xkv::Trim(precisionText), 0);
  Integer scale = xkv::StrToIntDef(xkv::Trim(scaleText), 0);
  Integer integerDigits = precision - scale;
  if (integerDigits <= 0) return true;
  // With the entry "8.3" and two decimals, the integer part has 8 - 3 = 5 digits and the fraction
  // min(2, 3) = 2, so the limit is 99999.99. With zero decimals it is 99999.
  Integer fraction = std::min(Decimals, scale);
  AnsiString limitText(integerDigits, '9');
  if (fraction > 0) {
    limitText += '.';
    limitText.append(fraction, '9');
  }
  double limit = xkv::StrToFloat(limitText);
  const char* code = nullptr;
  if (CompareRoundedFloat(Value, limit) > 0) code = "100280";
  else if (CompareRoundedFloat(Value, -limit) < 0) code = "100288", limitText = "-" + limitText;
  if (!code) return true;
  if (ShowMessages && Brokers) Brokers->ShowMsg("E", code, {Label, limitText});
  return false;
}

}  // namespace vorn
