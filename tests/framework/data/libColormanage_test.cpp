// Colour conditions: the colour-manager XML (good, malformed, a condition without colorx, disabled
// components), colour texts applied to header controls and their normal look restored, and grid cells
// coloured from a colour data set located by key, after the grid's own colours.
#if XKV_EDITION >= 9
#include "framework/data/libColormanage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/Forms.h"
#include "platform/ui/UiFixture.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/StdCtrls.h"

namespace vorn {
namespace {

using namespace xkv;

// This colour appears in none of the rules or colour texts, so a brush that still holds it after a
// draw shows that no rule painted it.
constexpr TColor kOddColorForTest = 0xECFFFB;

// The head lists four components: edMB009 is switched off, and edMissing is enabled but names no
// control on the test form. In the body, gdBody1 names the grid itself while cdsBody1MC003 names a
// column of it, so both items end up on the same grid and only the second carries a FieldName.
const char* kXml = R"(<?xml version="1.0"?>
<colormanager>
  <head>
    <component name="edMB002" enable="Y">
      <condition value="MB005='Y'" colorx="255" bkcolor="65535" msg="split"/>
      <condition value="MB003=''" colorx="0" bkcolor="16777215"/>
    </component>
    <component name="gdHead" enable="Y"><condition value="1=1" colorx="0" bkcolor="255"/></component>
    <component name="edMB009" enable="N"><condition value="1=1" colorx="0" bkcolor="255"/></component>
    <component name="edMissing" enable="Y"/>
  </head>
  <body>
    <component name="gdBody1" enable="Y"><condition value="1=1" colorx="0" bkcolor="255"/></component>
    <component name="cdsBody1MC003" enable="Y"><condition value="1=1" colorx="0" bkcolor="255"/></component>
  </body>
</colormanager>)";

// Builds a form whose controls bear the component names used in kXml, because the items are tied
// to their controls by name. Renaming a control here or a component there breaks that link and
// leaves the item with a null Control.
class ColorManageTest : public xkv::testing::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    form = New<TForm>(nullptr);
    edit = Add<TEdit>("edMB002");
    grid = Add<TFDBGrid>("gdHead");
    body = Add<TFDBGrid>("gdBody1");
  }
  void TearDown() override {
    // Only the tests that load the head rules into this member set it; the others leave it null
    // and free their own set.
    if (colors) colors->Free();
    UiTest::TearDown();
  }
  // The form must exist before this is called, since it becomes both owner and parent of the
  // control.
  template <class T>
  T* Add(const char* name) {
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(form);
    return c;
  }
  // A colour data set with the key fields and one text field per name.
  TClientDataSet* ColorData(const std::vector<AnsiString>& columns) {
    // The two key fields come first, so the colour columns start at index 2 in the order given.
    auto* ds = New<TClientDataSet>(form);
    ds->FieldDefs().Add("MB001", ftString, 10);
    ds->FieldDefs().Add("MB002", ftString, 10);
    for (const AnsiString& c : columns) ds->FieldDefs().Add(c, ftString, 60);
    ds->CreateDataSet();
    return ds;
  }
  // Values are matched to fields by position, MB001 and MB002 first; a shorter list leaves the
  // remaining fields unset.
  void AddColorRow(TClientDataSet* ds, const std::vector<AnsiString>& values) {
    ds->Append();
    for (size_t i = 0; i < values.size(); ++i) ds->Fields(static_cast<int>(i))->SetAsString(values[i]);
    ds->Post();
  }

  TForm* form = nullptr;
  TEdit* edit = nullptr;
  TFDBGrid* grid = nullptr;
  TFDBGrid* body = nullptr;
  TColorComponents* colors = nullptr;
};

