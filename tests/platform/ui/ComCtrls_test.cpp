// Page controls, tab sets, status bars, tool bars, tree views and list views.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Tabs.h"

using namespace xkv;
using namespace xkv::testing;

namespace {

using Lines = std::vector<std::string>;

// Collects a control's events as text lines, so a test can compare both which events came and in
// what order. Handlers with a bool out parameter answer it from allow after logging, so a refused
// change still leaves its line.
struct Recorder {
  Lines log;
  bool allow = true;
  void Changing(TObject*, bool& ok) {
    log.push_back("changing");
    ok = allow;
  }
  void Change(TObject*) { log.push_back("change"); }
  void Click(TObject*) { log.push_back("click"); }
  void TabChange(TObject*, int index, bool& ok) {
    log.push_back("tab " + std::to_string(index));
    ok = allow;
  }
  void NodeChanging(TObject*, TTreeNode* n, bool& ok) {
    log.push_back("changing " + n->Text());
    ok = allow;
  }
  // A null node is logged as "nil", so the handler can be called when nothing is selected;
  // NodeChanging and NodeDeletion read their node without such a check.
  void NodeChange(TObject*, TTreeNode* n) { log.push_back("change " + (n ? n->Text() : AnsiString("nil"))); }
  void NodeDeletion(TObject*, TTreeNode* n) { log.push_back("delete " + n->Text()); }
  void Select(TObject*, TListItem* i, bool selected) { log.push_back((selected ? "select " : "unselect ") + i->Caption()); }
  void Column(TObject*, TListColumn* c) { log.push_back("column " + c->Caption()); }
  void Deletion(TObject*, TListItem* i) { log.push_back("delete " + i->Caption()); }
  // Throws out of OnExit, as a field does that rejects its value, so the focus change that called
  // it cannot complete.
  void Exit(TObject*) { throw EDatabaseError("Value required"); }
};

// Tabs drawn by the control itself through the window style, as an owner-drawn page control does.
class TOwnerDrawnPages : public TPageControl {
  XKV_CLASS(TOwnerDrawnPages, TPageControl)
public:
  explicit TOwnerDrawnPages(TComponent* owner) : TPageControl(owner) {}
  // One entry for each DrawTab call, holding the tab index and whether it was the active tab.
  // Nothing clears it, so a second paint would add its entries after the first.
  std::vector<std::pair<int, bool>> drawn;

protected:
  void CreateParams(TCreateParams& params) override {
    inherited::CreateParams(params);
    // The flag is added after the inherited call has filled in the params, so the other style bits
    // are kept.
    params.Style |= TCS_OWNERDRAWFIXED;
  }
  void DrawTab(int tabIndex, const TRect&, bool active) override { drawn.emplace_back(tabIndex, active); }
};

class ComCtrlsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    form = New<TForm>(nullptr);
    form->SetBounds(0, 0, 500, 400);
  }
  template <class T>
  T* Add(TWinControl* parent = nullptr) {
    // The form owns each control, whichever control is its parent: ownership decides who frees it,
    // the parent where it is shown.
    auto* c = new T(form);
    c->SetParent(parent ? parent : form);
    return c;
  }
  TTabSheet* Page(TPageControl* pc, const char* caption) {
    auto* page = new TTabSheet(form);
    page->SetCaption(caption);
    // Tabs stand in the order of the Page calls, because each page joins at the end.
    page->SetPageControl(pc);
    return page;
  }
  TInput& Input() { return Application()->Input(); }
  TForm* form = nullptr;
  Recorder rec;
};

}  // namespace

XKV_DEFINE_CLASS(TOwnerDrawnPages, TPageControl)

