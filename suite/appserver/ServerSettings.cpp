// Reading the security settings.
#include "suite/appserver/ServerSettings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "platform/classes/IniFiles.h"
#include "platform/rtl/SysUtils.h"

namespace suite::appserver {
namespace {

// Reads the numeric limits and the key of the server from an ini section and converts the limits
// for the wire layer. One table ties each key name to its struct member and its allowed range, so
// Read handles them all in one loop, and a new number needs a member and a row here. ReadPrivate
// adds the checks on the file itself before calling Read and on the key afterwards.
struct NumberSetting {
  const char* Name;
  int TServerSettings::*Field;
  int Min;
  int Max;
};

const NumberSetting kNumberSettings[] = {
    {"MaxConnections", &TServerSettings::MaxConnections, 1, 100000},
    {"MaxGreetings", &TServerSettings::MaxGreetings, 1, 100000},
    {"MaxGreetingsPerAddress", &TServerSettings::MaxGreetingsPerAddress, 1, 100000},
    {"HelloSeconds", &TServerSettings::HelloSeconds, 1, 3600},
    {"RefusalLogSeconds", &TServerSettings::RefusalLogSeconds, 1, 86400},
    {"MaxFrameBytes", &TServerSettings::MaxFrameBytes, 4096, 1024 * 1024 * 1024},
    {"MaxFrameValues", &TServerSettings::MaxFrameValues, 1000, 100000000},
    {"MaxNesting", &TServerSettings::MaxNesting, 8, 64},
    {"FrameSeconds", &TServerSettings::FrameSeconds, 1, 3600},
    {"IdleSeconds", &TServerSettings::IdleSeconds, 1, 86400},
    {"QuerySeconds", &TServerSettings::QuerySeconds, 1, 3600},
    {"QueryRows", &TServerSettings::QueryRows, 1, 100000000},
    {"QueryTempMB", &TServerSettings::QueryTempMB, 1, 1024 * 1024},
    {"ApplyIdHours", &TServerSettings::ApplyIdHours, 1, 24 * 365},
};

}  // namespace

TServerSettings TServerSettings::Read(const AnsiString& fileName) {
  TServerSettings s;
  xkv::TIniFile ini(fileName);
  s.Key = ini.ReadString(kSecuritySection, "Key", "");
  for (const NumberSetting& n : kNumberSettings) {
    // A missing or blank entry keeps the member's default; only a text that is present is checked.
    // "HelloSeconds=0" therefore raises an error, while "HelloSeconds=" leaves 5.
    AnsiString text = xkv::Trim(ini.ReadString(kSecuritySection, n.Name, ""));
    if (text.empty()) continue;
    int value = 0;
    if (!xkv::TryStrToInt(text, value) || value < n.Min || value > n.Max)
      throw xkv::EConvertError(fileName + ": [" + kSecuritySection + "] " + n.Name + " must be a number from " +
                               xkv::IntToStr(n.Min) + " to " + xkv::IntToStr(n.Max));
    s.*n.Field = value;
  }
  return s;
}

TServerSettings TServerSettings::ReadPrivate(const AnsiString& fileName) {
  struct stat status {};
  // Checked first because Read would take a missing file as one with defaults only.
  if (stat(fileName.c_str(), &status) != 0)
    throw xkv::EFOpenError("Cannot read the server settings " + fileName + ": " + std::strerror(errno));
  // Any permission bit for group or others refuses the file: mode 600 passes, 640 does not.
  if (status.st_mode & (S_IRWXG | S_IRWXO))
    throw xkv::EFOpenError("The server settings " + fileName +
                           " hold the installation's key and must be readable by their owner only (chmod 600)");
  TServerSettings s = Read(fileName);
  if (s.Key.empty())
    throw xkv::EFOpenError("The server settings " + fileName + " hold no key ([" + kSecuritySection + "] Key)");
  return s;
}

xkv::TWireLimits TServerSettings::RequestLimits() const {
  xkv::TWireLimits limits;
  limits.MaxFrameBytes = static_cast<std::uint32_t>(MaxFrameBytes);
  limits.MaxDepth = MaxNesting;
  limits.MaxValues = static_cast<std::uint64_t>(MaxFrameValues);
  // The ranges in kNumberSettings keep these products inside an int: the largest idle time, 86400
  // seconds, gives 86400000 ms. Widening a range needs a new look at this.
  limits.IdleMs = IdleSeconds * 1000;
  limits.FrameMs = FrameSeconds * 1000;
  return limits;
}

}  // namespace suite::appserver
