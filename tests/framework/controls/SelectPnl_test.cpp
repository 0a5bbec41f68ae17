// The select panel: its styles and sizes, layouts, the range put in order on leaving, dates, the
// list operations and the look-up request.
#include "framework/controls/SelectPnl.h"

#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/SysUtils.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

// Tests a panel that takes either a start and end value or a list of items, with a check box for
// switching when the user may choose. SetUp puts it on the fixture's form beside an outside edit,
// and Leave moves the focus between the two, which triggers the reordering of a range. The
// handlers here are bound to the panel's events and record what they receive; allowStyle and
// redirectTo steer what Changing answers. The layout tests calculate their pixel positions from
// the panel size given in SetUp.
class SelectPanelTest : public ControlsTest {
public:
  // Vetoes through accept and redirects through next. The redirect applies just to a request for
  // sp_UserChoice; with redirectTo at its default it changes nothing.
  void Changing(TObject*, TSelectStyle, TSelectStyle& next, bool& accept) {
    accept = allowStyle;
    if (next == sp_UserChoice) next = redirectTo;
  }
  // Packs both styles into one number, old in the tens and new in the ones: going from 1 to 2 is
  // stored as 12.
  void Changed(TObject*, TSelectStyle old, TSelectStyle next) { styles.push_back(old * 10 + next); }
  void TypeClick(TObject*) { events.log.push_back("type"); }
  void Refuse(TObject*, bool& accept) { accept = false; }
  void OpenWin(TSelectPanel*, TWinControl* control) { opened.push_back(control); }
  // Stores the sender alone, since the tests ask whether an event names the child or the panel.
  void KeyPress(TObject* sender, char&) { senders.push_back(sender); }
  void MouseDown(TObject* sender, TMouseButton, TShiftState, int x, int y) {
    senders.push_back(sender);
    points.push_back({x, y});
  }

protected:
  void SetUp() override {
    ControlsTest::SetUp();
    outside = Add<TEdit>("edOutside");
    // Below the panel even at its larger height: 10 + 105 is 115, so the two do not overlap and
    // clicks reach the right one.
    outside->SetTop(300);
    panel = Add<TSelectPanel>("spRange");
    // The size of the horizontal range, which the style test expects back after a detour through
    // the other styles.
    panel->SetBounds(10, 10, 353, 45);
  }
  // Types a range, leaves the panel and answers the two texts.
  std::pair<AnsiString, AnsiString> Leave(const AnsiString& start, const AnsiString& end) {
    form->Show();
    panel->BeginEdit()->SetText(start);
    panel->EndEdit()->SetText(end);
    // The focus has to be inside the panel first, or moving to the outside edit would not count as
    // leaving it.
    Input().Focus(panel->BeginEdit());
    Input().Focus(outside);
    return {panel->BeginEdit()->Text(), panel->EndEdit()->Text()};
  }
  void AddItems(std::initializer_list<const char*> captions) {
    for (const char* c : captions) panel->Items()->Add()->SetCaption(c);
  }
  std::vector<AnsiString> Captions() {
    std::vector<AnsiString> out;
    for (int i = 0; i < panel->Items()->Count(); ++i) out.push_back(panel->Items()->Item(i)->Caption());
    return out;
  }

  TEdit* outside = nullptr;
  TSelectPanel* panel = nullptr;
  bool allowStyle = true;
  TSelectStyle redirectTo = sp_UserChoice;
  std::vector<int> styles;
  std::vector<TWinControl*> opened;
  std::vector<TObject*> senders;
  std::vector<TPoint> points;
};

}  // namespace