TEST_F(ComCtrlsTest, PageControlsCountVisibleTabsAndReportOnlyUserChanges) {
  auto* pc = Add<TPageControl>();
  TTabSheet* general = Page(pc, "General");
  TTabSheet* hidden = Page(pc, "Hidden");
  TTabSheet* detail = Page(pc, "Detail");
  // Three pages now give two tabs: General is tab 0 and Detail moves up to tab 1, while the hidden
  // page reports -1.
  hidden->SetTabVisible(false);
  EXPECT_EQ(pc->ActivePage(), general);  // the first page becomes active
  EXPECT_EQ(pc->TabCount(), 2);
  EXPECT_EQ(pc->TabCaption(1), "Detail");
  EXPECT_EQ(detail->TabIndex(), 1);
  EXPECT_EQ(hidden->TabIndex(), -1);
  EXPECT_EQ(general->BoundsRect(), pc->DisplayRect());
  // The handlers are bound after the pages are set up, so the log starts with what follows.
  pc->OnChanging = Bind(&rec, &Recorder::Changing);
  pc->OnChange = Bind(&rec, &Recorder::Change);
  pc->SetActivePage(hidden);  // in code: no events, a hidden tab's page can be shown
  EXPECT_TRUE(hidden->Visible());
  EXPECT_FALSE(general->Visible());
  EXPECT_TRUE(rec.log.empty());
  form->Show();
  // Choose acts as the user does: OnChanging is asked first, then the page changes and OnChange
  // reports it.
  Input().Choose(pc, "Detail");
  EXPECT_EQ(pc->ActivePage(), detail);
  EXPECT_EQ(rec.log, (Lines{"changing", "change"}));
  // The next choice is refused in OnChanging, so Detail stays the active page.
  rec.allow = false;
  Input().Choose(pc, "General");
  EXPECT_EQ(pc->ActivePage(), detail);
  // Only visible tabs are listed, so Hidden is missing; the star marks the active page.
  EXPECT_EQ(pc->Describe(), "TPageControl [General|*Detail] focused");
}

TEST_F(ComCtrlsTest, AControlThatRefusesToLoseTheFocusKeepsItsPage) {
  auto* pc = Add<TPageControl>();
  TTabSheet* first = Page(pc, "First");
  TTabSheet* second = Page(pc, "Second");
  auto* edit = Add<TEdit>(first);
  auto* other = Add<TEdit>(second);
  form->Show();
  Input().Focus(edit);
  edit->OnExit = Bind(&rec, &Recorder::Exit);
  // Ctrl+Tab would go to the next page, but the edit on the current page must give up the focus
  // first. The exception from OnExit stops the change and ends up as one recorded dialog.
  Input().KeyDown(VK_TAB, ssCtrl);
  EXPECT_EQ(pc->ActivePage(), first);
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(DialogService().Records().size(), 1u);
  // Without the handler the same key goes through, and the edit on the second page takes the
  // focus.
  edit->OnExit = nullptr;
  Input().KeyDown(VK_TAB, ssCtrl);
  EXPECT_EQ(pc->ActivePage(), second);
  EXPECT_TRUE(other->Focused());
}

TEST_F(ComCtrlsTest, OwnerDrawnTabsAreDrawnByIndexOfVisibleTab) {
  auto* pc = Add<TOwnerDrawnPages>();
  Page(pc, "A");
  Page(pc, "B")->SetTabVisible(false);
  TTabSheet* c = Page(pc, "C");
  pc->SetActivePage(c);
  form->Show();
  Application()->ProcessMessages();
  // C is the third page but the second visible tab, so it is drawn with index 1.
  EXPECT_EQ(pc->drawn, (std::vector<std::pair<int, bool>>{{0, false}, {1, true}}));
}

