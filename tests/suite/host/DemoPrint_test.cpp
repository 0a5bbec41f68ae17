// Printing from the workbench: the journal-entry settings program prints a demo setting in the format
// chosen from its format menu, and the host's print job lands in the installation's print-jobs folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/suite/host/WorkbenchScript.h"

namespace {

std::string ReadFile(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The contents of every file of the folder.
std::vector<std::string> FilesOf(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) files.push_back(ReadFile(entry.path()));
  return files;
}


TEST(DemoPrintScript, PrintsASettingInTheChosenFormat) {
  std::vector<std::string> jobs;
  std::string userDef;
  const std::string out = hosttest::RunWorkbenchScript(XKV_MODULE_PATH, "print.wb", [&](const std::string& demo) {
    jobs = FilesOf(demo + "/server/PrintJobs");
    userDef = ReadFile(demo + "/client/UserDef.ini");
  });
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  EXPECT_EQ(out.find("exit status"), std::string::npos) << out;
  EXPECT_NE(out.find("print VORR74 Y4||5101 print "), std::string::npos) << out;
  EXPECT_NE(userDef.find("VORR74_Y4="), std::string::npos) << userDef;
  ASSERT_EQ(jobs.size(), 1u) << out;
  const std::string lines[] = {hosttest::U8(u8"format: 标准格式\n"), "output: print\n", "keys: Y4||5101\n"};
  for (const std::string& line : lines)
    EXPECT_NE(jobs[0].find(line), std::string::npos) << line << jobs[0];
}

}  // namespace