TEST_F(SelectPanelTest, StartsAsARangeWithItsPartsAndHints) {
  EXPECT_EQ(panel->Style(), sp_Range);
  EXPECT_EQ(panel->HintWord(), "区间选择");
  // Two entries, one per layout: the first labels the horizontal range, the second the vertical
  // one.
  EXPECT_EQ(panel->BeginWords()->CommaText(), "起,起");
  EXPECT_EQ(panel->FinalWords()->CommaText(), "止,止");
  EXPECT_EQ(panel->OtherWidth(), 200);
  EXPECT_EQ(panel->OtherHeight(), 105);
  EXPECT_EQ(panel->DateSign(), "/");
  EXPECT_TRUE(panel->RangePanel()->Visible());
  EXPECT_FALSE(panel->ListPanel()->Visible());
  EXPECT_FALSE(panel->RangeCheckBox()->Visible());
  EXPECT_EQ(panel->RangeCheckBox()->Caption(), "区间选择");
  // The four wide characters of the caption count as 8 columns of 6 pixels, plus 24 for the box:
  // 72.
  EXPECT_EQ(panel->RangeCheckBox()->Width(), 8 * 6 + 24);
  EXPECT_EQ(panel->ListDeleteButton()->GlyphIndex(), 47);
  EXPECT_EQ(panel->ListDeleteButton()->NumGlyphs(), 1);
  EXPECT_EQ(panel->ListClearButton()->GlyphIndex(), 4);
  EXPECT_EQ(panel->ListClearButton()->NumGlyphs(), 2);
  EXPECT_EQ(panel->ListOpenButton()->GlyphIndex(), 8);
  EXPECT_FALSE(panel->ListOpenButton()->AutoAlign());
  EXPECT_TRUE(panel->BeginButton()->AutoAlign());
  EXPECT_EQ(panel->BeginButton()->Width(), 23);
  EXPECT_TRUE(panel->ListClearButton()->Flat());
  TKoltListView* list = panel->ListView();
  EXPECT_EQ(list->ViewStyle(), vsReport);
  EXPECT_TRUE(list->MultiSelect());
  EXPECT_TRUE(list->RowSelect());
  EXPECT_TRUE(list->ReadOnly());
  EXPECT_FALSE(list->ShowColumnHeaders());
  EXPECT_FALSE(list->HideSelection());
  EXPECT_EQ(list->Cursor(), crHandPoint);
  EXPECT_EQ(panel->ColumnCaptions()->CommaText(), "Data");
  EXPECT_EQ(panel->RangeCheckBox()->Hint(), "用户自定输入方式");
  EXPECT_EQ(panel->EndButton()->Hint(), "区间选择-截止信息开窗");
  EXPECT_EQ(panel->ListClearButton()->Hint(), "多选-删除己选信息");
  // Read through the property information, so the style must be published with its enum names.
  EXPECT_EQ(GetPropValue(panel, "Style").AsString(), "sp_Range");
}

TEST_F(SelectPanelTest, StylesSwapTheSizeOnlyToAndFromTheHorizontalRange) {
  panel->OnStyleChange = Bind(this, &SelectPanelTest::Changed);
  panel->SetStyle(sp_Discrete);
  // Leaving the horizontal range exchanges the panel's size with OtherWidth and OtherHeight: 353
  // by 45 goes away, 200 by 105 comes in.
  EXPECT_EQ(panel->Width(), 200);
  EXPECT_EQ(panel->Height(), 105);
  EXPECT_TRUE(panel->ListPanel()->Visible());
  EXPECT_FALSE(panel->RangePanel()->Visible());
  panel->SetStyle(sp_UserChoice);
  // Between the list and the user's choice the size stays, as neither is the horizontal range.
  EXPECT_EQ(panel->Width(), 200);
  EXPECT_TRUE(panel->RangeCheckBox()->Visible());
  panel->SetStyle(sp_Range);
  EXPECT_EQ(panel->Width(), 353);
  EXPECT_EQ(panel->Height(), 45);
  // The exchange ran in both directions, so the other size is back at its starting value and a
  // further round would work the same way.
  EXPECT_EQ(panel->OtherWidth(), 200);
  // Range is 0, discrete 1 and user choice 2, so the three changes read 0 to 1, 1 to 2 and 2 to 0.
  EXPECT_EQ(styles, (std::vector<int>{1, 12, 20}));

  panel->OnStyleChanging = Bind(this, &SelectPanelTest::Changing);
  allowStyle = false;
  panel->SetStyle(sp_Discrete);
  // A vetoed change leaves the old style in place.
  EXPECT_EQ(panel->Style(), sp_Range);
  allowStyle = true;
  redirectTo = sp_Discrete;  // the handler may change the new style
  panel->SetStyle(sp_UserChoice);
  EXPECT_EQ(panel->Style(), sp_Discrete);
}

