// The process clipboard.
#include "platform/ui/Clipbrd.h"

namespace xkv {

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

}  // namespace xkv
