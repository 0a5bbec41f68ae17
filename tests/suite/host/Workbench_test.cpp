// The workbench end to end: it loads the built module, drives the controller from a script and prints
// what the host sees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suite/host/Workbench.h"
#include "support/TempFolder.h"

namespace {

constexpr int kAcceptedVersion = XKV_EDITION >= 9 ? 8000 : 7000;

// The demo installation the workbench runs against, made once for the tests of this file.
class DemoInstallation : public ::testing::Environment {
public:
  void SetUp() override {
    folder_ = std::make_unique<testsupport::TempFolder>();
    std::string command = XKV_SOURCE_DIR "/suite/demo/make-demo " + (*folder_ / "demo") + " " XKV_BINARY_DIR
                          " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void TearDown() override { folder_.reset(); }
  static std::string Registry() { return *folder_ / "demo/registry.ini"; }

private:
  static inline std::unique_ptr<testsupport::TempFolder> folder_;
};

const auto* const kInstallation = ::testing::AddGlobalTestEnvironment(new DemoInstallation);

// Runs the workbench with the script over the demo installation and answers its standard output.
std::string RunWorkbench(const std::string& script, int hostVersion = kAcceptedVersion) {
  testsupport::TempFolder folder;
  std::string path = folder.Write("script.wb", script);
  std::string command = "XKV_REGISTRY=" + DemoInstallation::Registry() + " " + std::string(XKV_BINARY_DIR) +
                        "/VantorWorkCenter/workbench --host-version " + std::to_string(hostVersion) + " --script " +
                        path + " 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  int status = pclose(pipe);
  if (status != 0) out += "exit status " + std::to_string(status) + "\n";
  return out;
}

}  // namespace

TEST(Workbench, HostEventsOfAStartShowAndClose) {
  EXPECT_EQ(RunWorkbench("start DS DEMO DEMO\nrights 255 0\nshow\nclose\nclosed?\nquit\n"),
            "event hecCreated\n"
            "result StartProgram 0\n"
            "result SetRightsAndMode 0\n"
            "event hecShown\n"
            "event hecClosed\n"
            "event hecDestroyed\n"
            "result IsClosed 1\n");
}

TEST(Workbench, RefusedHostVersionShowsOneBoxAndReachesTheHostAsAnError) {
  std::string text = XKV_EDITION >= 9 ? "This program's version is too old, please update."
                                      : "VantorWorkCenter version too old,please update.";
  EXPECT_EQ(RunWorkbench("start DEMO 01 XKVDEMO\nclosed?\nclose nonotify\nclosed?\n", 9000),
            "box MessageDlg mtCustom \"\": " + text + " [OK*] -> OK\n"
            "error " + text + "\n"
            "result IsClosed 0\n"
            "result IsClosed 1\n");
}

TEST(Workbench, ModalRunTakesTheFollowingLinesAsInput) {
  EXPECT_EQ(RunWorkbench("start DS DEMO DEMO\nmodal\nuserclose\nsession\nquit\n"),
            "event hecCreated\n"
            "result StartProgram 0\n"
            "event hecShown\n"
            "event hecClosed\n"
            "event hecHidden\n"
            "event hecClosed\n"
            "event hecDestroyed\n"
            "result RunModal Unassigned\n"
            "result GetSessionInfo -1\n");
}

TEST(Workbench, BadLinesGetClearErrors) {
  EXPECT_EQ(RunWorkbench("frobnicate\nstart onlyone\nrights x 0\n"),
            "error unknown command frobnicate\n"
            "error start needs 3 arguments\n"
            "error 'x' is not a valid integer value\n");
}

TEST(Workbench, InputCommandsReachTheActiveForm) {
  EXPECT_EQ(RunWorkbench("dump\nstart DS DEMO DEMO\nshow\ndump chkMB005\ndump chkMB005 loud\ndump miExit\nkey F1\nkey Nope\n"
                         "key V ctrl hyper\nclick btnNone\nanswer Maybe\nclose nonotify\n"),
            "error no active form\n"
            "event hecCreated\n"
            "result StartProgram 0\n"
            "event hecShown\n"
            + std::string(reinterpret_cast<const char*>(u8"TFDbCheckBox chkMB005 \"区分部门\" [x] field MB005\n")) +
            "error unknown dump option loud\n"
            "error miExit is no control\n"
            "error unknown key Nope\n"
            "error unknown shift hyper\n"
            "error frmVorn74 has no component btnNone\n"
            "error 'Maybe' is no button of a message box\n"
            "event hecDestroyed\n");
}

TEST(Workbench, HelpListsEveryCommandWithItsArgumentsAndWhatItDoes) {
  std::istringstream help(RunWorkbench("help\n"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(help, line);) lines.push_back(line);
  const auto commands = suite::Workbench::Commands();
  ASSERT_EQ(lines.size(), commands.size()) << help.str();
  for (size_t i = 0; i < commands.size(); ++i) {
    const suite::Workbench::Command& c = commands[i];
    const std::string usage = c.name + (*c.arguments ? " " + std::string(c.arguments) : "");
    EXPECT_THAT(lines[i], ::testing::StartsWith(usage + "  "));
    ASSERT_STRNE(c.description, "") << c.name;
    EXPECT_THAT(lines[i], ::testing::EndsWith(std::string("  ") + c.description));
  }
}

TEST(Workbench, SqlPrintsTheRowsOfOneReadOnlySelectOfTheInstallationsDatabase) {
  EXPECT_EQ(RunWorkbench("sql SELECT MB002, MB003 FROM VORMB WHERE MB002 LIKE '58%' ORDER BY MB002\n"
                         "sql SELECT MB002 FROM VORMB WHERE MB002 = 'none'\n"
                         "sql DELETE FROM VORMB\n"
                         "sql SELECT 1; DELETE FROM VORMB\n"
                         "sql SELECT COUNT(*) FROM VORMB\n"),
            "sql 2 rows\n"
            "    MB002  MB003\n"
            "    5801   9102\n"
            "    5802   9102\n"
            "sql 0 rows\n"
            "    MB002\n"
            "error SQL text refused: only reading is allowed\n"
            "error SQL text refused: only one statement may run\n"
            "sql 1 row\n"
            "    COUNT(*)\n"
            "    4\n");
}

TEST(Module, ExportsGetController) {
  void* lib = dlopen(XKV_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  EXPECT_NE(dlsym(lib, "GetController"), nullptr);
  dlclose(lib);
}

TEST(Workbench, EachEditionAcceptsItsHostVersionsOnly) {
  const struct {
    int version;
    bool edition9, edition8;
  } cases[] = {{8000, true, false}, {7000, false, true}, {7099, false, true},
               {6999, false, false}, {7100, false, false}, {8001, false, false}};
  for (const auto& c : cases) {
    const bool accepted = XKV_EDITION >= 9 ? c.edition9 : c.edition8;
    std::string out = RunWorkbench("start DS DEMO DEMO\nclose nonotify\n", c.version);
    EXPECT_EQ(out.find("result StartProgram 0\n") != std::string::npos, accepted) << c.version << "\n" << out;
    EXPECT_EQ(out.find("error ") == std::string::npos, accepted) << c.version << "\n" << out;
  }
}

TEST(Workbench, AboutPrintsTheModulesVersions) {
  EXPECT_EQ(RunWorkbench("about\n"), XKV_EDITION >= 9 ? "about FileVersion 9.0.0.0\n"
                                                        "about ProductVersion 9.0\n"
                                                        "about InternalName VORN74C\n"
                                                      : "about FileVersion 8.0.6.0\n"
                                                        "about ProductVersion 8.0\n"
                                                        "about InternalName VORN74C\n");
}
