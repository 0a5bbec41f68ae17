// The field data link of a data-aware control. Making one installs the data layer's focus hook, so a
// field's FocusControl (and a required-field check) focuses the control that shows the field.
#pragma once

#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"

namespace xkv {

// A new field data link serving `control`; the control frees it.
TFieldDataLink* NewControlLink(TWinControl* control);

}  // namespace xkv
