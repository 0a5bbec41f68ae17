// The module started outside the host and inside it over the demo installation: the stand-alone
// runner (the program's own executable outside the host's folder) makes the module create its own
// Manager, connect it and start with the configured identity; the workbench starts it with the host's
// parameters and prints the help the host is asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "suite/appserver/SqlDatabase.h"
#include "support/TempFolder.h"

namespace {

class DemoRuns : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder_ = new testsupport::TempFolder;
    std::string command = XKV_SOURCE_DIR "/suite/demo/make-demo " + Dir() + " " XKV_BINARY_DIR " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::string Dir() { return *folder_ / "demo"; }

  // Runs the program with the script against the demo installation; answers its standard output.
  static std::string Run(const std::string& program, const std::string& script, const std::string& options = "") {
    std::string path = *folder_ / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".wb");
    std::ofstream(path) << script;
    std::string command = "XKV_REGISTRY=" + Dir() + "/registry.ini " + program + " " + options + " --script " +
                          path + " 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    if (pclose(pipe) != 0) out += "exit status\n";
    return out;
  }
  static std::string Runner() { return XKV_BINARY_DIR "/standalone/VORN74C.Exe"; }
  static std::string Workbench() { return XKV_BINARY_DIR "/VantorWorkCenter/workbench"; }
  static void SetIdentity(const std::string& keys) {
    std::string ini = Dir() + "/client/OrkestelC.ini";
    std::ifstream in(ini);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = text.find("[StandAlone]\r\n");
    size_t end = text.find("\r\n\r\n", at);
    text.replace(at, end - at, "[StandAlone]\r\n" + keys);
    std::ofstream(ini) << text;
  }

  static testsupport::TempFolder* folder_;
};

testsupport::TempFolder* DemoRuns::folder_ = nullptr;

// The programs print UTF-8.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

constexpr const char* kEdition = XKV_EDITION >= 9 ? "" : "--host-version 7000";

}  // namespace

TEST_F(DemoRuns, AHostedStartReadsTheProgramAndCompanyFromTheDemoDatabase) {
  EXPECT_EQ(Run(Workbench(), "start DS DEMO DEMO\nshow\ndump Status\nsession\nclose\n", kEdition),
            "event hecCreated\n"
            "result StartProgram 0\n"
            "event hecShown\n"
            + U8(u8"TStatusBar Status [浏览||单身笔数|1/3|127.0.0.1 - 211]\n"
                 u8"result GetSessionInfo [DS, DEMO, VORN74, 分录设置作业]\n") +
            "event hecClosed\n"
            "event hecDestroyed\n");
}

TEST_F(DemoRuns, F1AsksTheHostForTheProgramsHelpTopic) {
  // The journal-entry program's ID has no help topic; the same module under an ID with one has.
  std::string copy = *folder_ / "VORI74C.so";
  std::filesystem::copy_file(XKV_MODULE_PATH, copy, std::filesystem::copy_options::overwrite_existing);
  std::string options = std::string(kEdition) + " --library " + copy;
  // The server knows VORI74 as it knows VORN74, so that the copy starts and shows.
  suite::appserver::TSqlDatabase(Dir() + "/server/DEMO.db", suite::appserver::TSqlDatabase::dmReadWrite)
      .Execute("INSERT OR IGNORE INTO ADMMB SELECT 'VORI74', MB002, MB003, MB004, MB005, MB006, MB007, MB008, MB009, "
               "MB010, MB011, MB012, MB013 FROM ADMMB WHERE MB001 = 'VORN74';"
               "INSERT OR IGNORE INTO ADMMS SELECT 'VORI74', MS002, MS003, MS004, MS005 FROM ADMMS "
               "WHERE MS001 = 'VORN74';"
               "INSERT OR IGNORE INTO ADMMH SELECT MH001, 'VORI74', MH003, MH004 FROM ADMMH WHERE MH002 = 'VORN74';");
  EXPECT_EQ(Run(Workbench(), "start DS DEMO DEMO\nshow\nkey F1\nquit\n", options),
            "event hecCreated\n"
            "result StartProgram 0\n"
            "event hecShown\n"
            "help VOR 11740000\n"
            "event hecClosed\n"
            "event hecDestroyed\n");
  EXPECT_EQ(Run(Workbench(), "start DS DEMO DEMO\nshow\nkey F1\nquit\n", kEdition),
            "event hecCreated\n"
            "result StartProgram 0\n"
            "event hecShown\n"
            "event hecClosed\n"
            "event hecDestroyed\n");
}

TEST_F(DemoRuns, OutsideTheHostTheModuleConnectsItsOwnManagerWithTheConfiguredIdentity) {
  SetIdentity("UserID=DS\r\nCompanyID=DEMO\r\nDatabaseName=DEMO");
  EXPECT_EQ(Run(Runner(), "start U C D\ndump Status\nquit\n", kEdition),
            "connect\n"
            "event hecCreated\n"
            "result StartProgram 0\n"
            + U8(u8"TStatusBar Status [浏览||单身笔数|1/3|127.0.0.1 - 211]\n") +
            "event hecClosed\n"
            "event hecDestroyed\n");
}

// The stand-alone start fails, and so does the start the runner asks for: the form is never shown,
// showing it gets the start's error.
TEST_F(DemoRuns, AFailedStandAloneStartShowsErrorAndTheFormIsNeverShown) {
  SetIdentity("UserID=DS\r\nCompanyID=DEMO");
  const std::string failure = "error The application server has not accepted a connection of this client\n";
  EXPECT_EQ(Run(Runner(), "start U C D\nshow\nquit\n", kEdition),
            "connect\n"
            "box MessageBox mtError \"Error!!\": No DatabaseName in section [StandAlone] of " + Dir() +
                "/client/OrkestelC.ini [OK*] -> OK\n"
            "event hecCreated\n" + failure + failure +
            "event hecClosed\n"
            "event hecDestroyed\n");
  SetIdentity("UserID=DS\r\nCompanyID=DEMO\r\nDatabaseName=DEMO");
}
