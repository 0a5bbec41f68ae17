// Standard controls driven by injected input: labels, edits, memos, combo and list boxes, check
// boxes and radio buttons.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/classes/TypInfo.h"
#include "platform/ui/StdCtrls.h"

using namespace xkv;
using namespace xkv::testing;

namespace {

// Counts the notify events it is bound to, by name.
struct Events {
  // Entries keep the order in which the events fired, so tests can compare sequences as well as
  // counts.
  std::vector<std::string> log;
  void Click(TObject*) { log.push_back("click"); }
  void Change(TObject*) { log.push_back("change"); }
  void Select(TObject*) { log.push_back("select"); }
};

class StdCtrlsTest : public UiTest {
protected:
  // The form stays hidden here; a test adds its controls first and calls Show when it needs focus
  // or painting.
  void SetUp() override {
    UiTest::SetUp();
    form = New<TForm>(nullptr);
  }
  template <class T>
  T* Add(const char* name, int top = 0) {
    // The form is both owner and parent. Controls that share a form get different tops, so that
    // they do not all lie at the same place.
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(form);
    c->SetTop(top);
    return c;
  }
  TInput& Input() { return Application()->Input(); }
  TForm* form = nullptr;
  Events events;
};

}  // namespace

TEST_F(StdCtrlsTest, LabelsSizeThemselvesWithTheFixedTextMetrics) {
  auto* label = Add<TLabel>("lbl");
  label->Font()->SetHeight(-12);  // 6 pixels a byte
  struct Case {
    const char* caption;
    int width;
  };
  // At 6 pixels a byte, "AB" is 12 wide and two double-byte characters are 24. In "&Save" the
  // ampersand marks the access key and takes no width, leaving 4 * 6 = 24. An empty caption still
  // measures 6.
  for (const Case& c : {Case{"AB", 12}, Case{"中文", 24}, Case{"&Save", 24}, Case{"", 6}}) {
    label->SetCaption(c.caption);
    EXPECT_EQ(label->Width(), c.width) << c.caption;
    EXPECT_EQ(label->Height(), 12);
  }
  label->SetAlignment(taRightJustify);
  label->SetLeft(100);
  label->SetCaption("ABCD");  // grows to the left
  // The empty caption left a width of 6, so the right edge is at 106. Four bytes need 24 pixels,
  // which moves the left edge to 82.
  EXPECT_EQ(label->Left(), 100 + 6 - 24);
  EXPECT_EQ(label->Left() + label->Width(), 106);
}

TEST_F(StdCtrlsTest, EditsTakeTypedTextLikeThePlatformEdit) {
  auto* first = Add<TEdit>("first");
  auto* edit = Add<TEdit>("edit", 30);
  edit->SetText("old");
  // Bound after the initial SetText, so only later changes are counted.
  edit->OnChange = Bind(&events, &Events::Change);
  form->Show();
  EXPECT_TRUE(first->Focused());
  Input().KeyDown(VK_TAB);  // keyboard focus selects all, typing replaces it
  EXPECT_EQ(edit->SelLength(), 3);
  Input().TypeText("Ab1");
  EXPECT_EQ(edit->Text(), "Ab1");
  EXPECT_TRUE(edit->Modified());
  // One change for each typed character.
  EXPECT_EQ(events.log.size(), 3u);
  Input().KeyDown(VK_BACK);
  Input().KeyDown(VK_HOME);
  Input().TypeText("中");
  EXPECT_EQ(edit->Text(), "中Ab");
  Input().KeyDown(VK_END);
  // From the end of the text, two steps left put the caret between the double-byte character and
  // "A".
  Input().KeyDown(VK_LEFT);
  Input().KeyDown(VK_LEFT);
  Input().KeyDown(VK_BACK);  // a double-byte character goes whole
  EXPECT_EQ(edit->Text(), "Ab");

  // The limit counts bytes: "Ab" leaves room for one more, so below "x" goes in and "y" is
  // dropped.
  edit->SetMaxLength(3);
  Input().KeyDown(VK_END);
  Input().TypeText("中");  // two bytes do not fit in one
  EXPECT_EQ(edit->Text(), "Ab");
  Input().TypeText("xy");
  EXPECT_EQ(edit->Text(), "Abx");

  edit->SetReadOnly(true);
  Input().KeyDown(VK_BACK);
  EXPECT_EQ(edit->Text(), "Abx");
  edit->SetReadOnly(false);
  // Changing the case converts the text already there, not just later typing.
  edit->SetCharCase(ecUpperCase);
  EXPECT_EQ(edit->Text(), "ABX");
  EXPECT_FALSE(edit->Modified());  // text set in code

  Input().Click(first);  // a click focuses without selecting all
  EXPECT_EQ(first->SelLength(), 0);
  EXPECT_EQ(GetPropValue(edit, "Text").AsString(), "ABX");
  EXPECT_TRUE(IsPublishedProp(edit, "ImeName"));
  EXPECT_FALSE(IsPublishedProp(edit, "Caption"));
}

