// The attached label: its placement table, the one-label-per-control rule, the caption from the
// data field and following its control while the form is designed.
#include "framework/controls/DBLabel.h"

#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "DataFixture.h"
#include "framework/controls/FDbChkBox.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

// Checks how a label attached to a control places itself, takes its caption from the control's
// data field and gives up its binding. SetUp fixes the label at 40 by 13 pixels with automatic
// sizing off, so that every expected position follows from the edit's bounds, the gap and the
// side. Tests that need the label to follow a moving control put it into the designing state and
// then bind it or set AutoAlign, since that is when the hook is installed.
class DBLabelTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    edit = Add<TEdit>("edMB001");
    edit->SetBounds(100, 50, 120, 21);
    label = Add<TDBLabel>("lblMB001");
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 40, 13);
  }
  TEdit* edit = nullptr;
  TDBLabel* label = nullptr;
};

}  // namespace

TEST_F(DBLabelTest, StartsAsDesigned) {
  EXPECT_EQ(label->Caption(), "挂靠标签");
  EXPECT_TRUE(label->AutoAlign());
  EXPECT_TRUE(label->AutoCaption());
  EXPECT_EQ(label->Gap(), 4);
  EXPECT_EQ(label->Pos(), psLeft);
  EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST_F(DBLabelTest, PlacesItselfBesideItsControl) {
  struct Case {
    TPos pos;
    TRect edit;
    int gap;
    TPoint at;
  };
  // On the left the label starts at 100 - 4 - 40 = 56, on the right at 100 + 120 + 2 = 222. Above,
  // its top is 50 - 4 - 13 = 33, below it is 50 + 21 + 4 = 75. Halves are rounded down separately,
  // 21 / 2 = 10 and 13 / 2 = 6, and negative results become 0.
  for (const Case& c : {
           Case{psLeft, Bounds(100, 50, 120, 21), 4, {56, 54}},   // 50 + 10 - 6
           Case{psLeft, Bounds(3, 50, 120, 21), 4, {0, 54}},      // not -41
           Case{psLeft, Bounds(100, 50, 120, 13), 4, {56, 50}},   // same height: same top
           Case{psLeft, Bounds(100, 1, 120, 5), 4, {56, 0}},      // 1 + 2 - 6 clamped
           Case{psRight, Bounds(100, 50, 120, 21), 2, {222, 54}},
           Case{psTop, Bounds(100, 50, 120, 21), 4, {100, 33}},
           Case{psTop, Bounds(100, 10, 120, 21), 4, {100, 0}},
           Case{psBottom, Bounds(100, 50, 120, 21), 4, {100, 75}},
       }) {
    // Unbinding first is needed because binding the same control again does nothing; the last line
    // of setup for each case would then place nothing.
    label->SetFocusControl(nullptr);
    edit->SetBoundsRect(c.edit);
    label->SetGap(static_cast<Byte>(c.gap));
    label->SetPos(c.pos);
    label->SetFocusControl(edit);
    EXPECT_EQ(TPoint({label->Left(), label->Top()}), c.at) << c.pos << " " << RectToStr(c.edit);
    EXPECT_EQ(label->Width(), 40);
  }
  label->SetAutoAlign(false);
  label->SetPos(psBottom);
  EXPECT_EQ(label->Top(), 75);  // stays where it was
}

TEST_F(DBLabelTest, OneLabelPerControlUnderAParent) {
  auto* second = Add<TDBLabel>("lblSecond");
  label->SetFocusControl(edit);
  second->SetFocusControl(edit);
  EXPECT_EQ(second->FocusControl(), nullptr);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(DialogService().Records()[0].Type, mtError);
  EXPECT_EQ(DialogService().Records()[0].Text, "不能同时有两个 DBLabel 指到同一个 Control.");
  label->SetPos(psTop);
  label->SetAutoAlign(false);
  label->SetTop(1);
  label->SetFocusControl(edit);  // the same binding again: nothing, silently
  EXPECT_EQ(label->Top(), 1);
  EXPECT_EQ(Boxes().size(), 1u);

  auto* panel = Add<TGroupBox>("grp");
  // The form owns this label but the panel is its parent, so the edit ends up with two labels: the
  // rule does not reach across parents.
  auto* inPanel = new TDBLabel(form);
  inPanel->SetParent(panel);  // a panel owns no components: the check passes
  inPanel->SetFocusControl(edit);
  EXPECT_EQ(inPanel->FocusControl(), edit);
}

TEST_F(DBLabelTest, CaptionComesFromTheControlsDataField) {
  DataFixture db(form);
  db.Field("MB005")->SetDisplayLabel("汇总");
  auto* check = Add<TFDbCheckBox>("chkMB005");
  check->SetDataSource(db.source);
  check->SetDataField("MB005");
  label->SetAutoSize(true);
  label->SetFocusControl(check);
  EXPECT_EQ(label->Caption(), "汇总");
  EXPECT_EQ(label->Width(), 24);  // placed with its new width
  EXPECT_EQ(label->Left(), 0);
  EXPECT_EQ(label->Top(), 8 - 5);

  db.data->Close();
  check->SetDataField("NOSUCH");  // no such field: the caption stays
  // The gap gets a new value each time, 5 and then 6, to give the label a real change to react to,
  // first with an unknown field and then with a source that has no data set.
  label->SetGap(5);
  EXPECT_EQ(label->Caption(), "汇总");
  db.source->SetDataSet(nullptr);
  label->SetGap(6);
  EXPECT_EQ(label->Caption(), "汇总");

  label->SetFocusControl(nullptr);
  label->SetCaption("Code");
  label->SetFocusControl(edit);  // a plain edit has no data field
  EXPECT_EQ(label->Caption(), "Code");
}

TEST_F(DBLabelTest, FollowsItsControlOnlyWhileDesigned) {
  form->Show();
  label->SetFocusControl(edit);
  edit->SetLeft(200);
  EXPECT_EQ(label->Left(), 56);  // at run time no hook
  label->SetState(csDesigning);
  // AutoAlign is already true here, so the setter must do its work even when the value does not
  // change.
  label->SetAutoAlign(true);  // reinstalls the hook
  edit->SetLeft(300);
  EXPECT_EQ(label->Left(), 256);
  edit->SetHeight(41);
  EXPECT_EQ(label->Top(), 50 + 20 - 6);
  label->Free();  // the hook goes with the label
  // Moving the edit after the label is gone would reach a freed object if the hook were still
  // installed.
  edit->SetLeft(10);
  EXPECT_EQ(edit->Left(), 10);
}

TEST_F(DBLabelTest, AFreedControlLeavesTheLabelUnbound) {
  form->Show();
  // The state is set before the binding, so the hook is in place when the edit is freed. The later
  // SetPos must then cope with having no control.
  label->SetState(csDesigning);
  label->SetFocusControl(edit);
  edit->Free();
  EXPECT_EQ(label->FocusControl(), nullptr);
  label->SetPos(psTop);
  EXPECT_EQ(label->Describe(), "TDBLabel lblMB001 \"挂靠标签\"");
}
