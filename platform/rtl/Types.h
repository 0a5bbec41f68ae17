// Basic types of the runtime: 8-bit and wide texts, integer aliases, dates and window handles.
#pragma once

#include <cstdint>
#include <string>

namespace xkv {

// Bytes in the process code page; lengths count bytes.
using AnsiString = std::string;
// UTF-16 text.
using WideString = std::u16string;

using Byte = std::uint8_t;
using Word = std::uint16_t;
using Smallint = std::int16_t;
using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using Int64 = std::int64_t;
// 16-bit boolean crossing to the host: -1 true, 0 false.
using WordBool = std::int16_t;
// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;
// Window handles are 32-bit numbers handed out by the window table.
using HWND = std::uint32_t;

}  // namespace xkv