TEST_F(StdCtrlsTest, MemoLinesAreTheTextSplitAtLineBreaks) {
  auto* memo = Add<TMemo>("memo");
  memo->Lines()->Add("one");
  memo->Lines()->Add("two");
  // Each added line ends with a break, yet the final break does not count as a third, empty line.
  EXPECT_EQ(memo->Text(), "one\r\ntwo\r\n");
  EXPECT_EQ(memo->Lines()->Count(), 2);
  memo->Lines()->Insert(1, "half");
  memo->Lines()->Delete(0);
  EXPECT_EQ(memo->Lines()->CommaText(), "half,two");
  memo->SetText("a");
  form->Show();
  // Puts the caret after "a", so that Enter splits the text there.
  memo->SetSelStart(1);
  Input().KeyDown(VK_RETURN);  // the memo wants Enter
  Input().TypeText("b");
  EXPECT_EQ(memo->Lines()->Count(), 2);
  EXPECT_EQ(memo->Lines()->Get(1), "b");
  EXPECT_EQ(memo->Describe(), "TMemo memo [a|b] focused");
}

TEST_F(StdCtrlsTest, ComboBoxesTellUserSelectionsApartFromCode) {
  auto* combo = Add<TComboBox>("combo");
  combo->Items()->SetCommaText("Red,Green,Blue");
  combo->OnClick = Bind(&events, &Events::Click);
  combo->OnChange = Bind(&events, &Events::Change);
  form->Show();
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), "Green");
  // Setting the index in code changes the text but fires no event.
  EXPECT_TRUE(events.log.empty());
  Input().Choose(combo, "Blue");
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(events.log, (std::vector<std::string>{"click", "change"}));
  // Once OnSelect is bound, a user selection fires it in place of OnChange, as the next sequence
  // shows.
  combo->OnSelect = Bind(&events, &Events::Select);
  events.log.clear();
  Input().KeyDown(VK_UP);
  EXPECT_EQ(combo->Text(), "Green");
  EXPECT_EQ(events.log, (std::vector<std::string>{"click", "select"}));
  events.log.clear();
  Input().TypeText("x");  // the edit part of csDropDown
  EXPECT_EQ(combo->Text(), "Greenx");
  // "Greenx" matches no item, so the index falls back to -1; typing reports a change but no click.
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(events.log, (std::vector<std::string>{"change"}));

  combo->SetStyle(csDropDownList);
  Input().TypeText("r");  // picks by first letter
  EXPECT_EQ(combo->Text(), "Red");
  EXPECT_THROW(Input().Choose(combo, "Purple"), EInputError);
  // Emptying the list must also drop the index and text that pointed into it.
  combo->Items()->Clear();
  EXPECT_EQ(combo->ItemIndex(), -1);
  EXPECT_EQ(combo->Text(), "");
}

TEST_F(StdCtrlsTest, AnOpenOwnerDrawnComboPaintsItsListThroughOnDrawItemAtItsDroppedWidth) {
  auto* combo = Add<TComboBox>("combo");
  combo->SetStyle(csOwnerDrawFixed);
  combo->Items()->SetCommaText("Red,Green,Blue");
  combo->SetItemHeight(18);
  // Two of the three items fit in the list, so with item 2 current it shows items 1 and 2.
  combo->SetDropDownCount(2);
  // Records the index, vertical extent, width and state of each draw call, then writes the item in
  // angle brackets so that Describe can show what was painted.
  struct Painter {
    TCustomComboBox* combo;
    std::vector<std::string> drawn;
    void Draw(TWinControl*, int index, const TRect& r, TOwnerDrawState state) {
      drawn.push_back(std::to_string(index) + " " + std::to_string(r.Top) + "-" + std::to_string(r.Bottom) + " w" +
                      std::to_string(r.Width()) + (state.Contains(odSelected) ? " selected" : "") +
                      (state.Contains(odComboBoxEdit) ? " edit" : ""));
      combo->Canvas()->TextOut(r.Left, r.Top, "<" + combo->Items()->Get(index) + ">");
    }
  } painter{combo, {}};
  combo->OnDrawItem = Bind(&painter, &Painter::Draw);
  // The list is never narrower than the combo (145 pixels).
  struct Width {
    uintptr_t asked;
    intptr_t answered;
  };
  // A request of 60 is raised to the combo's 145, while 230 is taken as asked; both messages
  // answer with the resulting width.
  for (const Width& w : {Width{60, 145}, Width{230, 230}}) {
    EXPECT_EQ(combo->Perform(CB_SETDROPPEDWIDTH, w.asked), w.answered);
    EXPECT_EQ(combo->Perform(CB_GETDROPPEDWIDTH), w.answered);
  }
  combo->SetItemIndex(2);
  form->Show();
  // F4 goes to the focused control, so the combo needs the focus first.
  Input().Focus(combo);
  Input().KeyDown(VK_F4);
  Application()->ProcessMessages();
  // The edit part, then two items, the current one among them, under the combo (21 pixels high).
  EXPECT_EQ(painter.drawn, (std::vector<std::string>{"2 2-19 w125 edit", "1 21-39 w230", "2 39-57 w230 selected"}));
  // The list part shows the bracketed texts from the handler, one for each item in view.
  EXPECT_EQ(combo->Describe(), "TComboBox combo \"Blue\" index 2 of 3 dropped down, width 230 [<Green>|<Blue>] focused");
  Input().KeyDown(VK_F4);
  Application()->ProcessMessages();
  EXPECT_EQ(combo->Describe(), "TComboBox combo \"Blue\" index 2 of 3 focused");
}

