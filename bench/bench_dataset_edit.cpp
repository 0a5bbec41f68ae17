// Editing a flat client data set of five fields at N records (default 100,000) and at 8N: appending
// the records with Append/Post, merging the change log, walking them reading every field, editing
// every tenth, walking them again asking each row's update status and the change count (as a grid
// showing them does), and cancelling the changes. Prints the time per record of each phase at both
// sizes (median of five runs at each size, the sizes taking turns) and its growth from N to 8N; 1.0
// is linear, 8.0 quadratic. A first run at N, in the fresh process, gives the heap bytes each
// appended record takes and the time of appending into memory the process never had before.
//   bench_dataset_edit [N]
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

#include "platform/db/ClientDataSet.h"
#include "platform/db/Provider.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {

using namespace xkv;

constexpr int kRuns = 5;
constexpr std::array<const char*, 6> kPhases{"append", "merge", "walk", "edit", "count", "cancel"};
using PhaseTimes = std::array<double, kPhases.size()>;   // seconds

// Seconds since the last lap (<chrono> does not compile under the project's execution character set).
class Stopwatch {
public:
  double Lap() {
    double now = Now();
    double seconds = now - start_;
    start_ = now;
    return seconds;
  }

private:
  static double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
  double start_ = Now();
};

TClientDataSet* NewDataSet() {
  auto* ds = New<TClientDataSet>(nullptr);
  ds->FieldDefs().Add("ID", ftInteger, 0, true);
  ds->FieldDefs().Add("CODE", ftString, 10);
  ds->FieldDefs().Add("NAME", ftString, 40);
  ds->FieldDefs().Add("QTY", ftFloat);
  ds->FieldDefs().Add("FLAG", ftInteger);
  ds->CreateDataSet();
  return ds;
}

// Heap bytes in use.
size_t HeapInUse() { return mallinfo2().uordblks; }

// One pass of every phase over n records; raises when a phase does not do what it should. With
// `bytesPerRecord`, answers there the heap bytes the data set takes per record once appended.
PhaseTimes Run(int n, double* bytesPerRecord = nullptr) {
  const size_t heapBefore = bytesPerRecord ? HeapInUse() : 0;
  TClientDataSet* ds = NewDataSet();
  TField* id = ds->FieldByName("ID");
  TField* code = ds->FieldByName("CODE");
  TField* name = ds->FieldByName("NAME");
  TField* qty = ds->FieldByName("QTY");
  TField* flag = ds->FieldByName("FLAG");
  PhaseTimes t{};
  Stopwatch watch;
  for (int i = 0; i < n; ++i) {
    ds->Append();
    id->SetAsInteger(i);
    const AnsiString number = IntToStr(i), codeNumber = IntToStr(i % 1000);
    code->SetAsString("C" + codeNumber);
    name->SetAsString("Record number " + number);
    qty->SetAsFloat(i * 0.5);
    flag->SetAsInteger(i % 3);
    ds->Post();
  }
  t[0] = watch.Lap();
  if (bytesPerRecord) {
    *bytesPerRecord = static_cast<double>(HeapInUse() - heapBefore) / n;
    watch.Lap();
  }
  ds->MergeChangeLog();
  t[1] = watch.Lap();
  double sum = 0;
  size_t bytes = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    sum += id->AsInteger() + qty->AsFloat() + flag->AsInteger();
    bytes += code->AsString().size() + name->AsString().size();
  }
  t[2] = watch.Lap();
  int i = 0;
  for (ds->First(); !ds->Eof(); ds->Next(), ++i) {
    if (i % 10) continue;
    ds->Edit();
    qty->SetAsFloat(-1.0);
    const AnsiString number = IntToStr(i);
    name->SetAsString("Edited " + number);
    ds->Post();
  }
  t[3] = watch.Lap();
  int changes = 0, modified = 0;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    changes = std::max(changes, ds->ChangeCount());
    modified += ds->UpdateStatus() == usModified;
  }
  t[4] = watch.Lap();
  ds->CancelUpdates();
  t[5] = watch.Lap();
  bool sound = ds->RecordCount() == n && changes == (n + 9) / 10 && modified == changes && ds->ChangeCount() == 0 && sum > 0 && bytes > 0;
  ds->Free();
  if (!sound) throw Exception("the data set did not keep its records or changes");
  return t;
}

// The median of each phase over runs.
PhaseTimes Median(const std::array<PhaseTimes, kRuns>& runs) {
  PhaseTimes median{};
  for (size_t p = 0; p < kPhases.size(); ++p) {
    std::array<double, kRuns> values;
    for (int r = 0; r < kRuns; ++r) values[r] = runs[r][p];
    std::nth_element(values.begin(), values.begin() + kRuns / 2, values.end());
    median[p] = values[kRuns / 2];
  }
  return median;
}

}  // namespace

int main(int argc, char** argv) {
  int n = 100000;
  // 8N records of about 300 bytes each fit in the memory of the machines the benchmarks run on.
  constexpr int kMostRecords = 2000000;
  if (argc > 2 || (argc == 2 && (!TryStrToInt(argv[1], n) || n < 10 || n > kMostRecords))) {
    std::fprintf(stderr, "usage: bench_dataset_edit [RECORDS, 10 to %d]\n", kMostRecords);
    return 2;
  }
  try {
    // The heap policy of the program's processes (each has a server object or a connection), so that
    // no run pays for taking back from the system the memory the run before it freed.
    KeepPacketHeap();
    double bytesPerRecord = 0;
    const double freshAppend = Run(n, &bytesPerRecord)[0] * 1e9 / n;
    // Runs at both sizes take turns, so that a change in the machine's speed meets both alike.
    std::array<PhaseTimes, kRuns> smallRuns, largeRuns;
    for (int r = 0; r < kRuns; ++r) {
      smallRuns[r] = Run(n);
      largeRuns[r] = Run(8 * n);
    }
    PhaseTimes small = Median(smallRuns), large = Median(largeRuns);
    std::printf("%-8s %14s %14s %8s\n", "phase", "ns/rec at N", "ns/rec at 8N", "growth");
    double worst = 0;
    for (size_t p = 0; p < kPhases.size(); ++p) {
      double a = small[p] * 1e9 / n, b = large[p] * 1e9 / (8.0 * n);
      double growth = a > 0 ? b / a : 0.0;
      worst = std::max(worst, growth);
      std::printf("%-8s %14.1f %14.1f %8.2f\n", kPhases[p], a, b, growth);
    }
    std::printf("figure edit_records %d\n", n);
    for (size_t p = 0; p < kPhases.size(); ++p) {
      std::printf("figure edit_%s_ns_per_record %.1f\n", kPhases[p], large[p] * 1e9 / (8.0 * n));
      std::printf("figure edit_%s_growth %.2f\n", kPhases[p], small[p] > 0 ? large[p] / small[p] / 8.0 : 0.0);
    }
    std::printf("figure edit_worst_growth %.2f\n", worst);
    std::printf("figure edit_bytes_per_record %.0f\n", bytesPerRecord);
    const double warmAppend = small[0] * 1e9 / n;
    std::printf("figure edit_fresh_append_ns_per_record %.1f\n", freshAppend);
    std::printf("figure edit_fresh_to_warm_append_ratio %.2f\n", warmAppend > 0 ? freshAppend / warmAppend : 0.0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_dataset_edit: %s\n", e.what());
    return 1;
  }
  return 0;
}
