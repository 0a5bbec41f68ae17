// The host service broker's class registration.
#include "framework/data/Brokers.h"

namespace vorn {

XKV_DEFINE_CLASS(TBrokers, xkv::TComponent)

}  // namespace vorn
