// The check list: lazy flags, toggling by mouse and key, the drawn marks, and freeing the flags.
#include "framework/controls/ChkList.h"

#include <gtest/gtest.h>

#include <memory>

#include "ControlsFixture.h"
#include "platform/classes/TypInfo.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

// Drives a check list box of three items through clicks, keys, flag writes and item edits, then
// compares the indexes reported by OnCheck and the drawing calls its canvas recorded. SetUp puts
// the list on the fixture's form and binds OnCheck to Checked, so the checks vector holds the
// events in order, repeats included. Drawing tests clear the recorded calls just before the flag
// write they examine, because TextOps filters whatever the canvas still holds.
class CheckListTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    list = Add<TFCheckListBox>("lstFields");
    list->SetBounds(0, 0, 200, 120);
    list->Items()->SetCommaText("MB001,MB002,MB003");
    list->OnCheck = Bind(this, &CheckListTest::Checked);
  }
  void Checked(TObject*, int index) { checks.push_back(index); }
  // The mark and text calls of the last drawing of item `index`.
  std::vector<TDrawOp> TextOps() {
    // Only the kind of call is filtered, not the item, so the result belongs to one item only if
    // the calls were cleared before a write that repaints just that item.
    std::vector<TDrawOp> out;
    for (const TDrawOp& op : list->Canvas()->Ops())
      if (op.Kind == dkTextOut) out.push_back(op);
    return out;
  }
  TFCheckListBox* list = nullptr;
  std::vector<int> checks;
};

}  // namespace

TEST_F(CheckListTest, StartsOwnerDrawnWithItsFontAndSizes) {
  EXPECT_EQ(list->Style(), lbOwnerDrawFixed);
  EXPECT_EQ(list->Font()->Name(), "宋体");
  EXPECT_EQ(list->Font()->Size(), 11);
  EXPECT_EQ(list->ItemHeight(), 24);
  EXPECT_EQ(list->BoxSize(), 18);
  EXPECT_EQ(list->CheckStyle(), 1);
  EXPECT_EQ(list->BarColor(), clActiveCaption);
  // The box is cut to the item height: 30 against a height of 24 gives 24.
  list->SetBoxSize(30);  // never above the item height
  EXPECT_EQ(list->BoxSize(), 24);
  EXPECT_EQ(GetPropValue(list, "BoxSize").AsInteger(), 24);
  EXPECT_TRUE(IsPublishedProp(list, "OnCheck"));
}

TEST_F(CheckListTest, WritingAFlagRepaintsTheItemAndFiresEvenWithoutChange) {
  EXPECT_EQ(list->Items()->Objects(1), nullptr);
  EXPECT_FALSE(list->ItemChecked(1));  // created unchecked on first read
  EXPECT_NE(dynamic_cast<TCheck*>(list->Items()->Objects(1)), nullptr);
  list->Canvas()->ClearOps();
  list->SetItemChecked(1, false);
  EXPECT_EQ(checks, std::vector<int>{1});
  ASSERT_EQ(TextOps().size(), 2u);  // the mark and the text of item 1
  EXPECT_EQ(TextOps()[1].Rect.Top, 24 + (24 - 15) / 2);
  list->ToggleItem(1);
  EXPECT_TRUE(list->ItemChecked(1));
  EXPECT_EQ(checks, (std::vector<int>{1, 1}));
  // Three items give the indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_THROW(list->ItemChecked(3), EStringListError);
}

TEST_F(CheckListTest, TheMarkAreaTogglesOnClickWhateverTheStyle) {
  form->Show();
  // Style 0 draws no mark, yet the same area must still toggle. The first pass takes item 0 from
  // unchecked to checked and the second takes it back.
  for (int style : {1, 0}) {
    list->SetCheckStyle(style);
    bool before = list->ItemChecked(0);
    Input().Click(list, 10, 10);  // inside the mark of item 0
    EXPECT_NE(list->ItemChecked(0), before) << style;
    Input().Click(list, 100, 10);  // the text: selects only
    EXPECT_NE(list->ItemChecked(0), before) << style;
  }
  Input().Click(list, 100, 30);  // item 1 becomes current; Space toggles it
  Input().KeyDown(VK_SPACE);
  EXPECT_TRUE(list->ItemChecked(1));
  EXPECT_EQ(checks, (std::vector<int>{0, 0, 1}));
  // Three items of 24 pixels end at 72, so y = 90 hits no item and must not report one.
  Input().Click(list, 10, 90);  // below the last item: nothing
  EXPECT_EQ(checks.size(), 3u);
}

