// The library's unit initialisation list, in dependency order.
#include "program/Units.h"

#include <exception>

#include "framework/dialogs/FArray.h"
#include "framework/dialogs/ShowStatus.h"
#include "framework/host/DLLMTCtrller.h"
#include "framework/services/CodeTables.h"
#include "framework/services/RegFields.h"
#include "framework/services/libStrs.h"
#include "platform/rtl/Exceptions.h"
#include "program/Vorn74CF.h"

namespace vorn {
namespace {

// The library's main block: plugs the program's main form class into the controller.
void MainBlock() { frmRadicalClass = TfrmVorn74::StaticClass(); }
void MainBlockEnd() { frmRadicalClass = nullptr; }

// Each unit with an initialisation or finalisation section, in dependency order. A constant table:
// it must outlive the C++ static destructors, which may run before the library's unload step.
constexpr UnitStep kSteps[] = {
    {&InitializeDLLMTCtrller, &FinalizeDLLMTCtrller},
    {&InstallCodePageFix, &FinalizeCodeTables},
    {&RegisterFieldClasses, &UnregisterFieldClasses},
    {&InitializeFArray, &FinalizeFArray},
    {&InitializeShowStatus, &FinalizeShowStatus},
    {&MainBlock, &MainBlockEnd},
};

constexpr char kLoadLog[] = "VORN74C";

// The exception being handled, as a line of the alert log.
AnsiString CurrentError() {
  try {
    throw;
  } catch (const xkv::Exception& e) {
    return AnsiString(e.ClassName()) + ": " + e.Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

// Runs one section; a failure is logged under `stage` and answered by false.
bool RunLogged(void (*section)(), const char* stage) noexcept {
  if (!section) return true;
  try {
    section();
    return true;
  } catch (...) {
    WriteAlertLog(kLoadLog, AnsiString(stage) + ": " + CurrentError(), "D");
    return false;
  }
}

constinit TUnitList libraryUnits{kSteps};

}  // namespace

bool TUnitList::Initialize() noexcept {
  for (; done_ < steps_.size(); ++done_)
    if (!RunLogged(steps_[done_].initialize, "Library load")) {
      failed_ = true;
      Finalize();
      return false;
    }
  return true;
}

void TUnitList::Finalize() noexcept {
  for (; done_ > 0; --done_) RunLogged(steps_[done_ - 1].finalize, "Library unload");
}

TUnitList& LibraryUnits() { return libraryUnits; }

}  // namespace vorn
