// Helpers of the fuzz targets: the input as a text, and a file of this process to hand it to parsers
// that read files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

inline std::string Text(const std::uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Writes the bytes to a file of its own in this process's temporary folder and answers its path; the
// same name answers the same path, so a target rewrites one file per input. The folder goes at exit.
std::string WriteInput(const std::string& name, const std::string& bytes);

// Splits the input at the first zero byte: what comes before it, and what follows (empty without one).
std::pair<std::string, std::string> SplitAtZero(const std::string& bytes);

}  // namespace fuzz
