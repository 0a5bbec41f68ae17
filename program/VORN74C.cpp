// The library entry: runs the units' initialisations when the host loads the library and their
// finalisations when it unloads it. A unit that fails to load leaves the library without a
// controller (GetController answers nil); nothing raises into the host.
#include "framework/host/DLLBaseCtrller.h"
#include "program/Units.h"

namespace {

__attribute__((constructor)) void LibraryLoad() {
  if (!vorn::LibraryUnits().Initialize()) vorn::LibraryLoadFailed = true;
}
__attribute__((destructor)) void LibraryUnload() { vorn::LibraryUnits().Finalize(); }

}  // namespace
