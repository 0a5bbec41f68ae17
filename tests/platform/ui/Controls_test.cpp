// The mouse beyond clicks: moves with their coordinates, wheel steps that a control may handle or leave
// to its parent (a grid then moves its row), drags that start when the mouse moves and drop where the
// target accepts them, and hint windows shown over the other windows.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

using namespace xkv;
using namespace xkv::testing;

namespace {

// Logs the mouse and drag events it is bound to, one line each.
struct Events {
  std::vector<std::string> log;
  bool accept = true;
  bool handleWheel = false;
  // The cast is unchecked, so the handlers may be bound only where sender, source and target are
  // components or null.
  static std::string Name(TObject* o) { return o ? static_cast<TComponent*>(o)->Name() : AnsiString("nil"); }
  static std::string At(int x, int y) { return " " + std::to_string(x) + "," + std::to_string(y); }
  void Move(TObject* sender, TShiftState, int x, int y) { log.push_back("move " + Name(sender) + At(x, y)); }
  void Wheel(TObject* sender, TShiftState, int delta, TPoint pos, bool& handled) {
    log.push_back("wheel " + Name(sender) + " " + std::to_string(delta) + At(pos.X, pos.Y));
    // True ends the step at this control; false lets it go on to the control's own action or its
    // parent.
    handled = handleWheel;
  }
  void Over(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accepted) {
    // Indexed by the drag state, so the texts must keep the order of the TDragState values.
    static const char* const kStates[] = {"enter", "leave", "move"};
    log.push_back(std::string("over ") + kStates[state] + " " + Name(sender) + " from " + Name(source) + At(x, y));
    // Decides whether the target takes the drop; a refused drag ends with a null target.
    accepted = accept;
  }
  void Drop(TObject* sender, TObject* source, int x, int y) {
    log.push_back("drop " + Name(sender) + " from " + Name(source) + At(x, y));
  }
  void End(TObject* sender, TObject* target, int x, int y) {
    log.push_back("end " + Name(sender) + " on " + Name(target) + At(x, y));
  }
  void Click(TObject* sender) { log.push_back("click " + Name(sender)); }
};

class ControlsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    form = New<TForm>(nullptr);
    form->SetName("form");
    // The form stands away from the screen's corner, so a client point mistaken for a screen point
    // shows up as a wrong number.
    form->SetBounds(100, 50, 400, 300);
  }
  template <class T>
  T* Add(const char* name, TRect bounds) {
    auto* c = new T(form);
    // The log lines tell controls apart by name, so each one needs its own.
    c->SetName(name);
    c->SetParent(form);
    c->SetBoundsRect(bounds);
    return c;
  }
  TInput& Input() { return Application()->Input(); }
  TForm* form = nullptr;
  Events events;
};

TEST_F(ControlsTest, AMouseMoveReachesTheControlWithItsClientPoint) {
  auto* list = Add<TListBox>("list", {10, 10, 110, 110});
  list->OnMouseMove = Bind(&events, &Events::Move);
  form->Show();
  // The point is given in the list's client coordinates and reaches the handler unchanged.
  Input().MouseMove(list, 7, 42);
  EXPECT_EQ(events.log, (std::vector<std::string>{"move list 7,42"}));
  // A hidden control cannot be reached by the mouse, so the input raises an error instead of doing
  // nothing.
  list->Hide();
  EXPECT_THROW(Input().MouseMove(list, 1, 1), EInputError);
}

TEST_F(ControlsTest, AWheelStepIsTheControlsOwnOrGoesToItsParentAndMovesAGridsRow) {
  auto* grid = Add<TStringGrid>("grid", {0, 0, 300, 200});
  // Four rows with one fixed leave rows 1 to 3 for the wheel to move through.
  grid->SetRowCount(4);
  auto* edit = Add<TEdit>("edit", {0, 210, 100, 231});
  form->OnMouseWheel = Bind(&events, &Events::Wheel);
  form->Show();
  // The cases build on each other, since the grid keeps its row between them. From row 1 they give
  // 2, then 3 (two notches stop at the last row), 3, 3 because the step was handled, 2, and 1
  // (three notches stop below the fixed row).
  struct Case {
    bool handled;
    int notches;
    int row;
    const char* log;
  };
  // The grid's row starts at 1 (below its fixed row); a handled step leaves the grid alone.
  const Case cases[] = {
      {false, -1, 2, "wheel grid -120"}, {false, -2, 3, "wheel grid -120"}, {false, -1, 3, "wheel grid -120"},
      {true, -1, 3, "wheel grid -120"},  {false, 1, 2, "wheel grid 120"},   {false, 3, 1, "wheel grid 120"},
  };
  grid->OnMouseWheel = Bind(&events, &Events::Wheel);
  // Wheel handlers receive screen coordinates, so the middle of the 300 by 200 grid is converted
  // before it is compared.
  const TPoint centre = grid->ClientToScreen({150, 100});
  for (const Case& c : cases) {
    events.log.clear();
    events.handleWheel = c.handled;
    Input().MouseWheel(grid, c.notches);
    EXPECT_EQ(grid->Row(), c.row) << c.log << " x" << c.notches;
    ASSERT_FALSE(events.log.empty());
    // Only the first line is compared. Two notches still log -120 there, as each notch arrives as
    // a step of its own.
    EXPECT_EQ(events.log[0], c.log + Events::At(centre.X, centre.Y)) << "the grid's centre on the screen";
  }
  // An edit has no wheel of its own: the step goes on to the form.
  events.log.clear();
  events.handleWheel = false;
  Input().MouseWheel(edit, -1);
  // The edit is 100 by 21, so its centre is 50,10; the form is told the same screen point as the
  // edit would be.
  const TPoint editCentre = edit->ClientToScreen({50, 10});
  EXPECT_EQ(events.log, (std::vector<std::string>{"wheel form -120" + Events::At(editCentre.X, editCentre.Y)}));
}

