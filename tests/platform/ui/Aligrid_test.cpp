// The alignment grid: settings of cells, columns and rows, kept with their rows when rows are inserted
// and deleted.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Aligrid.h"

using namespace xkv;
using namespace xkv::testing;

namespace {

class AligridTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    form = New<TForm>(nullptr);
  }
  TStringAlignGrid* Add() {
    auto* g = new TStringAlignGrid(form);
    g->SetName("grid");
    g->SetParent(form);
    g->SetColCount(3);
    g->SetRowCount(3);
    return g;
  }
  TForm* form = nullptr;
};

}  // namespace

TEST_F(AligridTest, AlignGridSettingsStayWithTheirCellsAndRows) {
  auto* g = Add();
  EXPECT_EQ(g->CellFont(1, 1), nullptr);
  EXPECT_EQ(g->AlignCell(1, 1), TMyAlign::alLeft);
  g->SetAlignCell(1, 2, TMyAlign::alRight);
  g->SetHintCell(1, 2, "hint");
  g->ProvideCellFont(1, 2)->SetCharset(GB2312_CHARSET);
  TStringList pick;
  pick.Add("a\t1");
  g->SetCellPickList(2, 2, pick, true);
  g->SetColCheckBox(2, "Y;N");
  g->ProvideRowFont(2)->SetName("row");
  g->SetCells(1, 2, "moves");
  g->InsertRow(1);
  EXPECT_EQ(g->Cells(1, 3), "moves");
  EXPECT_EQ(g->Cells(1, 1), "");
  EXPECT_EQ(g->AlignCell(1, 3), TMyAlign::alRight);
  EXPECT_EQ(g->HintCell(1, 3), "hint");
  EXPECT_EQ(g->CellFont(1, 3)->Charset(), GB2312_CHARSET);
  EXPECT_EQ(g->CellFont(1, 2), nullptr);
  ASSERT_NE(g->CellControl(2, 3), nullptr);
  EXPECT_TRUE(g->CellControl(2, 3)->ChooseOnly);
  EXPECT_EQ(g->CellControl(2, 3)->Lines()->Get(0), "a\t1");
  EXPECT_EQ(g->ColControl(2)->Kind(), TCellControlKind::ckCheckBox);
  EXPECT_EQ(g->RowFont(3)->Name(), "row");
  g->ResetCell(1, 3);
  EXPECT_EQ(g->HintCell(1, 3), "");
  EXPECT_EQ(g->CellFont(1, 3), nullptr);
  g->DeleteRow(0);
  EXPECT_EQ(g->RowFont(2)->Name(), "row");
  EXPECT_THROW(g->InsertRow(9), EInvalidGridOperation);
  EXPECT_EQ(g->RowCount(), 3);
  EXPECT_NE(g->RowFont(2), nullptr);   // a refused insert loses nothing
}