TEST_F(CheckListTest, MarksFollowTheStyleTable) {
  struct Case {
    int style;
    bool checked;
    char mark;
    TColor color;
  };
  // Selecting item 0 keeps item 1 in its normal colours; on a selected item a black mark would be
  // drawn in clHighlightText and fail the table.
  list->SetItemIndex(0);
  // Style 2 is style 1 with its two marks and colours swapped, and style 4 does the same to style
  // 3. The colour therefore goes with the glyph and not with the checked state: '\xFE' is red when
  // checked in style 1 and when unchecked in style 2.
  for (const Case& c : {Case{1, true, '\xFE', clRed}, Case{1, false, '\xA8', clBlack}, Case{2, true, '\xA8', clBlack},
                        Case{2, false, '\xFE', clRed}, Case{3, true, '\xE9', clRed}, Case{3, false, '\xEA', clBlack},
                        Case{4, true, '\xEA', clBlack}, Case{4, false, '\xE9', clRed}}) {
    list->SetCheckStyle(c.style);
    list->Canvas()->ClearOps();
    list->SetItemChecked(1, c.checked);  // item 1 is not selected
    ASSERT_EQ(TextOps().size(), 2u);
    TDrawOp mark = TextOps()[0];
    EXPECT_EQ(mark.Text, AnsiString(1, c.mark)) << c.style << c.checked;
    EXPECT_EQ(mark.FontColor, c.color) << c.style << c.checked;
    EXPECT_EQ(mark.FontName, "WingDings");
    EXPECT_EQ(mark.FontHeight, -18);
    EXPECT_EQ(mark.Rect.Left, 4);
    // The 18 pixel box is centred in the 24 pixel item: (24 - 18) / 2 = 3, below the 24 pixels of
    // item 0.
    EXPECT_EQ(mark.Rect.Top, 24 + 3);
    EXPECT_EQ(TextOps()[1].Rect.Left, 18 + 8);
    EXPECT_EQ(TextOps()[1].FontName, "宋体");
  }
  list->SetCheckStyle(1);
  list->Canvas()->ClearOps();
  list->SetItemChecked(0, false);  // a black mark on a selected item turns highlight text
  EXPECT_EQ(TextOps()[0].FontColor, clHighlightText);
  EXPECT_EQ(list->Canvas()->Ops()[0].BrushColor, clActiveCaption);
  list->SetCheckStyle(0);
  list->Canvas()->ClearOps();
  list->SetItemChecked(2, true);
  ASSERT_EQ(TextOps().size(), 1u);
  EXPECT_EQ(TextOps()[0].Rect.Left, 8);
}

TEST_F(CheckListTest, FlagsOfDeletedItemsGoWithThem) {
  list->SetItemChecked(0, true);
  list->SetItemChecked(2, true);
  // Flags move with their items: MB003 was checked at index 2 and is found checked at index 1,
  // while the flag of MB001 must not pass to MB002.
  list->Items()->Delete(0);
  EXPECT_FALSE(list->ItemChecked(0));
  EXPECT_TRUE(list->ItemChecked(1));
  list->Items()->Add("MB004");
  EXPECT_FALSE(list->ItemChecked(2));
  EXPECT_EQ(list->Describe(), "TFCheckListBox lstFields [[ ]MB002|[x]MB003|[ ]MB004] index -1");
  list->Items()->Clear();
  list->Items()->Add("MB005");
  EXPECT_FALSE(list->ItemChecked(0));
}

TEST_F(CheckListTest, AListWithFlagsFreesThemByFreeAndByUniquePtr) {
  list->SetItemChecked(1, true);
  FreeAndNil(list);
  // Without an owner the unique_ptr alone is responsible for this list. It has no parent either,
  // so flags must also work on a list that was never placed on a form.
  std::unique_ptr<TFCheckListBox> owned(New<TFCheckListBox>(nullptr));
  owned->Items()->SetCommaText("MB001,MB002");
  owned->SetItemChecked(0, true);
  EXPECT_TRUE(owned->ItemChecked(0));
}
