// TwwCustomDialog.
#include "platform/dbctrls/wwDialog.h"

namespace xkv {

XKV_DEFINE_CLASS(TwwCustomDialog, TComponent)

}  // namespace xkv
