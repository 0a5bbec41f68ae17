// The field text handlers for the five date kinds, times, durations and percentages, the code
// completion through the look-up window, and the checks against the validator in modes E, W and N.
#include <gtest/gtest.h>

#include "TestModule.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/SysUtils.h"

using namespace fakes;
using xkv::TField;
using xkv::VarArrayOf;

namespace {

// Each test drives the field handlers of a module against one unsaved row of an in-memory dataset,
// with the outside services replaced by fakes. SetUp builds a form, the brokers bound to the fake
// host, the module and then the dataset, in that order. Most tests call a handler directly with a
// field, while others hang it on the field's OnValidate so that an ordinary assignment runs it.
// Results are read back from the field, from the recorded message boxes or from the arguments the
// fakes received. Date kind, separator and field values persist within a test, so later steps
// often build on earlier ones.
class FieldsTest : public HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    form = xkv::New<TOwnerForm>(xkv::Application());
    brokers = xkv::New<vorn::TBrokers>(form);
    brokers->Manager = host.ManagerV();
    brokers->DatabaseName = "DEMO";
    // A fatal assertion here ends SetUp and keeps the test body from running with a null module or
    // dataset.
    ASSERT_TRUE(brokers->BindServices());
    module = xkv::New<TTestModule>(form);
    module->Brokers = brokers;
    ds = xkv::New<xkv::TClientDataSet>(module);
    const std::pair<const char*, xkv::TFieldType> defs[] = {
        {"D", xkv::ftString}, {"DT", xkv::ftDate},  {"MD", xkv::ftString},  {"YM", xkv::ftString},
        {"Y", xkv::ftString}, {"T", xkv::ftString}, {"SEC", xkv::ftInteger}, {"DAY", xkv::ftString},
        {"PCT", xkv::ftFloat}, {"CODE", xkv::ftString}, {"NAME", xkv::ftString}, {"KIND", xkv::ftString},
    };
    // Only string fields get a length. Twenty characters is enough for the longest stored text
    // here, the 17-digit date and time stamp.
    for (const auto& [name, type] : defs) ds->FieldDefs().Add(name, type, type == xkv::ftString ? 20 : 0);
    ds->CreateDataSet();
    // The row stays in insert state so that fields can be assigned. It also matters to
    // CheckNotExists, which checks nothing once the row is posted.
    ds->Append();
    // A label that differs from the field name lets the message tests prove that boxes carry the
    // label: CODE appears as CODE名.
    for (TField* f : ds->FieldList()) f->SetDisplayLabel(f->FieldName() + "名");
  }
  TField* F(const char* name) { return ds->FieldByName(name); }
  // Kind and separator of the module.
  void Kind(int kind, const AnsiString& sep = "/") {
    // Both settings last until the next call, and leaving out the separator puts the slash back.
    module->DateFormatCode = kind;
    module->DateSeparator = sep;
  }
  // Needs at least one recorded box, since it takes the last element without testing for an empty
  // list.
  const xkv::TDialogRecord& LastBox() const { return xkv::DialogService().Records().back(); }
  // The field's shown text through its handler.
  using GetText = void (vorn::TdmRadical::*)(TField*, AnsiString&, bool);
  AnsiString Shown(GetText handler, TField* f) {
    // The marker exposes a handler that returns without writing: an expected empty text would then
    // fail as "unset".
    AnsiString text = "unset";
    (module->*handler)(f, text, true);
    return text;
  }

  FakeHost host;
  TOwnerForm* form = nullptr;
  vorn::TBrokers* brokers = nullptr;
  TTestModule* module = nullptr;
  xkv::TClientDataSet* ds = nullptr;
};

using vorn::TdmRadical;

// ------------------------------------------------------------------ masks

