// Captioned edits: label placement, the look-up button and its request, and the data binding.
#include "framework/controls/XkvEdit.h"

#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "DataFixture.h"
#include "platform/classes/TypInfo.h"
#include "platform/ui/ExtCtrls.h"

#if XKV_EDITION >= 9
#include "framework/controls/XkDBComboBox.h"
#endif

using namespace vorn;
using namespace vorn::testing;

namespace {

// Tests edits and combo boxes that carry a caption label, and for the look-up edit also a square
// button. The parts follow the bounds, visibility and enabled state of their control, so the tests
// change the control and then read the parts. A click on the button goes to OnDialog when that is
// bound; otherwise the edit takes the focus and the owner form gets a request. The plain edit
// holds the focus at the start, which makes focus changes visible.
class XkvEditTest : public ControlsTest {
public:
  void Dialog(TObject* sender) { dialogs.push_back(sender); }

protected:
  void SetUp() override {
    ControlsTest::SetUp();
    first = Add<TEdit>("edFirst");
    first->SetBounds(0, 200, 80, 21);
    edit = Add<TXkBtnDBEdit>("edMB001");
    // The basis of the positions expected below: right edge 220, bottom edge 71.
    edit->SetBounds(100, 50, 120, 21);
  }
  TEdit* first = nullptr;
  TXkBtnDBEdit* edit = nullptr;
  std::vector<TObject*> dialogs;
};

}  // namespace

TEST_F(XkvEditTest, OwnsItsLabelAndButton) {
  TLabel* label = edit->EditLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Name(), "EditLabel");
  EXPECT_EQ(label->Owner(), edit);
  // Owned by the edit but placed on the form. Component names are unique per owner, so several
  // edits on one form can each have an "EditLabel".
  EXPECT_EQ(label->Parent(), form);
  EXPECT_EQ(label->FocusControl(), edit);
  EXPECT_EQ(form->FindComponent("EditLabel"), nullptr);  // not the form's
  TGSpeedButton* button = edit->LookupButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Name(), "F2Button");
  EXPECT_TRUE(button->Flat());
  EXPECT_EQ(button->GlyphIndex(), 8);
  EXPECT_EQ(button->Parent(), form);
  EXPECT_EQ(edit->LabelPosition(), lpLeft);
  EXPECT_EQ(edit->LabelSpacing(), 4);
  EXPECT_EQ(edit->ButtonSpacing(), 2);
  EXPECT_EQ(GetObjectProp(edit, "LookupButton"), button);
}

TEST_F(XkvEditTest, PlacesTheLabelBesideTheEdit) {
  edit->SetCaption("Code");  // 24 by 11
  struct Case {
    TLabelPosition position;
    TPoint at;
  };
  // Spacing is 4 and the label is 24 by 11. Above: 50 - 11 - 4 = 35. Below: 71 + 4 = 75. Left: 100
  // - 24 - 4 = 72. Right: 220 + 4 = 224. Beside the edit the label is centred: 50 + (21 - 11) / 2
  // = 55.
  for (const Case& c : {Case{lpAbove, {100, 35}}, Case{lpBelow, {100, 75}}, Case{lpLeft, {72, 55}},
                        Case{lpRight, {224, 55}}}) {
    edit->SetLabelPosition(c.position);
    EXPECT_EQ(TPoint({edit->EditLabel()->Left(), edit->EditLabel()->Top()}), c.at) << c.position;
  }
  edit->SetLabelPosition(lpLeft);
  edit->SetLeft(3);  // not clamped to the parent
  EXPECT_EQ(edit->EditLabel()->Left(), 3 - 24 - 4);
  edit->SetCaption("Longer");  // an auto-sized label is placed again with its new width
  EXPECT_EQ(edit->EditLabel()->Left(), 3 - 36 - 4);
  edit->SetLabelSpacing(-1);  // ignored
  EXPECT_EQ(edit->LabelSpacing(), 4);
  edit->SetLabelSpacing(0);
  EXPECT_EQ(edit->EditLabel()->Left(), 3 - 36);
  EXPECT_EQ(GetStrProp(edit, "Caption"), "Longer");
}

TEST_F(XkvEditTest, PlacesTheButtonAsASquareBesideTheEdit) {
  // The right edge 220 plus the spacing of 2 gives 222; the side of the square is the height of
  // the edit.
  EXPECT_EQ(edit->LookupButton()->BoundsRect(), Bounds(222, 50, 21, 21));
  edit->SetButtonSpacing(-1);  // accepted: the button overlaps the edit by one pixel
  EXPECT_EQ(edit->LookupButton()->Left(), 219);
  edit->SetBounds(10, 10, 60, 25);
  // The right edge is now 70, less one pixel of overlap gives 69, and the square grows to the new
  // height of 25.
  EXPECT_EQ(edit->LookupButton()->BoundsRect(), Bounds(69, 10, 25, 25));
  edit->SetGlyphIndex(4);
  EXPECT_EQ(edit->LookupButton()->NumGlyphs(), 2);
  edit->SetButtonHint("Pick");
  EXPECT_EQ(edit->LookupButton()->Hint(), "Pick");
}

TEST_F(XkvEditTest, LabelAndButtonFollowVisibleAndEnabled) {
  edit->SetVisible(false);
  EXPECT_FALSE(edit->EditLabel()->Visible());
  EXPECT_FALSE(edit->LookupButton()->Visible());
  // Shown again before it is disabled, so that the next checks see the effect of disabling alone:
  // the parts turn grey but do not vanish.
  edit->SetVisible(true);
  edit->SetEnabled(false);
  EXPECT_TRUE(edit->EditLabel()->Visible());
  EXPECT_FALSE(edit->EditLabel()->Enabled());
  EXPECT_FALSE(edit->LookupButton()->Enabled());
}

