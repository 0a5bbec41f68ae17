// The workbench's Manager: the interface version it speaks.
#include "suite/host/Manager.h"

namespace suite {

TManager::TManager(xkv::Integer dependencyVersion) : dependencyVersion_(dependencyVersion) {
  Method("DependencyVersion", [this](xkv::VariantArgs&) { return xkv::Variant(dependencyVersion_); });
}

}  // namespace suite