TEST_F(SelectPanelTest, HorizontalRangeLayout) {
  // The range panel below the caption (11 high): (2, 14) sized 348 by 28; labels 12 by 11.
  EXPECT_EQ(panel->RangePanel()->BoundsRect(), Bounds(2, 14, 348, 28));
  EXPECT_EQ(panel->BeginLabel()->BoundsRect(), Bounds(2, 2, 12, 11));
  EXPECT_EQ(panel->BeginEdit()->BoundsRect(), Bounds(15, 2, 133, 24));  // (348 - 2 - 12 - 23 - 12 - 23 - 8) / 2 - 1
  // From left to right with gaps of 2: the edit ends at 15 + 133 = 148, so the button starts at
  // 150 and ends at 173. The end label follows at 175, its edit at 189 and the last button at 322
  // + 2 = 324.
  EXPECT_EQ(panel->BeginButton()->BoundsRect(), Bounds(150, 2, 23, 23));
  EXPECT_EQ(panel->EndLabel()->Left(), 175);
  EXPECT_EQ(panel->EndEdit()->BoundsRect(), Bounds(189, 2, 133, 24));
  EXPECT_EQ(panel->EndButton()->Left(), 324);
  panel->SetCanOpenWin(false);
  EXPECT_FALSE(panel->BeginButton()->Visible());
  EXPECT_FALSE(panel->ListOpenButton()->Visible());
  // Without the look-up buttons the edits share the room they took, and each grows from 133 to
  // 158.
  EXPECT_EQ(panel->BeginEdit()->Width(), 158);  // (348 - 2 - 12 - 12 - 4) / 2 - 1
  EXPECT_EQ(panel->EndLabel()->Left(), 15 + 158 + 4);
}

TEST_F(SelectPanelTest, VerticalAndListLayouts) {
  panel->SetUseVertical(true);
  // Switching to vertical brings in the other size, just as leaving the range style does.
  EXPECT_EQ(panel->Width(), 200);
  // Range panel 195 by 88; rows (88 - 48) / 3 = 13 apart.
  EXPECT_EQ(panel->RangePanel()->BoundsRect(), Bounds(2, 14, 195, 88));
  EXPECT_EQ(panel->BeginLabel()->BoundsRect(), Bounds(2, 13, 12, 11));
  // The first row starts one gap down, at 13. The second comes after the edit's height and another
  // gap: 13 + 24 + 13 = 50. Across, the edit ends at 16 + 154 = 170 and the button follows at 171.
  EXPECT_EQ(panel->BeginEdit()->BoundsRect(), Bounds(16, 13, 154, 24));
  EXPECT_EQ(panel->BeginButton()->BoundsRect(), Bounds(171, 13, 23, 23));
  EXPECT_EQ(panel->EndLabel()->BoundsRect(), Bounds(2, 50, 12, 11));
  EXPECT_EQ(panel->EndEdit()->BoundsRect(), Bounds(16, 50, 154, 24));
  EXPECT_EQ(panel->EndButton()->BoundsRect(), Bounds(171, 50, 23, 23));

  panel->SetStyle(sp_Discrete);  // vertical: no swap
  EXPECT_EQ(panel->Width(), 200);
  EXPECT_EQ(panel->ListPanel()->BoundsRect(), Bounds(2, 14, 195, 88));
  // The list takes the full height and leaves a strip for the buttons: 169 wide plus a gap of 2
  // puts them at 171, stacked without gaps at 0, 23 and 46.
  EXPECT_EQ(panel->ListView()->BoundsRect(), Bounds(0, 0, 169, 88));
  EXPECT_EQ(panel->ListOpenButton()->BoundsRect(), Bounds(171, 0, 23, 23));
  EXPECT_EQ(panel->ListDeleteButton()->BoundsRect(), Bounds(171, 23, 23, 23));
  EXPECT_EQ(panel->ListClearButton()->BoundsRect(), Bounds(171, 46, 23, 23));
  // The style is discrete at this point, so the request is dropped.
  panel->SetUseVertical(false);  // only in the range style
  EXPECT_TRUE(panel->UseVertical());
}