TEST_F(ColorManageTest, TheXmlGivesTheEnabledComponentsAndTheirConditions) {
  colors = TColorComponents::CreateFromXml(form, "head", kXml);
  // Four components less the disabled one leaves three; a component without a control still counts
  // as an item.
  ASSERT_EQ(colors->Count(), 3);
  EXPECT_EQ(colors->Items(0)->Control, edit);
  EXPECT_EQ(colors->Items(0)->FieldName, "");
  ASSERT_EQ(colors->Items(0)->Conditions->Count(), 2);
  TColorCondition* first = colors->Items(0)->Conditions->Items(0);
  EXPECT_EQ(first->Value, "MB005='Y'");
  EXPECT_EQ(first->Colorx, "255");
  EXPECT_EQ(first->Bkcolor, "65535");
  EXPECT_EQ(first->Msg, "split");
  EXPECT_EQ(colors->Items(0)->Conditions->Items(1)->Msg, "") << "a condition without msg";
  EXPECT_EQ(colors->Items(1)->Control, grid);
  EXPECT_EQ(colors->Items(2)->Control, nullptr) << "no component of that name on the form";
  EXPECT_EQ(colors->Find("gdHead", ""), colors->Items(1));
  EXPECT_EQ(colors->Find("edMissing", ""), nullptr) << "items without a control never match";

  // This second set is held in a local variable, so the test has to free it itself; TearDown only
  // knows the colors member.
  TColorComponents* bodyColors = TColorComponents::CreateFromXml(form, "body", kXml);
  ASSERT_EQ(bodyColors->Count(), 2);
  EXPECT_EQ(bodyColors->Items(0)->Control, body);
  EXPECT_EQ(bodyColors->Items(0)->FieldName, "");
  EXPECT_EQ(bodyColors->Items(1)->Control, body);
  EXPECT_EQ(bodyColors->Items(1)->FieldName, "cdsBody1MC003");
  EXPECT_EQ(bodyColors->FindByFieldName("cdsBody1MC003"), bodyColors->Items(1));
  bodyColors->Free();
}

TEST_F(ColorManageTest, UnreadableXmlFailsWithThePartsMessage) {
  // Three texts are not complete XML. The last two are well formed, but one condition lacks colorx
  // and the other lacks value, and both must fail with the same error as the broken ones.
  const char* bad[] = {
      "",
      "<colormanager><head>",
      "not xml at all",
      R"(<colormanager><head><component name="edMB002" enable="Y"><condition value="1=1" bkcolor="255"/>)"
      R"(</component></head></colormanager>)",
      R"(<colormanager><head><component name="edMB002" enable="Y"><condition colorx="1" bkcolor="255"/>)"
      R"(</component></head></colormanager>)",
  };
  for (const char* xml : bad) {
    try {
      TColorComponents::CreateFromXml(form, "head", xml);
      // Reached only when a bad text loads without an exception; without this line such a text
      // would pass unnoticed.
      ADD_FAILURE() << "loaded: " << xml;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), kColorXmlError) << xml;
    }
  }
}

TEST_F(ColorManageTest, ColourTextsColourControlsWithAPlainBackground) {
  colors = TColorComponents::CreateFromXml(form, "head", kXml);
  TColorComponent* item = colors->Items(0);
  edit->SetColor(clWindow);
  edit->Font()->SetColor(clBlack);
  // The look saved here, clWindow with a black font, is what RestoreAll brings back further down.
  colors->SaveAll();
  item->ApplySpec("bkcolor=255;bold=Y");
  EXPECT_EQ(edit->Color(), 255);
  EXPECT_TRUE(edit->Font()->Style().Contains(fsBold));
  item->ApplySpec("");
  EXPECT_EQ(edit->Color(), 255) << "a blank text keeps the colours";
  EXPECT_TRUE(edit->Font()->Style().Empty()) << "and resets the style";

  colors->RestoreAll();
  EXPECT_EQ(edit->Color(), clWindow);
  edit->SetColor(clWhite);
  // The white background is saved again for this item, so the next texts are judged against white
  // and not against the earlier clWindow.
  item->SaveControlLook();
  // 16777215 is 0xFFFFFF, the same white as the background, so the text would be invisible; the
  // font is expected to become 0 instead.
  item->ApplySpec("colorx=16777215");
  EXPECT_EQ(edit->Font()->Color(), 0) << "a white font on a white control turns black";
  // The background value is no number, and that spoils the whole text: neither the valid font
  // colour 12 nor the italic style is applied.
  item->ApplySpec("colorx=12;italic=Y;bkcolor=x");
  EXPECT_EQ(edit->Color(), clWhite);
  EXPECT_TRUE(edit->Font()->Style().Empty());
  EXPECT_EQ(edit->Font()->Color(), clWindowText) << "an unreadable text leaves a readable plain look";

  // The button-face background marks the control as read-only here, so bkcolor=255 must not
  // replace it.
  edit->SetColor(clBtnFace);
  item->SaveControlLook();
  item->ApplySpec("bkcolor=255");
  EXPECT_EQ(edit->Color(), clBtnFace) << "a read-only colour is kept";
}

