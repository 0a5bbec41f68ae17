// The demo the README shows, end to end in the workbench on the settings program: a setting added with
// the look-ups, found again by a query, split by department with two lines, saved, exported and deleted.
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
  static const std::regex kept("^(box|error|exit status|TFDBGrid gdBody1)");
  static const std::regex noise("(: \r[^\r]*\\.xls\r\r)|( focused)");
  EXPECT_EQ(hosttest::KeptLines(out, kept, noise),
            hosttest::U8(u8"box Choice \"单别信息\": CMSMQ 67 [5101,5102,5801,5802,5901,5902] -> 5901\n"
                         "box Choice \"凭证单别信息\": CMSMQ 23 [9101,9102,9103] -> 9101\n"
                         "box Choice \"会计科目\":  [1403,1405,2202,5001,6401,6601,6602,6711] -> 1405\n"
                         "box Choice \"会计科目\":  [1403,1405,2202,5001,6401,6601,6602,6711] -> 6401\n"
                         "box Choice \"会计科目\":  [1403,1405,2202,5001,6401,6601,6602,6711] -> 1405\n"
                         "box Choice \"会计科目\":  [1403,1405,2202,6401,6602,6711] -> 6602\n"
                         "box Choice \"会计科目\":  [1403,1405,2202,6401,6602,6711] -> 1405\n"
                         "box Choice \"会计科目\":  [1403,1405,2202,5001,6401,6711] -> 5001\n"
                         "box Choice \"会计科目\":  [1403,1405,2202,5001,6401,6711] -> 1405\n"
                         "TFDBGrid gdBody1 2 rows, active 1 |> D01{$00F2DCB7/clBlue} 管理部{$00F2DCB7/clBlack} "
                         "6602{$00F2DCB7/clBlack} 管理费用{$00F2DCB7/clBlack} 1405{$00F2DCB7/clBlack} "
                         "库存商品{$00F2DCB7/clBlack} |  D02{$00E7F9CE/clBlue} 生产一部{$00E7F9CE/clBlack} "
                         "5001{$00E7F9CE/clBlack} 生产成本{$00E7F9CE/clBlack} 1405{$00E7F9CE/clBlack} "
                         "库存商品{$00E7F9CE/clBlack} | title 部门编号{$00C8C800}\n"
                         "box MessageDlg mtConfirmation \"分录设置作业[DEMO]\": 转出文档是否打开文档?       [Yes*,No] -> Yes\n"
                         "box MessageDlg mtWarning \"分录设置作业[DEMO]\": 确定要删除当前资料吗?  [Cancel*,OK] -> OK\n"));
  EXPECT_TRUE(exported) << "the browse grid's spreadsheet";

  // The browse grid as the person sees it after the save and after the delete: its rows' texts,
  // without their colours.
  static const std::regex colours("\\{[^}]*\\}|( focused)");
  std::istringstream grids(hosttest::KeptLines(out, std::regex("^TFDBGrid gdHead"), colours));
  std::vector<std::string> dumps;
  for (std::string line; std::getline(grids, line);) dumps.push_back(line);
  ASSERT_EQ(dumps.size(), 4u) << out;
  EXPECT_NE(dumps[2].find(hosttest::U8(u8"|> N 5901 库存调整单 9101 记账凭证 1:逐张 Y Y 1405 库存商品 |")),
            std::string::npos)
      << "the saved setting, split by department: " << dumps[2];
  EXPECT_EQ(dumps[3].find("TFDBGrid gdHead 4 rows, active 4 "), 0u) << dumps[3];
  EXPECT_EQ(dumps[3].find("5901"), std::string::npos) << "the deleted setting is gone: " << dumps[3];
}

}  // namespace
#endif