TEST_F(SelectPanelTest, TheUserChooses) {
  panel->SetUserChoice(false);  // dropped outside the user-choice style
  EXPECT_TRUE(panel->UserChoice());
  panel->SetStyle(sp_UserChoice);
  panel->OnTypeClick = Bind(this, &SelectPanelTest::TypeClick);
  EXPECT_TRUE(panel->RangePanel()->Visible());
  // The check box at (16, 12), the panels below it at 12 + 11 + 2.
  EXPECT_EQ(panel->RangeCheckBox()->Top(), 12);
  // The height is what remains of the panel: 105 - 25 - 2 = 78. The width is 200 less 2 on either
  // side.
  EXPECT_EQ(panel->RangePanel()->BoundsRect(), Bounds(2, 25, 196, 78));
  // In this style the setter works and swaps the range for the list.
  panel->SetUserChoice(false);
  EXPECT_FALSE(panel->RangePanel()->Visible());
  EXPECT_TRUE(panel->ListPanel()->Visible());
  EXPECT_FALSE(panel->RangeShown());
  form->Show();
  Input().Click(panel->RangeCheckBox());
  EXPECT_TRUE(panel->UserChoice());
  EXPECT_TRUE(panel->RangePanel()->Visible());
  // One entry from SetUserChoice and one from the click: the event fires for a change made in code
  // too. The dropped call at the top came before the handler was bound.
  EXPECT_EQ(events.log, (std::vector<std::string>{"type", "type"}));
}

TEST_F(SelectPanelTest, WordsLabelTheRangeEdits) {
  TStringList words;
  words.SetCommaText("From,Start");
  panel->SetBeginWords(&words);
  EXPECT_EQ(panel->BeginLabel()->Caption(), "From");
  // Picks the second entry without the words being set again.
  panel->SetUseVertical(true);
  EXPECT_EQ(panel->BeginLabel()->Caption(), "Start");
  words.SetCommaText("Since");  // one entry serves both layouts
  panel->SetBeginWords(&words);
  EXPECT_EQ(panel->BeginLabel()->Caption(), "Since");
  words.Clear();  // no entries: the label keeps its caption
  panel->SetBeginWords(&words);
  EXPECT_EQ(panel->BeginLabel()->Caption(), "Since");
  EXPECT_EQ(panel->BeginWords()->Count(), 0);
  // Edits the panel's own list in place instead of handing one in, so the panel has to notice the
  // change itself. The layout is still vertical, hence the second word.
  panel->FinalWords()->SetCommaText("To,Until");  // a later change relayouts
  EXPECT_EQ(panel->EndLabel()->Caption(), "Until");
}

TEST_F(SelectPanelTest, ReversedRangesArePutInOrderOnLeaving) {
  struct Case {
    TValueType type;
    TDateType dateType;
    const char* start;
    const char* end;
    bool swapped;
  };
  // The value type decides how the ends compare: 20 and 3 swap as numbers but not as strings, and
  // vt_OtherMask is left alone. A date without a day still compares, as "93/12" against "93/11".
  // With dt_NoneCare, DateValue finds no date, yet "2004/12" and "2004/01/05" swap all the same.
  // The panel is shared by all cases, so both types are set anew for every one.
  for (const Case& c : {
           Case{vt_Number, dt_NoneCare, "20", "3", true},
           Case{vt_String, dt_NoneCare, "20", "3", false},  // "20" < "3"
           Case{vt_String, dt_NoneCare, "B", "A", true},
           Case{vt_Time, dt_NoneCare, "12:00", "08:30", true},
           Case{vt_Date, dt_YYMMDD, "93/12/01", "93/01/05", true},
           Case{vt_Date, dt_YYMMDD, "93/12", "93/11", true},
           Case{vt_Date, dt_YYMMDD, "93/01/05", "93/12/01", false},
           Case{vt_Date, dt_NoneCare, "2004/12", "2004/01/05", true},
           Case{vt_OtherMask, dt_NoneCare, "B", "A", false},
           // A blank end stays where the user left it.
           Case{vt_Number, dt_NoneCare, "20", "", false},
           Case{vt_String, dt_NoneCare, "B", "", false},
           Case{vt_Time, dt_NoneCare, "12:00", "", false},
           // An end that cannot be read stays where it is.
           Case{vt_Number, dt_NoneCare, "20", "x", false},
           Case{vt_Date, dt_YYMMDD, "93/12/01", "93/13/45", false},
           Case{vt_Float, dt_NoneCare, "12.5", "3", true},
           Case{vt_Float, dt_NoneCare, "12.5", "abc", false},
       }) {
    panel->SetValueType(c.type);
    panel->SetDateType(c.dateType);
    // The texts are set from outside while the focus is elsewhere; the swap happens when the focus
    // leaves the panel.
    auto [start, end] = Leave(c.start, c.end);
    EXPECT_EQ(start, c.swapped ? AnsiString(c.end) : AnsiString(c.start)) << c.start << " " << c.end;
    EXPECT_EQ(end, c.swapped ? AnsiString(c.start) : AnsiString(c.end)) << c.start << " " << c.end;
  }
  panel->SetValueType(vt_Date);
  panel->SetDateType(dt_YYMMDD);
  // Turns the reordering off: the same reversed pair swapped in the table above.
  panel->SetAutoChangeDateSite(false);
  EXPECT_EQ(Leave("93/12/01", "93/01/05").first, "93/12/01");
}