TEST_F(StdCtrlsTest, ListBoxesSelectByClickKeysAndPaintOwnerDrawnItems) {
  auto* list = Add<TListBox>("list");
  list->Items()->SetCommaText("a,b,c");
  list->SetItemHeight(20);
  list->OnClick = Bind(&events, &Events::Click);
  form->Show();
  // At 20 pixels an item, y 45 falls in index 2; y 90 further down would be index 4, past the last
  // item.
  Input().Click(list, 10, 45);  // the third item
  EXPECT_EQ(list->ItemIndex(), 2);
  Input().KeyDown(VK_UP);
  EXPECT_EQ(list->ItemIndex(), 1);
  // One click from the mouse and one from the arrow key.
  EXPECT_EQ(events.log.size(), 2u);
  Input().Click(list, 10, 90);  // below the last item: nothing
  EXPECT_EQ(list->ItemIndex(), 1);

  list->SetMultiSelect(true);
  SetShiftState(ssCtrl);
  // Item 1 is still selected, and Ctrl adds item 0 to it.
  Input().Click(list, 10, 5);
  // The shift state outlasts the click, so it is reset before any later input.
  SetShiftState({});
  EXPECT_EQ(list->SelCount(), 2);

  list->SetStyle(lbOwnerDrawFixed);
  Application()->ProcessMessages();
  const auto& ops = list->Canvas()->Ops();
  auto drawn = std::count_if(ops.begin(), ops.end(), [](const TDrawOp& op) {
    return op.Kind == dkFillRect && op.BrushColor == clHighlight;
  });
  EXPECT_EQ(drawn, 2);  // the two selected items on the highlight colour
}

TEST_F(StdCtrlsTest, CheckBoxesCycleTheirStatesAndReportChanges) {
  auto* check = Add<TCheckBox>("check");
  check->SetCaption("Active");
  check->OnClick = Bind(&events, &Events::Click);
  form->Show();
  Input().Click(check);
  EXPECT_TRUE(check->Checked());
  // With the grayed state allowed the cycle runs checked, unchecked, grayed, checked: two clicks
  // reach grayed and the space key returns to checked.
  check->SetAllowGrayed(true);
  Input().Click(check);
  Input().Click(check);
  EXPECT_EQ(check->State(), cbGrayed);
  Input().KeyDown(VK_SPACE);
  EXPECT_EQ(check->State(), cbChecked);
  EXPECT_EQ(check->Describe(), "TCheckBox check \"Active\" [x] focused");
  check->SetChecked(false);  // a change in code fires OnClick too, as the original does
  // Three mouse clicks, the space key and the SetChecked call.
  EXPECT_EQ(events.log.size(), 5u);
  SetPropValue(check, "State", "cbGrayed");
  EXPECT_EQ(GetPropValue(check, "State").AsString(), "cbGrayed");
}

TEST_F(StdCtrlsTest, RadioButtonsUncheckTheirSiblings) {
  auto* a = Add<TRadioButton>("a");
  auto* b = Add<TRadioButton>("b", 20);
  auto* box = Add<TGroupBox>("box", 40);
  // Built without Add, since its parent must be the group box and not the form.
  auto* other = new TRadioButton(form);
  other->SetParent(box);
  other->SetChecked(true);
  // Bound before SetChecked, so that call counts as the first click.
  a->OnClick = Bind(&events, &Events::Click);
  a->SetChecked(true);
  form->Show();
  Input().Click(b);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(other->Checked());  // another parent, another group
  Input().Click(a);
  Input().Click(a);  // already checked: no click
  // The SetChecked call and the first click on a; losing the check to b fires nothing on a.
  EXPECT_EQ(events.log.size(), 2u);
}
