// The workbench end to end: it loads the built module, drives the controller from a script and prints
// what the host sees.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

namespace {

constexpr int kAcceptedVersion = XKV_EDITION >= 9 ? 8000 : 7000;

// Runs the workbench with the script and answers its standard output.
std::string RunWorkbench(const std::string& script, int hostVersion = kAcceptedVersion) {
  testsupport::TempFolder folder;
  std::string path = folder.Write("script.wb", script);
  std::string command = std::string(XKV_BINARY_DIR) + "/VantorWorkCenter/workbench --host-version " +
                        std::to_string(hostVersion) + " --script " + path + " 2>&1";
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
  EXPECT_EQ(RunWorkbench("start DEMO 01 XKVDEMO\nrights 255 0\nshow\nclose\nclosed?\nquit\n"),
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
  EXPECT_EQ(RunWorkbench("start U C D\nmodal\nuserclose\nsession\nquit\n"),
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
  EXPECT_EQ(RunWorkbench("dump\nstart U C D\nshow\ndump\nkey F1\nkey Nope\nkey V ctrl hyper\nclick btnNone\n"
                         "answer Maybe\nclose nonotify\n"),
            "error no active form\n"
            "event hecCreated\n"
            "result StartProgram 0\n"
            "event hecShown\n"
            "TfrmRadical \"[]\" visible active\n"  // no program information without a database
            "error unknown key Nope\n"
            "error unknown shift hyper\n"
            "error TfrmRadical has no component btnNone\n"
            "error 'Maybe' is no button of a message box\n"
            "event hecDestroyed\n");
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
    std::string out = RunWorkbench("start DEMO 01 XKVDEMO\nclose nonotify\n", c.version);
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
