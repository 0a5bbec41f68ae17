// Self-painted radio buttons and check boxes, and the radio group's buttons.
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "framework/controls/XKCheckBox.h"
#include "framework/controls/XkRadioButton.h"
#include "framework/controls/XkRadioGroup.h"
#include "platform/classes/TypInfo.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

// The caption drawing of the control's last paint.
template <class T>
TDrawOp CaptionOp(T* control) {
  // The repaint comes first so that the recorded operations include a current drawing of the
  // caption.
  control->Repaint();
  for (const TDrawOp& op : control->Canvas()->Ops())
    if (op.Kind == dkDrawText) return op;
  // ADD_FAILURE records the failure without leaving the function, so an empty operation still has
  // to be returned.
  ADD_FAILURE() << "no caption drawn";
  return {};
}

// Collects the names of the components whose OnClick fired, in firing order. The tests compare the
// whole list, so an extra event fails them as surely as a lost one.
class XkRadioTest : public ControlsTest {
public:
  // The cast is unchecked: bind this to events of components only.
  void Clicked(TObject* sender) { clicks.push_back(static_cast<TComponent*>(sender)->Name()); }

protected:
  std::vector<AnsiString> clicks;
};

// A group that refuses selection changes, or fails while a selection changes.
class TLockedGroup : public TXkRadioGroup {
public:
  explicit TLockedGroup(TComponent* owner) : TXkRadioGroup(owner) {}
  // The failure flag is tested first, so with it set the method throws whatever the other flag
  // says.
  bool CanChangeSelection() override {
    if (fail) throw Exception("locked");
    return allow;
  }
  // Starts out refusing. SetItemIndex(0) still takes effect in the test below, so the refusal
  // holds back clicks and not selection from code.
  bool allow = false;
  bool fail = false;
};

}  // namespace

TEST(CaptionOffset, FollowsTheFontSizeTable) {
  struct Case {
    int size, offset;
  };
  // The pairs sit on the edges of the size steps: 8 still gives 17 while 9 gives 19, and 80 gives
  // 39 while 81 gives 44. Zero and negative sizes get 44, the offset of the largest fonts, not
  // that of the smallest.
  for (const Case& c : {Case{1, 17}, Case{8, 17}, Case{9, 19}, Case{15, 19}, Case{16, 20}, Case{18, 21}, Case{23, 21},
                        Case{24, 23}, Case{35, 25}, Case{41, 27}, Case{43, 29}, Case{44, 31}, Case{60, 31},
                        Case{61, 39}, Case{80, 39}, Case{81, 44}, Case{100, 44}, Case{0, 44}, Case{-3, 44}})
    EXPECT_EQ(CaptionOffset(c.size), c.offset) << c.size;
}

TEST_F(XkRadioTest, RadioCaptionIsDrawnAtTheOffsetOfItsFontSize) {
  auto* radio = Add<TXkRadioButton>("rbOne");
  radio->SetCaption("&One");
  form->Show();
  // Just the left edge moves with the font, by the values of the offset table; the other three
  // edges stay put.
  for (auto [size, left] : {std::pair{9, 19}, {18, 21}, {100, 44}}) {
    radio->Font()->SetSize(size);
    TDrawOp op = CaptionOp(radio);
    EXPECT_EQ(op.Rect, Rect(left, 0, 113, 17)) << size;
    EXPECT_EQ(op.Flags, DT_SINGLELINE | DT_VCENTER);
  }
  radio->SetEnabled(false);  // drawn the same way when disabled
  EXPECT_EQ(CaptionOp(radio).FontColor, radio->Font()->Color());
  EXPECT_EQ(radio->WindowClassName(), "BUTTON");
}

