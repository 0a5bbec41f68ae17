// Texts of the process code page measured in bytes: cutting to a byte count keeps double-byte
// characters whole.
#pragma once

#include "platform/rtl/Types.h"

namespace xkv {

// The longest beginning of Text of at most Bytes bytes that splits no double-byte character of the
// process code page.
AnsiString CutToBytes(const AnsiString& Text, size_t Bytes);

}  // namespace xkv
