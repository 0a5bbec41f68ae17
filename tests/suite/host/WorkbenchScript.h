// Runs a workbench script against a demo installation made for the run and answers what the
// workbench printed (UTF-8), with "exit status" appended when it failed. inspect, when given, looks
// at the installation's folder after the run, before it is removed; setup names a set-up script
// beside the demo's seed that make-demo loads after it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include "support/TempFolder.h"

namespace hosttest {

inline std::string RunWorkbenchScript(const std::string& library, const std::string& script,
                                      const std::function<void(const std::string& demo)>& inspect = {},
                                      const std::string& setup = "") {
  testsupport::TempFolder folder;
  const std::string demo = folder / "demo";
  const std::string setupPath = setup.empty() ? "" : " " XKV_SOURCE_DIR "/suite/demo/" + setup;
  const std::string make =
      XKV_SOURCE_DIR "/suite/demo/make-demo " + demo + " " XKV_BINARY_DIR + setupPath + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) return "make-demo failed";
  const std::string command = "XKV_REGISTRY=" + demo + "/registry.ini " XKV_BINARY_DIR
                              "/VantorWorkCenter/workbench --library " + library +
                              " --script " XKV_SOURCE_DIR "/suite/demo/" + script + " 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  if (pclose(pipe) != 0) out += "exit status\n";
  if (inspect) inspect(demo);
  return out;
}

// The lines of a workbench's output that Kept matches, with every match of Noise taken out. A kept
// line that Listed matches comes with the lines it lists: the titles and as many rows as it states
// ("N rows": a grid's dump, an sql command's answer).
inline std::string KeptLines(const std::string& out, const std::regex& kept, const std::regex& noise,
                             const std::regex& listed = std::regex("(?!)")) {  // none by default
  static const std::regex stated("(\\d+) rows?");
  std::istringstream lines(out);
  std::string result;
  long listing = 0;  // the lines of a listing still to keep
  for (std::string line; std::getline(lines, line);) {
    std::smatch count;
    if (listing > 0) {
      --listing;
    } else if (!std::regex_search(line, kept)) {
      continue;
    } else if (std::regex_search(line, listed) && std::regex_search(line, count, stated)) {
      listing = std::stol(count[1]) + 1;
    }
    result += std::regex_replace(line, noise, "") + "\n";
  }
  return result;
}

// The programs print UTF-8.
inline std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

}  // namespace hosttest
