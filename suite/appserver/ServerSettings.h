// The application server's security settings: the section [Security] of the server settings file
// (OrkestelS.ini). Every value has a safe default, so a missing file or key leaves the default.
//
//   Key             the installation's key: socket clients must prove they hold it (no default; the
//                   socket server does not start without one; never logged)
//   MaxConnections  socket connections served at once, once they proved the key (64)
//   MaxGreetings    connections still greeting (not yet proved the key) at once (16)
//   MaxGreetingsPerAddress  of those, from one peer address                     (4)
//   HelloSeconds    time for the greeting to start, and again for it to finish  (5)
//   RefusalLogSeconds  refused connections are logged once a period, in summary (60)
//   MaxFrameBytes   bytes of one request frame                                 (16777216, 16 MiB)
//   MaxFrameValues  values one request frame may decode to                     (500000)
//   MaxNesting      arrays inside arrays of one request                        (32)
//   FrameSeconds    time for an unfinished frame                               (30)
//   IdleSeconds     time a connection may stay silent between two calls        (1800)
//   QuerySeconds    time one read of client conditions may run                 (30)
//   QueryRows       rows one query of client conditions may deliver            (100000)
//   QueryTempMB     MiB the temporary files of one reading connection may hold,
//                   as a sort by a client's order writes them                  (256)
//   ApplyIdHours    hours the results of applies are kept for their retries    (24)
#pragma once

#include "platform/db/WireFormat.h"

namespace suite::appserver {

using xkv::AnsiString;

struct TServerSettings {
  AnsiString Key;
  int MaxConnections = 64;
  int MaxGreetings = 16;
  int MaxGreetingsPerAddress = 4;
  int HelloSeconds = 5;
  int RefusalLogSeconds = 60;
  int MaxFrameBytes = 16 * 1024 * 1024;
  int MaxFrameValues = 500000;
  int MaxNesting = 32;
  int FrameSeconds = 30;
  int IdleSeconds = 1800;
  int QuerySeconds = 30;
  int QueryRows = 100000;
  int QueryTempMB = 256;
  int ApplyIdHours = 24;

  // Reads the section [Security] of a settings file over the defaults. Raises EConvertError naming
  // the key for a value that is no number or lies outside the key's range.
  static TServerSettings Read(const AnsiString& fileName);
  // Read, for a server that listens: the file must exist, be readable by its owner only and hold a
  // Key. Raises EFOpenError naming the file otherwise.
  static TServerSettings ReadPrivate(const AnsiString& fileName);

  // What the socket server accepts of a request of an authenticated connection.
  xkv::TWireLimits RequestLimits() const;
};

constexpr const char* kSecuritySection = "Security";

}  // namespace suite::appserver