TEST_F(ColorManageTest, HeadColoursComeFromTheColourDataSetAndSpareTheGrid) {
  colors = TColorComponents::CreateFromXml(form, "head", kXml);
  edit->SetColor(clWhite);
  colors->SaveAll();
  TClientDataSet* ds = ColorData({"edMB002", "gdHead"});
  // The values land in MB001, MB002, edMB002 and gdHead in that order, so the edit and the grid
  // each have a colour text of their own.
  AddColorRow(ds, {"10", "A", "bkcolor=65535;colorx=255;bold=Y", "colorx=255;bold=Y"});
  grid->Font()->SetColor(clWindowText);
  colors->ApplyHeadColors(ds);
  EXPECT_EQ(edit->Color(), 65535);
  EXPECT_EQ(edit->Font()->Color(), 255);
  EXPECT_EQ(grid->Font()->Color(), clWindowText) << "whole rows are coloured per cell, not the grid";
  EXPECT_FALSE(grid->Font()->Style().Contains(fsBold));

  // With only the key fields there is no column named after a component, and that has to raise a
  // database error, not be skipped silently.
  TClientDataSet* missing = ColorData({});
  AddColorRow(missing, {"10", "A"});
  EXPECT_THROW(colors->ApplyHeadColors(missing), EDatabaseError);
}

TEST_F(ColorManageTest, GridCellsTakeTheirRecordsColoursAfterTheGridsOwn) {
  TColorComponents* bodyColors = TColorComponents::CreateFromXml(form, "body", kXml);
  TClientDataSet* ds = ColorData({"gdBody1", "cdsBody1MC003"});
  // Both columns carry a text for this record, so a cell of MC003 has two candidates. The quote in
  // the key checks that the record is still found when the key holds a quote.
  AddColorRow(ds, {"10", "O'Neil", "bkcolor=255", "bkcolor=65280;colorx=65280"});
  AddColorRow(ds, {"10", "B", "", ""});
  TClientDataSet* lines = New<TClientDataSet>(form);
  lines->FieldDefs().Add("MC002", ftString, 10);
  lines->FieldDefs().Add("MC003", ftString, 10);
  lines->CreateDataSet();
  // The rule is tied to the field's component name, not to its field name, so the column only
  // matches cdsBody1MC003 after this call.
  lines->FieldByName("MC003")->SetName("cdsBody1MC003");
  lines->FieldByName("MC002")->SetName("cdsBody1MC002");
  TBrush* brush = New<TBrush>();
  TFont* font = body->Canvas()->Font();
  // Brush and font are reset before each draw, so a colour left by the previous cell cannot be
  // taken for the result of this one. The draw is expected to return true even when no colour
  // record exists.
  auto cell = [&](const char* field, const char* key) {
    brush->SetColor(kOddColorForTest);
    font->SetColor(clWindowText);
    EXPECT_TRUE(bodyColors->DrawGridCellColors(body, lines->FieldByName(field), brush, font, ds,
                                               VarArrayOf({Variant("10"), Variant(key)}), "MB001,MB002"));
    return brush->Color();
  };
  EXPECT_EQ(cell("MC002", "O'Neil"), 255) << "a whole-row rule, the key holding a quote";
  EXPECT_EQ(cell("MC003", "O'Neil"), 65280) << "the column's own rule wins over the whole row";
  // Both colours of the rule are 65280, or 0x00FF00, so the font becomes the inverse, 0xFF00FF.
  EXPECT_EQ(font->Color(), InvertColor(65280)) << "a font of the background's colour is inverted";
  EXPECT_EQ(cell("MC002", "B"), kOddColorForTest) << "an empty colour text changes nothing";
  EXPECT_EQ(cell("MC002", "nobody"), kOddColorForTest) << "no colour record";
  brush->Free();
  bodyColors->Free();
}

TEST(ColorManage, SpecValueAndInvertColor) {
  EXPECT_EQ(SpecValue("bkcolor=255;colorx=16777215;bold=Y", "colorx"), "16777215");
  EXPECT_EQ(SpecValue("bkcolor=255;bold=Y", "bold"), "Y");
  EXPECT_EQ(SpecValue("bkcolor=255", "colorx"), "");
  // A lone quote as the value gives an empty text, not the quote or the part behind it.
  EXPECT_EQ(SpecValue("bkcolor=';colorx=1", "bkcolor"), "");
  EXPECT_EQ(InvertColor(0xFFFFFF), 0);
  // Each channel is taken from 255 on its own: 255-10=245, 255-20=235 and 255-30=225.
  EXPECT_EQ(InvertColor(RGB(10, 20, 30)), RGB(245, 235, 225));
}

}  // namespace
}  // namespace vorn
#endif
