// appserver: serves COPNV01S.Class1 over one SQLite file to socket connections.
//
//   appserver --database FILE --settings FILE [--address 127.0.0.1] [--port 211] [--serve PROGID]...
//       prints "listening ADDRESS PORT" when ready (port 0 takes a free port) and stops cleanly on
//       SIGTERM or SIGINT. --serve also offers a ProgID of the registry file's plug-ins. --settings
//       names the server settings file whose section [Security] holds the installation's key and
//       the limits (ServerSettings.h); it is required, and since it holds the key it must be
//       readable by its owner only.
//   appserver --database FILE --load SCRIPT.sql [--load ...]
//       runs UTF-8 SQL scripts on the file (creating it), each in one transaction, and exits.
#include <signal.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "platform/com/ComObj.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/AppServer.h"
#include "suite/appserver/SocketServer.h"
#include "suite/appserver/SqlDatabase.h"

namespace {

using xkv::AnsiString;

struct Options {
  AnsiString Database;
  AnsiString Settings;
  AnsiString Address = "127.0.0.1";
  int Port = 211;
  std::vector<AnsiString> Serve;
  std::vector<AnsiString> Load;
};

int Usage(const char* problem) {
  std::fprintf(stderr,
               "appserver: %s\n"
               "usage: appserver --database FILE --settings FILE [--address ADDRESS] [--port PORT] [--serve PROGID]...\n"
               "       appserver --database FILE --load SCRIPT.sql [--load SCRIPT.sql]...\n",
               problem);
  return 2;
}

bool Parse(int argc, char** argv, Options& o, AnsiString& problem) {
  for (int i = 1; i < argc; ++i) {
    AnsiString name = argv[i];
    if (i + 1 >= argc) {
      problem = "missing value of " + name;
      return false;
    }
    AnsiString value = argv[++i];
    if (name == "--database") o.Database = value;
    else if (name == "--settings") o.Settings = value;
    else if (name == "--address") o.Address = value;
    else if (name == "--serve") o.Serve.push_back(value);
    else if (name == "--load") o.Load.push_back(value);
    else if (name == "--port" && xkv::TryStrToInt(value, o.Port) && o.Port >= 0 && o.Port <= 65535) continue;
    else {
      problem = "bad option " + name + " " + value;
      return false;
    }
  }
  if (o.Database.empty()) problem = "--database is required";
  else if (o.Load.empty() && o.Settings.empty()) problem = "--settings is required to serve";
  return problem.empty();
}

int LoadScripts(const Options& o) {
  suite::appserver::TSqlDatabase db(o.Database, suite::appserver::TSqlDatabase::dmReadWrite);
  for (const AnsiString& script : o.Load) db.ExecuteFile(script);
  return 0;
}

int Serve(const Options& o) {
  // Opening the file once here reports a missing or unreadable database before anyone connects.
  suite::appserver::TSqlDatabase(o.Database, suite::appserver::TSqlDatabase::dmReadWrite);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);   // every thread leaves these to sigwait below

  const suite::appserver::TServerSettings settings = suite::appserver::TServerSettings::ReadPrivate(o.Settings);
  suite::appserver::TSocketServer server(settings);
  server.SetLog([](const AnsiString& line) {
    std::fprintf(stderr, "appserver: %s\n", xkv::AnsiToUtf8(line).c_str());
    std::fflush(stderr);
  });
  AnsiString database = o.Database;
  server.Serve(suite::appserver::kAppServerProgId,
               [database, settings] { return std::make_shared<suite::appserver::TAppServer>(database, settings); });
  for (const AnsiString& progId : o.Serve) server.Serve(progId, [progId] { return xkv::CreateOleObject(progId); });
  int port = server.Listen(o.Address, o.Port);
  std::printf("listening %s %d\n", o.Address.c_str(), port);
  std::fflush(stdout);

  std::thread acceptor([&server] { server.Run(); });
  int signal = 0;
  sigwait(&stop, &signal);
  server.Stop();
  acceptor.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  AnsiString problem;
  if (!Parse(argc, argv, o, problem)) return Usage(problem.c_str());
  try {
    return o.Load.empty() ? Serve(o) : LoadScripts(o);
  } catch (const xkv::Exception& e) {
    std::fprintf(stderr, "appserver: %s\n", xkv::AnsiToUtf8(e.Message()).c_str());
    return 1;
  }
}
