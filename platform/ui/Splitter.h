// The splitter: a bar between two aligned controls. Headless, it only keeps its place in the
// alignment of its parent.
#pragma once

#include "platform/ui/Controls.h"

namespace xkv {

class TSplitter : public TGraphicControl {
  XKV_CLASS(TSplitter, TGraphicControl)
public:
  explicit TSplitter(TComponent* owner);
};

}  // namespace xkv
