// The exports of the GB/BIG5 translator plug-in (see Lingvale.h for the calling convention).
#include "suite/servers/lingvale/Lingvale.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>

#include "suite/servers/lingvale/ScriptConverter.h"

namespace suite::lingvale {
namespace {

const ScriptConverter& SimplifiedToTraditional() {
  static const ScriptConverter converter("s2t.json", "CP936", "CP950");
  return converter;
}

const ScriptConverter& TraditionalToSimplified() {
  static const ScriptConverter converter("t2s.json", "CP950", "CP936");
  return converter;
}

// The caller is foreign code that cannot take an exception: a failure is reported on the standard
// error stream and answered by -1.
int Failed(const char* what) {
  std::fprintf(stderr, "Lingvale: conversion failed: %s\n", what);
  return -1;
}

// Converts and hands the result over as Lingvale.h describes.
int Translate(const ScriptConverter& converter, const char* src, int srcLen, char* dst, int dstSize) {
  if ((!src && srcLen != 0) || dstSize < 0 || (dstSize > 0 && !dst)) return -1;
  try {
    if (!converter.Valid()) return -1;
    size_t length = srcLen < 0 ? std::strlen(src) : static_cast<size_t>(srcLen);
    std::string text = converter.Convert(std::string_view(src ? src : "", length));
    if (text.size() >= static_cast<size_t>(INT_MAX)) return -1;
    int size = static_cast<int>(text.size());
    if (dstSize > size) {
      std::memcpy(dst, text.data(), text.size());
      dst[size] = '\0';
    } else if (dstSize > 0) {
      dst[0] = '\0';
    }
    return size;
  } catch (const std::exception& e) {
    return Failed(e.what());
  } catch (...) {
    return Failed("unknown error");
  }
}

}  // namespace
}  // namespace suite::lingvale

extern "C" __attribute__((visibility("default"))) int GBtoBIG5(const char* src, int srcLen, char* dst,
                                                                int dstSize) {
  using namespace suite::lingvale;
  return Translate(SimplifiedToTraditional(), src, srcLen, dst, dstSize);
}

extern "C" __attribute__((visibility("default"))) int BIG5toGB(const char* src, int srcLen, char* dst,
                                                                int dstSize) {
  using namespace suite::lingvale;
  return Translate(TraditionalToSimplified(), src, srcLen, dst, dstSize);
}