TEST_F(ComCtrlsTest, TabSetsAskOnChangeForEveryChange) {
  auto* tabs = Add<TTabSet>();
  tabs->Tabs()->SetCommaText("One,Two,Three");
  tabs->OnChange = Bind(&rec, &Recorder::TabChange);
  tabs->OnClick = Bind(&rec, &Recorder::Click);
  // Unlike a page control, a tab set asks OnChange and fires OnClick for a change made in code as
  // well.
  tabs->SetTabIndex(1);
  form->Show();
  Input().Choose(tabs, "Three");
  rec.allow = false;
  // The refused change logs "tab 0" with no click after it, and the index stays at 2.
  tabs->SetTabIndex(0);
  EXPECT_EQ(tabs->TabIndex(), 2);
  EXPECT_EQ(rec.log, (Lines{"tab 1", "click", "tab 2", "click", "tab 0"}));
  // Three tabs allow indexes up to 2, so 3 raises an exception instead of being clamped.
  EXPECT_THROW(tabs->SetTabIndex(3), EInvalidOperation);
}

TEST_F(ComCtrlsTest, StatusBarsAndToolBars) {
  auto* status = Add<TStatusBar>();
  for (const char* text : {"Browse", "", "Count"}) status->Panels()->Add()->SetText(text);
  status->Panels()->Items(0)->SetWidth(40);
  // The last panel starts after the 40 pixels of the first and 50 of the second, which keeps its
  // default width, and runs on to the right edge of the form.
  EXPECT_EQ(status->PanelRect(2), Rect(90, 0, form->ClientWidth(), 19));
  EXPECT_EQ(status->Top() + status->Height(), form->ClientHeight());  // aligned to the bottom
  EXPECT_EQ(status->Describe(), "TStatusBar [Browse||Count]");
  // Reads the panels by property name through the type information; the cast checks that the real
  // collection object comes back.
  TObject* panels = GetObjectProp(status, "Panels");
  ASSERT_NE(dynamic_cast<TStatusPanels*>(panels), nullptr);

  auto* bar = Add<TToolBar>();
  bar->SetButtonWidth(25);
  std::vector<TToolButton*> buttons;
  for (int i = 0; i < 4; ++i) buttons.push_back(Add<TToolButton>(bar));
  // A separator takes 8 pixels instead of the button width and a hidden button takes none, so the
  // last button starts at 25 + 8 = 33, and at 58 once its neighbour is shown.
  buttons[1]->SetStyle(tbsSeparator);
  buttons[2]->SetVisible(false);
  EXPECT_EQ(buttons[3]->Left(), 25 + 8);
  buttons[2]->SetVisible(true);
  EXPECT_EQ(buttons[3]->Left(), 25 + 8 + 25);
  buttons[2]->SetStyle(tbsCheck);
  buttons[3]->SetStyle(tbsCheck);
  // Neighbouring check buttons that are both grouped release each other: pressing the last one
  // lets the one before it up.
  buttons[2]->SetGrouped(true);
  buttons[3]->SetGrouped(true);
  buttons[3]->OnClick = Bind(&rec, &Recorder::Click);
  form->Show();
  Input().Click(buttons[2]);
  Input().Click(buttons[3]);
  EXPECT_FALSE(buttons[2]->Down());
  EXPECT_TRUE(buttons[3]->Down());
  Input().Click(buttons[3]);  // grouped without AllowAllUp: stays down
  EXPECT_TRUE(buttons[3]->Down());
  // The handler sits on the last button alone; its second click is logged although the button
  // stays down.
  EXPECT_EQ(rec.log.size(), 2u);
}

