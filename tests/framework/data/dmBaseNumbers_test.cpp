// Number and currency formats of the base data module: the decimals of a field from its three
// sources, the currency cache over CMSMF, the column bounds of NUMFD, the user's display settings and
// the display and input handlers.
#include <gtest/gtest.h>

#include "HostFakes.h"
#include "framework/data/dmBase.h"
#include "platform/db/FieldClasses.h"

using namespace fakes;
using vorn::TdmBase;
using xkv::VarArrayOf;

namespace {

// A module with the local data set cdsDoc: CUR (currency code, the field component cdsDocCUR), AMT,
// PRICE and QTY (numbers).
class TNumberModule : public TdmBase {
public:
  // The fields are created before CreateDataSet, because the local data set takes its columns from
  // the field objects that exist at that moment. The module owns both the data set and the fields.
  explicit TNumberModule(xkv::TComponent* owner) : TdmBase(owner) {
    cdsDoc = new xkv::TClientDataSet(this);
    cdsDoc->SetName("cdsDoc");
    Field(xkv::ftString, "CUR")->SetSize(4);
    for (const char* name : {"AMT", "PRICE", "QTY"}) Field(xkv::ftFloat, name);
    cdsDoc->CreateDataSet();
  }
  // The component name is the data set's name followed by the column's, so the column CUR gives
  // the component cdsDocCUR. The currency specs in the tests refer to the currency field by that
  // component name, so the two must stay in step.
  xkv::TField* Field(xkv::TFieldType type, const char* name) {
    xkv::TField* f = xkv::CreateField(type, this);
    f->SetName(AnsiString("cdsDoc") + name);
    f->SetFieldName(name);
    f->SetDataSet(cdsDoc);
    return f;
  }
  xkv::TClientDataSet* cdsDoc = nullptr;
};

class NumberTest : public HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    form = xkv::New<TOwnerForm>(xkv::Application());
    brokers = DemoBrokers(form, host);
    brokers->Validator = AsVariant(host.Validator);
    brokers->Counter = AsVariant(host.Counter);
    module = xkv::New<TNumberModule>(form);
    module->Brokers = brokers;
    host.Messages["E 100280"] = "%s 超出上限 %s!";
    host.Messages["E 100288"] = "%s 低于下限 %s!";
    // One handler answers two kinds of GETCOUNTER call. GetUserDefine gets the stored settings
    // text and is not counted; every other function is taken as a currency query, whose SQL is the
    // first element of the second argument.
    host.Counter->On("GETCOUNTER", [this](VariantArgs& a) -> Variant {
      AnsiString function = a[0].ToStr();
      if (function == "GetUserDefine") return UserDefine;
      // The counter and the query text are set before the failure is raised, so a failed query is
      // counted as well.
      ++CurrencyCalls;
      LastQuery = a[1][0].ToStr();
      if (CurrencyFails) throw xkv::EOleException("server down");
      return Currencies;
    });
  }
  xkv::TField* F(const char* name) { return module->cdsDoc->FieldByName(name); }
  void Type(const char* field, const AnsiString& text) { F(field)->SetText(text); }

  FakeHost host;
  TOwnerForm* form = nullptr;
  vorn::TBrokers* brokers = nullptr;
  TNumberModule* module = nullptr;
  Variant UserDefine;
  // One row of the currency answer: the code, then the decimals for price, money, unit cost and
  // costs amount. The tests rely on this order: USD gives 4 for cdtPrice, 2 for cdtMoney, 5 for
  // cdtUnitCost and 3 for cdtCostsAmount.
  Variant Currencies = VarArrayOf({VarArrayOf({"USD", 4, 2, 5, 3})});
  bool CurrencyFails = false;
  int CurrencyCalls = 0;
  AnsiString LastQuery;
};

TEST(WholeWords, AWordCountsOnlyBetweenSeparators) {
  // The result is a position counted from 1, with 0 for not found. MB010 at the start contains the
  // word but runs on with another digit, so the match is the one after the comma, at 7.
  EXPECT_EQ(vorn::FindWholeWord("MB01", "MB010,MB01"), 7);
  EXPECT_EQ(vorn::FindWholeWord("MB01", "cdsMain:MB01;x"), 9);
  EXPECT_EQ(vorn::FindWholeWord("MB01", "XMB01 MB012"), 0);
  EXPECT_EQ(vorn::FindWholeWord("MB01", "MB01"), 1);
  EXPECT_EQ(vorn::FindWholeWord("", "MB01"), 0);
}