TEST_F(SelectPanelTest, DiscardAndBlankMaskedEndsStopTheReordering) {
  panel->SetUseDiscard(true);
  panel->SetDiscard("9999");
  // The discard text stops the swap at either end: first as the end value, then as the start. Both
  // pairs are reversed as numbers and as strings, so without the discard they would swap.
  for (TValueType type : {vt_String, vt_Number, vt_Float}) {
    panel->SetValueType(type);
    EXPECT_EQ(Leave("99999", "9999").first, "99999") << type;
    EXPECT_EQ(Leave("9999", "1").first, "9999") << type;
  }
  panel->SetUseDiscard(false);
  panel->SetValueType(vt_Number);
  // The counterpart with discarding off: the same pair swaps, which shows that the discard text
  // held it back before.
  EXPECT_EQ(Leave("99999", "9999").first, "9999");

  panel->SetValueType(vt_Date);
  panel->SetDateType(dt_YYYYMMDD);
  panel->SetEditMask("9999/99/99;1;_");
  EXPECT_EQ(panel->EndEdit()->EditMask(), "9999/99/99;1;_");
  auto [start, end] = Leave("2004/12/01", "");  // a blank end is not moved to the front
  EXPECT_EQ(start, "2004/12/01");
  // The mask keeps its slashes in the text, so a blank end is not an empty string. A check for
  // emptiness alone would take it for a value and compare it.
  EXPECT_EQ(end, "    /  /  ");
  std::tie(start, end) = Leave("2004/12/01", "2004/01/05");
  EXPECT_EQ(start, "2004/01/05");
  EXPECT_EQ(end, "2004/12/01");
}

TEST_F(SelectPanelTest, DateValuesByLayout) {
  struct Case {
    TDateType type;
    const char* text;
    int year, month, day;  // 0: no date
  };
  // Two parts are read as month and year, with the day set to 1, in the order of the layout:
  // "12/2004" or "2004/12". The short-year layouts add 1911, so 93 becomes 2004 and 103 becomes
  // 2014. Blanks around the text are dropped. One part, four parts, letters or a day such as
  // February 30 give no date, and so does dt_NoneCare.
  for (const Case& c : {Case{dt_YYYYMMDD, "2004/12/31", 2004, 12, 31}, Case{dt_YYYYMMDD, "2004/12", 2004, 12, 1},
                        Case{dt_MMDDYYYY, "12/31/2004", 2004, 12, 31}, Case{dt_MMDDYYYY, "12/2004", 2004, 12, 1},
                        Case{dt_DDMMYYYY, "31/12/2004", 2004, 12, 31}, Case{dt_DDMMYYYY, "12/2004", 2004, 12, 1},
                        Case{dt_YYMMDD, " 93/12/01 ", 2004, 12, 1}, Case{dt_YYYMMDD, "103/05/01", 2014, 5, 1},
                        Case{dt_YYYYMMDD, "2004", 0, 0, 0}, Case{dt_YYYYMMDD, "2004/1/2/3", 0, 0, 0},
                        Case{dt_YYYYMMDD, "2004/02/30", 0, 0, 0}, Case{dt_YYYYMMDD, "2004/x/01", 0, 0, 0},
                        Case{dt_YYYYMMDD, "", 0, 0, 0}, Case{dt_NoneCare, "2004/12/31", 0, 0, 0}}) {
    panel->SetDateType(c.type);
    // Year 0 marks a case without a date, for which DateValue answers 0 instead of raising an
    // error.
    TDateTime expected = c.year ? EncodeDate(c.year, c.month, c.day) : 0;
    EXPECT_EQ(panel->DateValue(c.text), expected) << c.type << " " << c.text;
  }
  // The text is split at the date sign, so changing it changes what DateValue accepts.
  panel->SetDateSign("-");
  panel->SetDateType(dt_YYYYMMDD);
  EXPECT_EQ(panel->DateValue("2004-02-29"), EncodeDate(2004, 2, 29));
}

