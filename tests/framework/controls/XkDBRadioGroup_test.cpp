// The data-aware radio group: field values to buttons and back, editing rules, leaving.
#include "framework/controls/XkDBRadioGroup.h"

#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "DataFixture.h"
#include "platform/classes/TypInfo.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

// Tests both directions of a radio group bound to field MB007: the field's text picks a button,
// and a clicked button puts its value into the record. SetUp adds one row with MB007 "2" and gives
// the two buttons the values "1" and "2", so a test starts with the second one selected. OnChange
// is bound after the data, so that first selection is not in the event log. The plain edit is
// where the focus goes when a test leaves the group.
class XkDBRadioGroupTest : public ControlsTest {
public:
  void Refuse(TField*) { throw EDatabaseError("refused"); }

protected:
  void SetUp() override {
    ControlsTest::SetUp();
    db = std::make_unique<DataFixture>(form);
    db->AddRow({"A01", "Y", "", "2"});
    group = Add<TXkDBRadioGroup>("rgMB007");
    group->SetBounds(0, 0, 200, 60);
    group->Items()->SetCommaText("逐张,汇总");
    group->Values()->SetCommaText("1,2");
    group->SetDataSource(db->source);
    group->SetDataField("MB007");
    group->OnChange = Bind(&events, &EventLog::Change);
    other = Add<TEdit>("edOther");
    other->SetTop(100);
  }
  // Goes through the data set and not the group, so a selection that changes afterwards has
  // followed the data.
  void SetField(const char* text) {
    db->data->Edit();
    db->Field("MB007")->SetAsString(text);
    db->data->Post();
  }
  std::unique_ptr<DataFixture> db;
  TXkDBRadioGroup* group = nullptr;
  TEdit* other = nullptr;
};

}  // namespace

TEST_F(XkDBRadioGroupTest, FieldValuesSelectTheirButton) {
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_EQ(group->Value(), "2");
  SetField("3");
  // "3" matches neither value, so the old button is cleared instead of kept.
  EXPECT_EQ(group->ItemIndex(), -1);
  EXPECT_FALSE(group->Buttons(1)->Checked());
  SetField("1");
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_EQ(events.log, (std::vector<std::string>{"change", "change"}));

  TStringList values;  // an empty value stands for the caption
  values.SetCommaText("1,\"\"");
  group->SetValues(&values);
  EXPECT_EQ(group->ButtonValue(1), "汇总");
  SetField("汇总");
  EXPECT_EQ(group->ItemIndex(), 1);
  // An index past the last button gives empty text, not an exception.
  EXPECT_EQ(group->ButtonValue(5), "");
}

TEST_F(XkDBRadioGroupTest, AChosenButtonWritesItsValueOnlyWhenTheDataCanBeEdited) {
  form->Show();
  Input().Click(group->Buttons(0));
  // The click opens the record for editing but leaves posting to the caller.
  EXPECT_EQ(db->data->State(), dsEdit);
  EXPECT_EQ(group->Value(), "1");
  db->data->Post();
  EXPECT_EQ(db->Field("MB007")->AsString(), "1");

  db->data->SetReadOnly(true);
  Input().Click(group->Buttons(1));
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_EQ(db->data->State(), dsBrowse);
  EXPECT_EQ(db->Field("MB007")->AsString(), "1");
}

TEST_F(XkDBRadioGroupTest, LeavingWritesTheRecordAndAFailureFocusesAButton) {
  form->Show();
  Input().Click(group->Buttons(0));
  Input().Focus(other);
  EXPECT_EQ(db->Field("MB007")->AsString(), "1");

  db->Field("MB007")->OnValidate = Bind(this, &XkDBRadioGroupTest::Refuse);
  Input().Click(group->Buttons(1));
  Input().Focus(other);
  // The failed write shows one box and puts the focus back on the button just chosen.
  EXPECT_TRUE(group->Buttons(1)->Focused());
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(db->Field("MB007")->AsString(), "1");
  Input().KeyDown(VK_ESCAPE);  // Escape shows the field again
  EXPECT_EQ(group->ItemIndex(), 0);
}

TEST_F(XkDBRadioGroupTest, PublishesItsBinding) {
  EXPECT_EQ(GetStrProp(group, "DataField"), "MB007");
  EXPECT_EQ(GetObjectProp(group, "Values"), group->Values());
  EXPECT_EQ(group->Describe(), "TXkDBRadioGroup rgMB007 [逐张|*汇总] index 1 value \"2\" field MB007");
}
