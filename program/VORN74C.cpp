// The library entry: runs the units' initialisations when the host loads the library and their
// finalisations when it unloads it.
#include "program/Units.h"

namespace {

__attribute__((constructor)) void LibraryLoad() { vorn::InitializeUnits(); }
__attribute__((destructor)) void LibraryUnload() { vorn::FinalizeUnits(); }

}  // namespace
