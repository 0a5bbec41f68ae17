// The colour filter end to end in the workbench: the journal-entry settings program opened for a demo
// user with colour management on, every setting queried, and the colour filter dialog narrowing the
// browse grid to the settings of the ticked condition.
#if XKV_EDITION >= 9
#include <gtest/gtest.h>

#include "tests/suite/host/WorkbenchScript.h"

namespace {

// What the host reports, the grids' titles and rows with their colours and the colour filter dialog's
// boxes.
std::string ShownLines(const std::string& out) {
  // Form and grid lines are matched from column zero, so an indented one does not match. The
  // chkColor alternative has no end anchor and takes in chkColorManage as well as chkColor0 and
  // chkColor1.
  static const std::regex kept("^(event|result|box|error|TColorQBEForm|TFDBGrid| +TBitCheckBox chkColor)");
  // Where the focus happens to be is no part of this comparison, so its mark must not reach the
  // compared text.
  static const std::regex noise(" focused");
  // Titles and rows match nothing in kept, yet the expected text has them: they depend on the grid
  // pattern given last.
  return hosttest::KeptLines(out, kept, noise, std::regex("TFDBGrid"));
}

// The dumps show the head grid with all four settings, the dialog with both conditions still
// unticked, then the head grid again with one row and the lines of that setting. The row left is
// 5101, the one of the four with Y under 区分部门, which is also the caption of chkColor0; 5102, 5801
// and 5802 have N there and are gone.
TEST(ColourFilterScript, TheDialogsTickNarrowsTheBrowseGridAndTheLinesShowTheirColours) {
  // The braces after a cell hold a pair of colours. The second differs within a row just in 5102,
  // D01 and D02: clBlue for the 单别 or 部门编号 cell, clBlack for the rest; in the navy, green and red
  // rows one colour runs through that cell too. The whole text is compared, so a changed order of
  // events fails as surely as a changed colour.
  EXPECT_EQ(
      ShownLines(hosttest::RunWorkbenchScript(XKV_MODULE_PATH, "colourfilter.wb")),
      hosttest::U8(u8"event hecCreated\n"
                   "result StartProgram 0\n"
                   "result SetRightsAndMode 0\n"
                   "event hecShown\n"
                   "TFDBGrid gdHead 4 rows\n"
                   "    选定                  单别{$00C8C800}         单据名称                     "
                   "凭证单别                 单据名称                     凭证开立方式               "
                   "同单号科目汇总        区分部门              存货会计科目             科目名称\n"
                   "  > N{$00F0FFFF/clNavy}   5101{$00F0FFFF/clNavy}  领料单{$00F0FFFF/clNavy}     "
                   "9101{$00F0FFFF/clNavy}   记账凭证{$00F0FFFF/clNavy}   1:逐张{$00F0FFFF/clNavy}   "
                   "Y{$00F0FFFF/clNavy}   Y{$00F0FFFF/clNavy}   1403{$00F0FFFF/clNavy}   原材料{$00F0FFFF/clNavy}\n"
                   "    N{$00E7F9CE/clBlack}  5102{$00E7F9CE/clBlue}  退料单{$00E7F9CE/clBlack}    "
                   "9101{$00E7F9CE/clBlack}  记账凭证{$00E7F9CE/clBlack}  1:逐张{$00E7F9CE/clBlack}  "
                   "Y{$00E7F9CE/clBlack}  N{$00E7F9CE/clBlack}  1403{$00E7F9CE/clBlack}  原材料{$00E7F9CE/clBlack}\n"
                   "    N{clWhite/clGreen}    5801{clWhite/clGreen}   成品入库单{clWhite/clGreen}  "
                   "9102{clWhite/clGreen}    转账凭证{clWhite/clGreen}    2:汇总{clWhite/clGreen}    "
                   "N{clWhite/clGreen}    N{clWhite/clGreen}    1405{clWhite/clGreen}    库存商品{clWhite/clGreen}\n"
                   "    N{clWhite/clGreen}    5802{clWhite/clGreen}   销货出库单{clWhite/clGreen}  "
                   "9102{clWhite/clGreen}    转账凭证{clWhite/clGreen}    2:汇总{clWhite/clGreen}    "
                   "Y{clWhite/clGreen}    N{clWhite/clGreen}    1405{clWhite/clGreen}    库存商品{clWhite/clGreen}\n"
                   "TColorQBEForm ColorQBEForm \"颜色筛选\" visible modal active\n"
                   "    TBitCheckBox chkColorManage \"启用颜色管理\" [x]\n"
                   "      TBitCheckBox chkColor0 \"区分部门\" [ ]\n"
                   "      TBitCheckBox chkColor1 \"汇总开立\" [ ]\n"
                   "TFDBGrid gdHead 1 row\n"
                   "    选定                 单别{$00C8C800}         单据名称                  "
                   "凭证单别                单据名称                    凭证开立方式              "
                   "同单号科目汇总       区分部门             存货会计科目            科目名称\n"
                   "  > N{$00F0FFFF/clNavy}  5101{$00F0FFFF/clNavy}  领料单{$00F0FFFF/clNavy}  "
                   "9101{$00F0FFFF/clNavy}  记账凭证{$00F0FFFF/clNavy}  1:逐张{$00F0FFFF/clNavy}  "
                   "Y{$00F0FFFF/clNavy}  Y{$00F0FFFF/clNavy}  1403{$00F0FFFF/clNavy}  原材料{$00F0FFFF/clNavy}\n"
                   "TFDBGrid gdBody1 3 rows\n"
                   "    部门编号{$00C8C800}    部门名称                     对方会计科目(借方)       "
                   "科目名称\n"
                   "  > D01{$00F2DCB7/clBlue}  管理部{$00F2DCB7/clBlack}    6602{$00F2DCB7/clBlack}  "
                   "管理费用{$00F2DCB7/clBlack}\n"
                   "    D02{$00E7F9CE/clBlue}  生产一部{$00E7F9CE/clBlack}  5001{$00E7F9CE/clBlack}  "
                   "生产成本{$00E7F9CE/clBlack}\n"
                   "    D04{clWhite/clRed}     销售部{clWhite/clRed}        6601{clWhite/clRed}      "
                   "销售费用{clWhite/clRed}\n"
                   "event hecClosed\n"
                   "event hecDestroyed\n"));
}

}  // namespace
#endif
