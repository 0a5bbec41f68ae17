// The workbench starting the settings program up to its first rows (start, show, the query dialog
// confirmed without a condition), beside a bare program that loads the module and reads the same rows
// from the demo database through the in-process application server, in the program's packets of 40.
// Both run as child processes on a fresh demo installation; what counts is their CPU time (user and
// system). Then one more start is watched through the kernel's file events of the installation's
// folders, which count every opening of the settings files (the registry file, the client and server
// settings, the user definitions and the language packages), whoever opens them. Ends with the figures.
//   bench_startup [--benchmark_... options]
//   bench_startup --bare DIR    (the bare program itself, on the installation DIR)
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/com/ComObj.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/RemoteServer.h"
#include "platform/rtl/Exceptions.h"
#include "FigureReporter.h"

extern char** environ;

namespace {

using namespace xkv;

const std::string kBuild = XKV_BUILD_DIR;
constexpr int kPacket = 40;
// The start up to the first rows, as the demo script begins.
constexpr const char* kStartScript = "start DS DEMO DEMO\nrights 255 0\nshow\nkey F6\nclick BBOK\nquit\n";

std::string self;
std::string demo;

// Runs a program to its end with its output in the file; answers its CPU time in seconds, or -1 when
// it failed.
double RunChild(const std::vector<std::string>& args, const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool OutputHasError(const std::string& output) {
  std::ifstream in(output);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("error ", 0) == 0) return true;
  return false;
}

double StartWorkbench() {
  const std::string output = demo + "/workbench.out";
  double seconds = RunChild({kBuild + "/VantorWorkCenter/workbench", "--script", demo + "/start.wb"}, output);
  return seconds < 0 || OutputHasError(output) ? -1 : seconds;
}

void BM_WorkbenchStartToFirstRows(benchmark::State& state) {
  for (auto _ : state) {
    double seconds = StartWorkbench();
    if (seconds < 0) {
      state.SkipWithError("the workbench's start failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_BareReadOfTheSameRows(benchmark::State& state) {
  for (auto _ : state) {
    double seconds = RunChild({self, "--bare", demo}, demo + "/bare.out");
    if (seconds < 0) {
      state.SkipWithError("the bare program failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

BENCHMARK(BM_WorkbenchStartToFirstRows)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadOfTheSameRows)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The bare program: the module loaded, the rows of the settings read through the application server.
int Bare() {
  if (!dlopen((kBuild + "/VORN74C.so").c_str(), RTLD_NOW | RTLD_GLOBAL)) return 1;
  Variant server = CreateOleObjectV("COPNV01S.Class1");
  server.Call("Connect", {VarArrayOf({Variant(u"VORN74"), Variant(u"DS"), Variant(u"DEMO"), Variant(u"DEMO"),
                                      Variant(u"True"), Variant(u"False")})});
  TCustomRemoteServer* remote = New<TCustomRemoteServer>(nullptr);
  remote->SetAppServer(server);
  TClientDataSet* ds = New<TClientDataSet>(nullptr);
  ds->SetRemoteServer(remote);
  ds->SetProviderName("pvdMain");
  ds->SetPacketRecords(kPacket);
  ds->Open();
  ds->Last();
  std::printf("rows %d\n", ds->RecordCount());
  const int rows = ds->RecordCount();
  ds->Free();
  remote->Free();
  return rows > 0 ? 0 : 1;
}

bool IsSettingsFile(const std::string& name) {
  for (const char* settings : {"registry.ini", "OrkestelC.ini", "OrkestelS.ini", "UserDef.ini"})
    if (name == settings) return true;
  return std::filesystem::path(name).extension() == ".Lng";
}

// Every opening of a settings file during one start, by file.
std::map<std::string, int> OpensOfOneStart() {
  std::map<std::string, int> opens;
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return opens;
  std::map<int, std::string> folders;
  for (const char* folder : {"", "/client", "/server", "/client/MultiLanguage/CHS", "/server/MultiLanguage/CHS"}) {
    // Closings are watched too: the kernel merges an event into an identical one just before it, and a
    // closing between two openings keeps them apart.
    int watch = inotify_add_watch(fd, (demo + folder).c_str(), IN_OPEN | IN_CLOSE);
    if (watch >= 0) folders[watch] = folder;
  }
  const bool started = StartWorkbench() >= 0;
  alignas(inotify_event) char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((event->mask & IN_OPEN) && event->len > 0 && IsSettingsFile(event->name))
        ++opens[folders[event->wd] + "/" + event->name];
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  close(fd);
  if (!started) opens.clear();
  return opens;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--bare") {
    setenv("XKV_REGISTRY", (std::string(argv[2]) + "/registry.ini").c_str(), 1);
    try {
      return Bare();
    } catch (const Exception& e) {
      std::fprintf(stderr, "bench_startup: %s\n", e.Message().c_str());
      return 1;
    }
  }
  self = std::filesystem::canonical("/proc/self/exe").string();
  std::string dir = (std::filesystem::temp_directory_path() / "xkv-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  demo = dir + "/demo";
  const std::string makeDemo =
      std::string(XKV_SOURCE_DIR) + "/suite/demo/make-demo '" + demo + "' '" + kBuild + "' >/dev/null";
  int rc = std::system(makeDemo.c_str()) == 0 ? 0 : 1;
  if (rc == 0) {
    std::ofstream(demo + "/start.wb") << kStartScript;
    setenv("XKV_REGISTRY", (demo + "/registry.ini").c_str(), 1);
    // Files written less than a second ago are compared on every read; the runs start after that.
    const timespec settle{1, 100'000'000};
    nanosleep(&settle, nullptr);
    FigureReporter reporter;
    reporter.RunBenchmarks(argc, argv);
    const double start = reporter.Time("BM_WorkbenchStartToFirstRows");
    const double bare = reporter.Time("BM_BareReadOfTheSameRows");
    const std::map<std::string, int> opens = OpensOfOneStart();
    int total = 0, most = 0;
    for (const auto& [file, count] : opens) {
      std::printf("opens %-40s %d\n", file.c_str(), count);
      total += count;
      most = std::max(most, count);
    }
    std::printf("figure startup_cpu_ms %.1f\n", start);
    std::printf("figure bare_cpu_ms %.1f\n", bare);
    std::printf("figure startup_to_bare_ratio %.2f\n", bare > 0 ? start / bare : 0.0);
    std::printf("figure startup_file_opens %d\n", total);
    std::printf("figure startup_most_opens_of_one_file %d\n", most);
    rc = start > 0 && bare > 0 && !opens.empty() ? 0 : 1;
  } else {
    std::fprintf(stderr, "bench_startup: make-demo failed (build the demo's targets first)\n");
  }
  std::filesystem::remove_all(dir);
  return rc;
}
