// Opening a client data set and fetching all of N master records (default 100,000) with 5 nested
// lines each from the in-memory provider, in packets of 1,000 through the late-bound server object,
// beside building the same rows directly into plain vectors of structs. Ends with the figures: the
// time ratio and the heap bytes each master record (with its lines) takes in either form.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/ClientDataSet.h"
#include "platform/db/MemoryProvider.h"
#include "platform/rtl/SysUtils.h"
#include "FigureReporter.h"

namespace {

using namespace xkv;

constexpr int kLines = 5;
// Set from the command line before the server is built; the provider's rows, the plain vectors and
// the fetch check all take their size from it.
int masters = 100000;

struct PlainLine {
  std::string Lno;
  std::string Item;
  double Qty;
};
struct PlainMaster {
  int Id;
  std::string Name;
  int Flag;
  std::vector<PlainLine> Lines;
};

// The values of master m and its line l, shared by both forms.
std::string Name(int m) { return "Master " + std::to_string(m); }
std::string Lno(int l) { return "000" + std::to_string(l); }
std::string Item(int m, int l) {
  const std::string master = std::to_string(m);
  return "I" + master + "-" + std::to_string(l);
}
double Qty(int m, int l) { return m * 10.0 + l; }

// Rows() fills its arrays by position, so the order here must match it: ID, NAME, FLAG, LINES for
// a master and LNO, ITEM, QTY for a line.
Variant Fields() {
  Variant lines = VarArrayOf({PacketFieldDef("LNO", ftString, 4, true), PacketFieldDef("ITEM", ftString, 20),
                              PacketFieldDef("QTY", ftFloat)});
  return VarArrayOf({PacketFieldDef("ID", ftInteger, 0, true), PacketFieldDef("NAME", ftString, 20),
                     PacketFieldDef("FLAG", ftInteger), PacketFieldDef("LINES", ftDataSet, 0, false, lines)});
}

Variant Rows() {
  std::vector<Variant> rows;
  rows.reserve(masters);
  for (int m = 1; m <= masters; ++m) {
    std::vector<Variant> lines;
    for (int l = 1; l <= kLines; ++l) lines.push_back(VarArrayOf({Lno(l), Item(m, l), Qty(m, l)}));
    rows.push_back(VarArrayOf({m, Name(m), 0, VarArrayOf(lines)}));
  }
  return VarArrayOf(rows);
}

// The server object and a connection to it, made once.
struct Server {
  Server() {
    server->AddProvider("pvdMain", std::make_unique<TMemoryProvider>(Fields(), Rows()));
    connection = New<TCustomRemoteServer>(nullptr);
    connection->SetAppServer(Variant(DispatchPtr(server)));
  }
  // The body runs before the members are destroyed, so the connection goes while this object still
  // holds its reference to the server.
  ~Server() { connection->Free(); }
  std::shared_ptr<TProviderServer> server = std::make_shared<TProviderServer>();
  TCustomRemoteServer* connection = nullptr;
};

// The first call builds all the rows with the value `masters` has then; a later change of the
// count would not reach them.
Server& TheServer() {
  static Server s;
  return s;
}

// Last() after Open() brings in the remaining packets: 100,000 masters take 100 packets of 1,000.
// The caller must free the data set.
TClientDataSet* OpenAll() {
  TClientDataSet* ds = New<TClientDataSet>(nullptr);
  ds->SetRemoteServer(TheServer().connection);
  ds->SetProviderName("pvdMain");
  ds->SetPacketRecords(1000);
  ds->Open();
  ds->Last();
  return ds;
}

std::vector<PlainMaster> BuildPlain() {
  std::vector<PlainMaster> out;
  out.reserve(masters);
  for (int m = 1; m <= masters; ++m) {
    PlainMaster pm{m, Name(m), 0, {}};
    pm.Lines.reserve(kLines);
    for (int l = 1; l <= kLines; ++l) pm.Lines.push_back(PlainLine{Lno(l), Item(m, l), Qty(m, l)});
    out.push_back(std::move(pm));
  }
  return out;
}

// The call before the loop keeps the building of the server's rows out of the timing. Freeing the
// data set is timed, as is the destruction of the plain vectors in the other benchmark.
void BM_DataSetFetch(benchmark::State& state) {
  TheServer();
  for (auto _ : state) {
    TClientDataSet* ds = OpenAll();
    if (ds->RecordCount() != masters) state.SkipWithError("not every record was fetched");
    ds->Free();
  }
}

void BM_PlainVectors(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuildPlain());
}

BENCHMARK(BM_DataSetFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainVectors)->Unit(benchmark::kMillisecond);

// Heap bytes in use.
size_t HeapInUse() { return mallinfo2().uordblks; }

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && argv[1][0] != '-') {
    if (!TryStrToInt(argv[1], masters) || masters <= 0) {
      std::fprintf(stderr, "usage: bench_dataset_fetch [MASTER_RECORDS] [benchmark options]\n");
      return 2;
    }
    // Removes the record count, so that the benchmark library sees only its own options: "prog
    // 5000 --x" becomes "prog --x".
    for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
    --argc;
  }
  try {
    // Makes the server's rows before the first heap reading; otherwise they would count as memory
    // of the data set.
    TheServer();
    size_t before = HeapInUse();
    TClientDataSet* ds = OpenAll();
    double dataSetBytes = static_cast<double>(HeapInUse() - before) / masters;
    ds->Free();
    before = HeapInUse();
    std::vector<PlainMaster> plain = BuildPlain();
    double plainBytes = static_cast<double>(HeapInUse() - before) / masters;
    // clear() alone would keep the outer buffer allocated during the benchmarks.
    plain.clear();
    plain.shrink_to_fit();

    FigureReporter reporter;
    reporter.RunBenchmarks(argc, argv);

    // Both times are in milliseconds, so they divide directly. A benchmark left out by a filter
    // gives 0, and the ratio then prints as 0.00.
    const double fetch = reporter.Time("BM_DataSetFetch"), build = reporter.Time("BM_PlainVectors");
    std::printf("figure master_records %d\n", masters);
    std::printf("figure dataset_fetch_to_plain_vectors_time_ratio %.2f\n", build > 0 ? fetch / build : 0.0);
    std::printf("figure dataset_bytes_per_master_record %.0f\n", dataSetBytes);
    std::printf("figure plain_vector_bytes_per_master_record %.0f\n", plainBytes);
    return reporter.ReportErrors("bench_dataset_fetch") ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_dataset_fetch: %s\n", e.what());
    return 1;
  }
}
