// The system code page and the two conversion functions between 8-bit and UTF-16 texts.
// The conversion functions are replaceable pointers, so an extension can be installed into them.
#pragma once

#include "platform/rtl/Types.h"

namespace xkv {

constexpr UINT CP_ACP = 0;
constexpr UINT CP_GBK = 936;
constexpr UINT CP_BIG5 = 950;
constexpr UINT CP_US = 437;
constexpr UINT CP_WESTERN = 1252;

// The process code page (936 unless set otherwise).
UINT GetACP();
void SetACP(UINT codePage);

// Windows-style signatures: a source length of -1 means up to and including the NUL;
// a destination size of 0 asks for the needed size. Unmappable input becomes "?".
using MultiByteToWideCharFn = int (*)(UINT codePage, DWORD flags, const char* src, int srcLen,
                                      char16_t* dst, int dstLen);
using WideCharToMultiByteFn = int (*)(UINT codePage, DWORD flags, const char16_t* src, int srcLen,
                                      char* dst, int dstLen, const char* defaultChar, int* usedDefault);

extern MultiByteToWideCharFn MultiByteToWideChar;
extern WideCharToMultiByteFn WideCharToMultiByte;

// The built-in conversions, which the pointers hold until something replaces them.
int SystemMultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, char16_t* dst,
                              int dstLen);
int SystemWideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* src, int srcLen, char* dst,
                              int dstLen, const char* defaultChar, int* usedDefault);

// Whole-text conversions through the current pointers.
WideString AnsiToWide(const AnsiString& text, UINT codePage = CP_ACP);
AnsiString WideToAnsi(const WideString& text, UINT codePage = CP_ACP);

// Lead byte of a double-byte character in the code page (CP_ACP: the process code page).
bool IsDBCSLeadByteEx(UINT codePage, Byte b);
bool IsDBCSLeadByte(Byte b);

// UTF-8 at the boundary (terminal, UTF-8 files, databases that store UTF-8).
WideString Utf8ToWide(const std::string& utf8);
// The same into Out, whose room is reused: a malformed lead byte or a sequence cut off at the end
// gives U+FFFD, characters beyond the basic plane give surrogate pairs.
void Utf8ToWide(const char* utf8, size_t size, WideString& out);
std::string WideToUtf8(const WideString& text);
AnsiString Utf8ToAnsi(const std::string& utf8, UINT codePage = CP_ACP);
std::string AnsiToUtf8(const AnsiString& text, UINT codePage = CP_ACP);

}  // namespace xkv
