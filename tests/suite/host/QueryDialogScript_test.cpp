// The query dialog end to end in the workbench, driven with the mouse: the hint window of a long line
// of the field list, the field combo open on its tab-stopped columns, a sort line dragged to the top,
// the dialog closed with a hint showing and opened again, the settings queried in the new order, and
// a wheel step over the condition grid removing its row without a field.
#include <gtest/gtest.h>

#include "tests/suite/host/WorkbenchScript.h"

namespace {

// What the host reports, the hints, the field combo, the sort list and the grids.
std::string ShownLines(const std::string& out) {
  static const std::regex kept(
      "^(event|result|box|error|hint|TComboBox cboField|TFCheckListBox ListBox2|TStringAlignGrid sg1|TFDBGrid gdHead)");
  static const std::regex noise(" focused|\\{[^}]*\\}");
  return hosttest::KeptLines(out, kept, noise, std::regex("^TFDBGrid"));
}

TEST(QueryDialogScript, TheMouseShowsLongLinesDragsTheSortOrderAndWheelsBlankRowsAway) {
  const std::string sortList = hosttest::U8(
      u8"TFCheckListBox ListBox2 [*[ ]同单号科目汇总\tMB021|[ ]单别          \tMB002|[ ]单据名称      \tQ1.MQ002|"
      "[ ]凭证单别      \tMB003|[ ]单据名称      \tQ2.MQ002|[ ]凭证开立方式  \tMB048] index 0\n");
  EXPECT_EQ(ShownLines(hosttest::RunWorkbenchScript(XKV_MODULE_PATH, "querydialog.wb")),
            hosttest::U8(u8"event hecCreated\n"
                         "result StartProgram 0\n"
                         "result SetRightsAndMode 0\n"
                         "event hecShown\n"
                         "hint ListBox1 \"单据名称       Q1.MQ002\"\n"
                         "TComboBox cboField \"单据名称      \tQ1.MQ002\" index 1 of 22 dropped down, width 242 "
                         "[单别            MB002|单据名称        Q1.MQ002|凭证单别        MB003|单据名称        Q2.MQ002|"
                         "凭证开立方式    MB048|同单号科目汇总  MB021|区分部门        MB005|存货会计科目    MB006]\n") +
                sortList + hosttest::U8(u8"hint ListBox1 \"单据名称       Q1.MQ002\"\n") +
                sortList +
                hosttest::U8(u8"TFDBGrid gdHead 4 rows\n"
                             "    选定  单别  单据名称    凭证单别  单据名称  凭证开立方式  同单号科目汇总  区分部门  存货会计科目  科目名称\n"
                             "  > N     5801  成品入库单  9102      转账凭证  2:汇总        N               N         1405          库存商品\n"
                             "    N     5101  领料单      9101      记账凭证  1:逐张        Y               Y         1403          原材料\n"
                             "    N     5102  退料单      9101      记账凭证  1:逐张        Y               N         1403          原材料\n"
                             "    N     5802  销货出库单  9102      转账凭证  2:汇总        Y               N         1405          库存商品\n"
                             "TStringAlignGrid sg1 4x3 at 2,2 [查询字段,操作符,条件,|单别,等于,,AND|,等于,,AND]\n"
                             "TStringAlignGrid sg1 4x2 at 2,1 [查询字段,操作符,条件,|单别,等于,,AND]\n"
                             "event hecClosed\n"
                             "event hecDestroyed\n"));
}

}  // namespace