TEST_F(ComCtrlsTest, TreeViewsSelectByPathAndReportSelectionChanges) {
  auto* tree = Add<TTreeView>();
  TTreeNodes* nodes = tree->Items();
  TTreeNode* fruit = nodes->Add(nullptr, "Fruit");
  TTreeNode* apple = nodes->AddChild(fruit, "Apple");
  nodes->AddChild(fruit, "Pear");
  // Add takes a sibling, so Veg becomes a second root beside Fruit, whereas AddChild puts a node
  // below the one given.
  TTreeNode* veg = nodes->Add(fruit, "Veg");
  nodes->AddChild(veg, "Leek");
  EXPECT_EQ(nodes->Count(), 5);
  // Nodes are numbered depth first: Fruit 0, Apple 1, Pear 2, Veg 3, Leek 4.
  EXPECT_EQ(nodes->Item(2)->Text(), "Pear");
  EXPECT_EQ(apple->Level(), 1);
  EXPECT_FALSE(apple->IsVisible());
  tree->OnChanging = Bind(&rec, &Recorder::NodeChanging);
  tree->OnChange = Bind(&rec, &Recorder::NodeChange);
  tree->OnDeletion = Bind(&rec, &Recorder::NodeDeletion);
  form->Show();
  // The path gives one text per level, matched without regard to case, and the parent is expanded
  // so that the node can be seen.
  Input().Choose(tree, "fruit/pear");
  EXPECT_EQ(tree->Selected()->Text(), "Pear");
  EXPECT_TRUE(fruit->Expanded());
  Input().KeyDown(VK_UP);
  EXPECT_EQ(tree->Selected(), apple);
  fruit->Collapse(false);  // the selection moves up to the collapsed node
  EXPECT_EQ(tree->Selected(), fruit);
  rec.allow = false;
  // With Fruit collapsed the next visible node is Veg. The refusal leaves "changing Veg" in the
  // log with no change after it.
  Input().KeyDown(VK_DOWN);
  EXPECT_EQ(tree->Selected(), fruit);
  rec.allow = true;
  // Deletion reports the children before their parent, so Leek comes before Veg.
  veg->Delete();
  EXPECT_EQ(rec.log, (Lines{"changing Pear", "change Pear", "changing Apple", "change Apple", "changing Fruit",
                            "change Fruit", "changing Veg", "delete Leek", "delete Veg"}));
  EXPECT_EQ(tree->Describe(), "TTreeView [*Fruit{Apple|Pear}] focused");
  EXPECT_FALSE(Application()->Input().HasQueued());
  EXPECT_THROW(Input().Choose(tree, "Veg"), EInputError);
}

TEST_F(ComCtrlsTest, ListViewsSelectSortAndClickColumns) {
  auto* list = Add<TListView>();
  list->SetViewStyle(vsReport);
  list->Columns()->Add()->SetCaption("Name");
  list->Columns()->Add()->SetCaption("Code");
  for (const char* name : {"b", "a", "c"}) {
    TListItem* item = list->Items()->Add();
    item->SetCaption(name);
    item->SubItems()->Add(AnsiString("code-") + name);
  }
  list->OnSelectItem = Bind(&rec, &Recorder::Select);
  list->OnColumnClick = Bind(&rec, &Recorder::Column);
  list->OnDeletion = Bind(&rec, &Recorder::Deletion);
  list->Items()->Item(0)->SetSelected(true);  // in code: reported too
  form->Show();
  Input().Choose(list, "c");
  Input().Choose(list, "column:Code");
  // The selection belongs to the item and not to its position, so c is still selected after the
  // sort.
  list->AlphaSort();
  EXPECT_EQ(list->Describe(), "TListView [a(code-a)|b(code-b)|*c(code-c)] focused");
  // The arguments are swapped, which sorts in descending order: c, b, a.
  list->CustomSort([](TListItem* x, TListItem* y) { return AnsiCompareStr(y->Caption(), x->Caption()); });
  EXPECT_EQ(list->Items()->Item(0)->Caption(), "c");
  list->SetMultiSelect(true);
  // With Ctrl held, choosing a adds it to the selection, so no "unselect c" is logged.
  SetShiftState(ssCtrl);
  Input().Choose(list, "a");
  // The shift state outlasts the choice and has to be released by hand.
  SetShiftState({});
  EXPECT_EQ(list->SelCount(), 2);
  // Item 0 is c, which is selected; its deletion is logged without an unselect and leaves a as the
  // selection.
  list->Items()->Delete(0);
  EXPECT_EQ(rec.log, (Lines{"select b", "unselect b", "select c", "column Code", "select a", "delete c"}));
  EXPECT_EQ(list->Selected()->Caption(), "a");
}
