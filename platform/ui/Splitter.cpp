// The splitter's class registration and default placement.
#include "platform/ui/Splitter.h"

namespace xkv {

XKV_DEFINE_CLASS(TSplitter, TGraphicControl, PublishControlBasics(meta))

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
  SetAlign(alLeft);
  SetBounds(Left(), Top(), 3, 100);
}

}  // namespace xkv
