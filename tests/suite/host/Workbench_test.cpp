// The workbench end to end: it loads the built module, drives the controller from a script and prints
// what the host sees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "suite/appserver/SqlDatabase.h"
#include "suite/host/Workbench.h"
#include "support/TempFolder.h"
#include "tests/suite/host/WorkbenchScript.h"

namespace {

// Runs the workbench as a child process, one script a run, and mostly compares its complete
// output, so an unexpected line fails a test as surely as a missing one. The runs share one demo
// installation that a global test environment creates before the first test and removes after the
// last. A test that alters the client settings makes an installation of its own, to leave the
// shared one as it was. The constant is the host version the built edition accepts, 8000 from
// edition 9 on and 7000 below, and RunWorkbench passes it unless told otherwise.
constexpr int kAcceptedVersion = XKV_EDITION >= 9 ? 8000 : 7000;

// The demo installation the workbench runs against, made once for the tests of this file.
class DemoInstallation : public ::testing::Environment {
public:
  // The output of make-demo is discarded, so its exit status is the only sign of trouble. A fatal
  // failure here keeps GoogleTest from running the tests at all.
  void SetUp() override {
    folder_ = std::make_unique<testsupport::TempFolder>();
    std::string command = XKV_SOURCE_DIR "/suite/demo/make-demo " + (*folder_ / "demo") + " " XKV_BINARY_DIR
                          " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void TearDown() override { folder_.reset(); }
  // Valid only between SetUp and TearDown, since it dereferences the folder. As a default argument
  // of RunWorkbench it is evaluated at each call, by which time the environment is set up.
  static std::string Registry() { return *folder_ / "demo/registry.ini"; }
  static std::string Database() { return *folder_ / "demo/server/DEMO.db"; }

private:
  static inline std::unique_ptr<testsupport::TempFolder> folder_;
};

// The variable exists to get the registration done during static initialisation, before the tests
// are run. GoogleTest takes ownership of the environment, so nothing here may delete it.
const auto* const kInstallation = ::testing::AddGlobalTestEnvironment(new DemoInstallation);

// Runs the workbench with the script over the demo installation (or the one of the registry file)
// and answers its standard output; without a host version the workbench speaks its default.
std::string RunWorkbench(const std::string& script, std::optional<int> hostVersion = kAcceptedVersion,
                         const std::string& registry = DemoInstallation::Registry()) {
  // The folder holds the script and must outlive the child process; it stays until the function
  // returns, after pclose.
  testsupport::TempFolder folder;
  std::string path = folder.Write("script.wb", script);
  std::string version = hostVersion ? " --host-version " + std::to_string(*hostVersion) : "";
  // Error output is merged into the same pipe, so it becomes part of the text the tests compare.
  std::string command = "XKV_REGISTRY=" + registry + " " + std::string(XKV_BINARY_DIR) +
                        "/VantorWorkCenter/workbench" + version + " --script " + path + " 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  char buf[4096];
  // Reads until the child closes its end. Calling pclose before that could leave a child with much
  // to print unable to finish.
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  int status = pclose(pipe);
  // pclose answers a wait status, not the plain exit code: on Linux an exit code of 1 arrives as 1
  // * 256, which is why the refused start expects "exit status 256".
  if (status != 0) out += "exit status " + std::to_string(status) + "\n";
  return out;
}

// The settings and department lines the demo database holds, one row a line.
std::string StoredSettings() {
  using suite::appserver::TSqlDatabase;
  TSqlDatabase db(DemoInstallation::Database(), TSqlDatabase::dmReadOnly);
  std::string rows;
  // Ordering by rowid gives two dumps of unchanged tables the same text, so a plain string
  // comparison shows whether anything was saved.
  for (const char* sql : {"SELECT * FROM VORMB ORDER BY rowid", "SELECT * FROM VORMC ORDER BY rowid"}) {
    suite::appserver::TSqlStatement st = db.Prepare(sql);
    while (st.Step()) {
      for (int c = 0; c < st.ColumnCount(); ++c) rows += st.RawText(c) + "|";
      rows += "\n";
    }
  }
  return rows;
}

// What the three lines start, rights and show print when they succeed; a script without the rights
// line must not expect this text.
constexpr const char* kStarted =
    "event hecCreated\n"
    "result StartProgram 0\n"
    "result SetRightsAndMode 0\n"
    "event hecShown\n";

}  // namespace

// The host or the user closes the program while one of its modal windows is open (the query dialog, a
// pick list, the attachment window): the window ends as cancelled, the program closes, nothing is
// saved and the workbench ends normally.
TEST(Workbench, ClosingWithAModalWindowOpenCancelsItAndSavesNothing) {
  // The input goes between the start-up lines and a final "closed?". F6, btnAttach and F2 are what
  // leave a window open. With nonotify the hecClosed event is missing and only hecDestroyed is
  // reported. Two of the pick lists also print a box line, whose answer "none" stands for the
  // cancelled choice.
  const struct {
    const char* input;
    std::string output;
  } cases[] = {
      {"key F6\nclose\n", "event hecClosed\nevent hecDestroyed\n"},
      {"key F6\nuserclose\n", "event hecClosed\nevent hecDestroyed\n"},
      {"key F6\nclose nonotify\n", "event hecDestroyed\n"},
      {"click btnAttach\nclose\n", "event hecClosed\nevent hecDestroyed\n"},
      {"click btnAttach\nuserclose\n", "event hecClosed\nevent hecDestroyed\n"},
      {"key F5\nfocus edMB022\nkey F2\nclose\n", "event hecClosed\nevent hecDestroyed\n"},
      {"key F5\nkey F2\nclose\n",
       hosttest::U8(u8"box Choice \"单别信息\": CMSMQ 67 [5101,5102,5801,5802,5901,5902] -> none\n") +
           "event hecClosed\nevent hecDestroyed\n"},
      {"key F5\nfocus edMB006\nkey F2\nclose\n",
       hosttest::U8(u8"box Choice \"会计科目\":  [1403,1405,2202,5001,6401,6601,6602,6711] -> none\n") +
           "event hecClosed\nevent hecDestroyed\n"},
  };
  const std::string stored = StoredSettings();
  for (const auto& c : cases) {
    // Equality also covers the normal end of the run, since RunWorkbench would append an exit
    // status line otherwise.
    EXPECT_EQ(RunWorkbench(std::string("start DS DEMO DEMO\nrights 255 0\nshow\n") + c.input + "closed?\n"),
              kStarted + c.output + "result IsClosed 1\n")
        << c.input;
    EXPECT_EQ(StoredSettings(), stored) << c.input;
  }
}

// The client settings name a server that does not answer: the start fails, the form is never shown
// and every command after it gets the start's error; the workbench ends normally.
TEST(Workbench, AFailedStartRefusesTheCommandsThatFollow) {
  testsupport::TempFolder folder;
  const std::string demo = folder / "demo";
  const std::string make = XKV_SOURCE_DIR "/suite/demo/make-demo " + demo + " " XKV_BINARY_DIR " >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  std::ifstream in(demo + "/client/OrkestelC.ini");
  std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The pattern stops before the carriage return or line feed, so the line endings of the settings
  // file survive the replacement.
  settings = std::regex_replace(settings, std::regex("ComputerName=[^\r\n]*"), "ComputerName=127.0.0.2");
  settings = std::regex_replace(settings, std::regex("ServerPort=[^\r\n]*"), "ServerPort=1");
  // The temporary stream is destroyed at the end of this statement, which writes the file out
  // before the workbench reads it.
  std::ofstream(demo + "/client/OrkestelC.ini") << settings;
  // Expected three times below, for start, show and modal. In between, rights answers -1 and each
  // of the two keys reports that no form is active; close still produces both of its events.
  const std::string failure = "error Cannot connect to the application server 127.0.0.2:1: Connection refused\n";
  EXPECT_EQ(RunWorkbench("start DS DEMO DEMO\nrights 255 0\nshow\nkey F6\nkey F5\nmodal\nclose\nclosed?\n",
                         kAcceptedVersion, demo + "/registry.ini"),
            "event hecCreated\n" + failure +
                "result SetRightsAndMode -1\n" + failure +
                "error No active form to receive the input\n"
                "error No active form to receive the input\n" + failure +
                "event hecClosed\n"
                "event hecDestroyed\n"
                "result IsClosed 1\n");
}

#if XKV_EDITION < 9
// Edition 8's workbench speaks a host version its module accepts by default: the demo runs through.
TEST(Workbench, Edition8RunsTheDemoWithItsDefaultHostVersion) {
  // This helper passes no host version option, which is what puts the default to the test. Error
  // and exit status lines are among those kept, so a failure anywhere in the demo script spoils
  // the comparison. The noise pattern matches nothing in a kept line, as none is empty.
  const std::string out = hosttest::RunWorkbenchScript(XKV_MODULE_PATH, "demo.wb");
  EXPECT_EQ(hosttest::KeptLines(out, std::regex("^(error|exit status|event|result StartProgram)"), std::regex("$^")),
            "event hecCreated\n"
            "result StartProgram 0\n"
            "event hecShown\n"
            "event hecClosed\n"
            "event hecDestroyed\n")
      << out;
}
#endif

// The plain life cycle the other scripts build on. The final "closed?" is answered after
// hecDestroyed, so the workbench can be asked about a program that is already gone.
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

// A refused start ends the run with its message: no command after it reaches the half-made form.
TEST(Workbench, RefusedHostVersionShowsOneBoxAndEndsTheRunWithItsMessage) {
  std::string text = XKV_EDITION >= 9 ? "This program's version is too old, please update."
                                      : "VantorWorkCenter version too old,please update.";
  // Version 9000 is refused by either edition; only the wording of the message differs. The
  // message appears twice, once in the box and once as the error of the start.
  EXPECT_EQ(RunWorkbench("start DEMO 01 XKVDEMO\nrights 255 0\nshow\nkey F6\nclosed?\n", 9000),
            "box MessageDlg mtCustom \"\": " + text + " [OK*] -> OK\n"
            "error " + text + "\n"
            "exit status 256\n");
}

TEST(Workbench, ModalRunTakesTheFollowingLinesAsInput) {
  // The userclose line is consumed while the modal run is still going on, so the result of
  // RunModal is printed only after all the closing events. By then the program is destroyed, and
  // session gets -1 instead of its details.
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
  // None of these lines ends the run, unlike a refused start: each is answered and the next one is
  // read. The bad number is reported although no program was started.
  EXPECT_EQ(RunWorkbench("frobnicate\nstart onlyone\nrights x 0\n"),
            "error unknown command frobnicate\n"
            "error start needs 3 arguments\n"
            "error 'x' is not a valid integer value\n");
}

TEST(Workbench, InputCommandsReachTheActiveForm) {
  // The errors appear in the order of the script's lines. F1 has no line of its own because this
  // program has no help topic. The first dump fails because it precedes the start, and the last
  // line reports hecDestroyed alone because of nonotify.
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
  // Has to be fatal: the loop below indexes the printed lines by command number.
  ASSERT_EQ(lines.size(), commands.size()) << help.str();
  for (size_t i = 0; i < commands.size(); ++i) {
    const suite::Workbench::Command& c = commands[i];
    const std::string usage = c.name + (*c.arguments ? " " + std::string(c.arguments) : "");
    // The two blanks that end the usage belong to the check. Without them a usage would also pass
    // on a line whose own usage merely begins the same way and then goes on.
    EXPECT_THAT(lines[i], ::testing::StartsWith(usage + "  "));
    // An empty description would let the EndsWith check below pass on two trailing blanks.
    ASSERT_STRNE(c.description, "") << c.name;
    EXPECT_THAT(lines[i], ::testing::EndsWith(std::string("  ") + c.description));
  }
}

TEST(Workbench, SqlPrintsTheRowsOfOneReadOnlySelectOfTheInstallationsDatabase) {
  // The sql command works without a started program. Column titles are printed even for an empty
  // result, and the count reads "1 row" but "0 rows". The closing COUNT(*) of 4 proves that
  // neither refused DELETE touched the table, including the one placed behind a harmless SELECT.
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
  // RTLD_NOW resolves the module's undefined functions at once, so a missing one fails this line
  // and not some later call. RTLD_LOCAL keeps its symbols from serving libraries loaded
  // afterwards.
  void* lib = dlopen(XKV_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  // dlsym looks the name up literally, so the function must be exported without C++ name mangling.
  EXPECT_NE(dlsym(lib, "GetController"), nullptr);
  dlclose(lib);
}

TEST(Workbench, EachEditionAcceptsItsHostVersionsOnly) {
  // The versions sit on both sides of the limits: 7000 and 7099 pass in edition 8 while 6999 and
  // 7100 do not, and edition 9 takes 8000 but not 8001.
  const struct {
    int version;
    bool edition9, edition8;
  } cases[] = {{8000, true, false}, {7000, false, true}, {7099, false, true},
               {6999, false, false}, {7100, false, false}, {8001, false, false}};
  for (const auto& c : cases) {
    const bool accepted = XKV_EDITION >= 9 ? c.edition9 : c.edition8;
    std::string out = RunWorkbench("start DS DEMO DEMO\nclose nonotify\n", c.version);
    // Both checks must agree with the table. For 7099 under edition 9, accepted is false, so the
    // successful start must be absent and an error line present; under edition 8 it is the
    // reverse.
    EXPECT_EQ(out.find("result StartProgram 0\n") != std::string::npos, accepted) << c.version << "\n" << out;
    EXPECT_EQ(out.find("error ") == std::string::npos, accepted) << c.version << "\n" << out;
  }
}

TEST(Workbench, AboutPrintsTheModulesVersions) {
  // Answered without a start. The internal name is the same in both editions, while the file and
  // product versions differ.
  EXPECT_EQ(RunWorkbench("about\n"), XKV_EDITION >= 9 ? "about FileVersion 9.0.0.0\n"
                                                        "about ProductVersion 9.0\n"
                                                        "about InternalName VORN74C\n"
                                                      : "about FileVersion 8.0.6.0\n"
                                                        "about ProductVersion 8.0\n"
                                                        "about InternalName VORN74C\n");
}
