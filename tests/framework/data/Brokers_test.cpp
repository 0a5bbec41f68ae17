// The host service broker against a recording host and the recording dialog service.
#include "framework/data/Brokers.h"

#include <gtest/gtest.h>

#include "HostFakes.h"
#include "framework/services/CodeTables.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"

using namespace fakes;
using vorn::TBrokers;
using xkv::VarArrayOf;

namespace {

using Names = std::vector<AnsiString>;

// Runs the broker against a scripted host. Tests set what the manager, validator, counter and
// look-up window answer, call the broker, then compare the recorded arguments, the result and the
// recorded dialogs. SetUp supplies the manager and the identity values but binds no service, so a
// test can first check the unbound behaviour and then call BindAll. The owner form is part of the
// input: its code page and UI mode decide the language of the texts, and its F2 mode whether the
// look-up window opens.
class BrokersTest : public HostTest {
protected:
  void SetUp() override {
    HostTest::SetUp();
    form = xkv::New<TOwnerForm>(xkv::Application());
    form->SetCaption("分录设置");
    brokers = xkv::New<TBrokers>(form);
    brokers->Manager = host.ManagerV();
    brokers->UserID = "U01";
    brokers->CompanyID = "DEMO";
    brokers->DatabaseName = "DEMODB";
    brokers->ProgramID = "VORN74";
  }
  // One test switches the system code page to 950; without this the tests that run later would
  // inherit it.
  void TearDown() override {
    xkv::SetACP(acp);
    HostTest::TearDown();
  }
  // A failed ASSERT leaves only this helper, so the calling test would go on with services
  // missing.
  void BindAll() { ASSERT_TRUE(brokers->BindServices()); }
  // Needs at least one recorded dialog, as back() on an empty list is undefined.
  const xkv::TDialogRecord& LastBox() const { return xkv::DialogService().Records().back(); }