TEST_F(XkRadioTest, CheckingUnchecksOnlyXkSiblingsAndClicksOnlyWhenChecked) {
  auto* a = Add<TXkRadioButton>("rbA");
  auto* b = Add<TXkRadioButton>("rbB");
  auto* standard = Add<TRadioButton>("rbStd");
  for (TControl* c : {static_cast<TControl*>(a), static_cast<TControl*>(b)}) c->OnClick = Bind(this, &XkRadioTest::Clicked);
  // Checked before the others, so that it would lose its mark if checking an Xk button reached
  // standard ones.
  standard->SetChecked(true);
  a->SetChecked(true);
  EXPECT_EQ(clicks, std::vector<AnsiString>{"rbA"});
  // The tab stop moves with the mark: a has it while checked and loses it once b is checked.
  EXPECT_TRUE(a->TabStop());
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_FALSE(a->TabStop());
  EXPECT_TRUE(standard->Checked());
  EXPECT_EQ(clicks, (std::vector<AnsiString>{"rbA", "rbB"}));  // unchecking fired nothing
  form->Show();
  // b was checked before the form was shown, so its window has to take over the state already set.
  EXPECT_TRUE(b->WindowChecked());
  Input().Click(a);
  EXPECT_TRUE(a->Checked());
  EXPECT_FALSE(b->WindowChecked());
  EXPECT_EQ(GetPropValue(a, "Checked").AsBoolean(), true);
  EXPECT_EQ(a->Describe(), "TXkRadioButton rbA (o) focused");
}

TEST_F(XkRadioTest, CheckBoxCaptionFollowsTheBoxSide) {
  auto* check = Add<TXKCheckBox>("chkOne");
  check->SetCaption("ABC");  // three bytes: S = 97 - 18 = 79
  form->Show();
  struct Case {
    TLeftRight alignment;
    int size;
    TRect rect;
    UINT flags;
  };
  // With the box on the left the caption runs from 19 to 97. With the box on the right it starts
  // at 0 and its right edge does not grow steadily with the font: 18 at size 9, 32 at 12, 8 at 16.
  // That is why single sizes are listed with exact rectangles.
  for (const Case& c : {Case{taRightJustify, 9, {19, 2, 97, 17}, DT_LEFT | DT_TOP},
                        Case{taRightJustify, 12, {19, 0, 97, 17}, DT_LEFT | DT_TOP},
                        Case{taLeftJustify, 9, {0, 2, 18, 17}, DT_RIGHT},
                        Case{taLeftJustify, 12, {0, 0, 32, 17}, DT_RIGHT},
                        Case{taLeftJustify, 16, {0, 1, 8, 17}, DT_RIGHT},
                        Case{taLeftJustify, 30, {0, -4, 12, 17}, DT_RIGHT},
                        Case{taLeftJustify, 100, {0, -23, -7, 17}, DT_RIGHT},
                        Case{taLeftJustify, 8, {0, 2, 18, 17}, DT_RIGHT}}) {  // small fonts stay visible
    check->SetAlignment(c.alignment);
    check->Font()->SetSize(c.size);
    TDrawOp op = CaptionOp(check);
    EXPECT_EQ(op.Rect, c.rect) << c.alignment << " " << c.size;
    EXPECT_EQ(op.Flags, c.flags);
  }
}

TEST_F(XkRadioTest, GroupArrangesItsButtonsInColumns) {
  auto* group = Add<TXkRadioGroup>("rgKind");
  group->Items()->SetCommaText("A,B,C,D,E");
  group->SetColumns(2);
  // Text 11 high: 3 rows of (105 - 11 - 5) / 3 = 29, top margin 11 + 1 + 2 / 2, columns 87 wide.
  const TRect expected[] = {Bounds(8, 13, 87, 29), Bounds(8, 42, 87, 29), Bounds(8, 71, 87, 29),
                            Bounds(95, 13, 87, 29), Bounds(95, 42, 87, 29)};
  // Asserted, because the loop below would otherwise index buttons that do not exist.
  ASSERT_EQ(group->ButtonCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(group->Buttons(i)->BoundsRect(), expected[i]) << i;
    EXPECT_TRUE(group->Buttons(i)->Visible());
    EXPECT_EQ(group->Buttons(i)->Caption(), AnsiString(1, static_cast<char>('A' + i)));
  }
  // The column count is held between 1 and 16: 0 becomes 1 and 20 becomes 16.
  group->SetColumns(0);
  EXPECT_EQ(group->Columns(), 1);
  group->SetColumns(20);
  EXPECT_EQ(group->Columns(), 16);
  group->SetColumns(1);
  group->SetHeight(205);  // resizing places them again
  form->Show();
  // Five rows of 17 use 85 of the 89 pixels; half of the 4 left over goes above the first row. The
  // last button is therefore at 14 + 68 = 82.
  group->SetHeight(105);  // 5 rows of 89 / 5 = 17, top margin 12 + 4 / 2
  EXPECT_EQ(group->Buttons(4)->Top(), 14 + 4 * 17);
}

