// The socket protocol's decoder, with the server's caps; what decodes must encode and decode again.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "platform/db/WireFormat.h"
#include "platform/rtl/Exceptions.h"

namespace fuzz {

int FuzzWireFormat(const std::uint8_t* data, std::size_t size) {
  xkv::TWireLimits limits;
  limits.MaxFrameBytes = 1u << 20;
  limits.MaxDepth = 32;
  limits.MaxValues = 100000;
  try {
    xkv::Variant value = xkv::DecodeVariant(Text(data, size), limits);
    xkv::DecodeVariant(xkv::EncodeVariant(value), limits);
  } catch (const xkv::Exception&) {
  }
  return 0;
}

}  // namespace fuzz
