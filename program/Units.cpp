// The library's unit initialisation list, in dependency order.
#include "program/Units.h"

#include <iterator>

#include "framework/dialogs/FArray.h"
#include "framework/formroot/RadicalCF.h"
#include "framework/host/DLLMTCtrller.h"
#include "framework/services/CodeTables.h"
#include "framework/services/RegFields.h"

namespace vorn {
namespace {

// The library's main block: plugs the program's main form class into the controller.
void MainBlock() { frmRadicalClass = TfrmRadical::StaticClass(); }
void MainBlockEnd() { frmRadicalClass = nullptr; }

struct UnitStep {
  void (*initialize)();
  void (*finalize)();
};

// Each unit with an initialisation or finalisation section, in dependency order. A constant table:
// it must outlive the C++ static destructors, which may run before the library's unload step.
constexpr UnitStep kSteps[] = {
    {&InitializeDLLMTCtrller, &FinalizeDLLMTCtrller},
    {&InstallCodePageFix, &FinalizeCodeTables},
    {&RegisterFieldClasses, &UnregisterFieldClasses},
    {&InitializeFArray, &FinalizeFArray},
    {&MainBlock, &MainBlockEnd},
};

}  // namespace

void InitializeUnits() {
  for (const UnitStep& s : kSteps)
    if (s.initialize) s.initialize();
}

void FinalizeUnits() {
  for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it)
    if (it->finalize) it->finalize();
}

}  // namespace vorn
