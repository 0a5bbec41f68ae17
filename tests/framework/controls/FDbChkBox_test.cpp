// The data-aware glyph check box: field texts to states and back, editing rules and leaving.
#include "framework/controls/FDbChkBox.h"

#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "DataFixture.h"
#include "platform/classes/TypInfo.h"

using namespace vorn;
using namespace vorn::testing;

namespace {

// Binds a check box to field MB005 of a one-row dataset and tests both directions: field text to
// shown state, and clicks to field text. SetUp builds the form, dataset and binding, while
// StateFor sends a text through Edit and Post and reads the state back. The tests then click,
// press keys or move the focus through Input(), and compare the box, the field and the dataset
// state to see when a change is really written.
class FDbCheckBoxTest : public ControlsTest {
public:
  void Refuse(TField*) { throw EDatabaseError("refused"); }

protected:
  void SetUp() override {
    ControlsTest::SetUp();
    db = std::make_unique<DataFixture>(form);
    db->AddRow({"A01", "Y", "", "1"});
    box = Add<TFDbCheckBox>("chkMB005");
    box->SetDataSource(db->source);
    box->SetDataField("MB005");
    other = Add<TEdit>("edOther");
  }
  // The state shown for a field text (empty: null).
  TCheckBoxState StateFor(const AnsiString& text) {
    db->data->Edit();
    // Null differs from an empty text, so an empty argument goes through Clear and not
    // SetAsString.
    if (text.empty())
      db->Field("MB005")->Clear();
    else
      db->Field("MB005")->SetAsString(text);
    db->data->Post();
    return box->State();
  }
  std::unique_ptr<DataFixture> db;
  TFDbCheckBox* box = nullptr;
  TEdit* other = nullptr;
};

}  // namespace

TEST_F(FDbCheckBoxTest, FieldTextsMapOntoTheStates) {
  EXPECT_EQ(box->State(), cbChecked);
  box->SetValueChecked("Y;1");
  box->SetValueUnchecked(" N ;0");
  struct Case {
    const char* text;
    TCheckBoxState state;
  };
  // The lists split at semicolons, and their entries are trimmed and compared without case: "y"
  // matches "Y", and "N" matches " N ". The field text is not trimmed, so " Y" matches neither
  // list and shows grayed, while null shows unchecked.
  for (const Case& c : {Case{"y", cbChecked}, Case{"1", cbChecked}, Case{"N", cbUnchecked}, Case{"0", cbUnchecked},
                        Case{"X", cbGrayed}, Case{" Y", cbGrayed}, Case{"", cbUnchecked}})
    EXPECT_EQ(StateFor(c.text), c.state) << "\"" << c.text << "\"";
  box->SetValueChecked("");  // an empty list matches nothing
  EXPECT_EQ(StateFor("Y"), cbGrayed);
  box->SetValueChecked("X");  // setting a list reads the field again
  EXPECT_EQ(box->State(), cbGrayed);
  StateFor("X");
  EXPECT_EQ(box->State(), cbChecked);
}

TEST_F(FDbCheckBoxTest, BooleanFieldsIgnoreTheValueLists) {
  box->SetDataField("MB006");
  EXPECT_EQ(box->State(), cbUnchecked);  // null
  db->data->Edit();
  db->Field("MB006")->SetAsBoolean(true);
  db->data->Post();
  EXPECT_EQ(box->State(), cbChecked);
  form->Show();
  Input().Click(box);
  db->data->Post();
  // Null and false both show unchecked, so the field itself is asked: the click must have written
  // a real false.
  EXPECT_FALSE(db->Field("MB006")->IsNull());
  EXPECT_FALSE(db->Field("MB006")->AsBoolean());
}

TEST_F(FDbCheckBoxTest, ClicksWriteTheFirstEntryOrClearTheField) {
  box->SetValueChecked(" T ;1");
  box->SetValueUnchecked(" F;0");
  StateFor("0");
  form->Show();
  struct Step {
    bool allowGrayed;
    TCheckBoxState state;
    const char* text;
  };
  // The steps build on each other: "0" starts unchecked, and the clicks lead to checked, unchecked
  // and, once grayed is allowed, grayed. The first list entry is written, trimmed: "T" and not
  // "1".
  for (const Step& s : {Step{false, cbChecked, "T"}, Step{false, cbUnchecked, "F"}, Step{true, cbGrayed, ""}}) {
    box->SetAllowGrayed(s.allowGrayed);
    Input().Click(box);
    EXPECT_EQ(db->data->State(), dsEdit);
    EXPECT_EQ(box->State(), s.state);
    db->data->Post();
    EXPECT_EQ(db->Field("MB005")->IsNull(), s.state == cbGrayed) << s.text;
    EXPECT_EQ(db->Field("MB005")->AsString(), s.text);
  }
  EXPECT_EQ(box->State(), cbUnchecked);  // the cleared field reads back as unchecked
}

TEST_F(FDbCheckBoxTest, NothingChangesWhereTheDataCannotBeEdited) {
  form->Show();
  box->OnClick = Bind(&events, &EventLog::Click);
  db->data->SetReadOnly(true);
  Input().Click(box);
  EXPECT_EQ(box->State(), cbChecked);
  EXPECT_EQ(db->data->State(), dsBrowse);
  db->data->SetReadOnly(false);
  box->SetReadOnly(true);
  Input().KeyDown(VK_SPACE);
  EXPECT_EQ(box->State(), cbChecked);
  EXPECT_EQ(db->data->State(), dsBrowse);
  EXPECT_EQ(events.log.size(), 2u);  // the click event still fires
  box->SetDataSource(nullptr);
  Input().Click(box);
  EXPECT_EQ(box->State(), cbUnchecked);  // no field shows unchecked and stays so
}

TEST_F(FDbCheckBoxTest, LeavingWritesTheRecordAndAFailureKeepsTheFocus) {
  form->Show();
  Input().Click(box);
  EXPECT_EQ(db->Field("MB005")->AsString(), "Y");  // not written yet
  Input().Focus(other);
  EXPECT_EQ(db->Field("MB005")->AsString(), "N");
  EXPECT_TRUE(other->Focused());

  // From here the field rejects the write made on leaving: the focus has to stay with the box, the
  // field keeps "N", and the error appears in one message box.
  db->Field("MB005")->OnValidate = Bind(this, &FDbCheckBoxTest::Refuse);
  Input().Click(box);
  Input().Focus(other);
  EXPECT_TRUE(box->Focused());
  EXPECT_EQ(db->Field("MB005")->AsString(), "N");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("refused"), AnsiString::npos);
  Input().KeyDown(VK_ESCAPE);  // Escape shows the field again
  EXPECT_EQ(box->State(), cbUnchecked);
}

TEST_F(FDbCheckBoxTest, CaptionAndDataSourceFollowTheBinding) {
  db->Field("MB005")->SetDisplayLabel("Summary");
  box->SetAutoCaption(true);
  EXPECT_EQ(box->Caption(), "Summary");
  EXPECT_EQ(GetObjectProp(box, "DataSource"), db->source);
  EXPECT_EQ(reinterpret_cast<TFieldDataLink*>(box->Perform(CM_GETDATALINK)), box->DataLink());
  EXPECT_EQ(box->Describe(), "TFDbCheckBox chkMB005 \"Summary\" [x] field MB005");
  db->source->Free();
  // The source is gone, so the fixture must not keep its pointer; the box has to drop its own.
  db->source = nullptr;
  EXPECT_EQ(box->DataSource(), nullptr);
}