TEST_F(FieldsTest, EditMasksFollowTheDateKind) {
  struct Case {
    int kind;
    const char* date;
    const char* yearMonth;
    const char* year;
  };
  // Kinds 2 and 3 share every mask, because month-first and day-first dates have the same digit
  // groups. Kinds 4 and 5 differ from the rest in the width of the year.
  const Case cases[] = {
      {1, "9999/99/99;1; ", "9999/99;1; ", "9999;1; "}, {2, "99/99/9999;1; ", "99/9999;1; ", "9999;1; "},
      {3, "99/99/9999;1; ", "99/9999;1; ", "9999;1; "}, {4, "99/99/99;1; ", "99/99;1; ", "99;1; "},
      {5, "999/99/99;1; ", "999/99;1; ", "999;1; "},
  };
  for (const Case& c : cases) {
    Kind(c.kind);
    AnsiString mask;
    module->DateFieldEditMask(mask);
    EXPECT_EQ(mask, c.date) << c.kind;
    module->YMFieldEditMask(mask);
    EXPECT_EQ(mask, c.yearMonth) << c.kind;
    module->YearFieldEditMask(mask);
    EXPECT_EQ(mask, c.year) << c.kind;
  }
  // With a dash as separator, the month-day mask must change to 99-99 while the time and duration
  // masks keep their colons.
  Kind(1, "-");
  const std::pair<void (TdmRadical::*)(AnsiString&), const char*> fixed[] = {
      {&TdmRadical::MDFieldEditMask, "99-99;1; "},      {&TdmRadical::TimeFieldEditMask, "99:99;1; "},
      {&TdmRadical::SecondFieldEditMask, "9999:99:99;1; "}, {&TdmRadical::DayFieldEditMask, "99;1; "},
      {&TdmRadical::MonthFieldEditMask, "99;1; "},       {&TdmRadical::PercentFieldEditMask, "###.##%;1; "},
  };
  TdmRadical* dm = module;
  for (const auto& c : fixed) {
    AnsiString mask;
    (dm->*c.first)(mask);
    EXPECT_EQ(mask, c.second);
  }
}

// ------------------------------------------------------------------ dates

