// The console reporter of the benchmarks: prints the usual table without colours (so the figure lines
// that follow start their lines) and keeps each benchmark's real time and counters for the figures.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class FigureReporter : public benchmark::ConsoleReporter {
public:
  FigureReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (!run.error_occurred) runs_[run.run_name.function_name] = run;
  }

  // The benchmark's real time per iteration in its own unit; 0 when it did not run.
  double Time(const std::string& name) const {
    auto it = runs_.find(name);
    return it == runs_.end() ? 0.0 : it->second.GetAdjustedRealTime();
  }

  // One of the benchmark's counters ("bytes_per_second", ...); 0 when it has none.
  double Counter(const std::string& name, const std::string& counter) const {
    auto it = runs_.find(name);
    if (it == runs_.end()) return 0.0;
    auto c = it->second.counters.find(counter);
    return c == it->second.counters.end() ? 0.0 : c->second.value;
  }

private:
  std::map<std::string, Run> runs_;
};
