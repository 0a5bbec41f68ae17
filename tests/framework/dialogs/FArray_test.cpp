// The pick-list dialog: rows of names and codes, its size, the code chosen, and the form root's
// PickFromList over it.
#include "framework/dialogs/FArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SmallDialogs.h"
#include "framework/formroot/RadicalCF.h"

using namespace vorn;
using xkv::AnsiString;
using xkv::VarArrayOf;
using xkv::Variant;

namespace {

// The set-up and clean-up routines of the pick-list unit are called around each test, with the
// clean-up ahead of the base class's own.
class PickListTest : public SmallDialogTest {
protected:
  void SetUp() override {
    SmallDialogTest::SetUp();
    InitializeFArray();
    owner = xkv::New<TfrmRadical>(nullptr);
    owner->SetCaption("Settings[DEMO]");
  }
  void TearDown() override {
    FinalizeFArray();
    SmallDialogTest::TearDown();
  }
  TfrmRadical* owner = nullptr;
};

}  // namespace

TEST_F(PickListTest, TheChosenRowAnswersItsCodeUnderTheOwnersCaption) {
  std::vector<AnsiString> seen;
  DriveWith<TfrmFArray>({[&](TfrmFArray* f) {
    // The global pointer refers to the dialog while it is open and must be null again once
    // ShowPickList has returned.
    EXPECT_EQ(f, frmFArray);
    seen = {f->Caption(), f->StringGrid1->Cells(0, 0), f->StringGrid1->Cells(1, 0), f->StringGrid1->Cells(0, 1),
            f->StringGrid1->Cells(1, 1)};
    EXPECT_EQ(f->StringGrid1->FixedCols(), 1);
    EXPECT_EQ(f->StringGrid1->FixedRows(), 0);
    EXPECT_FALSE(f->TabSheet2->TabVisible());
    // Picks the second row, since rows count from 0; its code " 02 " comes back trimmed as "02".
    xkv::Application()->Input().QueueChoose(f->StringGrid1, "1,1");
    xkv::Application()->Input().QueueClick(f->btnOK);
  }});
  AnsiString code = "unchanged";
  ShowPickList(owner, VarArrayOf({" Cash ", "Bank"}), VarArrayOf({"01", " 02 "}), code);
  EXPECT_EQ(seen, (std::vector<AnsiString>{"Settings[DEMO]", "Cash", "01", "Bank", "02"}));
  EXPECT_EQ(code, "02");
  EXPECT_EQ(frmFArray, nullptr);
}

TEST_F(PickListTest, SingleValuesMakeOneRowAndCancelLeavesTheCode) {
  int rows = 0;
  DriveWith<TfrmFArray>({[&](TfrmFArray* f) {
    rows = f->StringGrid1->RowCount();
    xkv::Application()->Input().QueueClick(f->btnCancel);
  }});
  AnsiString code = "unchanged";
  // Plain values in place of arrays are taken as a list with one entry.
  ShowPickList(owner, "Cash", "01", code);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(code, "unchanged");
}

TEST_F(PickListTest, ColumnsAndTheFormGrowWithTheTexts) {
  auto* small = xkv::New<TfrmFArray>(owner);
  // Short texts show the lower limits: 80 for each column and 300 for both sides of the form.
  small->FillPickList(VarArrayOf({"a", "b"}), VarArrayOf({"1", "2"}));
  EXPECT_EQ(small->StringGrid1->ColWidths(0), 80);
  EXPECT_EQ(small->StringGrid1->ColWidths(1), 80);
  EXPECT_EQ(small->Width(), 300);
  EXPECT_EQ(small->Height(), 300);
  small->Free();

  auto* wide = xkv::New<TfrmFArray>(owner);
  const int buttonLeft = wide->btnOK->Left(), oldWidth = wide->Width();
  wide->FillPickList(VarArrayOf({AnsiString(40, 'N')}), VarArrayOf({"1"}));
  // The column is sized from the width of an "A" plus 2.2 for each character, not from the
  // measured text. If "A" were 7 wide, 40 characters would give 368, and with the margin of 10 the
  // column would be 378.
  const double charWidth = wide->StringGrid1->Canvas()->TextWidth("A") + 2.2;
  const int nameWidth = static_cast<int>(std::nearbyint(40 * charWidth)) + 10;
  EXPECT_EQ(wide->StringGrid1->ColWidths(0), nameWidth);
  // The 80 is the code column at its minimum. A name column of 378 would give 378+80+45=503, held
  // between 300 and the screen width less 50.
  EXPECT_EQ(wide->Width(), std::clamp(nameWidth + 80 + 45, 300, xkv::Screen()->Width() - 50));
  // The button moves by half the growth of the form, with halves rounded to the even number:
  // growth of 203 moves it 102, growth of 201 moves it 100.
  EXPECT_EQ(wide->btnOK->Left(), buttonLeft + static_cast<int>(std::nearbyint((wide->Width() - oldWidth) / 2.0)));
}

TEST_F(PickListTest, PickFromListOpensTheListOnlyWhileTheLookupOpensWindows) {
  // OK is clicked without choosing a row, so the first entry is the one answered.
  DriveWith<TfrmFArray>({[](TfrmFArray* f) { xkv::Application()->Input().QueueClick(f->btnOK); }});
  AnsiString code;
  owner->PickFromList(VarArrayOf({"Cash"}), VarArrayOf({"01"}), code);
  EXPECT_EQ(code, "01");
#if XKV_EDITION >= 9
  code = "unchanged";
  // In collect mode the call must return without a dialog and leave the code as it was.
  owner->F2Mode = f2mCollect;
  owner->PickFromList(VarArrayOf({"Cash"}), VarArrayOf({"01"}), code);
  EXPECT_EQ(code, "unchanged") << "no list while the look-up combo collects";
#endif
}
