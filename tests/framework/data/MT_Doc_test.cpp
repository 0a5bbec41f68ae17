// The screen-format document: the default document, the getters and their two-NUL answer, the
// Boolean rule, the settings applied to a small form, to the fields of a grid and to new records.
#include "framework/data/MT_Doc.h"

#include <gtest/gtest.h>

#include "HostFakes.h"
#include "platform/db/ClientDataSet.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/db/FieldClasses.h"
#include "platform/dbctrls/wwDBComboBox.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "support/TempFolder.h"

using vorn::kNoSetting;
using vorn::TMT_Doc;
using xkv::AnsiString;

namespace {

// frmTest with pnlHead, pnlFoot, the page control pgHead (pages tsMain "基本", tsMore "其他"), the
// label lblName, the edit edMB002, the combo box cboUDF01 on cdsMain.UDF01 and the "grid" gdBody1
// (any component publishing DataSource) on cdsMain.
class FormatTest : public fakes::HostTest {
protected:
  // Builds the form, the controls and an open in-memory data set in dependency order: the form
  // comes first because Make uses it as owner, and pages comes before the two Page calls, which
  // attach their sheets to it.
  void SetUp() override {
    HostTest::SetUp();
    form = xkv::New<xkv::TForm>(xkv::Application());
    form->SetName("frmTest");
    head = Make<xkv::TPanel>("pnlHead", form);
    foot = Make<xkv::TPanel>("pnlFoot", form);
    pages = Make<xkv::TPageControl>("pgHead", form);
    tsMain = Page("tsMain", "基本");
    tsMore = Page("tsMore", "其他");
    label = Make<xkv::TLabel>("lblName", tsMain);
    edit = Make<xkv::TEdit>("edMB002", tsMain);
    data = xkv::New<xkv::TClientDataSet>(form);
    data->SetName("cdsMain");
    // The field order here is the starting order for the grid index test: MB001, MB002, UDF01,
    // UDF02, MB003, then MEMO. Moving or inserting a name changes the result that test expects.
    for (const char* name : {"MB001", "MB002", "UDF01", "UDF02", "MB003"}) data->FieldDefs().Add(name, xkv::ftString, 20);
    data->FieldDefs().Add("MEMO", xkv::ftMemo);
    data->CreateDataSet();
    source = xkv::New<xkv::TDataSource>(form);
    source->SetDataSet(data);
    combo = Make<xkv::TwwDBComboBox>("cboUDF01", tsMain);
    combo->SetDataSource(source);
    combo->SetDataField("UDF01");
    // The default-text test fills this combo box only while Left is not 0, so the fixture gives it
    // a non-zero position.
    combo->SetLeft(10);
    grid = xkv::New<xkv::TDBEdit>(form);
    grid->SetName("gdBody1");
    grid->SetDataSource(source);
  }
  // The form is the owner whatever the parent is, so a setting that moves a control to another
  // parent leaves its owner unchanged.
  template <class T>
  T* Make(const char* name, xkv::TWinControl* parent) {
    T* c = xkv::New<T>(form);
    c->SetName(name);
    c->SetParent(parent);
    return c;
  }
  xkv::TTabSheet* Page(const char* name, const char* caption) {
    auto* page = Make<xkv::TTabSheet>(name, pages);
    page->SetPageControl(pages);
    page->SetCaption(caption);
    return page;
  }
  // Reads the data set's live field list, so an index applied to a field shows up here as a
  // changed position.
  std::vector<AnsiString> Order() const {
    std::vector<AnsiString> out;
    for (xkv::TField* f : data->FieldList()) out.push_back(f->FieldName());
    return out;
  }
  // The body goes directly under the root, so a Components section and grid sections such as
  // gdBody1 are siblings in it.
  static AnsiString Doc(const AnsiString& body) {
    return "<?xml version=\"1.0\" encoding=\"GB2312\"?><MT_User CompanyID=\"DEMO\" ProgID=\"VORN74\">" + body +
           "</MT_User>";
  }

