// The counting VFS: temporary files are opened through the default VFS and wrapped, every other
// file is the default VFS's own.
#include "suite/appserver/TempFileCap.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace suite::appserver {

struct TTempFileCap::Vfs {
  sqlite3_vfs Base;   // first, so that SQLite's pointer is this object's
  TTempFileCap* Cap;
};

// A temporary file: the default VFS's file follows this header in the memory SQLite allocated.
struct TempFile {
  // Must stay the first member: SQLite hands back a pointer to it, and Of casts that to the whole
  // TempFile.
  sqlite3_file Base;
  TTempFileCap* Cap;
  sqlite3_int64 Size;   // the end of what was written, as counted

  // The default VFS's file begins directly behind this header. The constructor's szOsFile reserves
  // the room for both.
  sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  static TempFile* Of(sqlite3_file* f) { return reinterpret_cast<TempFile*>(f); }
  static sqlite3_file* RealOf(sqlite3_file* f) { return Of(f)->Real(); }

  static int Close(sqlite3_file* f) {
    TempFile* t = Of(f);
    int rc = t->Real()->pMethods->xClose(t->Real());
    // The file's whole count goes back to the cap, even when the close reports an error.
    t->Cap->used_ -= t->Size;
    t->Size = 0;
    return rc;
  }
  static int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    // The default VFS gets its own file pointer, not f, because it expects its own structure
    // there.
    return RealOf(f)->pMethods->xRead(RealOf(f), data, amount, offset);
  }
  static int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    TempFile* t = Of(f);
    // Only bytes past the counted end are growth. With Size 4096, writing 4096 bytes at 4096 adds
    // 4096, while 1024 bytes at 0 add nothing. A gap counts too: 4096 bytes at 8192 in an empty
    // file add 12288.
    sqlite3_int64 growth = std::max<sqlite3_int64>(offset + amount - t->Size, 0);
    // Tested before writing, so a refused write changes neither the file nor the counts. Reaching
    // max_ exactly is still allowed.
    if (t->Cap->used_ + growth > t->Cap->max_) return SQLITE_FULL;
    int rc = t->Real()->pMethods->xWrite(t->Real(), data, amount, offset);
    if (rc == SQLITE_OK) {
      t->Cap->used_ += growth;
      t->Size += growth;
    }
    return rc;
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    TempFile* t = Of(f);
    int rc = t->Real()->pMethods->xTruncate(t->Real(), size);
    // Only a successful shrink gives bytes back: from 8192 to 4096 it returns 4096.
    if (rc == SQLITE_OK && size < t->Size) {
      t->Cap->used_ -= t->Size - size;
      t->Size = size;
    }
    return rc;
  }
  static int Sync(sqlite3_file* f, int flags) { return RealOf(f)->pMethods->xSync(RealOf(f), flags); }
  static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return RealOf(f)->pMethods->xFileSize(RealOf(f), size); }
  static int Lock(sqlite3_file* f, int level) { return RealOf(f)->pMethods->xLock(RealOf(f), level); }
  static int Unlock(sqlite3_file* f, int level) { return RealOf(f)->pMethods->xUnlock(RealOf(f), level); }
  static int CheckReservedLock(sqlite3_file* f, int* out) {
    return RealOf(f)->pMethods->xCheckReservedLock(RealOf(f), out);
  }
  static int FileControl(sqlite3_file* f, int op, void* arg) { return RealOf(f)->pMethods->xFileControl(RealOf(f), op, arg); }
  static int SectorSize(sqlite3_file* f) { return RealOf(f)->pMethods->xSectorSize(RealOf(f)); }
  static int DeviceCharacteristics(sqlite3_file* f) {
    return RealOf(f)->pMethods->xDeviceCharacteristics(RealOf(f));
  }
};

namespace {

// Version 1: no shared memory and no memory mapping, which temporary files do not need.
const sqlite3_io_methods kTempFileMethods = {
    1,
    TempFile::Close,
    TempFile::Read,
    TempFile::Write,
    TempFile::Truncate,
    TempFile::Sync,
    TempFile::FileSize,
    TempFile::Lock,
    TempFile::Unlock,
    TempFile::CheckReservedLock,
    TempFile::FileControl,
    TempFile::SectorSize,
    TempFile::DeviceCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

constexpr int kTemporaryFiles =
    SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  TTempFileCap* cap = reinterpret_cast<TTempFileCap::Vfs*>(vfs)->Cap;
  sqlite3_vfs* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
  // The default VFS opens these files directly at the start of the memory and sets its own
  // methods, so later calls bypass TempFile. It is passed real, not vfs, because it may look up
  // its own pAppData there.
  if (!(flags & kTemporaryFiles)) return real->xOpen(real, name, file, flags, outFlags);
  TempFile* t = TempFile::Of(file);
  // SQLite may call xClose after a failed open if the methods are set, so they stay null until the
  // real file is open.
  t->Base.pMethods = nullptr;
  t->Cap = cap;
  t->Size = 0;
  int rc = real->xOpen(real, name, t->Real(), flags, outFlags);
  if (rc == SQLITE_OK) t->Base.pMethods = &kTempFileMethods;
  return rc;
}

// Numbers the VFS names, so that each cap in the process registers under a different one. It is
// atomic because caps may be created on several threads.
std::atomic<int> vfsCount{0};

}  // namespace

TTempFileCap::TTempFileCap(xkv::Int64 maxBytes)
    : name_("xkv-tempcap-" + xkv::IntToStr(++vfsCount)), real_(sqlite3_vfs_find(nullptr)),
      vfs_(std::make_unique<Vfs>()), max_(maxBytes) {
  if (!real_) throw xkv::EDatabaseError("SQLite has no default VFS");
  // Starts as a copy of the default VFS, so that whatever is not replaced below keeps the
  // default's behaviour.
  vfs_->Base = *real_;
  // SQLite allocates this many bytes for each file it opens: the header plus what the default VFS
  // needs for its own file.
  vfs_->Base.szOsFile = static_cast<int>(sizeof(TempFile)) + real_->szOsFile;
  // Points into name_, which must therefore stay unchanged while the VFS is registered.
  vfs_->Base.zName = name_.c_str();
  vfs_->Base.pAppData = real_;
  vfs_->Base.pNext = nullptr;
  vfs_->Base.xOpen = Open;
  vfs_->Cap = this;
  // The 0 keeps the system's default VFS as the default. Only connections opened with VfsName()
  // are counted.
  sqlite3_vfs_register(&vfs_->Base, 0);
}

// Runs before the members are destroyed, so SQLite drops its pointer while vfs_ and name_ still
// exist.
TTempFileCap::~TTempFileCap() { sqlite3_vfs_unregister(&vfs_->Base); }

}  // namespace suite::appserver