TEST_F(NumberTest, TheNumfdDefinitionsKeepTheFirstEntryOfAName) {
  host.Validator->On("QueryData", [](VariantArgs& a) {
    // The answer goes back through the fifth argument, as rows of name, precision and scale. The
    // second AMT row and the entry that is no array must both be dropped, leaving AMT=8.2 and
    // QTY=16.4.
    a[4] = VarArrayOf({VarArrayOf({"AMT", 8, 2}), VarArrayOf({"AMT", 16, 4}), "junk", VarArrayOf({"QTY", 16, 4})});
    return Variant(true);
  });
  module->LoadNumberFieldDefs("");
  EXPECT_EQ(host.Validator->CallsOf("QueryData").size(), 0u);
  module->LoadNumberFieldDefs("VORMB");
  EXPECT_EQ(module->NumberFieldDefs->Text(), "AMT=8.2\r\nQTY=16.4\r\n");
  EXPECT_EQ(host.Validator->CallsOf("QueryData")[0].Args[0].ToStr(), "NUMFD");
  EXPECT_EQ(host.Validator->CallsOf("QueryData")[0].Args[3], VarArrayOf({"VORMB"}));
}

TEST_F(NumberTest, DecimalsComeFromQuantitiesThenGroupsThenCurrencies) {
  module->QuantityFields = "QTY,QTY2";
  brokers->SetSysInfoValue("sys068", "abc");
  // A sys068 that is no number falls back to 3 decimals.
  EXPECT_EQ(module->GetNumberFieldDecimals("QTY"), 3);
  // Where sys068 is cached, the 3 just found would also answer the next question, so the cache is
  // emptied before the setting changes.
  module->QuantityDecimalsCache.clear();
  brokers->SetSysInfoValue("sys068", "2");
  EXPECT_EQ(module->GetNumberFieldDecimals("QTY2"), 2);
  brokers->SetSysInfoValue("sys068", "5");
#if XKV_EDITION >= 9
  // The value was read for QTY2 and still answers for QTY, so one cached setting serves all
  // quantity fields.
  EXPECT_EQ(module->GetQuantityDecimals("QTY"), 2) << "sys068 is read once";
#else
  EXPECT_EQ(module->GetQuantityDecimals("QTY"), 5) << "sys068 is read at every use";
#endif

  module->AddDecimalGroup(4, "WEIGHT,QTY");
  // The third argument replaces the decimals that the group number would give: WEIGHT in group 4
  // gets 4, while RATE in group 6 gets 1. A group that was never added answers -1.
  module->AddDecimalGroup(6, "RATE", 1);
  EXPECT_EQ(module->GetNumberFieldDecimals("WEIGHT"), 4);
  EXPECT_EQ(module->GetNumberFieldDecimals("RATE"), 1);
  EXPECT_EQ(module->GetGroupFields(4), "WEIGHT,QTY");
  EXPECT_EQ(module->DecimalsOfGroup(7), -1);

  // A spec reads source||type=dataset:field. The source is either the component name of a currency
  // field or the name of a system setting; PRICE takes its currency from the record and AMT from
  // SYS003.
  module->CurrencyFormatSpecs->Add("cdsDocCUR||cdtPrice=cdsDoc:PRICE");
  module->CurrencyFormatSpecs->Add("SYS003||cdtMoney=cdsDoc:AMT");
  // The currency field can only be given a value in a record that is being edited or added.
  module->cdsDoc->Append();
  F("CUR")->SetAsString("USD");
  brokers->SetSysInfoValue("SYS003", "USD");
  EXPECT_EQ(module->GetNumberFieldDecimals("PRICE"), 4);
  EXPECT_EQ(module->GetNumberFieldDecimals("AMT"), 2);
  EXPECT_EQ(module->GetNumberFieldDecimals("OTHER"), -1);
  EXPECT_EQ(module->GetNumberFieldDecimals(""), -1);
  module->cdsDoc->Cancel();
}

TEST_F(NumberTest, CurrenciesAreAskedOnceAndAnUnknownOneGivesNoDecimals) {
  EXPECT_EQ(module->GetCurrencyDecimals("USD", vorn::cdtCostsAmount), 3);
  EXPECT_EQ(LastQuery, "SELECT TOP 1 MF001,MF003,MF004,MF005,MF006 FROM $$CMSMF WHERE MF001='USD'");
  // A currency's row is cached whole: the unit cost is read from the row fetched for the costs
  // amount, and the call count stays at 1.
  EXPECT_EQ(module->GetCurrencyDecimals("USD", vorn::cdtUnitCost), 5);
  EXPECT_EQ(CurrencyCalls, 1);

  Currencies = Variant();
  // The quote in the code is doubled inside the SQL literal. The Unassigned answer is remembered
  // as an unknown currency, so the second question does not reach the server.
  EXPECT_EQ(module->GetCurrencyDecimals("X'Y", vorn::cdtMoney), -1);
  EXPECT_EQ(LastQuery, "SELECT TOP 1 MF001,MF003,MF004,MF005,MF006 FROM $$CMSMF WHERE MF001='X''Y'");
  EXPECT_EQ(module->GetCurrencyDecimals("X'Y", vorn::cdtMoney), -1);
  EXPECT_EQ(CurrencyCalls, 2) << "an unknown currency is not asked for again";

  // An empty array is treated differently from Unassigned: it is not remembered, and neither is an
  // exception. That is why EUR gets its 2 decimals as soon as the server answers with a row.
  Currencies = VarArrayOf({});
  EXPECT_EQ(module->GetCurrencyDecimals("EUR", vorn::cdtMoney), -1);
  CurrencyFails = true;
  EXPECT_EQ(module->GetCurrencyDecimals("EUR", vorn::cdtMoney), -1);
  CurrencyFails = false;
  Currencies = VarArrayOf({VarArrayOf({"EUR", 4, 2, 4, 2})});
  EXPECT_EQ(module->GetCurrencyDecimals("EUR", vorn::cdtMoney), 2) << "an empty answer or a failure is asked again";
  EXPECT_EQ(module->GetCurrencyDecimals("", vorn::cdtMoney), -1);
}

