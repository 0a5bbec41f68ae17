// The document form's rights: the start without a rights text, the flags per document by creator and
// group, and the access of the field groups and of the lists that SYS024 turns off.
#include <gtest/gtest.h>

#include "DocForm.h"

using namespace formtest;

namespace {

TEST_F(DocFormTest, WithoutARightsTextTheUserIsToldAndMayOnlyLeave) {
  Start("");
  EXPECT_EQ(TakeBoxes(), (std::vector<AnsiString>{"E000004 -> OK"}));
  EXPECT_EQ(form->PowerRights, vorn::UnparsedPowerRights());
  EXPECT_FALSE(form->CanQuery || form->CanAdd || form->CanModify || form->CanDelete || form->CanPrint);
  for (xkv::TToolButton* button : {form->btnAdd, form->btnQuery, form->btnEdit, form->btnDelete, form->btnPrint})
    EXPECT_FALSE(button->Enabled()) << button->Name();
  EXPECT_TRUE(form->miExit->Enabled());
}

TEST_F(DocFormTest, TheSystemParametersGiveTheDateLayoutToFormAndModule) {
  SysInfo = {{"SYS001", "3"}, {"SYS002", "-"}};
  Start();
  EXPECT_EQ(form->DateFormatCode, 3);
  EXPECT_EQ(form->DateSeparator, "-");
  EXPECT_EQ(form->Module->DateFormatCode, 3);
  EXPECT_EQ(form->Module->DateSeparator, "-");
  form->Free();
  SysInfo = {{"SYS001", "x"}};
  Start();
  EXPECT_EQ(form->DateFormatCode, 1) << "not a number";
}

// Own documents may be modified, the group's deleted, the others' confirmed.
TEST_F(DocFormTest, RecordRightsFollowTheCurrentDocument) {
  struct Case {
    const char* Id;
    bool Modify, Delete, Confirm;
    const char* Position;
  };
  const Case cases[] = {
      {"D1", true, false, false, "1/4"},   // U01's own
      {"D2", false, true, false, "2/4"},   // of group G02, one of the user's groups
      {"D3", false, false, true, "3/4"},   // of group G09
      {"D4", true, false, false, "4/4"},   // no creator: counts as own
  };
  Start("X,N,Y,NYNNNNNNNNNN,NNYNNNN,NNNYNNN",
        {{"D1", "U01", "G01"}, {"D2", "U02", "G02"}, {"D3", "U03", "G09"}, {"D4", "", "G09"}});
  for (const Case& c : cases) {
    ASSERT_TRUE(form->Module->cdsMain->Locate("ID", Variant(c.Id)));
    EXPECT_EQ(form->CanModify, c.Modify) << c.Id;
    EXPECT_EQ(form->CanDelete, c.Delete) << c.Id;
    EXPECT_EQ(form->CanConfirm, c.Confirm) << c.Id;
    EXPECT_EQ(form->btnEdit->Enabled(), c.Modify) << c.Id;
    EXPECT_EQ(form->Status->Panels()->Items(3)->Text(), c.Position) << c.Id;
  }
  // Printing does not depend on the document.
  EXPECT_FALSE(form->CanPrint);
}

TEST_F(DocFormTest, WithoutRecordLevelRightsTheOwnBitsDecideForEveryDocument) {
  Start("X,N,N,NYYNNYNNNNNN,NNNNNNN,NNNNNNN");
  for (const char* id : {"D1", "D3"}) {
    ASSERT_TRUE(form->Module->cdsMain->Locate("ID", Variant(id)));
    EXPECT_TRUE(form->CanModify && form->CanDelete && form->CanPrint) << id;
    EXPECT_FALSE(form->CanConfirm || form->CanAdd) << id;
  }
}

struct AccessCase {
  const char* Power;
  const char* Sys024;
  bool NameReadOnly, NameBound;  // field group A: NAME
  bool IdBound;                  // field group B and the second SYS024 list: ID
  bool CreatorBound;             // the first SYS024 list: CREATOR
};

TEST_F(DocFormTest, FieldGroupsAndSys024ListsAreMadeReadOnlyOrDisabled) {
  const AccessCase cases[] = {
      {"X,N,N,NNNNNNYY", "", false, true, true, true},  {"X,N,N,NNNNNNRY", "", true, true, true, true},
      {"X,N,N,NNNNNNNN", "", false, false, false, true}, {"X,N,N,NNNNNNYR", "1", false, true, false, false},
      {"X,N,N,NNNNNNYY", "2", false, true, false, true}, {"X,N,N,NNNNNNYY", "3", false, true, true, false},
      {"X,N,N,NNNNNNYY", "4", false, true, true, true},
  };
  for (const AccessCase& c : cases) {
    SCOPED_TRACE(std::string(c.Power) + " SYS024=" + c.Sys024);
    SysInfo = {{"SYS024", c.Sys024}};
    Start(c.Power);
    xkv::TDataSet* m = form->Module->cdsMain;
    EXPECT_EQ(m->FieldByName("NAME")->ReadOnly(), c.NameReadOnly);
    EXPECT_EQ(form->edName->ReadOnly(), c.NameReadOnly);
    EXPECT_EQ(form->edName->TabStop(), !c.NameReadOnly) << "read-only controls lose their tab stop";
    EXPECT_EQ(m->FieldByName("NAME")->Visible(), c.NameBound);
    EXPECT_EQ(form->edName->DataField(), c.NameBound ? "NAME" : "") << "a disabled field's control is unbound";
    EXPECT_EQ(form->edName->Enabled(), c.NameBound);
    if (!c.NameBound || c.NameReadOnly) {
      EXPECT_EQ(form->edName->Color(), form->Color());
    }
    EXPECT_EQ(form->edID->DataField(), c.IdBound ? "ID" : "");
    EXPECT_EQ(form->edCreator->DataField(), c.CreatorBound ? "CREATOR" : "");
    form->Free();
  }
}

}  // namespace
