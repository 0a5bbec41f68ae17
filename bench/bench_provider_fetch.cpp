// Opening pvdMain and fetching every master record with its 5 lines, in packets of MAX_RECORD (40),
// in-process and over a loopback socket, beside the bare SQLite SELECTs of the same rows (the
// program's master select, and its detail select once per master, every column read). The demo
// database gets N master records (optional argument, default 100000) in place of its own.
//   bench_provider_fetch [N] [--benchmark_... options]
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/db/Provider.h"
#include "platform/db/PeerKey.h"
#include "platform/db/SocketConnection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/AppServer.h"
#include "suite/appserver/SocketServer.h"
#include "suite/appserver/SqlDatabase.h"
#include "FigureReporter.h"

namespace {

using suite::appserver::TSqlDatabase;
using suite::appserver::TSqlStatement;
using xkv::AnsiString;
using xkv::Variant;

constexpr int kLines = 5;
constexpr int kPacket = 40;

int masters = 100000;
AnsiString database;

// The demo database with `masters` settings of 5 lines each.
void MakeDatabase(const AnsiString& file) {
  TSqlDatabase db(file, TSqlDatabase::dmReadWrite);
  db.ExecuteFile(AnsiString(XKV_SOURCE_DIR) + "/suite/demo/schema.sql");
  db.ExecuteFile(AnsiString(XKV_SOURCE_DIR) + "/suite/demo/seed.sql");
  suite::appserver::TSqlTransaction t(db);
  db.Execute("DELETE FROM VORMC; DELETE FROM VORMB;");
  TSqlStatement master = db.Prepare(
      "INSERT INTO VORMB (MB001, MB002, MB003, MB005, MB006, MB007, MB012, MB018, MB019, MB022, COMPANY, CREATOR, "
      "USR_GROUP, CREATE_DATE, FLAG) VALUES (?, ?, '9101', 'Y', '1403', '5001', '1403', '15', ?, '12', 'DEMO', "
      "'U01', 'G01', '20240105093012345', 1)");
  TSqlStatement line = db.Prepare(
      "INSERT INTO VORMC (MC001, MC002, MC003, MC004, MC005, MC006, COMPANY, CREATOR, USR_GROUP, FLAG) "
      "VALUES (?, ?, ?, '6602', ?, '1403', 'DEMO', 'U01', 'G01', 1)");
  for (int i = 0; i < masters; ++i) {
    AnsiString nature = xkv::IntToStr(10 + i / 10000), type = xkv::IntToStr(10000 + i % 10000).substr(1);
    master.Reset();
    master.BindText(1, nature);
    master.BindText(2, type);
    master.BindText(3, "按部门分摊的领料设置 " + xkv::IntToStr(i));
    master.Step();
    for (int k = 1; k <= kLines; ++k) {
      line.Reset();
      line.BindText(1, nature);
      line.BindText(2, type);
      line.BindText(3, "D0" + xkv::IntToStr(k));
      line.BindText(4, "部门备注 " + xkv::IntToStr(k));
      line.Step();
    }
  }
  t.Commit();
}

Variant ConnectParams() {
  return xkv::VarArrayOf({Variant(u"VORN74"), Variant(u"U01"), Variant(u"DEMO"), Variant(u"DEMO"), Variant(u"True"),
                          Variant(u"False")});
}

// Opens pvdMain on a server object and fetches every packet; answers the master rows fetched.
int FetchAll(const Variant& server) {
  server.Call("AS_DataRequest", {"pvdMain", xkv::VarArrayOf({Variant(u""), Variant("")})});
  int rows = 0;
  int options = xkv::grMetaData | xkv::grReset;
  for (bool more = true; more; options = 0) {
    xkv::VariantArgs a{"pvdMain", kPacket, Variant(), options, AnsiString(), Variant(), Variant()};
    Variant packet = server.Call("AS_GetRecords", a);
    rows += a[2].AsInteger();
    more = packet[xkv::pkMore].AsBoolean();
  }
  return rows;
}

void Check(benchmark::State& state, int rows) {
  if (rows != masters) state.SkipWithError("not every master record arrived");
}

// The server's settings: a query may deliver every master record of the benchmark.
suite::appserver::TServerSettings Settings() {
  suite::appserver::TServerSettings settings;
  settings.QueryRows = std::max(settings.QueryRows, masters);
  return settings;
}

// Runs a benchmark's body; an error of the server ends the benchmark with its message.
template <class Body>
void Guarded(benchmark::State& state, Body body) {
  try {
    body();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  state.SetItemsProcessed(state.iterations() * masters);
}

// Fetches every master record at each iteration; a missing one ends the benchmark.
void FetchEach(benchmark::State& state, const Variant& server) {
  for (auto _ : state) {
    Check(state, FetchAll(server));
    if (state.error_occurred()) break;
  }
}

// The program's select texts, from its configuration.
AnsiString Parameter(TSqlDatabase& db, const char* name) {
  TSqlStatement st = db.Prepare("SELECT MS004 FROM ADMMS WHERE MS001 = 'VORN74' AND MS003 = ?");
  st.BindText(1, name);
  if (!st.Step()) throw xkv::EDatabaseError(AnsiString("no ") + name);
  return st.Text(0);
}

// Every master row and its detail rows, every column read, through the program's selects.
int BareSelects(TSqlDatabase& db, const AnsiString& masterSql, const AnsiString& detailSql) {
  TSqlStatement master = db.Prepare(masterSql);
  TSqlStatement detail = db.Prepare(detailSql);
  int rows = 0;
  size_t bytes = 0;
  auto readRow = [&bytes](sqlite3_stmt* st) {
    for (int c = 0; c < sqlite3_column_count(st); ++c)
      if (sqlite3_column_type(st, c) == SQLITE_TEXT) bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
      else bytes += static_cast<size_t>(sqlite3_column_double(st, c) != 0);
  };
  while (master.Step()) {
    readRow(master.Handle());
    detail.Reset();
    detail.BindColumn(1, master, 0);
    detail.BindColumn(2, master, 1);
    while (detail.Step()) readRow(detail.Handle());
    ++rows;
  }
  benchmark::DoNotOptimize(bytes);
  return rows;
}

void BM_BareSqlite(benchmark::State& state) {
  Guarded(state, [&] {
    TSqlDatabase db(database, TSqlDatabase::dmReadOnly);
    AnsiString masterSql = Parameter(db, "M11_SELECT") + " ORDER BY VORMB.MB001, VORMB.MB002";
    AnsiString detailSql = Parameter(db, "D11_SELECT") +
                           " WHERE VORMC.MC001 = ?1 AND VORMC.MC002 = ?2 ORDER BY VORMC.MC001, VORMC.MC002, VORMC.MC003";
    for (auto _ : state) {
      Check(state, BareSelects(db, masterSql, detailSql));
      if (state.error_occurred()) break;
    }
  });
}

void BM_InProcess(benchmark::State& state) {
  Guarded(state, [&] {
    Variant server(xkv::DispatchPtr(std::make_shared<suite::appserver::TAppServer>(database, Settings())));
    server.Call("Connect", {ConnectParams()});
    FetchEach(state, server);
  });
}

// A socket server on a loopback port, accepting on a thread of its own until it goes.
class LoopbackServer {
public:
  explicit LoopbackServer(const suite::appserver::TServerSettings& settings) : listener_(settings) {
    AnsiString file = database;
    listener_.Serve(suite::appserver::kAppServerProgId,
                    [file, settings] { return std::make_shared<suite::appserver::TAppServer>(file, settings); });
    port_ = listener_.Listen("127.0.0.1", 0);
    acceptor_ = std::thread([this] { listener_.Run(); });
  }
  ~LoopbackServer() {
    listener_.Stop();
    acceptor_.join();
  }
  int Port() const { return port_; }

private:
  suite::appserver::TSocketServer listener_;
  int port_ = 0;
  std::thread acceptor_;
};

// A connection to the server's application server object, closed when it goes.
struct SocketClient {
  SocketClient(int port, const AnsiString& key) {
    connection->Address = "127.0.0.1";
    connection->Port = port;
    connection->ServerName = suite::appserver::kAppServerProgId;
    connection->Key = key;
  }
  ~SocketClient() { connection->Free(); }
  xkv::TSocketConnection* connection = xkv::New<xkv::TSocketConnection>(nullptr);
};

void BM_Socket(benchmark::State& state) {
  suite::appserver::TServerSettings settings = Settings();
  settings.Key = xkv::NewNonce();
  Guarded(state, [&] {
    LoopbackServer listener(settings);
    SocketClient client(listener.Port(), settings.Key);
    Variant server = client.connection->AppServer();
    server.Call("Connect", {ConnectParams()});
    FetchEach(state, server);
  });
}

BENCHMARK(BM_BareSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Socket)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && argv[1][0] != '-') {
    if (!xkv::TryStrToInt(argv[1], masters) || masters <= 0) {
      std::fprintf(stderr, "bench_provider_fetch: the argument is the number of master records\n");
      return 2;
    }
    for (int i = 1; i < argc - 1; ++i) argv[i] = argv[i + 1];
    --argc;
  }
  std::string dir = (std::filesystem::temp_directory_path() / "xkv-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  database = dir + "/bench.db";
  int rc = 0;
  try {
    MakeDatabase(database);
    FigureReporter reporter;
    reporter.RunBenchmarks(argc, argv);
    double bare = reporter.Time("BM_BareSqlite"), inProcess = reporter.Time("BM_InProcess"),
           socket = reporter.Time("BM_Socket");
    std::printf("figure master_records %d\n", masters);
    std::printf("figure bare_sqlite_ms %.1f\n", bare);
    std::printf("figure inprocess_ms %.1f\n", inProcess);
    std::printf("figure socket_ms %.1f\n", socket);
    std::printf("figure inprocess_to_bare_ratio %.2f\n", bare > 0 ? inProcess / bare : 0.0);
    std::printf("figure socket_to_bare_ratio %.2f\n", bare > 0 ? socket / bare : 0.0);
    rc = reporter.ReportErrors("bench_provider_fetch") ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_provider_fetch: %s\n", e.what());
    rc = 1;
  }
  std::filesystem::remove_all(dir);
  return rc;
}
