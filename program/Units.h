// The ordered initialisation and finalisation of the library's units, run at load and unload.
#pragma once

#include <cstddef>
#include <span>

namespace vorn {

// One unit's initialisation and finalisation section (either may be nil).
struct UnitStep {
  void (*initialize)();
  void (*finalize)();
};

// Runs unit initialisations in order and their finalisations in reverse. Neither raises, as both run
// while the host loads or unloads the library: a failing initialisation is written to the alert log,
// the units initialised before it are finalised again and the list counts as failed; a failing
// finalisation is logged and the other units are still finalised.
class TUnitList {
public:
  constexpr explicit TUnitList(std::span<const UnitStep> steps) : steps_(steps) {}
  // True when every unit was initialised.
  bool Initialize() noexcept;
  // Finalises the units that were initialised.
  void Finalize() noexcept;
  bool Failed() const { return failed_; }

private:
  std::span<const UnitStep> steps_;
  std::size_t done_ = 0;
  bool failed_ = false;
};

// The library's units, in dependency order; the main block's step comes last.
TUnitList& LibraryUnits();

}  // namespace vorn