TEST_F(FieldsTest, DatesShowAndReadInEveryKind) {
  struct Case {
    int kind;
    const char* stored;
    const char* shown;
  };
  // Kinds 1 to 3 order the same four-digit year differently. Kinds 4 and 5 subtract 1911 from it,
  // so 2024 becomes 113 and 1999 becomes 88. Kind 5 pads that to three digits, giving 088, and
  // kind 4 does not.
  const Case cases[] = {
      {1, "20240229", "2024/02/29"}, {2, "20240229", "02/29/2024"}, {3, "20240229", "29/02/2024"},
      {4, "20240229", "113/02/29"},  {5, "20240229", "113/02/29"},  {4, "19990105", "88/01/05"},
      {5, "19990105", "088/01/05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Kind(c.kind);
    F("D")->SetAsString(c.stored);
    EXPECT_EQ(Shown(&TdmRadical::DateFieldGetText, F("D")), c.shown);
    // Emptying the field first means the value read back can only come from the set handler, not
    // from the assignment above.
    F("D")->SetAsString("");
    module->DateFieldSetText(F("D"), c.shown);
    EXPECT_EQ(F("D")->AsString(), c.stored);
    // The same pair of handlers must also serve a real date field, where the value is a date and
    // not eight digits of text.
    F("DT")->SetAsDateTime(vorn::DateFromYYYYMMDD(c.stored));
    EXPECT_EQ(Shown(&TdmRadical::DateFieldGetText, F("DT")), c.shown);
    F("DT")->Clear();
    module->DateFieldSetText(F("DT"), c.shown);
    EXPECT_EQ(xkv::FormatDateTime("yyyymmdd", F("DT")->AsDateTime()), c.stored);
  }
  Kind(1);
  // Unreadable input clears the field instead of raising an error. D still holds 19990105 from the
  // last case, so the empty result shows that the old value was overwritten. A date field becomes
  // null.
  module->DateFieldSetText(F("D"), "abc");
  EXPECT_EQ(F("D")->AsString(), "");
  module->DateFieldSetText(F("DT"), "abc");
  EXPECT_TRUE(F("DT")->IsNull());
  // Stored text shorter than eight digits cannot be a full date and shows as empty.
  F("D")->SetAsString("2024");
  EXPECT_EQ(Shown(&TdmRadical::DateFieldGetText, F("D")), "");
  F("D")->Clear();
  EXPECT_EQ(Shown(&TdmRadical::DateFieldGetText, F("D")), "");
}

TEST_F(FieldsTest, DateValidationRefusesImpossibleDatesWithMessage000005) {
  // Once attached, the handler runs on each assignment to D, and it refuses a value by showing a
  // box and raising EAbort.
  F("D")->OnValidate = xkv::Bind(module, &TdmRadical::DateFieldValidate);
  F("D")->SetAsString("20240229");
  // The four values fail for different reasons: month 13 with day 32, 29 February in a common
  // year, a date before 1753, and a text that is too short. The first day of 1753 is accepted
  // below, which fixes the lower limit.
  for (const char* bad : {"20241332", "20230229", "17521231", "2024"}) {
    EXPECT_THROW(F("D")->SetAsString(bad), xkv::EAbort) << bad;
    // Box text is the code, a space, the label and a space. This message has no label, so two
    // spaces remain at the end.
    EXPECT_EQ(LastBox().Text, "E000005  ");
    EXPECT_EQ(F("D")->AsString(), "20240229");  // the value is refused
  }
  // Empty text must pass, otherwise a user could not clear a date.
  EXPECT_NO_THROW(F("D")->SetAsString(""));
  EXPECT_NO_THROW(F("D")->SetAsString("17530101"));
}

TEST_F(FieldsTest, AuditStampsShowDateAndTime) {
  const std::pair<int, const char*> cases[] = {
      {1, "2024/01/05 09:30:12:345"}, {3, "05/01/2024 09:30:12:345"}, {5, "113/01/05 09:30:12:345"}};
  for (const auto& [kind, shown] : cases) {
    Kind(kind);
    // The stamp is eight digits of date, then hours, minutes, seconds and three digits of
    // milliseconds: 093012345 reads as 09:30:12:345. Only the date part follows the kind.
    F("D")->SetAsString("20240105093012345");
    EXPECT_EQ(Shown(&TdmRadical::DateTimeFieldGetText, F("D")), shown);
  }
  Kind(1);
  // A stamp without its time part is still shown, with the time filled up with zeros.
  F("D")->SetAsString("20240105");
  EXPECT_EQ(Shown(&TdmRadical::DateTimeFieldGetText, F("D")), "2024/01/05 00:00:00:000");
}

TEST_F(FieldsTest, MonthDaysShowDayFirstOnlyForKindThree) {
  Kind(1);
  F("MD")->SetAsString("0229");
  EXPECT_EQ(Shown(&TdmRadical::MDFieldGetText, F("MD")), "02/29");
  // Single digits are padded on reading, so 2/9 is stored as 0209. The check for kind 3 below
  // shows this same value.
  module->MDFieldSetText(F("MD"), "2/9");
  EXPECT_EQ(F("MD")->AsString(), "0209");
  Kind(3);
  EXPECT_EQ(Shown(&TdmRadical::MDFieldGetText, F("MD")), "09/02");
  // Storage stays month first whatever the kind, so 31/12 typed day first is stored as 1231.
  module->MDFieldSetText(F("MD"), "31/12");
  EXPECT_EQ(F("MD")->AsString(), "1231");
  // This is what an edit mask leaves when nothing is typed: the separator between blanks. It must
  // count as empty.
  module->MDFieldSetText(F("MD"), "  /  ");
  EXPECT_EQ(F("MD")->AsString(), "");

  F("MD")->OnValidate = xkv::Bind(module, &TdmRadical::MDFieldValidate);
  EXPECT_THROW(F("MD")->SetAsString("1332"), xkv::EAbort);
  // A month and day carry no year, so the validator judges 0229 by the current one. The test reads
  // the clock to know which outcome to expect.
  xkv::Word year, month, day;
  xkv::DecodeDate(xkv::Now(), year, month, day);
  if (xkv::IsLeapYear(year)) EXPECT_NO_THROW(F("MD")->SetAsString("0229"));
  else EXPECT_THROW(F("MD")->SetAsString("0229"), xkv::EAbort);
}

TEST_F(FieldsTest, YearMonthsShowAndReadInEveryKind) {
  struct Case {
    int kind;
    const char* sep;
    const char* stored;
    const char* shown;
  };
  // The dash in the second case shows that the separator comes from the module's setting and not
  // from the kind.
  const Case cases[] = {
      {1, "/", "202401", "2024/01"}, {2, "-", "202401", "01-2024"}, {3, "/", "202412", "12/2024"},
      {4, "/", "202401", "113/01"},  {5, "/", "199901", "088/01"},  {4, "/", "199901", "88/01"},
  };
  for (const Case& c : cases) {
    Kind(c.kind, c.sep);
    F("YM")->SetAsString(c.stored);
    EXPECT_EQ(Shown(&TdmRadical::YMFieldGetText, F("YM")), c.shown);
    module->YMFieldSetText(F("YM"), c.shown);
    EXPECT_EQ(F("YM")->AsString(), c.stored);
  }
  Kind(2, "-");
  module->YMFieldSetText(F("YM"), "1-2024");
  EXPECT_EQ(F("YM")->AsString(), "202401");
  // The conversion returns empty text for everything it cannot use: blanks, a year that is not a
  // number, month zero, and a kind outside the five.
  EXPECT_EQ(vorn::YearMonthToStorage("  ", 1, "/"), "");
  EXPECT_EQ(vorn::YearMonthToStorage("x/01", 1, "/"), "");
  EXPECT_EQ(vorn::YearMonthToStorage("2024/0", 1, "/"), "");
  EXPECT_EQ(vorn::YearMonthToStorage("2024/01", 7, "/"), "");
  // With year 0000 and a kind outside the five, the handler must still write an empty text.
  F("YM")->SetAsString("000001");
  Kind(0);
  EXPECT_EQ(Shown(&TdmRadical::YMFieldGetText, F("YM")), "");
}

TEST_F(FieldsTest, YearMonthValidationChecksTheYearFirst) {
  F("YM")->OnValidate = xkv::Bind(module, &TdmRadical::YMFieldValidate);
  // The text 1700 has no month at all, yet it gives the year message, which shows that the year is
  // judged first. For 202413 and 202400 the year passes and the month message follows.
  const std::pair<const char*, const char*> bad[] = {
      {"1700", "E200820  "}, {"170001", "E200820  "}, {"202413", "E100002  "}, {"202400", "E100002  "}};
  for (const auto& [text, box] : bad) {
    EXPECT_THROW(F("YM")->SetAsString(text), xkv::EAbort) << text;
    EXPECT_EQ(LastBox().Text, box) << text;
  }
  EXPECT_NO_THROW(F("YM")->SetAsString("175301"));
  // Letters among the digits surface as a conversion error, not as a message box with EAbort, so
  // callers meet two kinds of exception.
  EXPECT_THROW(F("YM")->SetAsString("20x401"), xkv::EConvertError);
}

TEST_F(FieldsTest, YearsShowAndReadInEveryKindAndClearToEmpty) {
  const std::tuple<int, const char*, const char*> cases[] = {
      {1, "2024", "2024"}, {2, "2024", "2024"}, {3, "0999", "0999"}, {4, "2024", "113"}, {5, "1999", "088"}};
  for (const auto& [kind, stored, shown] : cases) {
    Kind(kind);
    F("Y")->SetAsString(stored);
    EXPECT_EQ(Shown(&TdmRadical::YearFieldGetText, F("Y")), shown);
    module->YearFieldSetText(F("Y"), shown);
    EXPECT_EQ(F("Y")->AsString(), stored);
    // Blank input must end as empty text. Unreadable input is treated differently below, where abc
    // is stored as 0000.
    module->YearFieldSetText(F("Y"), "  ");
    EXPECT_EQ(F("Y")->AsString(), "") << kind;
  }
  Kind(1);
  module->YearFieldSetText(F("Y"), "abc");
  EXPECT_EQ(F("Y")->AsString(), "0000");
  // An unknown kind stores empty text. The field held 0000 before, so the handler did replace the
  // value.
  Kind(9);
  module->YearFieldSetText(F("Y"), "2024");
  EXPECT_EQ(F("Y")->AsString(), "");
}

// ------------------------------------------------------------------ times, durations, days, percentages

TEST_F(FieldsTest, TimesAreStoredAsFourDigits) {
  F("T")->SetAsString("0930");
  EXPECT_EQ(Shown(&TdmRadical::TimeFieldGetText, F("T")), "09:30");
  // Each side of the colon is trimmed and padded to two digits on its own, so 9:5 becomes 0905. An
  // unreadable hour counts as zero, and two blank sides give empty text.
  const std::pair<const char*, const char*> typed[] = {{"9:5", "0905"}, {" 23 : 59 ", "2359"}, {"  :  ", ""},
                                                       {"x:15", "0015"}};
  for (const auto& [text, stored] : typed) {
    module->TimeFieldSetText(F("T"), text);
    EXPECT_EQ(F("T")->AsString(), stored) << text;
  }
  F("T")->OnValidate = xkv::Bind(module, &TdmRadical::TimeFieldValidate);
  // Hours end at 23 and minutes at 59. The text 930 fails although it looks like half past nine,
  // because the stored form needs all four digits.
  for (const char* bad : {"2400", "0960", "930"}) {
    EXPECT_THROW(F("T")->SetAsString(bad), xkv::EAbort) << bad;
    EXPECT_EQ(LastBox().Text, "E100187  ");
  }
  // Four characters that are not digits raise the conversion error instead of the box.
  EXPECT_THROW(F("T")->SetAsString("ab12"), xkv::EConvertError);
  EXPECT_NO_THROW(F("T")->SetAsString("2359"));
}

TEST_F(FieldsTest, DurationsAreStoredAsSeconds) {
  // Hours, minutes and seconds add up to seconds: 1:30:5 is 3600 + 1800 + 5 = 5405. The largest
  // entry is 9999 × 3600 + 59 × 60 + 59 = 35999999.
  const std::pair<const char*, int> typed[] = {{"1:30:5", 5405}, {"0", 0}, {"0000:00:00", 0}, {"9999:59:59", 35999999}};
  for (const auto& [text, seconds] : typed) {
    module->SecondFldSetText(F("SEC"), text);
    EXPECT_EQ(F("SEC")->AsInteger(), seconds) << text;
  }
  F("SEC")->SetAsInteger(5405);
  EXPECT_EQ(Shown(&TdmRadical::SecondFldGetText, F("SEC")), "0001:30:05");
  // Refused are 75 minutes, 60 seconds, negative hours and five-digit hours. The set handler
  // raises by itself here, with no OnValidate attached, and does so before it stores anything, so
  // 5405 survives.
  for (const char* bad : {"0001:75:00", "1:00:60", "-1:00:00", "10000:00:00"}) {
    EXPECT_THROW(module->SecondFldSetText(F("SEC"), bad), xkv::EAbort) << bad;
    EXPECT_EQ(LastBox().Text, "E100187  ");
    EXPECT_EQ(F("SEC")->AsInteger(), 5405);
  }
  // This check accepts empty text or the full width with four hour digits. It is stricter than the
  // set handler, which takes 1:30:5, so the two do not accept the same texts.
  EXPECT_TRUE(vorn::IsValidDuration(""));
  EXPECT_TRUE(vorn::IsValidDuration("0012:00:59"));
  EXPECT_FALSE(vorn::IsValidDuration("12:00:59"));
}

TEST_F(FieldsTest, DaysAndMonthsAreTwoDigits) {
  module->DayFieldSetText(F("DAY"), " 5 ");
  EXPECT_EQ(F("DAY")->AsString(), "05");
  // The month handler works on the DAY field because handlers take their field as an argument and
  // do not depend on its name.
  module->MonthFieldSetText(F("DAY"), "");
  EXPECT_EQ(F("DAY")->AsString(), "");
  // Unlike the time handler, which reads a bad hour as zero, this one lets the conversion error
  // through.
  EXPECT_THROW(module->DayFieldSetText(F("DAY"), "x"), xkv::EConvertError);
  F("DAY")->OnValidate = xkv::Bind(module, &TdmRadical::DayFieldValidate);
  EXPECT_NO_THROW(F("DAY")->SetAsString("31"));
  EXPECT_THROW(F("DAY")->SetAsString("32"), xkv::EAbort);
  EXPECT_EQ(LastBox().Text, "E000005  ");
  // Assigning the event replaces the day check, so from here the limits are those of a month, and
  // 00 is refused as well as 13.
  F("DAY")->OnValidate = xkv::Bind(module, &TdmRadical::MonthFieldValidate);
  EXPECT_THROW(F("DAY")->SetAsString("13"), xkv::EAbort);
  EXPECT_EQ(LastBox().Text, "E100002  ");
  EXPECT_THROW(F("DAY")->SetAsString("00"), xkv::EAbort);
}

TEST_F(FieldsTest, PercentagesAreStoredAsFractions) {
  // The percent sign and blanks are dropped and the number is divided by 100, so 12.5 becomes
  // 0.125. The entry "  5.  %" is a partly filled mask and must read as 5. Text without a number
  // gives 0.
  const std::pair<const char*, double> typed[] = {
      {"12.50%", 0.125}, {" 12.5 %", 0.125}, {"  5.  %", 0.05}, {"12%", 0.12}, {"abc", 0}, {"100.00%", 1}};
  for (const auto& [text, value] : typed) {
    module->PercentFieldSetText(F("PCT"), text);
    EXPECT_DOUBLE_EQ(F("PCT")->AsFloat(), value) << text;
  }
  F("PCT")->SetAsFloat(0.125);
  EXPECT_EQ(Shown(&TdmRadical::PercentFieldGetText, F("PCT")), "12.50%");
  // Null shows as empty text, so it can be told apart from a stored zero.
  F("PCT")->Clear();
  EXPECT_EQ(Shown(&TdmRadical::PercentFieldGetText, F("PCT")), "");
}

TEST_F(FieldsTest, NumberFormatsByDecimals) {
  // A positive count gives that many fixed decimals, capped at 11, so 15 yields the same format as
  // 11. Zero means up to seven optional decimals, not none. A negative count leaves the caller's
  // format untouched.
  const std::pair<int, const char*> cases[] = {
      {0, "#,##0.#######"}, {2, "#,##0.00"}, {11, "#,##0.00000000000"}, {15, "#,##0.00000000000"}, {-1, "kept"}};
  for (const auto& [decimals, expected] : cases) {
    AnsiString format = "kept";
    module->NumberFieldDisplayFormat(decimals, format);
    EXPECT_EQ(format, expected) << decimals;
  }
  AnsiString format;
  module->NumberFieldEditFormat(format);
  EXPECT_EQ(format, "##0.#######");
}

// ------------------------------------------------------------------ text conversion

TEST_F(FieldsTest, TextConversionIsHookedOnlyWhereAFieldHasNoHandlerOfItsOwn) {
  // This must be set before the hook call, which fills only empty events. YM therefore keeps its
  // own display handler and gains only the set handler.
  F("YM")->OnGetText = xkv::Bind(module, &TdmRadical::YMFieldGetText);
  module->HookTextConversion();
  EXPECT_TRUE(F("NAME")->OnGetText == xkv::Bind(module, &TdmRadical::DOGetText));
  EXPECT_TRUE(F("NAME")->OnSetText == xkv::Bind(module, &TdmRadical::DOSetText));
  EXPECT_TRUE(F("YM")->OnGetText == xkv::Bind(module, &TdmRadical::YMFieldGetText));
  EXPECT_TRUE(F("YM")->OnSetText == xkv::Bind(module, &TdmRadical::DOSetText));
  // The integer field is passed over, unlike the string fields above.
  EXPECT_FALSE(F("SEC")->OnGetText.Assigned());
  EXPECT_EQ(F("NAME")->DisplayLabel(), "<NAME名>");
  // Braces mark text converted on the way in and angle brackets text converted on the way out. The
  // stored value has only braces, and the display text adds the brackets around them.
  F("NAME")->SetText("typed");
  EXPECT_EQ(F("NAME")->AsString(), "{typed}");
  EXPECT_EQ(F("NAME")->DisplayText(), "<{typed}>");
}

// ------------------------------------------------------------------ code completion

TEST_F(FieldsTest, CodeCompletionOpensTheLookUpUnlessCodesAreTypedWhole) {
  Variant answer = VarArrayOf({VarArrayOf({"6602", "管理费用"})});
  // The answer is captured by reference, so assigning it later in the test changes what the
  // look-up returns.
  host.Pickwin->On("F2GetData", [&](VariantArgs&) { return answer; });
  struct Case {
    const char* mode;
    const char* lookupNo;  // '' when the look-up does not open
    const char* stored;
  };
  // Mode 1 stores the converted typed code without a look-up. Modes empty and 3 open the look-up
  // number passed in, 72, while mode 2 opens 73. The chosen 6602 is stored without braces, so it
  // does not go through the conversion again.
  const Case cases[] = {{"1", "", "{66}"}, {"", "72", "6602"}, {"2", "73", "6602"}, {"3", "72", "6602"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    brokers->SetSysInfoValue("SYS056", c.mode);
    // The fake keeps calls from earlier cases, so each case compares with the count taken just
    // before.
    size_t before = host.Pickwin->CallsOf("F2GetData").size();
    module->CostFieldSetText(F("CODE"), "66", "ACTMA", "72", VarArrayOf({"66"}));
    EXPECT_EQ(F("CODE")->AsString(), c.stored);
    auto calls = host.Pickwin->CallsOf("F2GetData");
    // A fatal assertion is needed because the code below takes the last call, which must exist and
    // belong to this case.
    ASSERT_EQ(calls.size(), before + (*c.lookupNo ? 1 : 0));
    if (!*c.lookupNo) continue;
    Variant params = calls.back().Args[0];
    EXPECT_EQ(params[0], Variant("ACTMA"));
    EXPECT_EQ(params[1], Variant(c.lookupNo));
    EXPECT_EQ(params[2], VarArrayOf({"{66}"}));
    EXPECT_EQ(params[4], Variant(""));
    EXPECT_EQ(params[9], Variant(true));
  }
  // The loop ended in mode 3. The empty mode is set again so that the look-up opens.
  brokers->SetSysInfoValue("SYS056", "");
  answer = Variant();  // nothing chosen: the typed code stays
  module->CostFieldSetText(F("CODE"), "14");
  EXPECT_EQ(F("CODE")->AsString(), "{14}");
  Variant params = host.Pickwin->LastCall().Args[0];
  EXPECT_EQ(params[0], Variant("ACTMA"));
  // This 66 is the default look-up number, used when the caller passes none. The typed code is 14.
  EXPECT_EQ(params[1], Variant("66"));
  EXPECT_EQ(params[2], VarArrayOf({"{14}"}));
  module->CostFieldSetText(F("CODE"), "");
  EXPECT_EQ(F("CODE")->AsString(), "");
}

TEST_F(FieldsTest, CustomerSupplierAndItemCompletionUseTheirOwnModesAndTables) {
  host.Pickwin->Returns("F2GetData", VarArrayOf({VarArrayOf({"C001"})}));
  brokers->SetSysInfoValue("SYS054", "2");
  module->CustomerFieldSetText(F("CODE"), "C0");
  EXPECT_EQ(F("CODE")->AsString(), "C001");
  Variant params = host.Pickwin->LastCall().Args[0];
  EXPECT_EQ(params[0], Variant("COPMA"));
  EXPECT_EQ(params[1], Variant("62"));

  brokers->SetSysInfoValue("SYS055", "3");
  // The look-up number 05 given by the caller is used in place of a default, as with the cost code
  // in mode 3.
  module->ProviderFieldSetText(F("CODE"), "P", "05");
  params = host.Pickwin->LastCall().Args[0];
  EXPECT_EQ(params[0], Variant("PURMA"));
  EXPECT_EQ(params[1], Variant("05"));

  size_t calls = host.Pickwin->CallCount();
  module->BarCodeFieldSetText(F("CODE"), "ITEM-1");  // SYS053 not set: the typed code is kept
  EXPECT_EQ(F("CODE")->AsString(), "{ITEM-1}");
  EXPECT_EQ(host.Pickwin->CallCount(), calls);
  // Items stay as typed until this value is set, whereas an empty SYS056 opens the look-up for
  // cost codes.
  brokers->SetSysInfoValue("SYS053", "2");
  module->BarCodeFieldSetText(F("CODE"), "IT");
  params = host.Pickwin->LastCall().Args[0];
  EXPECT_EQ(params[0], Variant("INVMB"));
  EXPECT_EQ(params[1], Variant("64"));

  // The value 2 in this field sends the same handler to another table and look-up number, although
  // SYS053 has not changed.
  module->BarCodeModeField = F("KIND");
  F("KIND")->SetAsString("2");
  module->BarCodeFieldSetText(F("CODE"), "6901234");
  params = host.Pickwin->LastCall().Args[0];
  EXPECT_EQ(params[0], Variant("INVMH"));
  EXPECT_EQ(params[1], Variant("01"));
  EXPECT_EQ(params[2], VarArrayOf({"{6901234}"}));
  EXPECT_EQ(F("CODE")->AsString(), "C001");
}

// ------------------------------------------------------------------ checks

TEST_F(FieldsTest, CheckFieldReportsByMode) {
  bool found = false;
  host.Validator->On("CheckValue", [&](VariantArgs& a) {
    // The fifth argument is an output: what the validator puts there comes back as the caller's
    // result.
    a[4] = VarArrayOf({"管理部"});
    return Variant(found);
  });
  F("CODE")->SetAsString("D09");
  Variant result;
  // An unassigned value means the field's own text is checked, hence D09 in the call. Mode N
  // reports only through the return value.
  EXPECT_FALSE(module->CheckField(F("CODE"), "CMSME", "01", Variant(), result, "N"));
  EXPECT_TRUE(xkv::DialogService().Records().empty());
  EXPECT_EQ(host.Validator->LastCall().Args[3], VarArrayOf({"D09"}));

  EXPECT_THROW(module->CheckField(F("CODE"), "CMSME", "01", "  ", result, "E"), xkv::EAbort);
  EXPECT_EQ(LastBox().Text, "E000001 CODE名 ");

  // The answer has to be queued before the call that opens the box. In mode W, OK continues with
  // false and Cancel raises EAbort, so false does not mean the user was stopped.
  xkv::DialogService().QueueAnswer("OK");
  EXPECT_FALSE(module->CheckField(F("CODE"), "CMSME", "01", "X", result, "W"));
  EXPECT_EQ(LastBox().Text, "W000004 CODE名 ");
  EXPECT_EQ(host.Validator->LastCall().Args[3], VarArrayOf({"X"}));
  xkv::DialogService().QueueAnswer("Cancel");
  EXPECT_THROW(module->CheckField(F("CODE"), "CMSME", "01", Variant(), result, "W"), xkv::EAbort);

  found = true;
  EXPECT_TRUE(module->CheckField(F("CODE"), "CMSME", "01", Variant(), result, "E"));
  EXPECT_EQ(result, VarArrayOf({"管理部"}));
  // An empty code passes even in mode E, and the validator is not asked.
  F("CODE")->SetAsString("");
  size_t calls = host.Validator->CallCount();
  EXPECT_TRUE(module->CheckField(F("CODE"), "CMSME", "01", Variant(), result, "E"));
  EXPECT_EQ(host.Validator->CallCount(), calls);
}

TEST_F(FieldsTest, CheckAndFillCopiesTheFoundValuesOrClearsThem) {
  host.Validator->On("CheckValue", [](VariantArgs& a) {
    a[4] = VarArrayOf({"管理部", "K"});
    // Only D01 is known. The values are filled in for a failed check too, so the test can show
    // that they are then ignored.
    return Variant(a[3][0] == Variant("D01"));
  });
  F("CODE")->SetAsString("D01");
  F("NAME")->SetReadOnly(true);  // name fields shown beside a code are read-only
  // Found values go to the listed fields by position: the first to NAME, the second to KIND. NAME
  // must be filled although it is read-only, and the flag must still be set at the end.
  EXPECT_TRUE(module->CheckAndFill(F("CODE"), "CMSME", "01", "NAME,KIND", "N"));
  EXPECT_EQ(F("NAME")->AsString(), "管理部");
  EXPECT_EQ(F("KIND")->AsString(), "K");
  F("CODE")->SetAsString("D09");
  // The given array replaces the single field value as the key for the validator.
  EXPECT_FALSE(module->CheckAndFillWith(F("CODE"), "CMSME", "01", "NAME", VarArrayOf({"D09", "Y"}), "N"));
  EXPECT_EQ(F("NAME")->AsString(), "管理部");  // a failed check fills nothing
  F("CODE")->SetAsString("");
  // An empty code counts as valid but clears the listed fields, so no name stays beside a code
  // that is gone.
  EXPECT_TRUE(module->CheckAndFill(F("CODE"), "CMSME", "01", "NAME,KIND", "E"));
  EXPECT_EQ(F("NAME")->AsString(), "");
  EXPECT_EQ(F("KIND")->AsString(), "");
  EXPECT_TRUE(F("NAME")->ReadOnly());
}

TEST_F(FieldsTest, CheckQuietCountedCountsTheFoundValues) {
  host.Validator->On("CheckValue", [](VariantArgs& a) {
    a[4] = VarArrayOf({"生产成本", "Y"});
    return Variant(true);
  });
  F("CODE")->SetAsString("5001");
  Variant result;
  EXPECT_TRUE(module->CheckQuietCounted(F("CODE"), "ACTMA", "07", VarArrayOf({"5001", "D02"}), result));
  // The count comes first and the values follow, so two values make an array of three. A failed
  // check gives just the count 0.
  EXPECT_EQ(result, VarArrayOf({2, "生产成本", "Y"}));
  host.Validator->Returns("CheckValue", false);
  EXPECT_FALSE(module->CheckQuietCounted(F("CODE"), "ACTMA", "07", VarArrayOf({"5001", "D09"}), result));
  EXPECT_EQ(result, VarArrayOf({0}));
  EXPECT_TRUE(xkv::DialogService().Records().empty());
}

TEST_F(FieldsTest, CheckNotExistsSendsTheKeyValuesAndAnEmptyOne) {
  bool taken = false;
  // The meaning is reversed here: true from the validator says the key is taken, and the check
  // then fails.
  host.Validator->On("CheckValue", [&](VariantArgs&) { return Variant(taken); });
  F("KIND")->SetAsString("Y4");
  F("CODE")->SetAsString("5101");
  // Key values follow the order of the field list, with one empty value appended. With an empty
  // list, the checked field alone supplies the key.
  EXPECT_TRUE(module->CheckNotExists(F("CODE"), "VORMB", "01", "KIND,CODE", "E"));
  EXPECT_EQ(host.Validator->LastCall().Args[3], VarArrayOf({"Y4", "5101", ""}));
  EXPECT_TRUE(module->CheckNotExists(F("CODE"), "VORMB", "01", "", "E"));
  EXPECT_EQ(host.Validator->LastCall().Args[3], VarArrayOf({"5101", ""}));

  taken = true;
  EXPECT_THROW(module->CheckNotExists(F("CODE"), "VORMB", "01", "KIND,CODE", "E"), xkv::EAbort);
  EXPECT_EQ(LastBox().Text, "E000002 CODE名 ");
  xkv::DialogService().QueueAnswer("OK");
  EXPECT_FALSE(module->CheckNotExists(F("CODE"), "VORMB", "01", "KIND,CODE", "W"));
  EXPECT_EQ(LastBox().Text, "W000005 CODE名 ");
  EXPECT_FALSE(module->CheckNotExists(F("CODE"), "VORMB", "01", "KIND,CODE", "N"));

  ds->Post();  // browsing: nothing is checked
  size_t calls = host.Validator->CallCount();
  // The validator would still answer that the key is taken, so true proves it was not asked.
  EXPECT_TRUE(module->CheckNotExists(F("CODE"), "VORMB", "01", "KIND,CODE", "E"));
  EXPECT_EQ(host.Validator->CallCount(), calls);
}

}  // namespace