TEST_F(XkRadioTest, GroupIndexIsClampedAndClicksReportTheButton) {
  Add<TEdit>("edFirst");  // takes the focus when the form is shown
  auto* group = Add<TXkRadioGroup>("rgKind");
  group->OnClick = Bind(this, &XkRadioTest::Clicked);
  group->Items()->SetCommaText("A,B,C");
  // Three items, so 7 is cut down to the last index, 2; a negative index below clears the
  // selection as -1.
  group->SetItemIndex(7);
  EXPECT_EQ(group->ItemIndex(), 2);
  EXPECT_TRUE(group->Buttons(2)->Checked());
  group->SetItemIndex(-5);
  EXPECT_EQ(group->ItemIndex(), -1);
  EXPECT_FALSE(group->Buttons(2)->Checked());
  // One entry for two assignments: clearing the selection with -5 reported nothing.
  EXPECT_EQ(clicks, std::vector<AnsiString>{"rgKind"});  // checking a button in code clicks the group
  form->Show();
  Input().Click(group->Buttons(1));
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_EQ(clicks.size(), 2u);
  Input().Choose(group, "C");  // as the workbench picks an item
  EXPECT_EQ(group->ItemIndex(), 2);
  Input().Choose(group, "B");
  // Index 1 is still valid after the first deletion. The second leaves one item, so the index
  // drops to 0 and that button becomes the checked one.
  group->Items()->Delete(2);
  group->Items()->Delete(1);  // the index follows the shrinking items
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_TRUE(group->Buttons(0)->Checked());
  EXPECT_EQ(group->Describe(), "TXkRadioGroup rgKind [*A] index 0 focused");  // its focused button went
  group->SetEnabled(false);
  EXPECT_FALSE(group->Buttons(0)->Enabled());
}

TEST_F(XkRadioTest, GroupReadWithTheFormMakesItsButtonsOnceLoaded) {
  auto* group = new TXkRadioGroup(form);
  // Must be set before the parent and the items, or the group would create its buttons at once and
  // cut the index down too early.
  group->SetState(csLoading);  // as while the form resource is read
  group->SetParent(form);
  group->SetItemIndex(7);
  group->Items()->SetCommaText("A,B,C");
  EXPECT_EQ(group->ButtonCount(), 0);
  // The index is kept as read, even though it lies beyond the three items, until Loaded can
  // compare it with the full list.
  EXPECT_EQ(group->ItemIndex(), 7);
  group->Loaded();
  ASSERT_EQ(group->ButtonCount(), 3);
  EXPECT_EQ(group->ItemIndex(), 2);  // an index beyond the items selects the last
  EXPECT_TRUE(group->Buttons(2)->Checked());
  EXPECT_TRUE(group->Buttons(0)->Visible());
}

TEST_F(XkRadioTest, GroupThatRefusesKeepsItsSelectionAndSurvivesFailures) {
  auto* group = new TLockedGroup(form);
  group->SetParent(form);
  group->Items()->SetCommaText("A,B");
  // A selection to fall back on: after the refused click the group must show button 0 again, and
  // button 1 must have lost the mark that the click gave it.
  group->SetItemIndex(0);
  form->Show();
  Input().Click(group->Buttons(1));
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_FALSE(group->Buttons(1)->Checked());

  group->fail = true;  // reported by the application, not raised
  Input().Click(group->Buttons(1));
  // The exception from the selection check ends up as one message box, and the test goes on
  // running.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("locked"), AnsiString::npos);
  group->fail = false;
  group->allow = true;  // the button is not stuck in its click
  Input().Click(group->Buttons(1));
  EXPECT_EQ(group->ItemIndex(), 1);
}