  // Plain pointers that own nothing: the components belong to the form, and the form to the
  // application object.
  xkv::TForm* form = nullptr;
  xkv::TPanel *head = nullptr, *foot = nullptr;
  xkv::TPageControl* pages = nullptr;
  xkv::TTabSheet *tsMain = nullptr, *tsMore = nullptr;
  xkv::TLabel* label = nullptr;
  xkv::TEdit* edit = nullptr;
  xkv::TClientDataSet* data = nullptr;
  xkv::TDataSource* source = nullptr;
  xkv::TwwDBComboBox* combo = nullptr;
  xkv::TDBEdit* grid = nullptr;
};

TEST_F(FormatTest, TheDefaultDocumentHasItsDeclarationAndAnswersTwoNulsEverywhere) {
  TMT_Doc doc;
  EXPECT_EQ(doc.Xml(),
            "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<!--LumoraERP用户设置-->\r\n"
            "<MT_User CompanyID=\"\" ProgID=\"\"><Components/></MT_User>\r\n");
  AnsiString text;
  doc.GetComponentProperty("edMB002", "Caption", text);
  // The length is passed explicitly because a plain literal would end at its first NUL and compare
  // as an empty string.
  EXPECT_EQ(text, AnsiString("\0\0", 2));
  doc.GetFieldProperty("gdBody1", "MB001", "DisplayLabel", text);
  EXPECT_EQ(text, kNoSetting);

  // The server's empty answer and a malformed one both give the default document.
  EXPECT_EQ(TMT_Doc::FromServerText("", "VORN74")->Xml(), doc.Xml());
  // The registry key must point at the temporary folder before the malformed text is parsed,
  // because that call writes the alert read back below from client/Log.
  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  registry.WriteOrkestelKey(folder / "client/");
  EXPECT_EQ(TMT_Doc::FromServerText("<MT_User><Components>", "VORN74")->Xml(), doc.Xml());
  AnsiString log = folder.Read("client/Log/Alert_VORN74_" + xkv::FormatDateTime("yyyymmdd", xkv::Now()) + ".log");
  EXPECT_NE(log.find("screen-format document"), AnsiString::npos);
  // The constructor raises on text that does not parse, while FromServerText logs it and falls
  // back to the default document.
  EXPECT_THROW(TMT_Doc("not xml"), xkv::EOleException);
}

TEST_F(FormatTest, GettersTellAMissingSettingFromAnEmptyOne) {
  // Tag is present but empty and must come back as an empty string. A component without an entry
  // (edMB003) and a grid without a section (gdHead) must both give kNoSetting.
  TMT_Doc doc(Doc("<Components><Component ID=\"edMB002\"><Hint>提示</Hint><Tag/></Component></Components>"
                  "<gdBody1><Field ID=\"MB001\"><DisplayLabel>单别</DisplayLabel></Field></gdBody1>"));
  AnsiString text;
  doc.GetComponentProperty("edMB002", "Hint", text);
  EXPECT_EQ(text, "提示");
  doc.GetComponentProperty("edMB002", "Tag", text);
  EXPECT_EQ(text, "");
  doc.GetComponentProperty("edMB003", "Hint", text);
  EXPECT_EQ(text, kNoSetting);
  doc.GetFieldProperty("gdBody1", "MB001", "DisplayLabel", text);
  EXPECT_EQ(text, "单别");
  doc.GetFieldProperty("gdHead", "MB001", "DisplayLabel", text);
  EXPECT_EQ(text, kNoSetting);
  // A document without Components gets one.
  TMT_Doc bare("<MT_User/>");
  EXPECT_NE(bare.Xml().find("<Components/>"), AnsiString::npos);
}

TEST_F(FormatTest, TheBooleanRuleLooksInsideTheFalseTexts) {
  struct Case {
    const char* Value;
    bool Expected;
  };
  // The surprising cases follow from searching for the value inside the false texts: "n" is found
  // there and is false, "no" is not found and so is true, and "||" is false. The empty string is
  // true.
  for (Case c : {Case{"", true}, Case{"no", true}, Case{"n", false}, Case{"N", false}, Case{"False", false},
                 Case{"f", false}, Case{"0", false}, Case{"-1", true}, Case{"Y", true}, Case{"||", false}})
    EXPECT_EQ(vorn::SettingIsTrue(c.Value), c.Expected) << c.Value;
}

TEST_F(FormatTest, ComponentSettingsReachTheFormAndItsComponents) {
  // Parent accepts several kinds of text here: Tail gives the foot panel, 单头 the head panel, and
  // 其他 the page with that caption. The ID "gone" matches no component on the form and must be
  // passed over without an error.
  TMT_Doc doc(Doc("<Components>"
                  "<Component ID=\"frmTest\"><Caption>设置</Caption></Component>"
                  "<Component ID=\"lblName\"><Parent>Tail</Parent><DCVisible>no</DCVisible></Component>"
                  "<Component ID=\"edMB002\"><Parent>其他</Parent><DCVisible>n</DCVisible><Width>120</Width>"
                  "<Hint>[F2]</Hint></Component>"
                  "<Component ID=\"tsMain\"><DCVisible>0</DCVisible></Component>"
                  "<Component ID=\"cboUDF01\"><Parent>单头</Parent><Items>A&#13;&#10;B</Items>"
                  "<DisplayLabel>自定义</DisplayLabel></Component>"
                  "<Component ID=\"gone\"><Caption>x</Caption></Component>"
                  "</Components>"));
  doc.ApplyComponentSettings(form);
  EXPECT_EQ(form->Caption(), "设置");
  EXPECT_EQ(label->Parent(), foot);
  EXPECT_TRUE(label->Visible());
  EXPECT_EQ(edit->Parent(), tsMore);
  EXPECT_FALSE(edit->Visible());
  EXPECT_EQ(edit->Width(), 120);
  EXPECT_EQ(edit->Hint(), "[F2]");
  // For a tab sheet DCVisible acts on TabVisible, not on Visible as it does for the edit.
  EXPECT_FALSE(tsMain->TabVisible());
  EXPECT_EQ(combo->Parent(), head);
#if XKV_EDITION >= 9
  // The line break inside the Items setting becomes a tab, so "A", CR LF, "B" ends up as one item
  // and not two.
  EXPECT_EQ(combo->Items()->Text(), "A\tB\r\n");
#else
  EXPECT_EQ(combo->Items()->Count(), 0);
#endif

  // A page named by its component name works too; a value that is no integer raises.
  doc.SetComponentProperty(edit, "Parent", "tsMain");
  EXPECT_EQ(edit->Parent(), tsMain);
  EXPECT_THROW(doc.SetComponentProperty(edit, "Width", "wide"), xkv::EConvertError);
  // An unknown property name is ignored; the test has no expectation here because an exception
  // alone would fail it.
  doc.SetComponentProperty(edit, "NoSuchProperty", "1");
}

TEST_F(FormatTest, ASettingThatDoesNotConvertCostsOnlyItself) {
  testsupport::TempFolder folder;
  testsupport::RegistryScope registry{folder};
  registry.WriteOrkestelKey(folder / "client/");
  // In each entry the bad value stands before a good one, so the good one taking effect shows that
  // the rest of the entry is still applied after the failure.
  TMT_Doc doc(Doc("<Components><Component ID=\"edMB002\"><Width>wide</Width><Hint>提示</Hint></Component>"
                  "</Components><gdBody1><Field ID=\"MB003\"><Index>first</Index><DisplayWidth>9</DisplayWidth>"
                  "</Field></gdBody1>"));
  int width = edit->Width();
  EXPECT_NO_THROW(doc.ApplyComponentSettings(form));
  EXPECT_NO_THROW(doc.ApplyGridFieldSettings(grid, "gdBody1"));
  EXPECT_EQ(edit->Width(), width);
  EXPECT_EQ(edit->Hint(), "提示");
  EXPECT_EQ(data->FieldByName("MB003")->DisplayWidth(), 9);
  // Failures while applying settings go to a log named after MT_Doc, unlike the parse failure
  // above, whose log carries the program ID.
  AnsiString log = folder.Read("client/Log/Alert_MT_Doc_" + xkv::FormatDateTime("yyyymmdd", xkv::Now()) + ".log");
  EXPECT_NE(log.find("edMB002.Width = wide"), AnsiString::npos) << log;
  EXPECT_NE(log.find("MB003.Index = first"), AnsiString::npos) << log;
}

TEST_F(FormatTest, GridFieldSettingsApplyTheIndexTextsInTextOrder) {
  TMT_Doc doc(Doc("<gdBody1>"
                  "<Field ID=\"MB003\"><Index>2</Index><DisplayLabel>科目</DisplayLabel></Field>"
                  "<Field ID=\"UDF02\"><Index>10</Index><Visible>N</Visible></Field>"
                  "<Field ID=\"MEMO\"><DisplayLabel>备注</DisplayLabel></Field>"
                  "</gdBody1>"));
  // As text "10" sorts before "2". UDF02 goes to the end first, giving MB001, MB002, UDF01, MB003,
  // MEMO, UDF02; then MB003 moves to position 2, counted from 0, ahead of UDF01.
  doc.ApplyGridFieldSettings(grid, "gdBody1");
  // "10" is applied first (clamped to the end), then "2".
  EXPECT_EQ(Order(), (std::vector<AnsiString>{"MB001", "MB002", "MB003", "UDF01", "MEMO", "UDF02"}));
  EXPECT_EQ(data->FieldByName("MB003")->DisplayLabel(), "科目");
  EXPECT_FALSE(data->FieldByName("UDF02")->Visible());
#if XKV_EDITION >= 9
  // In these editions the memo field does not take its label from the document, so it still shows
  // its field name.
  EXPECT_EQ(data->FieldByName("MEMO")->DisplayLabel(), "MEMO");
#else
  EXPECT_EQ(data->FieldByName("MEMO")->DisplayLabel(), "备注");
#endif
  // A grid name without a section in the document is accepted and must not raise.
  doc.ApplyGridFieldSettings(grid, "gdMissing");
}

TEST_F(FormatTest, RequiredMarksListTheLastFiveCharactersOfTheirIds) {
  TMT_Doc doc(Doc("<Components><Component ID=\"edMB002\"><Required>-1</Required></Component>"
                  "<Component ID=\"edMB004\"><Required>0</Required></Component>"
                  "<Component ID=\"edMB003\"><Required>-1</Required></Component></Components>"
                  "<gdBody1><Field ID=\"MC004\"><Required>-1</Required></Field></gdBody1>"));
  AnsiString list;
  doc.ListIdSuffixes("Components/*[Required='-1']", list);
  EXPECT_EQ(list, "MB002,MB003");
  // The same list is passed again without clearing: the call appends, adding the comma itself, so
  // callers can collect several sections. MB004 stays out because its Required is 0.
  doc.ListIdSuffixes("gdBody1/*[Required='-1']", list);
  EXPECT_EQ(list, "MB002,MB003,MC004");
}

#if XKV_EDITION >= 9
TEST_F(FormatTest, DefaultsFillNewRecordsFromCombosAndUserFieldsOfTheGrid) {
  // UDF01 has both spellings of the default, and the upper-case one (乙) wins for the combo box. In
  // the grid section only UDF02 qualifies: MB002 is a Combo but not a UDF field, and UDF01 is a
  // UDF field but an Edit.
  TMT_Doc doc(Doc("<Components><Component ID=\"cboUDF01\"><DefaultText>甲</DefaultText>"
                  "<DEFAULTTEXT>乙</DEFAULTTEXT></Component></Components>"
                  "<gdBody1><Field ID=\"UDF02\"><ControlType>Combo</ControlType><DefaultText>丙</DefaultText></Field>"
                  "<Field ID=\"MB002\"><ControlType>Combo</ControlType><DefaultText>x</DefaultText></Field>"
                  "<Field ID=\"UDF01\"><ControlType>Edit</ControlType><DefaultText>x</DefaultText></Field>"
                  "</gdBody1>"));
  // The defaults are written into the current record, so a new one must be open before either
  // call.
  data->Append();
  doc.ApplyComboDefaults(form);
  doc.ApplyGridUdfDefaults(grid);
  // This also covers the grid pass, which runs second: had it accepted the Edit entry, UDF01 would
  // now hold x.
  EXPECT_EQ(data->FieldByName("UDF01")->AsString(), "乙");
  EXPECT_EQ(data->FieldByName("UDF02")->AsString(), "丙");
  EXPECT_EQ(data->FieldByName("MB002")->AsString(), "");
  // A combo box at the left edge is not filled.
  data->Cancel();
  // A fresh record is needed, since the earlier one already held 乙 in UDF01 and would hide whether
  // the combo box was skipped.
  data->Append();
  combo->SetLeft(0);
  doc.ApplyComboDefaults(form);
  EXPECT_EQ(data->FieldByName("UDF01")->AsString(), "");
  data->Cancel();
}
#endif

}  // namespace