TEST_F(ControlsTest, AnAutomaticDragStartsWhenTheMouseMovesAndDropsWhereTheTargetAccepts) {
  auto* list = Add<TListBox>("list", {0, 0, 100, 100});
  list->Items()->SetCommaText("a,b,c");
  list->SetItemHeight(20);
  list->SetDragMode(dmAutomatic);
  list->OnEndDrag = Bind(&events, &Events::End);
  list->OnClick = Bind(&events, &Events::Click);
  auto* target = Add<TListBox>("target", {200, 0, 300, 100});
  target->OnDragOver = Bind(&events, &Events::Over);
  target->OnDragDrop = Bind(&events, &Events::Drop);
  form->Show();
  // Both cases begin with the press, which selects and clicks, then enter and move the drag over
  // the target. An accepted drag goes on with a drop and ends on the target; a refused one leaves
  // the target and ends on nil.
  struct Case {
    bool accept;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {true,
       {"click list", "over enter target from list 7,8", "over move target from list 7,8", "drop target from list 7,8",
        "end list on target 7,8"}},
      {false,
       {"click list", "over enter target from list 7,8", "over move target from list 7,8",
        "over leave target from list 7,8", "end list on nil 7,8"}},
  };
  for (const Case& c : cases) {
    events.log.clear();
    events.accept = c.accept;
    Input().Drag(list, {10, 25}, target, {7, 8});
    EXPECT_EQ(events.log, c.log) << (c.accept ? "accepted" : "refused");
    EXPECT_EQ(list->ItemIndex(), 1) << "the press selected the line under the mouse first";
    // The drag is over before Drag returns, so the next case starts without one.
    EXPECT_EQ(DragControl(), nullptr);
  }
  // A press and release that hardly moves stays a click; a list without an automatic drag only clicks.
  events.log.clear();
  // Two pixels each way are too few to start a drag, so the list logs its click and nothing else.
  Input().Drag(list, {10, 45}, list, {12, 47});
  EXPECT_EQ(list->ItemIndex(), 2);
  list->SetDragMode(dmManual);
  // In manual mode the press still clicks, but the movement starts no drag, so the target hears
  // nothing.
  Input().Drag(list, {10, 5}, target, {7, 8});
  EXPECT_EQ(events.log, (std::vector<std::string>{"click list", "click list"}));
}

TEST_F(ControlsTest, ADraggedControlThatIsFreedEndsItsDrag) {
  auto* list = Add<TListBox>("list", {0, 0, 100, 100});
  list->SetDragMode(dmAutomatic);
  form->Show();
  // The position is packed with y in the high word and x in the low one, here 5,5. The press alone
  // makes the list the drag control, before any movement.
  list->Perform(WM_LBUTTONDOWN, 0, 5 << 16 | 5);
  ASSERT_EQ(DragControl(), list);
  // Freeing the list must clear the drag control, which would otherwise point at a destroyed
  // object.
  list->Free();
  EXPECT_EQ(DragControl(), nullptr);
  // Ending a drag that no longer exists has to find nothing to do.
  DragDone(true);
}

TEST_F(ControlsTest, AHintWindowShowsOverTheOtherWindowsWithoutTakingTheActivation) {
  auto* list = Add<TListBox>("list", {0, 0, 100, 100});
  form->Show();
  // The form is made active first, so that there is an activation the hint could take away.
  Screen()->SetActiveForm(form);
  std::vector<std::string> told;
  Application()->OnShowHint = [&](const AnsiString& text, TControl* control) {
    told.push_back(control->Name() + " " + text);
  };
  auto* hint = new THintWindow(list);
  // The bounds are screen coordinates. The window has no parent, so its client origin is exactly
  // their corner.
  hint->ActivateHint({500, 60, 620, 80}, "the whole line");
  // The handler refers to the local list of texts, so it is removed before that list goes out of
  // scope.
  Application()->OnShowHint = nullptr;
  EXPECT_TRUE(IsWindowVisible(hint->Handle()));
  EXPECT_EQ(hint->Parent(), nullptr);
  EXPECT_EQ(hint->ClientOrigin(), (TPoint{500, 60}));
  EXPECT_TRUE(form->Active()) << "the form keeps the activation";
  EXPECT_EQ(told, (std::vector<std::string>{"list the whole line"}));
  // The text is already drawn when ActivateHint returns: no messages are processed in between.
  ASSERT_FALSE(hint->Canvas()->Ops().empty());
  EXPECT_EQ(hint->Canvas()->Ops().back().Text, "the whole line");
  // Gives up the window but not the object, which lives on until its owner is freed.
  hint->ReleaseHandle();
  EXPECT_FALSE(hint->Showing());
  list->Free();  // the hint window goes with the list that owns it
}

}  // namespace
