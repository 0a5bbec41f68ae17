// The demo the README shows, end to end in the workbench on the settings program: a setting added with
// the look-ups, found again by a query, split by department with two lines, saved, exported and deleted,
// with what the company database holds right after the save, the change and the delete.
#if XKV_EDITION >= 9
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "tests/suite/host/WorkbenchScript.h"

namespace {

TEST(DemoScript, AddsChangesExportsAndDeletesASettingWithoutAnError) {
  bool exported = false;
  const std::string out = hosttest::RunWorkbenchScript(XKV_MODULE_PATH, "demo.wb", [&](const std::string& demo) {
    for (const auto& entry : std::filesystem::directory_iterator(demo + "/client/c_data/DS"))
      exported = exported || entry.path().extension() == ".xls";
  });
  static const std::regex kept("^(box|error|exit status|sql|TFDBGrid gdBody1)");
  static const std::regex noise("(: \r[^\r]*\\.xls\r\r)|( focused)");
  EXPECT_EQ(hosttest::KeptLines(out, kept, noise, std::regex("^(sql|TFDBGrid)")),
            hosttest::U8(u8"box Choice \"单别信息\": CMSMQ 67 [5101,5102,5801,5802,5901,5902] -> 5901\n"
                         "box Choice \"凭证单别信息\": CMSMQ 23 [9101,9102,9103] -> 9101\n"
                         "box Choice \"会计科目\":  [1403,1405,2202,5001,6401,6601,6602,6711] -> 1405\n"
                         "box Choice \"会计科目\":  [1403,1405,2202,5001,6401,6601,6602,6711] -> 6401\n"
                         "box Choice \"会计科目\":  [1403,1405,2202,5001,6401,6601,6602,6711] -> 1405\n"
                         // The database right after the save: the new setting, not split.
                         "sql 1 row\n"
                         "    MB002  MB003  MB005  MB006  MB007  MB012  MB018  MB022  MB019\n"
                         "    5901   9101   N      1405   6401   1405   13     2      库存调整分录\n"
                         "box Choice \"会计科目\":  [1403,1405,2202,6401,6602,6711] -> 6602\n"
                         "box Choice \"会计科目\":  [1403,1405,2202,6401,6602,6711] -> 1405\n"
                         "box Choice \"会计科目\":  [1403,1405,2202,5001,6401,6711] -> 5001\n"
                         "box Choice \"会计科目\":  [1403,1405,2202,5001,6401,6711] -> 1405\n"
                         // Right after the change: split by department, the header's counter accounts
                         // cleared, the two lines stored.
                         "sql 1 row\n"
                         "    MB002  MB005  MB007  MB012  MODIFIER\n"
                         "    5901   Y                    DS\n"
                         "sql 2 rows\n"
                         "    MC002  MC003  MC004  MC006\n"
                         "    5901   D01    6602   1405\n"
                         "    5901   D02    5001   1405\n"
                         "TFDBGrid gdBody1 2 rows\n"
                         "    部门编号  部门名称  对方会计科目(借方)  科目名称  对方会计科目(贷方)  科目名称\n"
                         "  > D01       管理部    6602                管理费用  1405                库存商品\n"
                         "    D02       生产一部  5001                生产成本  1405                库存商品\n"
                         "box MessageDlg mtConfirmation \"分录设置作业[DEMO]\": 转出文档是否打开文档?       [Yes*,No] -> Yes\n"
                         "box MessageDlg mtWarning \"分录设置作业[DEMO]\": 确定要删除当前资料吗?  [Cancel*,OK] -> OK\n"
                         // After the delete: the seed's settings, no lines of the deleted one.
                         "sql 4 rows\n"
                         "    MB002  MB003  MB005\n"
                         "    5101   9101   Y\n"
                         "    5102   9101   N\n"
                         "    5801   9102   N\n"
                         "    5802   9102   N\n"
                         "sql 0 rows\n"
                         "    MC002  MC003\n"));
  EXPECT_TRUE(exported) << "the browse grid's spreadsheet";

  // The browse grid as the person sees it after the save and after the delete, one text per dump
  // with the blanks between its cells squeezed.
  std::istringstream grids(hosttest::KeptLines(out, std::regex("^TFDBGrid gdHead"), std::regex(" focused"),
                                               std::regex("TFDBGrid")));
  std::vector<std::string> dumps;
  for (std::string line; std::getline(grids, line);) {
    if (line.starts_with("TFDBGrid")) dumps.emplace_back();
    ASSERT_FALSE(dumps.empty()) << grids.str();
    dumps.back() += std::regex_replace(line, std::regex("  +"), " ") + "\n";
  }
  ASSERT_EQ(dumps.size(), 4u) << out;
  EXPECT_NE(dumps[2].find(hosttest::U8(u8"\n > N 5901 库存调整单 9101 记账凭证 1:逐张 Y Y 1405 库存商品\n")),
            std::string::npos)
      << "the saved setting, split by department: " << dumps[2];
  EXPECT_EQ(dumps[3].find("TFDBGrid gdHead 4 rows\n"), 0u) << dumps[3];
  EXPECT_NE(dumps[3].find(hosttest::U8(u8"\n > N 5802 销货出库单 ")), std::string::npos)
      << "the last of the four is the current one: " << dumps[3];
  EXPECT_EQ(dumps[3].find("5901"), std::string::npos) << "the deleted setting is gone: " << dumps[3];
}

}  // namespace
#endif