TEST_F(NumberTest, DisplayFollowsTheDecimalsAndTheUsersSettings) {
  struct Case {
    bool Thousand, AutoZero;
    const char* Money;
    const char* Quantity;
  };
  module->QuantityFields = "QTY";
  brokers->SetSysInfoValue("sys068", "3");
  brokers->SetSysInfoValue("SYS003", "USD");
  module->CurrencyFormatSpecs->Add("SYS003||cdtMoney=cdsDoc:AMT");
  module->FormatNumericFields("cdsDoc:AMT", 2, true);
  module->FormatNumericFields("cdsDoc:QTY", 3, false);
  module->cdsDoc->Append();
  F("AMT")->SetAsFloat(1234.5);
  F("QTY")->SetAsFloat(1234.5);
  // The two settings work independently. With 1234.5 in both fields, Thousand adds the comma and
  // AutoZero pads to the field's decimals, two for AMT and three for QTY; without AutoZero the
  // trailing zeros are dropped.
  for (Case c : {Case{true, true, "1,234.50", "1,234.500"}, Case{false, false, "1234.5", "1234.5"},
                 Case{true, false, "1,234.5", "1,234.5"}, Case{false, true, "1234.50", "1234.500"}}) {
    // The settings are changed after the fields were formatted and no formatting call follows, so
    // the display handlers must read them each time a text is asked for.
    module->MoneyFieldThousand = module->QuantityFieldThousand = c.Thousand;
    module->MoneyFieldAutoZero = module->QuantityFieldAutoZero = c.AutoZero;
    EXPECT_EQ(F("AMT")->DisplayText(), c.Money) << c.Thousand << c.AutoZero;
    EXPECT_EQ(F("QTY")->DisplayText(), c.Quantity) << c.Thousand << c.AutoZero;
  }
  // A null field shows nothing, not a zero, even with AutoZero on as in the last case.
  F("AMT")->Clear();
  EXPECT_EQ(F("AMT")->DisplayText(), "");
  EXPECT_EQ(static_cast<xkv::TNumericField*>(F("AMT"))->EditFormat, "##0.##");
  // With -1 for unknown decimals the edit format allows up to seven optional places.
  module->FormatNumericFields("cdsDoc:PRICE", -1, true);
  EXPECT_EQ(static_cast<xkv::TNumericField*>(F("PRICE"))->EditFormat, "##0.#######");
  F("PRICE")->SetAsFloat(2.125);
  EXPECT_EQ(F("PRICE")->DisplayText(), "2.125") << "no currency decimals: the plain text";
  module->cdsDoc->Cancel();
}

