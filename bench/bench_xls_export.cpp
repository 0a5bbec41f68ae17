// Writing 65,535 rows of 20 columns (14 texts, 6 numbers) into an .xls file through the report
// package's spreadsheet filter, as the spreadsheet export does, beside fetching the same rows from the
// demo database into a client data set through the in-process application server in the program's
// packets of 40. The goal: the file adds no more time than the fetch. Ends with the figures.
//   bench_xls_export [ROWS] [--benchmark_... options]
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "platform/db/ClientDataSet.h"
#include "platform/db/RemoteServer.h"
#include "platform/office/QRXLSFilter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "suite/appserver/AppServer.h"
#include "suite/appserver/SqlDatabase.h"
#include "FigureReporter.h"

namespace {

using suite::appserver::TSqlDatabase;
using suite::appserver::TSqlStatement;
using namespace xkv;

// At the default 65,535 rows this gives 1,638 full packets and a last one of 15 rows.
constexpr int kPacket = 40;
// The exported columns: texts first, then numbers.
constexpr const char* kColumns[] = {"MB001", "MB002", "MB003", "MB004", "MB005", "MB006", "MB007",
                                    "MB012", "MB018", "MB019", "MB021", "MB022", "MB048", "COMPANY",
                                    "UDF51", "UDF52", "UDF53", "UDF54", "UDF55", "UDF56"};
// Splits kColumns by position: columns 0 to 13 are written as labels, 14 to 19 as numbers. Adding
// a text column means raising this count and the literal 20 in WriteFile and main.
constexpr int kTextColumns = 14;

int rows = 65535;
// Both paths are empty until main has made the temporary directory, so nothing that uses them may
// run earlier.
AnsiString folder;
AnsiString database;

// The demo database with `rows` settings in place of its own.
void MakeDatabase() {
  TSqlDatabase db(database, TSqlDatabase::dmReadWrite);
  db.ExecuteFile(AnsiString(XKV_SOURCE_DIR) + "/suite/demo/schema.sql");
  db.ExecuteFile(AnsiString(XKV_SOURCE_DIR) + "/suite/demo/seed.sql");
  // One transaction spans the delete and the inserts, so the rows are committed once rather than
  // one by one.
  suite::appserver::TSqlTransaction t(db);
  db.Execute("DELETE FROM VORMC; DELETE FROM VORMB;");
  // Parameter 4 feeds five of the six numbers: row i = 2 binds 3, giving 3, 6, 1, -3 and 3.25,
  // with UDF55 fixed at 0.5. The exported MB004, MB021 and MB048 are not set here and keep what
  // the schema gives them.
  TSqlStatement master = db.Prepare(
      "INSERT INTO VORMB (MB001, MB002, MB003, MB005, MB006, MB007, MB012, MB018, MB019, MB022, COMPANY, CREATOR, "
      "USR_GROUP, CREATE_DATE, FLAG, UDF51, UDF52, UDF53, UDF54, UDF55, UDF56) VALUES (?1, ?2, '9101', 'Y', '1403', "
      "'5001', '1403', '15', ?3, '12', 'DEMO', 'U01', 'G01', '20240105093012345', 1, ?4, ?4 * 2, ?4 / 3, -?4, 0.5, ?4 "
      "+ 0.25)");
  for (int i = 0; i < rows; ++i) {
    master.Reset();
    // The two key texts together number the rows without repeats. For i = 12345, MB001 is "11" and
    // MB002 is "2345": adding 10000 and dropping the first digit keeps the leading zeros, so i = 7
    // gives "0007".
    master.BindText(1, IntToStr(10 + i / 10000));
    master.BindText(2, IntToStr(10000 + i % 10000).substr(1));
    master.BindText(3, "按部门分摊的领料设置 " + IntToStr(i));
    master.Bind(4, Variant(i * 1.5));
    master.Step();
  }
  t.Commit();
}

// A logged-in session. Connect is called before the remote server object receives the application
// server, so data sets using that object find the session ready.
struct Connection {
  Connection() {
    server = Variant(DispatchPtr(std::make_shared<suite::appserver::TAppServer>(database)));
    server.Call("Connect", {VarArrayOf({Variant(u"VORN74"), Variant(u"U01"), Variant(u"DEMO"), Variant(u"DEMO"),
                                        Variant(u"True"), Variant(u"False")})});
    remote = New<TCustomRemoteServer>(nullptr);
    remote->SetAppServer(server);
  }
  // The body runs before the members are destroyed, so the remote server object goes while the
  // Variant still holds the application server.
  ~Connection() { remote->Free(); }
  Variant server;
  TCustomRemoteServer* remote = nullptr;
};

// The caller owns the returned data set and must call Free on it.
TClientDataSet* FetchAll(Connection& c) {
  TClientDataSet* ds = New<TClientDataSet>(nullptr);
  ds->SetRemoteServer(c.remote);
  ds->SetProviderName("pvdMain");
  ds->SetPacketRecords(kPacket);
  ds->Open();
  // Open alone may bring just the first packet; moving to the last record pulls in the rest, which
  // the RecordCount check in the fetch benchmark relies on.
  ds->Last();
  return ds;
}

// The rows of the data set through the filter, header line first, as the export writes them.
void WriteFile(TClientDataSet* ds, const AnsiString& file) {
  TQRXLSFilter* filter = New<TQRXLSFilter>(file);
  try {
    filter->CreateStream(file);
    for (int c = 0; c < 20; ++c) filter->WriteData(xlsLabelCell, 0, c, kColumns[c]);
    // Looking the fields up once spares a search by name for each of the 1,310,700 cells of a full
    // run.
    TField* fields[20];
    for (int c = 0; c < 20; ++c) fields[c] = ds->FieldByName(kColumns[c]);
    int line = 1;
    for (ds->First(); !ds->Eof(); ds->Next(), ++line) {
      for (int c = 0; c < kTextColumns; ++c) filter->WriteData(xlsLabelCell, line, c, fields[c]->AsString());
      for (int c = kTextColumns; c < 20; ++c) filter->WriteNumber(line, c, fields[c]->AsFloat());
    }
    filter->StorePage();
    filter->CloseStream();
  } catch (...) {
    // The filter is released by hand on both ways out, and the error goes on to the caller.
    filter->Free();
    throw;
  }
  filter->Free();
}

void BM_FetchFromDemoDatabase(benchmark::State& state) {
  Connection c;
  for (auto _ : state) {
    TClientDataSet* ds = FetchAll(c);
    // The error marks the run as failed but does not leave the loop body, so the data set is still
    // freed below.
    if (ds->RecordCount() != rows) state.SkipWithError("not every row arrived");
    ds->Free();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_WriteThroughXlsFilter(benchmark::State& state) {
  Connection c;
  // Fetching before the timed loop keeps its cost out of the write figure; each pass walks the
  // same rows again from First.
  TClientDataSet* ds = FetchAll(c);
  const AnsiString file = folder + "/export.xls";
  for (auto _ : state) WriteFile(ds, file);
  ds->Free();
  state.SetItemsProcessed(state.iterations() * rows);
  // Read after the loop, when WriteFile has closed the stream; the size is that of the file left
  // by the last pass.
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
}

BENCHMARK(BM_FetchFromDemoDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteThroughXlsFilter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The row count is recognised only as the first argument and only without a leading dash, so a
  // plain list of benchmark options passes through untouched.
  if (argc > 1 && argv[1][0] != '-') {
    if (!TryStrToInt(argv[1], rows) || rows <= 0 || rows > XlsMaxRow) {
      std::fprintf(stderr, "bench_xls_export: the argument is the number of rows (1 to 65535)\n");
      return 2;
    }
    // Takes the row count out before the benchmark options are handed on: with "1000 --x" the
    // option moves to position 1 and argc drops from 3 to 2.
    for (int i = 1; i < argc - 1; ++i) argv[i] = argv[i + 1];
    --argc;
  }
  // mkdtemp replaces the six X characters in place, so the name must sit in a writable string, and
  // dir holds the real path afterwards.
  std::string dir = (std::filesystem::temp_directory_path() / "xkv-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  folder = dir;
  database = dir + "/bench.db";
  int rc = 0;
  try {
    MakeDatabase();
    FigureReporter reporter;
    reporter.RunBenchmarks(argc, argv);
    double fetch = reporter.Time("BM_FetchFromDemoDatabase"), write = reporter.Time("BM_WriteThroughXlsFilter");
    std::printf("figure rows %d\n", rows);
    std::printf("figure columns %d\n", 20);
    std::printf("figure fetch_ms %.1f\n", fetch);
    std::printf("figure xls_write_ms %.1f\n", write);
    // A ratio of at most 1 meets the goal: 400 ms of writing against 800 ms of fetching prints
    // 0.50. Without a positive fetch time it prints 0.00 instead of dividing.
    std::printf("figure xls_write_to_fetch_ratio %.2f\n", fetch > 0 ? write / fetch : 0.0);
    std::printf("figure xls_file_bytes %.0f\n", reporter.Counter("BM_WriteThroughXlsFilter", "file_bytes"));
    rc = reporter.ReportErrors("bench_xls_export") ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_xls_export: %s\n", e.what());
    rc = 1;
  }
  // A std::exception above only sets rc, so the directory with the database and the exported file
  // is removed after such a failure too.
  std::filesystem::remove_all(dir);
  return rc;
}
