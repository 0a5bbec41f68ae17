// The library's unit initialisation list, in dependency order.
#include "program/Units.h"

#include <vector>

#include "framework/services/CodeTables.h"

namespace vorn {
namespace {

struct UnitStep {
  void (*initialize)();
  void (*finalize)();
};

// Each unit with an initialisation or finalisation section, in the order the linker would run them.
const std::vector<UnitStep>& Steps() {
  static const std::vector<UnitStep> steps = {
      {InstallCodePageFix, FinalizeCodeTables},
  };
  return steps;
}

}  // namespace

void InitializeUnits() {
  for (const UnitStep& s : Steps())
    if (s.initialize) s.initialize();
}

void FinalizeUnits() {
  const auto& steps = Steps();
  for (auto it = steps.rbegin(); it != steps.rend(); ++it)
    if (it->finalize) it->finalize();
}

}  // namespace vorn