TEST_F(NumberTest, TypedNumbersAreRoundedCheckedOrRefused) {
  host.Validator->On("QueryData", [](VariantArgs& a) {
    // Precision 8 and scale 2 leave six integer digits, so AMT runs from -999999.99 to 999999.99.
    // QTY has 4 and 4, which leaves no integer digit, and such a column is not bounded.
    a[4] = VarArrayOf({VarArrayOf({"AMT", 8, 2}), VarArrayOf({"QTY", 4, 4})});
    return Variant(true);
  });
  module->LoadNumberFieldDefs("DOC");
  module->AddDecimalGroup(2, "AMT,QTY");
  module->FormatNumericFields("cdsDoc:AMT,QTY", 2, false);
  module->cdsDoc->Append();
  // The thousands separator is accepted in typed text and the value is rounded to the field's two
  // decimals, 1234.567 to 1234.57. The blank typed further down is stored as 0.
  Type("AMT", "1,234.567");
  EXPECT_DOUBLE_EQ(F("AMT")->AsFloat(), 1234.57);
  Type("AMT", "999999.99");
  EXPECT_DOUBLE_EQ(F("AMT")->AsFloat(), 999999.99);
  Type("AMT", " ");
  EXPECT_DOUBLE_EQ(F("AMT")->AsFloat(), 0);

  // Out of range: the message, and the value stays as it was.
  Type("AMT", "12");
  EXPECT_THROW(Type("AMT", "1000000"), xkv::EAbort);
  EXPECT_THROW(Type("AMT", "-1000000"), xkv::EAbort);
  EXPECT_DOUBLE_EQ(F("AMT")->AsFloat(), 12);
  EXPECT_EQ(Boxes(), (std::vector<AnsiString>{"MessageDlg mtError \"\": AMT 超出上限 999999.99!  [OK*] -> OK",
                                              "MessageDlg mtError \"\": AMT 低于下限 -999999.99!  [OK*] -> OK"}));
  // Text that is no number is refused; a column whose scale is its precision is not bounded.
  EXPECT_THROW(Type("AMT", "12a"), xkv::EConvertError);
  EXPECT_DOUBLE_EQ(F("AMT")->AsFloat(), 12);
  Type("QTY", "123456.5");
  EXPECT_DOUBLE_EQ(F("QTY")->AsFloat(), 123456.5);
  module->cdsDoc->Cancel();

  // With -1 decimals the bound is 999999 without a fraction, so 999999.5 is out of range and gives
  // 0, while 999999 comes back unchanged. This call returns where the typed value raised EAbort.
  EXPECT_DOUBLE_EQ(module->CheckNumberRange("AMT", -1, false, 999999.5), 0);
  EXPECT_DOUBLE_EQ(module->CheckNumberRange("AMT", -1, false, 999999), 999999);
  // A field without a NUMFD entry has no bounds, so its value passes through.
  EXPECT_DOUBLE_EQ(module->CheckNumberRange("OTHER", 2, true, 1e12), 1e12);
}

TEST_F(NumberTest, ACurrencyFieldFormatsTheFieldsThatDependOnIt) {
  Currencies = VarArrayOf({VarArrayOf({"JPY", 0, 0, 2, 0})});
  module->CurrencyFormatSpecs->Add("cdsDocCUR||cdtMoney=cdsDoc:AMT");
  module->CurrencyFormatSpecs->Add("cdsDocCUR||cdtUnitCost=cdsDoc:PRICE");
  module->cdsDoc->Append();
  // The hook is set before the code is entered, because the dependent fields are formatted when
  // the currency field changes. JPY then gives AMT no decimals and PRICE, a unit cost, two.
  module->HookCurrencyField(F("CUR"));
  F("CUR")->SetAsString("JPY");
  EXPECT_TRUE(F("AMT")->OnSetText);
  EXPECT_EQ(static_cast<xkv::TNumericField*>(F("AMT"))->EditFormat, "##0.");
  EXPECT_EQ(static_cast<xkv::TNumericField*>(F("PRICE"))->EditFormat, "##0.##");
  F("AMT")->SetAsFloat(1234.5);
  // The half is rounded away from zero, 1234.5 to 1,235; rounding to even would show 1,234.
  EXPECT_EQ(F("AMT")->DisplayText(), "1,235");
  module->cdsDoc->Cancel();
}

TEST_F(NumberTest, TheUsersDisplaySettingsComeFromTheUserDefinedStore) {
  UserDefine = "<NumberFieldsSetting Enabled=\"True\">  <QuantityFieldAutoZero>False</QuantityFieldAutoZero>"
               "  <QuantityFieldThousand>true</QuantityFieldThousand>  <MoneyFieldAutoZero>1</MoneyFieldAutoZero>"
               "</NumberFieldsSetting>";
  module->LoadNumberDisplaySettings();
  EXPECT_FALSE(module->QuantityFieldAutoZero);
  EXPECT_TRUE(module->QuantityFieldThousand);
  // Text counts as true when it says so in any letter case, as the lower-case true above does; the
  // digit 1 does not.
  EXPECT_FALSE(module->MoneyFieldAutoZero);
  EXPECT_TRUE(module->MoneyFieldThousand) << "missing: True";
  Variant call = host.Counter->CallsOf("GETCOUNTER").back().Args[1];
  EXPECT_EQ(call, VarArrayOf({"DEMO", "U01", "VORN74", "NumberFieldsSetting"}));

  UserDefine = "<NumberFieldsSetting><Quantity";
  module->LoadNumberDisplaySettings();
  EXPECT_FALSE(module->QuantityFieldAutoZero) << "a text that is no XML changes nothing";
  UserDefine = Variant::Null();
  module->LoadNumberDisplaySettings();
  // A missing element reads as True, so a False that is still here shows that a Null answer leaves
  // the settings alone instead of resetting them.
  EXPECT_FALSE(module->MoneyFieldAutoZero);
}

}  // namespace
