// workbench [--library PATH] [--host-version N] [--script FILE | -]
// Loads the module and runs a script against its controller (standard input with "-" or no script).
#include <fstream>
#include <iostream>

#include "platform/rtl/SysUtils.h"
#include "platform/win/Module.h"
#include "suite/host/Workbench.h"

namespace {

std::string DefaultLibrary() {
  // The workbench sits in <build>/VantorWorkCenter/; each edition's module sits in its build folder.
  std::string build = xkv::ExecutableDir() + "../";
  return XKV_EDITION >= 9 ? build + "VORN74C.so" : build + "edition8/VORN74C.so";
}

int Usage() {
  std::cerr << "usage: workbench [--library PATH] [--host-version N] [--script FILE | -]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  suite::WorkbenchOptions options{DefaultLibrary()};
  std::string script = "-";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--library" && hasValue) options.library = argv[++i];
    else if (arg == "--host-version" && hasValue) {
      if (!xkv::TryStrToInt(argv[++i], options.hostVersion)) return Usage();
    } else if (arg == "--script" && hasValue) script = argv[++i];
    else return Usage();
  }
  suite::Workbench bench(options, std::cout);
  if (!bench.Load()) return 1;
  if (script == "-") return bench.Run(std::cin);
  std::ifstream in(script);
  if (!in) {
    std::cerr << "workbench: cannot open script " << script << "\n";
    return 2;
  }
  return bench.Run(in);
}