  FakeHost host;
  TOwnerForm* form = nullptr;
  TBrokers* brokers = nullptr;
  // Read while the fixture is constructed, before SetUp or a test can change it.
  xkv::UINT acp = xkv::GetACP();
};

// ------------------------------------------------------------------ messages

TEST_F(BrokersTest, ShowMsgChoosesDialogTypeButtonsAndDefaultByTypeLetter) {
  struct Case {
    const char* type;
    xkv::TMsgDlgBtn defaultButton;
    xkv::TMsgDlgType dlgType;
    Names buttons;     // in tab order
    const char* def;   // the button Enter presses
  };
  // The requested default moves to the front of the tab order: "C" with mbCancel gives Cancel, OK,
  // and "D" with mbNo gives No, Yes, Cancel. When the type has no such button, as with "D" and
  // mbOK, the order stays and the first button is the default.
  const Case cases[] = {
      {"T", xkv::mbOK, xkv::mtError, {"Yes", "No", "Cancel", "YesToAll"}, "Yes"},
      {"C", xkv::mbOK, xkv::mtWarning, {"OK", "Cancel"}, "OK"},
      {"C", xkv::mbCancel, xkv::mtWarning, {"Cancel", "OK"}, "Cancel"},
      {"D", xkv::mbOK, xkv::mtWarning, {"Yes", "No", "Cancel"}, "Yes"},  // no button is named OK
      {"D", xkv::mbNo, xkv::mtWarning, {"No", "Yes", "Cancel"}, "No"},
      {"E", xkv::mbOK, xkv::mtError, {"OK"}, "OK"},
      {"I", xkv::mbOK, xkv::mtInformation, {"OK"}, "OK"},
      {"Q", xkv::mbOK, xkv::mtConfirmation, {"OK", "Cancel"}, "OK"},
      {"W", xkv::mbOK, xkv::mtWarning, {"OK", "Cancel"}, "OK"},
      {"X", xkv::mbOK, xkv::mtCustom, {"OK"}, "OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " default " + std::to_string(c.defaultButton));
    brokers->ShowMsg(c.type, "000001", {""}, false, c.defaultButton);
    const xkv::TDialogRecord& box = LastBox();
    EXPECT_EQ(box.Type, c.dlgType);
    EXPECT_EQ(box.Buttons, c.buttons);
    EXPECT_EQ(box.DefaultButton, c.def);
    EXPECT_EQ(box.Caption, "分录设置");
    EXPECT_EQ(box.FontName, "SimSun");
    EXPECT_EQ(box.FontCharset, 134);
  }
  // One hook call for each of the ten boxes.
  EXPECT_EQ(form->AfterMessages, 10);
}

TEST_F(BrokersTest, ShowMsgFormatsTheHostTextAndGivesButtonsChineseCaptions) {
  host.Messages["E 000001"] = "%s 输入的值不存在!";
  EXPECT_EQ(brokers->ShowMsg("E", "000001", {"单别"}), xkv::mrOk);
  // The host's text is the format string. One blank is added after it, which explains the trailing
  // blank in this and later expectations.
  EXPECT_EQ(LastBox().Text, "单别 输入的值不存在! ");
  EXPECT_EQ(host.Manager->CallsOf("GetMessage").back().Args, (VariantArgs{"E", "000001"}));

  // Integers and strings can be mixed in the arguments.
  brokers->ShowMsg("Q", "000002", {3, "x"});
  EXPECT_EQ(LastBox().ButtonCaptions, (Names{"确定", "取消"}));

  // On code page 437 the buttons keep their English captions.
  form->UICodePage = "437";
  brokers->ShowMsg("Q", "000002", {""});
  EXPECT_EQ(LastBox().ButtonCaptions, (Names{"OK", "Cancel"}));
}

TEST_F(BrokersTest, ShowMsgTypeTFetchesTheErrorTextAndAsksToContinue) {
  host.Messages["E 000045"] = "单身资料有误!";
  // Answers are queued before the call, since ShowMsg returns only after the box has been
  // answered.
  xkv::DialogService().QueueAnswer("YesToAll");
  EXPECT_EQ(brokers->ShowMsg("T", "000045", {}), xkv::mrYesToAll);
  // The host is asked for the text under "E"; "T" decides just the buttons and the added question.
  EXPECT_EQ(host.Manager->CallsOf("GetMessage").back().Args[0], Variant("E"));
  EXPECT_EQ(LastBox().Text, "单身资料有误! \r\n是否继续?");
}

TEST_F(BrokersTest, WarningWithAbortOnCancelAbortsBeforeTheHookAndReturnsCancelOtherwise) {
  xkv::DialogService().QueueAnswer("Cancel");
  EXPECT_EQ(brokers->ShowMsg("W", "000004", {""}, false), xkv::mrCancel);
  EXPECT_EQ(form->AfterMessages, 1);

  xkv::DialogService().QueueAnswer("Cancel");
  EXPECT_THROW(brokers->ShowMsg("W", "000004", {""}, true), xkv::EAbort);
  // Still 1: the exception leaves ShowMsg before the hook is reached, while the plain Cancel above
  // did reach it.
  EXPECT_EQ(form->AfterMessages, 1);

  xkv::DialogService().QueueAnswer("OK");
  EXPECT_EQ(brokers->ShowMsg("W", "000004", {""}, true), xkv::mrOk);
  EXPECT_EQ(form->AfterMessages, 2);

  // Cancel on other types never aborts.
  xkv::DialogService().QueueAnswer("Cancel");
  EXPECT_EQ(brokers->ShowMsg("C", "000001", {""}, true), xkv::mrCancel);
}

TEST_F(BrokersTest, AHostTextThatTheArgumentsDoNotFitIsStillShownWithThem) {
  // The percent sign followed by a Chinese character is no valid format, so formatting fails. The
  // raw text is then shown with the argument appended, which keeps the document number readable.
  host.Messages["I 000090"] = "已完成50%以上, 单号 %s";
  EXPECT_NO_THROW(brokers->ShowMsg("I", "000090", {"A001"}));
  EXPECT_EQ(LastBox().Text, "已完成50%以上, 单号 %s  A001");
  // Here the format is valid but has two places for one argument; it ends in the same fallback.
  host.Messages["E 000091"] = "%s 超出上限 %s!";
  EXPECT_NO_THROW(brokers->ShowMsg("E", "000091", {"数量"}));
  EXPECT_EQ(LastBox().Text, "%s 超出上限 %s!  数量");
}

TEST_F(BrokersTest, ShowMsgConvertsByTheUIModeAndPadsForBig5) {
  // The conversions between the two Chinese encodings below use this table; it is released at the
  // end of the test.
  vorn::LoadLanguageTableFile(std::string(XKV_BINARY_DIR) + "/Language");
  host.Messages["E 000001"] = "%s 输入的值不存在!";
  form->UIMode = 2;
  form->UICodePage = "950";
  brokers->ShowMsg("T", "000001", {"X"});
  AnsiString big5 = vorn::GBToBig5Text("%s 输入的值不存在!");
  // Proves that the table really converts. Without it the comparisons below would also hold if no
  // text were converted at all.
  ASSERT_NE(big5, "%s 输入的值不存在!");
  // The host text gets its usual blank and four more, the question six. The padding is added
  // before the arguments are put in, so it belongs to the format string.
  EXPECT_EQ(LastBox().Text,
            xkv::Format(big5 + "     ", {"X"}) + "\r\n" + vorn::GBToBig5Text("是否继续?") + "      ");
  EXPECT_EQ(LastBox().FontCharset, 136);
  EXPECT_EQ(LastBox().ButtonCaptions[0], vorn::GBToBig5Text("是(&Y)"));

  form->UIMode = 1;
  form->UICodePage = "936";
  // The opposite direction: the host text is now Big5 and mode 1 has to bring it back to the
  // simplified original.
  host.Messages["E 000002"] = big5;
  brokers->ShowMsg("E", "000002", {"X"});
  EXPECT_EQ(LastBox().Text, "X 输入的值不存在! " + AnsiString("      "));
  EXPECT_EQ(LastBox().FontCharset, 134);

  // Mode 0 on a code-page-950 system: four and six blanks, no conversion.
  form->UIMode = 0;
  form->SystemCodePage = "950";
  // Mode 0 takes its padding from the system side, so both the form's system code page and the
  // process code page are set to 950. TearDown restores the latter.
  xkv::SetACP(950);
  brokers->ShowMsg("E", "000003", {"X"});
  EXPECT_EQ(LastBox().Text, "E000003 X     " + AnsiString("      "));
  vorn::ReleaseLanguageTable();
}

TEST_F(BrokersTest, WithoutAManagerTheTextIsEmptyAndTheBoxStillShows) {
  brokers->Manager = Variant();
  // Not empty beforehand, so the check shows that the call clears the text instead of leaving it
  // alone.
  AnsiString text = "x";
  brokers->GetMessageText("E", "000001", text);
  EXPECT_EQ(text, "");
  brokers->ShowMsg("E", "000001", {""});
  // The usual blank after an empty text.
  EXPECT_EQ(LastBox().Text, " ");
}

// ------------------------------------------------------------------ identity, lists, binding

TEST_F(BrokersTest, GetMaxRecordIsThePacketSizeFromOneToForty) {
  // Values from 1 to 40 are taken as they are, with blanks around them ignored. Larger ones are
  // cut to 40. Zero, negative or unreadable values also give 40, not the lower limit.
  const std::pair<const char*, xkv::Integer> cases[] = {
      {"100", 40}, {"40", 40}, {"25", 25}, {"1", 1}, {" 12 ", 12}, {"abc", 40}, {"0", 40}, {"-1", 40}, {"", 40},
  };
  for (const auto& [text, expected] : cases) {
    brokers->ServerParams->SetText(AnsiString("MAX_RECORD=") + text);
    EXPECT_EQ(brokers->GetMaxRecord(), expected) << text;
  }
  // A missing entry counts like an unreadable one.
  brokers->ServerParams->Clear();
  EXPECT_EQ(brokers->GetMaxRecord(), 40);
}

TEST_F(BrokersTest, SysInfoValuesMatchWithoutCaseAndEmptyNamesAreIgnored) {
  brokers->SetSysInfoValue("SYS003", "RMB");
  brokers->SetSysInfoValue("", "lost");
  AnsiString value;
  brokers->GetSysInfoValue("sys003", value);
  EXPECT_EQ(value, "RMB");
  // The variable still holds "RMB" from the call before, so an unknown name has to empty it.
  brokers->GetSysInfoValue("SYS999", value);
  EXPECT_EQ(value, "");
  // The entry with the empty name was not stored.
  EXPECT_EQ(brokers->SysInfo->Count(), 1);
}

TEST_F(BrokersTest, BindServicesFetchesTheMaskedServicesAndTheProgramInformation) {
  // The validator returns its data through the fifth argument and its success as the result, so
  // the script has to fill both.
  host.Validator->On("CheckValue", [](VariantArgs& a) {
    a[4] = VarArrayOf({"分录设置作业", "VORR74", "My.Txn", "VORX01", "", "签核5§", "签核6", "Y", "E",
                       "Journal-Entry Settings"});
    // True for this one table and query number only, so the name checks below also prove that the
    // broker asked for the right query.
    return Variant(a[0] == Variant("ADMMB") && a[1] == Variant("06"));
  });
  // Two of the three services are asked for; the look-up window is left out and must stay unbound.
  brokers->ServiceMask = 2 | 8;
  ASSERT_TRUE(brokers->BindServices());
  EXPECT_TRUE(vorn::IsBound(brokers->Validator));
  EXPECT_FALSE(vorn::IsBound(brokers->LookupWindow));
  EXPECT_TRUE(vorn::IsBound(brokers->Counter));
  EXPECT_EQ(host.Validator->LastCall().Args[3], VarArrayOf({"VORN74", "DEMODB"}));
  EXPECT_EQ(brokers->ProgramName, "分录设置作业");
  EXPECT_EQ(brokers->PrintProgramID, "VORR74");
  AnsiString txn;
  brokers->GetTxnServerSetting(txn);
  // Elements 2 and 3 of the answer, joined by a semicolon.
  EXPECT_EQ(txn, "My.Txn;VORX01");
  EXPECT_EQ(brokers->ProgramInfo5, "签核5§");
  EXPECT_EQ(brokers->ProgramInfo6, "签核6");
  // The flag comes from the "Y" in element 7, the kind from the "E" in element 8.
  EXPECT_TRUE(brokers->ProgramFlag);
  EXPECT_EQ(brokers->ProgramKind, 2);

  form->UICodePage = "437";
  brokers->LoadProgramInfo();
  // On code page 437 the name is taken from the last element of the answer instead of the first.
  EXPECT_EQ(brokers->ProgramName, "Journal-Entry Settings");

  // The refused query empties the name, so a stale title is not shown for a program that was not
  // found.
  host.Validator->Returns("CheckValue", false);
  brokers->LoadProgramInfo();
  EXPECT_EQ(brokers->ProgramName, "");
  EXPECT_EQ(brokers->PrintProgramID, "VORR74");  // the other fields keep their values
}

TEST_F(BrokersTest, BindServicesFailureBeepsThreeTimesAndKeepsWhatWasFetched) {
  // Fails on the second of three services. The validator, fetched before it, stays bound; the
  // counter, which comes after it, is no longer fetched.
  host.Manager->Raises("Com_Pickwin");
  EXPECT_FALSE(brokers->BindServices());
  EXPECT_EQ(xkv::DialogService().Beeps(), 3);
  EXPECT_TRUE(vorn::IsBound(brokers->Validator));
  EXPECT_FALSE(vorn::IsBound(brokers->Counter));

  brokers->Manager = Variant();
  EXPECT_FALSE(brokers->BindServices());
  // Still three: without a manager the call fails at once and adds no beeps.
  EXPECT_EQ(xkv::DialogService().Beeps(), 3);
}

TEST_F(BrokersTest, LoadSysInfoReadsTheNameValueColumnsOfTheCounterAnswer) {
  EXPECT_FALSE(brokers->LoadSysInfo());  // nothing bound yet
  BindAll();
  // The first dimension chooses name or value, the second the row: here two columns by three rows.
  Variant info = xkv::VarArrayCreate({{0, 1}, {0, 2}});
  const char* pairs[3][2] = {{"SYS001", "4"}, {"SYS002", "-"}, {"sys068", "3"}};
  for (int i = 0; i < 3; ++i) {
    info.At({0, i}) = pairs[i][0];
    info.At({1, i}) = pairs[i][1];
  }
  host.Counter->On("GetSysInfo", [&](VariantArgs& a) {
    EXPECT_EQ(a[0], Variant("DEMO"));
    return info;
  });
  ASSERT_TRUE(brokers->LoadSysInfo());
  AnsiString v;
  // Stored as "sys068" and found in capitals, since names match without regard to case.
  brokers->GetSysInfoValue("SYS068", v);
  EXPECT_EQ(v, "3");
  brokers->GetSysInfoValue("SYS002", v);
  EXPECT_EQ(v, "-");

  // An answer that is no array counts as failure even though the call itself went through.
  host.Counter->Returns("GetSysInfo", Variant());
  EXPECT_FALSE(brokers->LoadSysInfo());
}

// ------------------------------------------------------------------ validator

TEST_F(BrokersTest, ValidatorCallsCarryProductCodeBaseLimitAndDatabaseAndAnswerTheirResult) {
  BindAll();
  // This setting reaches the validator as a property, not as an argument of the call.
  brokers->ServerParams->SetText("BaseLimited=Y");
  host.Validator->On("QueryData", [](VariantArgs& a) {
    a[4] = VarArrayOf({VarArrayOf({"D01", "管理部"})});
    return Variant(true);
  });
  Variant rows;
  ASSERT_TRUE(brokers->QueryByValidator("CMSME", "01", VarArrayOf({"D0"}), rows));
  EXPECT_EQ(rows[0][1], Variant("管理部"));
  // Properties are set before the query, so a validator can use them while it answers.
  EXPECT_EQ(host.Validator->Props["ProductID"], Variant(7));  // the form's product code
  EXPECT_EQ(host.Validator->Props["BaseLimited"], Variant("Y"));
  const FakeObject::Call& call = host.Validator->LastCall();
  EXPECT_EQ(call.Args[0], Variant("CMSME"));
  EXPECT_EQ(call.Args[1], Variant("01"));
  EXPECT_EQ(call.Args[2], Variant("DEMODB"));
  EXPECT_EQ(call.Args[3], VarArrayOf({"D0"}));

  // An exception inside the service becomes a plain false, so callers have just one kind of
  // failure to handle, the same as for an unbound validator.
  host.Validator->Raises("CheckValue");
  Variant result;
  EXPECT_FALSE(brokers->CheckByValidator("ACTMA", "06", VarArrayOf({"1403"}), result));

  brokers->Validator = Variant();
  EXPECT_FALSE(brokers->CheckByValidator("ACTMA", "06", VarArrayOf({"1403"}), result));
}

TEST_F(BrokersTest, AValidatorThatRefusesTheSettingsIsCalledAllTheSame) {
  auto bare = std::make_shared<FakeObject>();  // no ProductID or BaseLimited property
  bare->Returns("CheckValue", true);
  brokers->Validator = AsVariant(bare);
  Variant result;
  EXPECT_TRUE(brokers->CheckByValidator("ACTMA", "06", VarArrayOf({"1403"}), result));
  // Exactly one call: the refused properties lead neither to a retry nor to giving up.
  EXPECT_EQ(bare->CallsOf("CheckValue").size(), 1u);
}

TEST_F(BrokersTest, FetchMaxSeqNumbersTheLastKeyFieldFromTheOthers) {
  auto* ds = xkv::New<xkv::TClientDataSet>(form);
  ds->FieldDefs().Add("A", xkv::ftString, 4);
  ds->FieldDefs().Add("B", xkv::ftString, 4);
  ds->CreateDataSet();
  ds->Append();
  // B stays empty and the record is not posted; the key values are read from the record being
  // edited.
  ds->FieldByName("A")->SetAsString("Y4");
  AnsiString out;
  brokers->FetchMaxSeq(ds, "VORMB", "A,B", "20240315", out);
  // "unKnow" is the answer for each failure in this test: no validator, a false result and a key
  // field that does not exist.
  EXPECT_EQ(out, "unKnow");  // no validator bound
  BindAll();
  bool answers = true;
  host.Validator->On("QueryMaxSeq", [&](VariantArgs& a) {
    // Written even when the result is false, so the later check shows that the result decides and
    // not the number left in the argument.
    a[6] = "0005";
    return Variant(answers);
  });
  brokers->FetchMaxSeq(ds, "VORMB", "A,B", "20240315", out);
  EXPECT_EQ(out, "0005");
  EXPECT_EQ(host.Validator->LastCall().Args,
            (VariantArgs{"VORMB", "A,B", VarArrayOf({"Y4", ""}), "20240315", "VORN74", "DEMODB", Variant()}));
  brokers->FetchMaxSeq(ds, "VORMB", "A", "20240315", out);
  // A holds "Y4" but is sent empty, because it is now the last key field, the one to be numbered.
  // Fields before it are sent with their values, as in the call above.
  EXPECT_EQ(host.Validator->LastCall().Args[2], VarArrayOf({""}));
  answers = false;
  brokers->FetchMaxSeq(ds, "VORMB", "A,B", "20240315", out);
  EXPECT_EQ(out, "unKnow");
  brokers->FetchMaxSeq(ds, "VORMB", "NOPE,B", "20240315", out);
  EXPECT_EQ(out, "unKnow");
}

// ------------------------------------------------------------------ counter

TEST_F(BrokersTest, CallServerFunctionPassesCompanyAndDatabaseAsOneArray) {
  // Without a counter the answer is an empty Variant, not an exception.
  EXPECT_TRUE(brokers->CallServerFunction("SimpleSql", VarArrayOf({"x"})).IsEmpty());  // not bound
  BindAll();
  // All functions go through this one entry point; the name the caller gave becomes its first
  // argument.
  host.Counter->Returns("GETCOUNTER", 5);
  EXPECT_EQ(brokers->CallServerFunction("GetYQApprove", VarArrayOf({"x"})), Variant(5));
  EXPECT_EQ(host.Counter->LastCall().Args,
            (VariantArgs{"GetYQApprove", VarArrayOf({"x"}), VarArrayOf({"DEMO", "DEMODB"})}));
}

TEST_F(BrokersTest, LookupProgramNameQuotesTheIdAndFallsBackToIt) {
  BindAll();
  host.Counter->On("GETCOUNTER", [](VariantArgs& a) {
    AnsiString sql = a[1][0].ToStr();
    // Bounds 0 to -1 make an array without rows, which is how the counter says that nothing was
    // found. The broker then answers with the id itself.
    if (sql.find("'INVI05'") == AnsiString::npos) return Variant(xkv::VarArrayCreate({{0, -1}}));
    return VarArrayOf({VarArrayOf({"品号信息", "Items", "品號信息", "INVI05C"})});
  });
  AnsiString name;
  brokers->LookupProgramName("INVI05", name);
  EXPECT_EQ(name, "品号信息");
  // Code page 437 picks the second column of the same row.
  form->UICodePage = "437";
  brokers->LookupProgramName("INVI05", name);
  EXPECT_EQ(name, "Items");
  brokers->LookupProgramName("X'Y", name);
  EXPECT_EQ(name, "X'Y");
  // The quote in X'Y is doubled, so the id stays one SQL literal: 'X''Y'.
  EXPECT_EQ(host.Counter->LastCall().Args[1],
            VarArrayOf({"SELECT MB002,MB011,MB012,MB013 FROM ADMMB WHERE MB001='X''Y'", "MB002,MB011,MB012,MB013",
                        "DEMODB", "N"}));
}

// ------------------------------------------------------------------ look-up window

TEST_F(BrokersTest, F2LookupSendsTheNineteenParameters) {
  BindAll();
  brokers->ServerParams->SetText("BaseLimited=Y");
  form->Rights = xkv::Int64(1) << 35;  // field group B only
  Variant chosen = VarArrayOf({VarArrayOf({"1403", "原材料"})});
  host.Pickwin->Returns("F2GetData", chosen);
  Variant result;
  brokers->F2Lookup("ACTMA", "72", VarArrayOf({"14"}), "14", false, true, 0, "UDF01", "MA001", "MA002", result);
  EXPECT_EQ(result, chosen);
  const Variant params = host.Pickwin->LastCall().Args[0];
  // The highest index is 18, which makes nineteen elements. Asserted because the loop reads them
  // all.
  ASSERT_EQ(params.HighBound(1), 18);
  // The window relies on positions, so the order matters more than the names. It differs from that
  // of F2Lookup's own arguments: the flag comes before the text "14" here.
  const Variant expected[] = {"ACTMA",
                              "72",
                              VarArrayOf({"14"}),
                              false,
                              "14",
                              "DEMO",
                              "DEMODB",
                              static_cast<xkv::Integer>(form->Handle()),
                              1,
                              true,
                              9,  // the host's ProductID
                              "UDF01",
                              "MA001",
                              "MA002",
                              "Y",
                              true,
                              false,
                              host.ManagerV(),
                              "U01"};
  // Either comparison may succeed: some elements match by value though their Variant types differ,
  // and others need the comparison of type and content.
  for (int i = 0; i <= 18; ++i) EXPECT_TRUE(params[i].Identical(expected[i]) || params[i] == expected[i]) << i;

  brokers->F2Lookup("COPMA", "61", VarArrayOf({"C"}), "", true, false, 4711, "", "", "", result);
  const Variant again = host.Pickwin->LastCall().Args[0];
  EXPECT_EQ(again[3], Variant(true));
  // A handle given by the caller is passed on; with 0, as in the first call, the form's own handle
  // is sent.
  EXPECT_EQ(again[7], Variant(4711));
  EXPECT_EQ(again[9], Variant(false));

  // A host that cannot tell its product number does not stop the look-up; 3 is sent in its place.
  host.Manager->Raises("ProductID");
  brokers->F2Lookup("COPMA", "61", VarArrayOf({"C"}), "", false, false, 0, "", "", "", result);
  EXPECT_EQ(host.Pickwin->LastCall().Args[0][10], Variant(3));

  brokers->LookupWindow = Variant();
  brokers->F2Lookup("COPMA", "61", VarArrayOf({"C"}), "", false, false, 0, "", "", "", result);
  // The result still held the rows chosen before, so the missing window has to clear it.
  EXPECT_TRUE(result.IsEmpty());
}

#if XKV_EDITION >= 9
TEST_F(BrokersTest, F2LookupCollectsOrAppliesInsteadOfOpeningByTheFormsMode) {
  BindAll();
  brokers->ServerParams->SetText("BaseLimited=N");
  form->F2Mode = vorn::f2mCollect;
  // A marker that shows whether collecting writes to the result; it must come through unchanged.
  Variant result("untouched");
  brokers->F2Lookup("ACTMA", "72", VarArrayOf({"14"}), "14", false, true, 0, "", "MA001", "MA002", result);
  EXPECT_EQ(result, Variant("untouched"));
  EXPECT_TRUE(host.Pickwin->CallsOf("F2GetData").empty());
  // With an empty field name the two names after it are dropped as well: "MA001" and "MA002" were
  // passed but arrive as empty text. The call below gives "UDF01", and then they are kept.
  EXPECT_EQ(form->F2Params,
            VarArrayOf({"ACTMA", "72", VarArrayOf({"14"}), 1, "14", "DEMODB", 9, "", "", "", "N", "", "", "9"}));
  brokers->F2Lookup("ACTMA", "72", Variant(), "", false, false, 0, "UDF01", "MA001", "MA002", result);
  EXPECT_EQ(form->F2Params[7], Variant("UDF01"));
  EXPECT_EQ(form->F2Params[9], Variant("MA002"));

  // Now the result comes from the form's stored rows, and again no window is opened.
  form->F2Mode = vorn::f2mApply;
  form->F2Result = VarArrayOf({VarArrayOf({"6602"})});
  brokers->F2Lookup("ACTMA", "72", Variant(), "", false, false, 0, "", "", "", result);
  EXPECT_EQ(result, form->F2Result);
  EXPECT_TRUE(host.Pickwin->CallsOf("F2GetData").empty());
}
#endif

TEST_F(BrokersTest, PickersAnswerEmptyWithoutTheServiceAndPassTheirArguments) {
  EXPECT_EQ(brokers->PickDay(true, "20240229"), "");
  EXPECT_EQ(brokers->PickPhrase("abc"), "");
  // Holds old content so that the check below proves it is cleared when there is no service.
  Variant chars("old");
  brokers->PickCharacter(2, false, "", "", 0, chars);
  EXPECT_TRUE(chars.IsEmpty());

  BindAll();
  host.Pickwin->Returns("ShowInputDay", "1130301");
  EXPECT_EQ(brokers->PickDay(true, "20240229"), "1130301");
  EXPECT_EQ(host.Pickwin->LastCall().Args[0], VarArrayOf({true, "20240229", "DEMODB"}));

  // The phrase is written in both cases, but the result is 0 for U01 and -1 for others. The empty
  // answer for U02 therefore shows that the result is checked before the phrase is used.
  host.Pickwin->On("GetPhrase2", [](VariantArgs& a) {
    a[3] = "常用语";
    return Variant(a[0] == Variant("U01") ? 0 : -1);
  });
  EXPECT_EQ(brokers->PickPhrase("abc"), "常用语");
  brokers->UserID = "U02";
  EXPECT_EQ(brokers->PickPhrase("abc"), "");

  host.Pickwin->Returns("ShowCharaters", "甲");
  brokers->PickCharacter(2, false, "", "OTHER", 0, chars);
  EXPECT_EQ(chars, Variant("甲"));
  // The empty user is filled in from the broker and the handle 0 from the form, sent as text; the
  // database "OTHER" was given and replaces the broker's own.
  EXPECT_EQ(host.Pickwin->LastCall().Args,
            (VariantArgs{"U02", "OTHER", 2, false, xkv::IntToStr(form->Handle())}));
}

#if XKV_EDITION >= 9
TEST_F(BrokersTest, ShowCalculatorAsksForAnUpdateWhenTheServiceFails) {
  EXPECT_EQ(brokers->ShowCalculator("1+1"), "");
  BindAll();
  // The number from the service is handed back as text.
  host.Pickwin->Returns("GetCalcValue", 2);
  EXPECT_EQ(brokers->ShowCalculator("1+1"), "2");
  host.Pickwin->Raises("GetCalcValue");
  // A bare "%s" as the message makes the box show exactly the argument that the broker passes.
  host.Messages["E 000032"] = "%s";
  EXPECT_EQ(brokers->ShowCalculator("1+1"), "");
  EXPECT_EQ(LastBox().Text, "<请更新PickwinC.dll> ");
}
#endif

// ------------------------------------------------------------------ programs, jobs and notices

TEST_F(BrokersTest, RunProgramStartsThroughTheHostAndReportsEachFailureCode) {
  BindAll();
  // Again a bare placeholder, so the boxes below show the broker's own failure texts.
  host.Messages["E 000032"] = "%s";
  // Feeds the look-up of the program name, which the failure texts put in brackets.
  host.Counter->Returns("GETCOUNTER", VarArrayOf({VarArrayOf({"品号信息", "Items", "", ""})}));
  // Captured by reference, so one script can answer with a different code on each turn of the
  // loop.
  xkv::Integer rc = 0;
  host.Manager->On("ExecWork", [&](VariantArgs& a) {
    a[4] = "out";
    return Variant(rc);
  });
  // Codes -1 to -7 each have a text of their own. An unknown one such as -9 still brings up a box,
  // with nothing in it but the usual blank.
  const std::pair<xkv::Integer, const char*> cases[] = {
      {-1, "[品号信息]作业程序文档不存在! "},
      {-2, "[品号信息]作业程序文档装入失败! "},
      {-3, "[品号信息]作业程序启动时无法录入公用元件! "},
      {-4, "[品号信息]作业程序启动时取作业权限错误! "},
      {-5, "[品号信息]作业程序无运行作业权限! "},
      {-6, "[品号信息]作业程序起始化错误! "},
      {-7, "[品号信息]作业程序发生不可预知的错误! "},
      {-9, " "},
  };
  for (const auto& [code, text] : cases) {
    rc = code;
    Variant output;
    EXPECT_EQ(brokers->RunProgram("INVI05", "MB001='A'", Variant(), output, true), code);
    EXPECT_EQ(LastBox().Text, text);
    // The output is handed back on failure too.
    EXPECT_EQ(output, Variant("out"));
  }
  const FakeObject::Call call = host.Manager->CallsOf("ExecWork").back();
  EXPECT_EQ(call.Args[0], VarArrayOf({"U01", "DEMO", "INVI05", static_cast<xkv::Integer>(form->Handle())}));
  EXPECT_EQ(call.Args[1], Variant("MB001='A'"));
  // An empty Variant for the parameters is replaced by this default; the array given further down
  // goes through unchanged.
  EXPECT_TRUE(call.Args[2].Identical(VarArrayOf({0, 4, Variant()})));
  EXPECT_EQ(call.Args[3], Variant(2));

  // With the last argument false the code is returned without a box, so the number of boxes must
  // not grow from here on.
  size_t boxes = xkv::DialogService().Records().size();
  rc = -5;
  Variant output;
  EXPECT_EQ(brokers->RunProgram("INVI05", "", VarArrayOf({0, 0, Variant()}), output, false), -5);
  EXPECT_EQ(xkv::DialogService().Records().size(), boxes);
  EXPECT_TRUE(host.Manager->CallsOf("ExecWork").back().Args[2].Identical(VarArrayOf({0, 0, Variant()})));

  rc = 0;
  EXPECT_EQ(brokers->RunProgram("INVI05", "", Variant(), output, true), 0);
  EXPECT_EQ(xkv::DialogService().Records().size(), boxes);

  brokers->Manager = Variant();
  // The same code as for a missing program file, but without a box, although reporting was asked
  // for.
  EXPECT_EQ(brokers->RunProgram("INVI05", "", Variant(), output, true), -1);
  EXPECT_EQ(xkv::DialogService().Records().size(), boxes);
}

TEST_F(BrokersTest, RunHostJobHandsTheExtraArrayAndAnswersWhatTheHostWroteBack) {
  host.Manager->On("ExecWork", [](VariantArgs& a) {
    // The answer is taken from this fifth argument; the 0 returned below is not what the caller
    // gets.
    a[4] = true;
    return Variant(0);
  });
  EXPECT_EQ(brokers->RunHostJob(VarArrayOf({"VORR74", "x"}), VarArrayOf({true})), Variant(true));
  const FakeObject::Call& call = host.Manager->LastCall();
  EXPECT_EQ(call.Args[0], VarArrayOf({"VORR74", "x"}));
  EXPECT_TRUE(call.Args[1].IsEmpty());
  // The caller's array is wrapped as the third element of the host's parameter array.
  EXPECT_EQ(call.Args[2], VarArrayOf({6, 0, VarArrayOf({true})}));
  EXPECT_EQ(call.Args[3], Variant(0));
}

// Gives each element its own index as text, "d0", "d1" and so on, so the expectations show where
// each one ended up.
Variant NoticeData(int count) {
  std::vector<Variant> items;
  for (int i = 0; i < count; ++i) {
    const AnsiString number = xkv::IntToStr(i);
    items.emplace_back("d" + number);
  }
  return VarArrayOf(items);
}

TEST_F(BrokersTest, SendNoticeBuildsTheWorkflowJobOfFourteenOrSixteenElements) {
  BindAll();
  Variant sent;
  host.Counter->On("GETCOUNTER", [&](VariantArgs& a) {
    // Keeps the latest parameters outside the script, for the checks after each call.
    sent = a[1];
    return Variant(0);
  });
  ASSERT_TRUE(brokers->SendNotice(1, NoticeData(14)));
  ASSERT_EQ(sent.HighBound(1), 0);
  Variant params = sent[0];
  ASSERT_EQ(params.HighBound(1), 11);
  Variant job = params[4];
  // Three identity values and then the data in order, except that d0 moves behind d2.
  EXPECT_EQ(job, VarArrayOf({"U01", "DEMO", "VORN74", "d1", "d2", "d0", "d3", "d4", "d5", "d6", "d7", "d8", "d9",
                             "d10", "d11", "d12", "d13"}));
  EXPECT_EQ(params[0], Variant("DEMO"));
  // d6 is sent twice, inside the job and here beside it.
  EXPECT_EQ(params[2], Variant("d6"));
  EXPECT_EQ(params[3], Variant("U01"));
  EXPECT_EQ(params[5], Variant("N"));
  EXPECT_TRUE(params[7].IsNull() && params[8].IsNull());
  EXPECT_EQ(params[10], Variant("936"));
  EXPECT_EQ(params[11], Variant("SP7"));
  EXPECT_EQ(host.Counter->LastCall().Args[0], Variant("INSERTYQJOB"));
  EXPECT_EQ(LastBox().Type, xkv::mtInformation);

  brokers->ProgramInfo5 = "表单§1";
  ASSERT_TRUE(brokers->SendNotice(1, NoticeData(16)));
  params = sent[0];
  ASSERT_EQ(params.HighBound(1), 13);
  // With sixteen elements d12 and d13 leave the job and follow as separate parameters, while d14
  // and d15 take their places. The job keeps its seventeen elements, but the outer array grows
  // from twelve to fourteen and its last mark changes from SP7 to SP8.
  EXPECT_EQ(params[4], VarArrayOf({"U01", "DEMO", "VORN74", "d1", "d2", "d0", "d3", "d4", "d5", "d6", "d7", "d8",
                                   "d9", "d10", "d11", "d14", "d15"}));
  EXPECT_EQ(params[11], Variant("d12"));
  EXPECT_EQ(params[12], Variant("d13"));
  EXPECT_EQ(params[13], Variant("SP8"));
}

TEST_F(BrokersTest, SendNoticeReportsTheServerAnswerAndNeverRaises) {
  BindAll();
  Variant answer;
  // Reads the variable at call time, so the loop only has to assign the next answer.
  host.Counter->On("GETCOUNTER", [&](VariantArgs&) { return answer; });
  struct Case {
    Variant answer;
    bool sent;
    const char* message;  // type and code of the box, or nothing
  };
  // Just 0 counts as sent. Answers 1 and 2 have their own error messages; any other number, or no
  // answer, fails without a box.
  const Case cases[] = {
      {0, true, "I200007"}, {1, false, "E200128"}, {2, false, "E200129"}, {7, false, nullptr},
      {Variant(), false, nullptr},
  };
  for (const Case& c : cases) {
    // Cleared on each turn, so the count below covers a single notice.
    xkv::DialogService().ClearRecords();
    answer = c.answer;
    EXPECT_EQ(brokers->SendNotice(1, NoticeData(14)), c.sent);
    if (c.message) {
      ASSERT_EQ(xkv::DialogService().Records().size(), 1u);
      // Two blanks: one before the empty argument and the usual one at the end.
      EXPECT_EQ(LastBox().Text, AnsiString(c.message) + "  ");
    } else {
      EXPECT_TRUE(xkv::DialogService().Records().empty());
    }
  }
  xkv::DialogService().ClearRecords();
  // One element short of the smaller layout, and below a value that is no array: both are refused
  // quietly, as is a counter that raises.
  EXPECT_FALSE(brokers->SendNotice(1, NoticeData(13)));
  EXPECT_FALSE(brokers->SendNotice(1, Variant("no array")));
  host.Counter->Raises("GETCOUNTER");
  EXPECT_FALSE(brokers->SendNotice(1, NoticeData(14)));
  EXPECT_TRUE(xkv::DialogService().Records().empty());
  // A kind of notice that the broker does not know.
  EXPECT_FALSE(brokers->SendNotice(9, NoticeData(14)));
}

TEST_F(BrokersTest, MessageCentreLinkKeepsTheDocumentKeyInsideTheAnchor) {
  BindAll();
  host.Counter->Returns("GETCOUNTER", VarArrayOf({VarArrayOf({"分录设置作业", "", "", ""})}));
  host.Manager->Returns("ExecWork", 0);
  // The result is false although the host reports 0, so callers cannot tell from it whether this
  // kind of notice went out. It is sent through the host's ExecWork, not through the counter's job
  // entry.
  EXPECT_FALSE(brokers->SendNotice(3, "Y4-5101"));
  FakeObject::Call call = host.Manager->CallsOf("ExecWork").back();
  EXPECT_EQ(call.Args[0], VarArrayOf({"U01", "DEMO", "WNPQ17"}));
  EXPECT_EQ(call.Args[1], VarArrayOf({"0", VarArrayOf({"", "", "<A href=\"vexa://Lumora/DEMO/VORN74/query/Y4-5101\">"
                                                                 "分录设置作业</A>"})}));
  EXPECT_TRUE(call.Args[2].Identical(VarArrayOf({0, 4, Variant()})));

  // Quotes, angle brackets and the ampersand in the key are written as HTML entities. A raw quote
  // would end the href attribute early, and a raw bracket would start a new tag within the
  // message.
  brokers->SendNotice(3, "A\"><script>x</script>&");
  call = host.Manager->CallsOf("ExecWork").back();
  EXPECT_EQ(call.Args[1][1][2], Variant("<A href=\"vexa://Lumora/DEMO/VORN74/query/A&quot;&gt;&lt;script&gt;x&lt;/"
                                        "script&gt;&amp;\">分录设置作业</A>"));
}

}  // namespace