TEST_F(SelectPanelTest, ListItemsAreDeletedClearedAndKeptUnique) {
  panel->SetStyle(sp_Discrete);
  panel->OnClearClick = Bind(&events, &EventLog::Click);
  AddItems({"A", "B", "C"});
  panel->Items()->Item(0)->SetSelected(true);
  panel->Items()->Item(2)->SetSelected(true);
  form->Show();
  // The handler clears accept, so the selected items must survive the click.
  panel->OnDeleteClick = Bind(this, &SelectPanelTest::Refuse);
  Input().Click(panel->ListDeleteButton());
  EXPECT_EQ(Captions().size(), 3u);
  panel->OnDeleteClick = nullptr;
  Input().Click(panel->ListDeleteButton());
  // Deleting takes out all selected items in one go; A and C were selected, and B remains.
  EXPECT_EQ(Captions(), std::vector<AnsiString>{"B"});
  Input().Click(panel->ListClearButton());
  EXPECT_TRUE(Captions().empty());
  EXPECT_TRUE(panel->ListView()->Focused());
  // A single entry, from the clear button: the deletions do not raise OnClearClick.
  EXPECT_EQ(events.log, std::vector<std::string>{"click"});

  AddItems({"b", "A", "a", "B"});
  panel->SetCheckDuplicate(cd_CaseInsensitive);  // sorts first, then drops neighbours that repeat
  // Looking for duplicates needs equal items side by side, so setting the check has turned sorting
  // on.
  EXPECT_TRUE(panel->SortListBox());
  ASSERT_EQ(Captions().size(), 2u);
  // Which of "A" and "a" survives is left open, so the comparison ignores case.
  EXPECT_TRUE(AnsiSameText(Captions()[0], "A"));
  EXPECT_TRUE(AnsiSameText(Captions()[1], "B"));
  panel->Items()->Clear();
  AddItems({"A", "a", "B"});
  panel->SetCheckDuplicate(cd_CheckCase);
  // With case checked, "A" and "a" are different items and nothing is dropped.
  EXPECT_EQ(Captions().size(), 3u);
}

TEST_F(SelectPanelTest, ColumnsSortWithTiesBrokenByTheOthers) {
  TStringList captions;
  captions.SetCommaText("Code,Name,Kind");
  panel->SetColumnCaptions(&captions);
  EXPECT_EQ(panel->ColumnCaptions()->CommaText(), "Code,Name,Kind");
  EXPECT_TRUE(panel->Columns()->Items(2)->AutoSize());
  struct Row {
    const char* code;
    const char* name;
    const char* kind;
  };
  for (const Row& r : {Row{"b", "x", "1"}, Row{"a", "y", "1"}, Row{"A", "x", "2"}}) {
    TListItem* item = panel->Items()->Add();
    item->SetCaption(r.code);
    item->SubItems()->Add(r.name);
    item->SubItems()->Add(r.kind);
  }
  panel->SetStyle(sp_Discrete);
  form->Show();
  // The headers start out hidden, so they are shown before the test clicks them.
  panel->ListView()->SetShowColumnHeaders(true);
  auto clickColumn = [&](int index) { Input().Choose(panel->ListView(), "column:" + captions.Get(index)); };
  clickColumn(1);  // Name, ties by Code: (x A), (x b), (y a)
  EXPECT_EQ(Captions(), (std::vector<AnsiString>{"A", "b", "a"}));
  // The whole order turns round, ties included: b now comes before A.
  clickColumn(1);  // the same column again: descending
  EXPECT_EQ(Captions(), (std::vector<AnsiString>{"a", "b", "A"}));
  // Another column starts ascending again, although the last sort was descending.
  clickColumn(2);  // Kind, ties by Code then Name: (1 a y), (1 b x), (2 A x)
  EXPECT_EQ(Captions(), (std::vector<AnsiString>{"a", "b", "A"}));
  // The codes compare without case, so "a" and "A" tie, and the names x and y put "A" first.
  clickColumn(0);  // Code, ties by Name: (a y) and (A x) tie on the code
  EXPECT_EQ(Captions(), (std::vector<AnsiString>{"A", "a", "b"}));
}

