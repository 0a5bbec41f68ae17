// A cap on what the temporary files of one SQLite connection may hold (the spill files of sorts,
// temporary tables and indexes, statement journals): a VFS of its own over the system's default
// one. A write that would take them past the cap fails with SQLITE_FULL, which ends the statement
// with "database or disk is full"; the database file itself and its journals are not counted.
#pragma once

#include <memory>
#include <string>

#include "platform/rtl/Types.h"

struct sqlite3_vfs;

namespace suite::appserver {

class TTempFileCap {
public:
  // Registers the VFS under a name of its own; raises EDatabaseError when SQLite has no default VFS.
  explicit TTempFileCap(xkv::Int64 maxBytes);
  TTempFileCap(const TTempFileCap&) = delete;
  TTempFileCap& operator=(const TTempFileCap&) = delete;
  // Unregisters it: the connections opened with it must be closed before.
  ~TTempFileCap();

  // The name to open a connection with (sqlite3_open_v2's last argument).
  const char* VfsName() const { return name_.c_str(); }
  // What the connection's temporary files hold now.
  xkv::Int64 UsedBytes() const { return used_; }

  struct Vfs;

private:
  friend struct TempFile;
  std::string name_;
  sqlite3_vfs* real_;
  std::unique_ptr<Vfs> vfs_;
  xkv::Int64 max_;
  xkv::Int64 used_ = 0;
};

}  // namespace suite::appserver
