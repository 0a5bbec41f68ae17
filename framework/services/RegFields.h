// The field classes of the class library, registered for streaming by class name while the library is
// loaded, so form and data-module resources that declare persistent fields can be read.
#pragma once

#include <span>

#include "platform/classes/Object.h"

namespace vorn {

using TMetaClassGetter = const xkv::TMetaClass* (*)();

// The 26 field classes, in the order they are registered.
std::span<const TMetaClassGetter> FieldClasses();
// The unit's load and unload steps.
void RegisterFieldClasses();
void UnregisterFieldClasses();

}  // namespace vorn
