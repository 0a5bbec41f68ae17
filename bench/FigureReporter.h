// The console reporter of the benchmarks: prints the usual table without colours (so the figure lines
// that follow start their lines) and keeps each benchmark's real time and counters for the figures.
// It runs every benchmark three times in random interleaved order, so that a change in the machine's
// speed during the run meets all of them alike, and keeps their medians.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class FigureReporter : public benchmark::ConsoleReporter {
public:
  FigureReporter() : ConsoleReporter(OO_Tabular) {}

  // Runs the benchmarks the command line selects; its options come after the reporter's own ones and
  // override them (--benchmark_repetitions=1 runs each once).
  void RunBenchmarks(int argc, char** argv) {
    std::vector<char*> args{argv[0], repetitions_, interleaving_, aggregatesOnly_};
    args.insert(args.end(), argv + 1, argv + argc);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks(this);
    benchmark::Shutdown();
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.error_occurred) errors_[run.run_name.function_name] = run.error_message;
    for (const Run& run : runs)
      if (!run.error_occurred && (run.aggregate_name.empty() || run.aggregate_name == "median"))
        runs_[run.run_name.function_name] = run;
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

  // Prints each benchmark that stopped with an error, with its message, to stderr; answers whether
  // there was one.
  bool ReportErrors(const char* program) const {
    for (const auto& [name, message] : errors_) std::fprintf(stderr, "%s: %s stopped: %s\n", program, name.c_str(), message.c_str());
    return !errors_.empty();
  }

private:
  static inline char repetitions_[] = "--benchmark_repetitions=3";
  static inline char interleaving_[] = "--benchmark_enable_random_interleaving=true";
  static inline char aggregatesOnly_[] = "--benchmark_display_aggregates_only=true";
  std::map<std::string, Run> runs_;
  std::map<std::string, std::string> errors_;
};