TEST_F(SelectPanelTest, LookUpButtonsAskTheOwnerFormForTheirControl) {
  panel->OnOpenWinClick = Bind(this, &SelectPanelTest::OpenWin);
  form->Show();
  Input().Click(panel->EndButton());
  // The owner form is a probe that records WM_OPENF2 requests.
  ASSERT_EQ(form->requests.size(), 1u);
  EXPECT_EQ(form->requests[0].control, panel->EndEdit());
  // The button moves the focus to its edit before sending the request, so whoever answers finds
  // the control ready to be filled.
  EXPECT_TRUE(form->requests[0].focused);
  // The panel's own event names the same control as the request to the form.
  EXPECT_EQ(opened, std::vector<TWinControl*>{panel->EndEdit()});
  // The list is hidden in the range style: focusing it fails, and the failure reaches the caller.
  EXPECT_THROW(panel->ListOpenButton()->Click(), EInvalidOperation);
  panel->SetStyle(sp_Discrete);
  Input().Click(panel->ListOpenButton());
  EXPECT_EQ(form->requests.back().control, panel->ListView());
}

TEST_F(SelectPanelTest, ChildEventsReachThePanelsOwnEvents) {
  panel->OnKeyPress = Bind(this, &SelectPanelTest::KeyPress);
  panel->OnMouseDown = Bind(this, &SelectPanelTest::MouseDown);
  form->Show();
  Input().Focus(panel->BeginEdit());
  Input().TypeText("a");
  Input().Click(panel->RangePanel(), 5, 6);  // the panel is the sender, the point in its coordinates
  Input().Click(panel->EndEdit(), 5, 6);     // an edit is the sender itself
  // The typed key and the click on the end edit name the edits themselves, whereas the click on
  // the range panel names the select panel.
  EXPECT_EQ(senders, (std::vector<TObject*>{panel->BeginEdit(), panel, panel->EndEdit()}));
  // The range panel sits at (2, 14) inside the select panel, so its point (5, 6) is passed on as
  // (7, 20).
  EXPECT_EQ(points[0], TPoint({2 + 5, 14 + 6}));
  EXPECT_EQ(points[1], TPoint({5, 6}));
}

TEST_F(SelectPanelTest, EnablingReachesEveryChild) {
  panel->SetEnabled(false);
  EXPECT_FALSE(panel->BeginEdit()->Enabled());
  // The list and its buttons are disabled as well, although they are hidden in the range style.
  EXPECT_FALSE(panel->ListView()->Enabled());
  EXPECT_FALSE(panel->ListClearButton()->Enabled());
  panel->SetEnabled(true);
  EXPECT_TRUE(panel->EndButton()->Enabled());
  // One setting serves the look-up buttons of both styles, the list's and the range's.
  panel->SetGlyphIndex(12);
  EXPECT_EQ(panel->ListOpenButton()->GlyphIndex(), 12);
  EXPECT_EQ(panel->EndButton()->GlyphIndex(), 12);
  // The two quoted texts are the start and end values, both blank here.
  EXPECT_EQ(panel->Describe(), "TSelectPanel spRange sp_Range [\"\" .. \"\"]");
}
