// User-defined fields of the single-table form over the demo company's definitions: labels, button
// hints, F2 look-ups and the phrase picker, recomputation when a related field changes (definitions
// that name each other stop), a value a field cannot take, the refresh from the copy links and the
// reading of qualified names.
#if XKV_EDITION >= 9
#include "framework/base/CompUtils.h"
#include "tests/framework/forms/UserFieldForm.h"

namespace udftest {
namespace {

using vorn::homModify;
using vorn::homNormal;
using vorn::homView;

// Number fields are ranked after these twelve text fields, so UDF51, the first of them, has rank
// 13 and its default label is 自定义项13.
constexpr int kTextUserFields = 12;

TEST_F(UserFieldFormTest, UserFieldsAreLabelledFromTheDefinitionsOrByTheirRank) {
  Open(homNormal);
  // The first two labels come from definitions; the other two fields have none and show the
  // general label with their rank.
  const std::pair<const char*, AnsiString> labels[] = {
      {"UDF01", "备用说明"},
      {"UDF02", "存货科目名称"},
      {"UDF03", "自定义项3"},
      // The first number field follows the text fields: its rank, not its number.
      {"UDF51", "自定义项" + xkv::IntToStr(kTextUserFields + 1)},
  };
  for (const auto& [name, label] : labels) {
    SCOPED_TRACE(name);
    EXPECT_EQ(form->Editor(AnsiString("ed") + name)->Caption(), label);
    EXPECT_EQ(form->Field(name)->DisplayLabel(), label);
    EXPECT_FALSE(form->Field(name)->Visible()) << "not a column of the browse grid";
    EXPECT_EQ(form->Editor(AnsiString("ed") + name)->DataSource(), form->Module->dsMain);
  }
  EXPECT_EQ(form->UserFieldCombos[0]->DataField(), "UDF01");
  // A left edge of -1000 keeps the combo out of sight while it stays bound to its field.
  EXPECT_EQ(form->UserFieldCombos[0]->Left(), -1000);
  EXPECT_EQ(form->UserFieldCombos[0]->Caption(), "备用说明");
  // The label column is chosen while the fields are set up, so a change of code page shows only
  // after SetupUserFields has run again.
  form->XkConverter->UICodePage = "437";
  form->SetupUserFields();
  EXPECT_EQ(form->Editor("edUDF01")->Caption(), "Spare note") << "other interfaces take the third column";
}

TEST_F(UserFieldFormTest, ButtonHintsNameTheLookupOrThePhrasePicker) {
  Open(homNormal);
  EXPECT_EQ(form->Editor("edUDF04")->ButtonHint(), "参考科目查询");
  EXPECT_EQ(form->Editor("edUDF04")->Hint(), "[F2]参考科目查询");
  EXPECT_EQ(form->Editor("edUDF05")->Hint(), "[F2]常用语查询") << "source Custom";
  EXPECT_EQ(form->Editor("edUDF01")->Hint(), "[F2]常用语查询") << "no source";
  // The first form is freed before Open creates the next one, as the member holds a single form.
  form->Free();
  Open(homView);
  EXPECT_EQ(form->Editor("edUDF04")->Hint(), "") << "view mode leaves the hints";
}

TEST_F(UserFieldFormTest, F2OnAUserFieldOpensItsLookupOrThePhrasePicker) {
  struct Row {
    const char* Name;
    const char* Editor;
    const char* Choice;  // nullptr: the window is cancelled
    const char* Value;
  };
  // The look-up stores code and name joined by a comma, "1403,原材料", while the phrase picker stores
  // the phrase alone. Both cancelled cases expect the text that was there before.
  const Row rows[] = {
      {"look-up of the source with the inventory account as its condition", "edUDF04", "1403", "1403,原材料"},
      {"phrase picker of a Custom source", "edUDF05", "月末结转", "月末结转"},
      {"phrase picker without a source", "edUDF01", "按单据汇总", "按单据汇总"},
      {"a cancelled picker leaves the field", "edUDF05", nullptr, "保留"},
      {"a cancelled look-up leaves the field", "edUDF04", nullptr, "保留"},
  };
  Open(homModify, "VORMB.MB002 = '5101'");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    vorn::TXkBtnDBEdit* editor = form->Editor(row.Editor);
    // Every case starts from the same known text, so a value left by the previous case cannot pass
    // as the result.
    vorn::AssignFieldText(form->Field(editor->DataField()), "保留", true);
    // With nothing queued the window counts as cancelled, which is how the last two cases are
    // made.
    if (row.Choice) xkv::DialogService().QueueChoice(row.Choice);
    xkv::Word key = xkv::VK_F2;
    form->OpenF2Lookup(key, editor);
    EXPECT_EQ(form->Field(editor->DataField())->AsString(), row.Value);
    // An empty queue proves that a window really opened and used the choice.
    EXPECT_EQ(xkv::DialogService().PendingChoices(), 0u);
  }
  // The last record belongs to the cancelled look-up of UDF04. Its buttons are the rows that were
  // offered, so they reveal the condition even though nothing was chosen.
  const xkv::TDialogRecord& lookup = xkv::DialogService().Records().back();
  EXPECT_EQ(lookup.Text, "ACTMA 66");
  EXPECT_EQ(lookup.Buttons, (std::vector<AnsiString>{"1403"})) << "accounts beginning with MB006's 1403";
}

TEST_F(UserFieldFormTest, ALookupConditionOfMoreThanTenFieldsTakesTheFirstTen) {
  // The definition now names twelve condition fields. The first ten end at MB021, so MB022 and
  // MB048 are dropped, and MB006 keeps its place at the front, where the look-up needs it.
  Execute("UPDATE ADMMT SET MT003 = replace(MT003, '<RefCondID>MB006</RefCondID>', "
          "'<RefCondID>MB006,MB001,MB002,MB003,MB005,MB007,MB012,MB018,MB019,MB021,MB022,MB048</RefCondID>')");
  Open(homModify, "VORMB.MB002 = '5801'");
  xkv::DialogService().QueueChoice("1405");
  xkv::Word key = xkv::VK_F2;
  form->OpenF2Lookup(key, form->Editor("edUDF04"));
  EXPECT_EQ(form->Field("UDF04")->AsString(), "1405,库存商品");
}

TEST_F(UserFieldFormTest, ChangingARelatedFieldRecomputesItsUserFieldsAfterItsOwnHandler) {
  Open(homModify, "VORMB.MB002 = '5101'");
  // Setting the field is enough to start the recomputation: UDF02 looks up the name of the new
  // account.
  form->Field("MB006")->SetAsString("1405");
  EXPECT_EQ(form->Field("UDF02")->AsString(), "库存商品");
  EXPECT_EQ(form->Module->InventoryChanges, 1) << "the field's own handler still runs";
  // MB019 is named by no definition here, so changing it must leave the computed text alone.
  form->Field("MB019")->SetAsString("unrelated");
  EXPECT_EQ(form->Field("UDF02")->AsString(), "库存商品");
  EXPECT_EQ(form->UserFields->Count(), 1) << "the definitions with related fields of the header";
}

TEST_F(UserFieldFormTest, UserFieldsThatNameEachOtherStopAndAChainGoesOn) {
  // UDF06 and UDF07 are each computed from the other, and UDF08 from UDF07. Their suffixes "<" and
  // ">" make every pass visible in the text.
  Execute("INSERT INTO ADMTL (TL001, TL002, TL003, TL005, TL006, TL010, TL011, TL012, TL013) VALUES "
          "('VOR74UDF', '0101', 'VORN74', 'Z01', 'UDF06', 'Y', 6, 'VORMB.UDF07', 'SELECT ?1 || ''<'''), "
          "('VOR74UDF', '0102', 'VORN74', 'Z01', 'UDF07', 'Y', 7, 'VORMB.UDF06', 'SELECT ?1 || ''>'''), "
          "('VOR74UDF', '0103', 'VORN74', 'Z01', 'UDF08', 'Y', 8, 'VORMB.UDF07', 'SELECT ?1 || ''>''')");
  Open(homModify, "VORMB.MB002 = '5101'");
  // Typing "a" gives UDF07 "a>" and then UDF08 "a>>". Going on round the circle would turn UDF06
  // into "a><", and every further pass would lengthen the texts.
  form->Field("UDF06")->SetAsString("a");
  EXPECT_EQ(form->Field("UDF07")->AsString(), "a>");
  EXPECT_EQ(form->Field("UDF06")->AsString(), "a") << "the typed value is not computed over";
  EXPECT_EQ(form->Field("UDF08")->AsString(), "a>>") << "a field that depends on a computed one follows";
}

TEST_F(UserFieldFormTest, AValueAUserFieldCannotTakeIsToldOnceAndTheOthersAreStillComputed) {
  // Both definitions give letters to number fields, and both hang on MB006, so a single change
  // makes two assignments fail.
  Execute("INSERT INTO ADMTL (TL001, TL002, TL003, TL005, TL006, TL010, TL011, TL012, TL013) VALUES "
          "('VOR74UDF', '0101', 'VORN74', 'Z01', 'UDF51', 'Y', 0, 'VORMB.MB006', 'SELECT ''abc'''), "
          "('VOR74UDF', '0102', 'VORN74', 'Z01', 'UDF52', 'Y', 0, 'VORMB.MB006', 'SELECT ''xyz''')");
  Open(homModify, "VORMB.MB002 = '5101'");
  xkv::DialogService().ClearRecords();
  form->Field("MB006")->SetAsString("1405");
  // One box for two failures: it names the first field by its label, and the second stays silent.
  // UDF02 depends on the same change and must still receive its value.
  EXPECT_EQ(TakeBoxes(), (std::vector<AnsiString>{"自定义栏位(自定义项13)赋值错误，可能是类型不匹配！！"}));
  EXPECT_EQ(form->Field("UDF02")->AsString(), "库存商品");
}

TEST_F(UserFieldFormTest, TheCopyLinksGiveTheValuesOfNamesTheFormLacks) {
  Open(homModify, "VORMB.MB002 = '5801'");
  // The account is handed over in the array under copy link F01, so the name belongs to 1403,
  // whatever the form itself can supply.
  form->RefreshUserFieldValues("VORN74", "F01", form->Module->cdsMain, VarArrayOf({"1403"}));
  EXPECT_EQ(form->Field("UDF02")->AsString(), "原材料");
}

TEST_F(UserFieldFormTest, AQualifiedNameNamesTheFieldBetweenTheFirstAndSecondDot) {
  Open(homNormal);
  // The part between the first two dots is the field name, so "VORMB.MB006.X" finds MB006, but
  // "other.VORMB.MB006" looks for a field VORMB and finds none. A name without a dot is not
  // qualified and is refused, even though MB006 exists.
  const std::pair<const char*, const char*> names[] = {
      {"VORMB.MB006", "MB006"}, {"VORMB.MB006.", "MB006"}, {"VORMB.MB006.X", "MB006"},
      {"VORMC.MC004", nullptr}, {"other.VORMB.MB006", nullptr}, {"VORMB.", nullptr},
      {"MB006", nullptr},       {"VORMB.NOSUCH", nullptr},
  };
  for (const auto& [name, field] : names) {
    SCOPED_TRACE(name);
    xkv::TField* found = form->FieldOfQualifiedName(name);
    // A missing field is shown as "nil" on both sides, so the comparison never reads through a
    // null pointer.
    EXPECT_EQ(found ? found->FieldName() : AnsiString("nil"), field ? field : "nil");
  }
}

}  // namespace
}  // namespace udftest
#endif
