// The copy command of the master-detail form over the demo company's journal-entry settings: the copy
// wizard driven as a user drives it, the source read into a new document that gets its own keys and
// stamps, the new document saved with its lines, a cancelled wizard, an unknown source, and a form
// whose hooks change what is copied.
#include <gtest/gtest.h>

#include "framework/dialogs/Copy.h"
#include "framework/forms/DoubleCF.h"
#include "tests/support/DemoDoubleForm.h"
#include "tests/support/DemoFormTest.h"

using demodouble::TfrmDemoDouble;
using xkv::AnsiString;
using xkv::Variant;

namespace {

// A settings form that offers the copy command, as a concrete form does. The lines' department is
// their key, which a copy leaves out; the settings' accounts are checked against it, so this form
// copies it.
class TfrmCopyingForm : public TfrmDemoDouble {
public:
  using TfrmDemoDouble::TfrmDemoDouble;
  // The base class still decides when the command is enabled; this override changes its visibility
  // alone, so a shown command is still switched off during editing.
  void EnableCommands() override {
    TfrmDemoDouble::EnableCommands();
    mnuCopy->SetVisible(true);
  }
  // Value comes in and goes out by reference. The base class answers first and its answer is then
  // replaced for MC003, so the base call has to stay in front; after it, the base would empty the
  // department again.
  void CopyBodyValue(xkv::TField* Field, Variant& Value) override {
    TfrmDemoDouble::CopyBodyValue(Field, Value);
    if (Field->FieldName() == "MC003") Value = Field->Value();
  }
};

// A copying form that also leaves out the remark and counts the copied lines.
class TfrmLeaveRemark : public TfrmCopyingForm {
public:
  using TfrmCopyingForm::TfrmCopyingForm;
  // An empty Variant is how a hook leaves a field out of the copy. The source's remark then does
  // not reach the new document, which is saved with an empty MB019.
  void CopyHeadValue(xkv::TField* Field, Variant& Value) override {
    TfrmCopyingForm::CopyHeadValue(Field, Value);
    if (Field->FieldName() == "MB019") Value = Variant();
  }
  // Runs once for a copied line, after its values are written, so copying setting 5101 with its
  // three lines leaves 3 here.
  void AfterCopyBodyLine() override { ++LinesCopied; }
  int LinesCopied = 0;
};

// A form whose copy dialog answers values without starting a new document.
class TfrmNoNewDocument : public TfrmDemoDouble {
public:
  using TfrmDemoDouble::TfrmDemoDouble;
  // Returns true as a confirmed wizard would, but without putting the master into insert state,
  // which is the situation the form has to notice.
  bool ShowCopyDialog(xkv::TComponent*, vorn::TDataSet* DataSet, xkv::TDataSource*, const AnsiString&,
                      Variant& HeadValues, Variant& BodyRows, Variant&, bool) override {
    // The head values are positional, one element for a field in FieldList order, so fields that
    // are not to be written still need an empty place. Only MB019 carries a value.
    std::vector<Variant> values;
    for (xkv::TField* field : DataSet->FieldList())
      values.emplace_back(field->FieldName() == "MB019" ? Variant("copied") : Variant());
    HeadValues = xkv::VarArrayOf(values);
    // The list of lines ends with an empty element, so a single empty element stands for a
    // document without lines.
    BodyRows = xkv::VarArrayOf({Variant()});
    return true;
  }
};

class DocumentCopyForm : public hosttest::DemoFormTest {
protected:
  void TearDown() override {
    // Modal drivers are registered with the application and outlive the form. Without this, a
    // driver whose test stopped early would still answer copy wizards in a later test.
    xkv::Application()->UnregisterModalDriver(vorn::TfrmCopy::StaticClass());
    DemoFormTest::TearDown();
  }
  template <class Form = TfrmCopyingForm>
  Form* Open() {
    // The concrete type is returned so that a test can reach members such as LinesCopied, while
    // form keeps the same object for the fixture's helpers.
    auto* opened = xkv::New<Form>(nullptr);
    // The condition loads setting 5101 alone, so it is the current document in every test until a
    // copy or an add begins.
    opened->Start("U01", vorn::homNormal, "VORMB.MB002 = '5101'");
    opened->IsKeepOnAdd = false;
    form = opened;
    return opened;
  }
  // The wizard's steps, one per modal loop: the source document type, then the new one.
  void DriveWizard(const AnsiString& sourceType, const AnsiString& newType) {
    // The counter must survive from one modal loop to the next. The lambda captures by value and
    // its call operator is const, so the count is kept behind a shared pointer that copies of the
    // lambda share.
    auto step = std::make_shared<int>(0);
    xkv::Application()->RegisterModalDriver(vorn::TfrmCopy::StaticClass(), [=](xkv::TCustomForm* f) {
      auto* wizard = static_cast<vorn::TfrmCopy*>(f);
      xkv::TInput& input = xkv::Application()->Input();
      switch ((*step)++) {
        case 0:
          // The second key, the document type, is set here; the first is left as the wizard offers
          // it.
          wizard->edSource[1]->SetText(sourceType);
          input.QueueClick(wizard->BBOK);
          break;
        case 1:
          // An unknown source does not bring the wizard to its destination page, so the second
          // loop cancels there too. An empty newType cancels on purpose once the source has been
          // accepted.
          if (newType.empty() || wizard->PageControl1->ActivePage() != wizard->tbsDest) {
            input.QueueClick(wizard->BBCancel);
            break;
          }
          // The new type goes through focus and typed keys instead of SetText, so the edit handles
          // it like user input. The queued order matters: focus, text, then the button.
          input.QueueFocus(wizard->edDest[1]);
          input.QueueTypeText(newType);
          input.QueueClick(wizard->BBOK);
          break;
        // A wizard that comes back a third time is cancelled, so an unexpected refusal ends in a
        // failed expectation and not in an endless modal loop.
        default: input.QueueClick(wizard->BBCancel);
      }
    });
  }
  // Columns of the stored setting of document type Type (and of its lines, by department).
  std::vector<AnsiString> Head(const char* columns, const char* type) {
    return Rows(AnsiString("SELECT ") + columns + " FROM VORMB WHERE MB001 = 'Y4' AND MB002 = '" + type + "'");
  }
  std::vector<AnsiString> Lines(const char* columns, const char* type) {
    // The fixed order lets the lines of two documents be compared element by element.
    return Rows(AnsiString("SELECT ") + columns + " FROM VORMC WHERE MC001 = 'Y4' AND MC002 = '" + type +
                "' ORDER BY MC004, MC005");
  }
  TfrmDemoDouble* form = nullptr;
};

// The keys MB001 and MB002 and the remark MB019 are not in this list: the keys are used to select
// the row, and the remark is checked separately because one form leaves it out.
constexpr const char* kHeadValues =
    "MB003 || '|' || MB005 || '|' || MB006 || '|' || MB018 || '|' || MB021 || '|' || MB022";
constexpr const char* kLineValues = "MC004 || '|' || MC005 || '|' || MC006";

TEST_F(DocumentCopyForm, TheCopyCommandIsHiddenUnlessTheFormShowsItAndOffItWhileEditing) {
  Open<TfrmDemoDouble>();
  EXPECT_FALSE(form->mnuCopy->Visible());
  form->Free();
  Open();
  EXPECT_TRUE(form->mnuCopy->Visible());
  EXPECT_TRUE(form->mnuCopy->Enabled());
  ASSERT_TRUE(form->DoModify());
  EXPECT_FALSE(form->mnuCopy->Enabled());
}

TEST_F(DocumentCopyForm, ACopiedDocumentTakesTheSourcesValuesAndLinesUnderItsOwnKeysAndStamps) {
  Open();
  DriveWizard("5101", "5901");
  // Drops boxes left from opening the form, so that the next call reports those of the copy alone.
  TakeBoxes();
  xkv::Application()->Input().Click(form->mnuCopy);
  EXPECT_EQ(TakeBoxes(), std::vector<AnsiString>{});
  ASSERT_EQ(form->EditState, vorn::esAdd);
  EXPECT_EQ(form->Head("MB002")->AsString(), "5901") << "the key typed in the wizard";
  EXPECT_EQ(form->Head("MB019")->AsString(), "领料按部门分摊");
  ASSERT_EQ(form->Module->cdsBody1->RecordCount(), 3);
#if XKV_EDITION >= 9
  ASSERT_TRUE(form->CopySourceKeys.IsArray());
  EXPECT_EQ(form->CopySourceKeys[1].ToStr(), "5101");
  ASSERT_TRUE(form->CopySourceBodyKeys.IsArray());
  // Indexes start at 0: this is the third key (MC003) of the third source line.
  EXPECT_EQ(form->CopySourceBodyKeys[2][2].ToStr(), "D04") << "the source lines' keys, for their user fields";
#endif
  ASSERT_TRUE(form->DoSave());
  EXPECT_EQ(Head(kHeadValues, "5901"), Head(kHeadValues, "5101"));
  EXPECT_EQ(Head("MB019", "5901"), std::vector<AnsiString>{"领料按部门分摊"});
  EXPECT_EQ(Lines(kLineValues, "5901"), Lines(kLineValues, "5101"));
  // DISTINCT folds the three lines into one row if they share creator and flag, so a single
  // "U01|1" proves it for all of them.
  EXPECT_EQ(Rows("SELECT DISTINCT CREATOR || '|' || CAST(FLAG AS INTEGER) FROM VORMC WHERE MC002 = '5901'"),
            std::vector<AnsiString>{"U01|1"})
      << "the lines are new ones of the copying user, also the source's line of U02";
  EXPECT_NE(Head("CREATE_DATE", "5901"), Head("CREATE_DATE", "5101"));
  EXPECT_EQ(Lines(kLineValues, "5101").size(), 3u) << "the source is untouched";
}

TEST_F(DocumentCopyForm, ACancelledWizardOrAnUnknownSourceChangesNothing) {
  struct Case {
    const char* source;
    // With 5101 the wizard reaches its second page and is cancelled there silently; with 5999 the
    // source is not found and one message appears before the cancel.
    std::vector<AnsiString> boxes;
  } cases[] = {{"5101", {}}, {"5999", {"来源信息不存在!!"}}};
  const AnsiString settings = Query("SELECT COUNT(*) FROM VORMB");
  for (const Case& c : cases) {
    Open();
    DriveWizard(c.source, "");
    TakeBoxes();
    form->CopyDocument();
    EXPECT_EQ(TakeBoxes(), c.boxes) << c.source;
    EXPECT_EQ(form->EditState, vorn::esBrowse) << c.source;
    EXPECT_EQ(form->Module->cdsMain->State(), xkv::dsBrowse) << c.source;
    EXPECT_EQ(Query("SELECT COUNT(*) FROM VORMB"), settings) << c.source;
    xkv::Application()->UnregisterModalDriver(vorn::TfrmCopy::StaticClass());
    form->Free();
  }
}

TEST_F(DocumentCopyForm, ValuesThatArriveWithoutANewDocumentAreNotWritten) {
  Open<TfrmNoNewDocument>();
  const AnsiString remark = form->Head("MB019")->AsString();
  TakeBoxes();
  form->CopyDocument();
  // The master is still in browse state when the values arrive, so the form reports that state and
  // writes nothing.
  EXPECT_EQ(TakeBoxes(), std::vector<AnsiString>{"cdsMain.State 不正常, 复制行动因此取消!!"});
  EXPECT_EQ(form->Head("MB019")->AsString(), remark);
  EXPECT_EQ(form->Module->cdsMain->State(), xkv::dsBrowse);
}

TEST_F(DocumentCopyForm, WhileAddingTheSourceIsNotReadAndTheTypedDocumentStays) {
  Open();
  ASSERT_TRUE(form->DoAdd(true));
  form->Head("MB002")->SetAsString("5901");
  Variant head, rows, extras;
  // The call comes while the master is inserting. Reading the source would mean moving away from
  // the unsaved row, so it answers false and leaves head empty.
  EXPECT_FALSE(form->CopyFromSource(form, xkv::VarArrayOf({"Y4", "5101"}), head, rows, extras));
  EXPECT_EQ(form->Head("MB002")->AsString(), "5901");
  EXPECT_EQ(form->Module->cdsMain->State(), xkv::dsInsert);
  EXPECT_TRUE(head.IsEmpty());
}

TEST_F(DocumentCopyForm, HooksChangeWhatIsCopied) {
  auto* leaving = Open<TfrmLeaveRemark>();
  DriveWizard("5101", "5901");
  leaving->CopyDocument();
  // The count comes from the body hook, and the saved values below show that the head hook ran in
  // the same copy.
  EXPECT_EQ(leaving->LinesCopied, 3);
  ASSERT_TRUE(leaving->DoSave());
  EXPECT_EQ(Head("MB019", "5901"), std::vector<AnsiString>{""}) << "the remark was left out";
  EXPECT_EQ(Head(kHeadValues, "5901"), Head(kHeadValues, "5101"));
  const char* lines = "MC003 || ':' || MC004";
  EXPECT_EQ(Lines(lines, "5901"), Lines(lines, "5101")) << "the departments were copied";
}

TEST_F(DocumentCopyForm, WithoutItsKeyALineIsRefusedAndTheCopyStopsThere) {
  Open<TfrmDemoDouble>();
  DriveWizard("5101", "5901");
  // This form lacks the MC003 override, so the department arrives empty and the first line's
  // account fails its check. The exception leaves CopyDocument instead of being swallowed.
  EXPECT_THROW(form->CopyDocument(), xkv::Exception) << "the account needs the department, which is not copied";
  EXPECT_EQ(form->Head("MB019")->AsString(), "领料按部门分摊") << "the head was copied";
  EXPECT_TRUE(form->Line("MC003")->AsString().empty());
  // The flag must be on again although the copy ended by an exception; otherwise later line edits
  // would not mark the master as changed.
  EXPECT_TRUE(form->Module->TouchMasterOn);
  EXPECT_EQ(form->EditState, vorn::esAdd) << "the user goes on from here";
}

}  // namespace
