// The ordered initialisation and finalisation of the library's units, run at load and unload.
#pragma once

namespace vorn {

// Runs every unit's initialisation in dependency order; the main block's step comes last.
void InitializeUnits();
// Runs the finalisations in reverse order.
void FinalizeUnits();

}  // namespace vorn