TEST_F(XkvEditTest, TheButtonAsksTheOwnerFormForTheLookUp) {
  form->Show();
  EXPECT_TRUE(first->Focused());
  Input().Click(edit->LookupButton());
  ASSERT_EQ(form->requests.size(), 1u);
  EXPECT_EQ(form->requests[0].control, edit);
  // Recorded at the moment of the request, so the edit must take the focus before it asks the
  // form.
  EXPECT_TRUE(form->requests[0].focused);

  auto* panel = Add<TPanel>("pnl");  // an edit that cannot take the focus asks nothing
  edit->SetParent(panel);
  // The edit itself stays enabled; its disabled parent is what keeps the focus away.
  panel->SetEnabled(false);
  first->SetFocus();
  // Called directly, without mouse input, so the click handler itself has to notice that no focus
  // is possible.
  edit->LookupButton()->Click();
  EXPECT_EQ(form->requests.size(), 1u);
  EXPECT_TRUE(first->Focused());
}

TEST_F(XkvEditTest, OnDialogReplacesTheRequest) {
  edit->OnDialog = Bind(this, &XkvEditTest::Dialog);
  form->Show();
  Input().Click(edit->LookupButton());
  EXPECT_EQ(dialogs, std::vector<TObject*>{edit});
  EXPECT_TRUE(form->requests.empty());
  EXPECT_TRUE(first->Focused());  // no focus change either
}

TEST_F(XkvEditTest, FreedPartsAreForgotten) {
  edit->EditLabel()->Free();
  // The edit must drop its pointer when a part is freed, since the setters below run with that
  // part gone.
  EXPECT_EQ(edit->EditLabel(), nullptr);
  EXPECT_EQ(edit->Caption(), "");
  edit->SetCaption("x");
  edit->SetLabelPosition(lpAbove);  // not stored without a label
  EXPECT_EQ(edit->LabelPosition(), lpLeft);
  edit->LookupButton()->Free();
  EXPECT_EQ(edit->LookupButton(), nullptr);
  edit->SetGlyphIndex(4);  // not stored without a button
  EXPECT_EQ(edit->GlyphIndex(), 8);
  EXPECT_EQ(edit->ButtonHint(), "");
  // Both calls normally pass on to the label and the button. Nothing is compared afterwards:
  // getting through them without the parts is the test.
  edit->SetBounds(0, 0, 50, 21);
  edit->SetVisible(false);
}

TEST_F(XkvEditTest, EditsTheirFieldAndTakeTheCaptionOnlyWhileDesigned) {
  DataFixture db(form);
  db.AddRow({"A01", "Y", "", "1"});
  db.Field("MB001")->SetDisplayLabel("代号");
  edit->SetCaption("Code");
  edit->SetDataSource(db.source);
  edit->SetDataField("MB001");
  EXPECT_EQ(edit->Caption(), "Code");  // at run time the caption stays
  EXPECT_EQ(edit->Text(), "A01");
  form->Show();
  Input().Focus(edit);
  Input().TypeText("B02");
  // Typing opens the record for editing; the text reaches the field when the edit loses the focus.
  EXPECT_EQ(db.data->State(), dsEdit);
  Input().Focus(first);
  EXPECT_EQ(db.Field("MB001")->AsString(), "B02");

  auto* designed = Add<TXkDBEdit>("edDesigned");
  // Set before the field is bound, because binding is the moment at which the caption is taken
  // from the field's display label.
  designed->SetState(csDesigning);
  designed->SetDataSource(db.source);
  designed->SetDataField("MB001");
  EXPECT_EQ(designed->Caption(), "代号");
  EXPECT_EQ(GetStrProp(designed, "DataField"), "MB001");
}

TEST_F(XkvEditTest, ComboBoxesCarryTheSameLabel) {
  auto* combo = Add<TXkComboBox>("cbKind");
  combo->SetBounds(100, 100, 145, 21);
  combo->SetCaption("Kind");
  combo->SetLabelPosition(lpAbove);
  // Above the combo box: 100 - 11 - 4 = 85.
  EXPECT_EQ(combo->EditLabel()->BoundsRect(), Bounds(100, 85, 24, 11));
  combo->SetEnabled(false);
  EXPECT_FALSE(combo->EditLabel()->Enabled());
#if XKV_EDITION >= 9
  DataFixture db(form);
  db.AddRow({"A01", "Y", "", "1"});
  auto* dbCombo = Add<TXkDBComboBox>("cbMB007");
  dbCombo->Items()->SetCommaText("1,2");
  dbCombo->SetDataSource(db.source);
  dbCombo->SetDataField("MB007");
  EXPECT_EQ(dbCombo->ItemIndex(), 0);
  dbCombo->SetBounds(300, 100, 145, 21);
  dbCombo->SetCaption("Kind");
  EXPECT_EQ(dbCombo->EditLabel()->Left(), 300 - 24 - 4);
  form->Show();
  Input().Choose(dbCombo, "2");
  Input().Focus(first);
  EXPECT_EQ(db.Field("MB007")->AsString(), "2");
  dbCombo->SetState(csDesigning);
  db.Field("MB005")->SetDisplayLabel("汇总");
  // Binding to another field while designing replaces the caption "Kind" that was set at run time.
  dbCombo->SetDataField("MB005");
  EXPECT_EQ(dbCombo->Caption(), "汇总");
#endif
}
