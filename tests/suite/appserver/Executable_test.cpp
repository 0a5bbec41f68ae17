// The appserver executable: it says where it listens, serves socket clients on the loopback
// address, stops cleanly on SIGTERM, loads SQL scripts, and refuses bad command lines. Every wait
// here is bounded; the test stops what it starts.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/SocketConnection.h"
#include "platform/rtl/Exceptions.h"
#include "tests/suite/appserver/ServerFixture.h"

using namespace suite::appserver;
using namespace suite::appserver::test;
using xkv::Variant;

namespace {

constexpr int kWaitMs = 20000;

// The appserver executable run with arguments, its standard output and error read through a pipe.
class ServerProcess {
public:
  explicit ServerProcess(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(XKV_BINARY_DIR) + "/appserver");
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      dup2(fds[1], 2);
      close(fds[0]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }
  // The output up to the next line break (without it); what came when the output ends or the wait runs out.
  std::string ReadLine() {
    std::string line;
    char c;
    pollfd p{out_, POLLIN, 0};
    while (poll(&p, 1, kWaitMs) > 0 && read(out_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // Sends the signal (0: none) and waits for the exit; the exit status, or -1 when it had to be killed.
  int Finish(int signal) {
    if (signal) kill(pid_, signal);
    for (int waited = 0; waited < kWaitMs; waited += 20) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      poll(nullptr, 0, 20);
    }
    return -1;
  }

private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// Writes server settings holding the text, with the file mode; answers the file name.
AnsiString WriteSettings(const testsupport::TempFolder& dir, const AnsiString& text, mode_t mode = 0600) {
  AnsiString file = dir / "OrkestelS.ini";
  dir.Write("OrkestelS.ini", text);
  chmod(file.c_str(), mode);
  return file;
}

}  // namespace

TEST_F(ServerTest, TheExecutableServesAndStopsOnSigterm) {
  AnsiString settings = WriteSettings(dir_, AnsiString("[Security]\r\nKey=") + kTestKey + "\r\n");
  ServerProcess server({"--database", file_, "--settings", settings, "--address", "127.0.0.1", "--port", "0"});
  std::string line = server.ReadLine();
  ASSERT_EQ(line.rfind("listening 127.0.0.1 ", 0), 0u) << line;
  auto* connection = xkv::New<xkv::TSocketConnection>(nullptr);
  connection->Address = "127.0.0.1";
  connection->Port = std::stoi(line.substr(20));
  connection->ServerName = kAppServerProgId;
  connection->Key = kTestKey;
  TServerClient client(connection->AppServer().AsDispatch());
  EXPECT_EQ(client.Connect("U01"), 0);
  EXPECT_EQ(xkv::ProtocolCount(Rows(client.Open("pvdMain")), "rows"), 4);

  EXPECT_EQ(server.Finish(SIGTERM), 0);
  EXPECT_THROW(client.Call("SvrData"), xkv::EOleSysError);
  connection->Free();
}

TEST_F(ServerTest, TheExecutableLoadsScripts) {
  AnsiString fresh = dir_ / "fresh.db";
  AnsiString demo = AnsiString(XKV_SOURCE_DIR) + "/suite/demo/";
  ServerProcess load({"--database", fresh, "--load", demo + "schema.sql", "--load", demo + "seed.sql"});
  EXPECT_EQ(load.Finish(0), 0) << load.ReadLine();
  TSqlDatabase db(fresh, TSqlDatabase::dmReadOnly);
  TSqlStatement st = db.Prepare("SELECT count(*) FROM VORMB");
  ASSERT_TRUE(st.Step());
  EXPECT_EQ(st.Integer(0), 4);

  ServerProcess twice({"--database", fresh, "--load", demo + "seed.sql"});
  EXPECT_EQ(twice.Finish(0), 1);
  EXPECT_NE(twice.ReadLine().find("seed.sql"), std::string::npos);
}

TEST_F(ServerTest, TheExecutableRefusesBadCommandLines) {
  AnsiString keyed = WriteSettings(dir_, AnsiString("[Security]\r\nKey=") + kTestKey + "\r\n");
  const std::vector<std::vector<std::string>> usage = {
      {}, {"--port", "0"}, {"--database", file_, "--settings", keyed, "--port", "http"},
      {"--database", file_, "--settings", keyed, "--port", "70000"}, {"--database", file_, "--bogus", "1"},
      {"--database"}, {"--database", file_, "--port", "0"},
  };
  for (const auto& args : usage) {
    ServerProcess p(args);
    EXPECT_EQ(p.Finish(0), 2);
    EXPECT_NE(p.ReadLine().find("appserver:"), std::string::npos);
  }
  ServerProcess missing({"--database", dir_ / "no/such/folder.db", "--settings", keyed, "--port", "0"});
  EXPECT_EQ(missing.Finish(0), 1);
  EXPECT_NE(missing.ReadLine().find("Cannot open the database"), std::string::npos);
  ServerProcess badAddress({"--database", file_, "--settings", keyed, "--address", "not-an-address", "--port", "0"});
  EXPECT_EQ(badAddress.Finish(0), 1);

  // The settings that hold the key must be private, and must hold one.
  struct Refused {
    AnsiString Text;
    mode_t Mode;
    const char* Says;
  };
  const Refused refused[] = {
      {AnsiString("[Security]\r\nKey=") + kTestKey + "\r\n", 0644, "readable by their owner only"},
      {AnsiString("[Security]\r\nKey=") + kTestKey + "\r\n", 0640, "readable by their owner only"},
      {"[Security]\r\nMaxConnections=4\r\n", 0600, "hold no key"},
  };
  for (const Refused& r : refused) {
    ServerProcess p({"--database", file_, "--settings", WriteSettings(dir_, r.Text, r.Mode), "--port", "0"});
    EXPECT_EQ(p.Finish(0), 1) << r.Says;
    std::string line = p.ReadLine();
    EXPECT_NE(line.find(r.Says), std::string::npos) << line;
    EXPECT_EQ(line.find(kTestKey), std::string::npos) << "the key is never shown";
  }
}
