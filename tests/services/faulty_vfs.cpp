/*
 * Puts a layer between SQLite and its default VFS that passes calls on to the real one, but first
 * lets check() turn an open, read, write, truncate, sync or shared-memory map into an error. The
 * constructor registers the layer as the default, and xOpen then gives each file the method table
 * whose callbacks forward to the real file stored behind it. SQLite knows nothing of the FaultyVfs
 * object, so the callbacks find it through the file-level pointer `live`. That pointer, the real
 * VFS and the registered struct are shared by the whole process, so one instance may live at a
 * time.
 */
#include "tests/services/faulty_vfs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <new>

namespace testing_vfs {
namespace {

FaultyVfs* live = nullptr;
sqlite3_vfs* realVfs = nullptr;
// Static because SQLite keeps the pointer it is given at registration and makes no copy.
sqlite3_vfs faultyVfs;

// Our file object, with the real VFS's own right behind it.
struct File {
    // Must stay the first member: SQLite sees only an sqlite3_file, and of() casts that pointer
    // back to the whole File.
    sqlite3_file base;
    const char* name;  // owned by SQLite for the life of the file
    // The memory past this struct is there because the constructor asks for sizeof(File) plus the
    // real szOsFile. With 8-byte pointers File takes 16 bytes, so the real file starts at byte 16.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

// SQLITE_OK is 0, so callers can test the result directly and return it when it is an error. They
// ask before the real call, so a failed operation never touches the disk.
int fails(unsigned op, File* f, int ioError) {
    FaultyVfs* v = FaultyVfs::current();
    return v ? v->check(op, f->name, ioError) : SQLITE_OK;
}

int xClose(sqlite3_file* f) {
    int rc = of(f)->real()->pMethods->xClose(of(f)->real());
    return rc;
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    if (int rc = fails(kRead, of(f), SQLITE_IOERR_READ)) return rc;
    return of(f)->real()->pMethods->xRead(of(f)->real(), buf, n, off);
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    sqlite3_int64 size = 0;
    FaultyVfs* v = FaultyVfs::current();
    // Under growthOnly a write that ends within the file is neither counted nor failed. In a file
    // of 4096 bytes, 4096 bytes at offset 0 pass, while the same at offset 4096 end at 8192 and go
    // to check(). If the size cannot be read, the write is treated as one that grows the file.
    const bool within = v && v->growthOnly() && of(f)->real()->pMethods->xFileSize(of(f)->real(), &size) == SQLITE_OK &&
                        off + n <= size;
    if (int rc = within ? SQLITE_OK : fails(kWrite, of(f), SQLITE_IOERR_WRITE)) return rc;
    return of(f)->real()->pMethods->xWrite(of(f)->real(), buf, n, off);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (int rc = fails(kTruncate, of(f), SQLITE_IOERR_TRUNCATE)) return rc;
    return of(f)->real()->pMethods->xTruncate(of(f)->real(), size);
}
int xSync(sqlite3_file* f, int flags) {
    if (int rc = fails(kSync, of(f), SQLITE_IOERR_FSYNC)) return rc;
    return of(f)->real()->pMethods->xSync(of(f)->real(), flags);
}
// Size, locks and file controls have no Op of their own, so they go straight through and do not
// move the count.
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return of(f)->real()->pMethods->xFileSize(of(f)->real(), size); }
int xLock(sqlite3_file* f, int lock) { return of(f)->real()->pMethods->xLock(of(f)->real(), lock); }
int xUnlock(sqlite3_file* f, int lock) { return of(f)->real()->pMethods->xUnlock(of(f)->real(), lock); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, arg);
}
int xSectorSize(sqlite3_file* f) { return of(f)->real()->pMethods->xSectorSize(of(f)->real()); }
int xDeviceCharacteristics(sqlite3_file* f) { return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real()); }
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    if (int rc = fails(kShmMap, of(f), SQLITE_IOERR_SHMMAP)) return rc;
    return of(f)->real()->pMethods->xShmMap(of(f)->real(), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return of(f)->real()->pMethods->xShmLock(of(f)->real(), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { of(f)->real()->pMethods->xShmBarrier(of(f)->real()); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return of(f)->real()->pMethods->xShmUnmap(of(f)->real(), deleteFlag); }
// Pages read through a memory map come this way instead of xRead, so they do not count as kRead.
int xFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
    return of(f)->real()->pMethods->xFetch(of(f)->real(), off, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    return of(f)->real()->pMethods->xUnfetch(of(f)->real(), off, p);
}

// The entries are matched by position and must keep the order of sqlite3_io_methods. Version 3
// promises SQLite the shared-memory and fetch calls, which the forwarders make without checking
// that the real file has them.
const sqlite3_io_methods methods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = of(f);
    // Cleared first, so that an open refused by check() leaves SQLite nothing to close.
    file->base.pMethods = nullptr;
    file->name = name;
    if (FaultyVfs* v = FaultyVfs::current())
        if (int rc = v->check(kOpen, name, SQLITE_CANTOPEN)) return rc;
    // The real VFS gets itself as first argument, as in the forwarders below, and the name pointer
    // unchanged, since SQLite keeps URI parameters behind the name.
    int rc = realVfs->xOpen(realVfs, name, file->real(), flags, outFlags);
    // SQLite closes a file whose open failed only when it has methods.
    if (file->real()->pMethods) file->base.pMethods = &methods;
    return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return realVfs->xDelete(realVfs, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return realVfs->xAccess(realVfs, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return realVfs->xFullPathname(realVfs, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return realVfs->xDlOpen(realVfs, name); }
void xDlError(sqlite3_vfs*, int n, char* out) { realVfs->xDlError(realVfs, n, out); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return realVfs->xDlSym(realVfs, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { realVfs->xDlClose(realVfs, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return realVfs->xRandomness(realVfs, n, out); }
int xSleep(sqlite3_vfs*, int us) { return realVfs->xSleep(realVfs, us); }
int xCurrentTime(sqlite3_vfs*, double* out) { return realVfs->xCurrentTime(realVfs, out); }
int xGetLastError(sqlite3_vfs*, int n, char* out) { return realVfs->xGetLastError(realVfs, n, out); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return realVfs->xCurrentTimeInt64(realVfs, out); }

// A temporary file can have no name; it matches only the empty suffix. The length test keeps the
// pointer arithmetic inside the name. "progress.db" matches a path ending in it, but not its
// "progress.db-wal".
bool endsWith(const char* name, const std::string& suffix) {
    if (suffix.empty()) return true;
    if (!name) return false;
    std::size_t n = std::strlen(name);
    return n >= suffix.size() && std::memcmp(name + n - suffix.size(), suffix.data(), suffix.size()) == 0;
}

}  // namespace

FaultyVfs::FaultyVfs() {
    sqlite3_initialize();
    // Must come before the registration below, or the lookup would return this VFS and it would
    // forward to itself.
    real_ = sqlite3_vfs_find(nullptr);
    realVfs = real_;
    faultyVfs = sqlite3_vfs{};
    // Version 2 covers xCurrentTimeInt64 but not the system-call overrides of version 3, which are
    // not forwarded.
    faultyVfs.iVersion = 2;
    faultyVfs.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    faultyVfs.mxPathname = real_->mxPathname;
    faultyVfs.zName = "throttle-faulty";
    faultyVfs.xOpen = xOpen;
    faultyVfs.xDelete = xDelete;
    faultyVfs.xAccess = xAccess;
    faultyVfs.xFullPathname = xFullPathname;
    faultyVfs.xDlOpen = xDlOpen;
    faultyVfs.xDlError = xDlError;
    faultyVfs.xDlSym = xDlSym;
    faultyVfs.xDlClose = xDlClose;
    faultyVfs.xRandomness = xRandomness;
    faultyVfs.xSleep = xSleep;
    faultyVfs.xCurrentTime = xCurrentTime;
    faultyVfs.xGetLastError = xGetLastError;
    faultyVfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    // Set before the registration, so the first file opened through the VFS already finds the
    // instance.
    live = this;
    sqlite3_vfs_register(&faultyVfs, 1);
}

FaultyVfs::~FaultyVfs() {
    disarm();
    // The real VFS becomes the default before ours goes, because SQLite would otherwise choose a
    // new default by itself.
    sqlite3_vfs_register(real_, 1);
    sqlite3_vfs_unregister(&faultyVfs);
    live = nullptr;
}

FaultyVfs* FaultyVfs::current() { return live; }

void FaultyVfs::arm(const Fault& fault) {
    // Down first and up last, so a check that begins in between counts nothing against a half-set
    // fault.
    armed_ = false;
    fault_ = fault;
    counted_ = 0;
    failed_ = 0;
    armed_ = true;
}

void FaultyVfs::disarm() { armed_ = false; }

int FaultyVfs::check(unsigned op, const char* fileName, int ioError) {
    if (!armed_.load() || !(fault_.ops & op) || !endsWith(fileName, fault_.fileSuffix)) return SQLITE_OK;
    // The atomic increment gives each operation its own number even across threads, so exactly one
    // is the nth. Operations filtered out above take no number.
    const long n = ++counted_;
    // With nth 3, operation 3 fails and 4 passes; with persist, 4 and all later ones fail too.
    if (n == fault_.nth || (fault_.persist && n > fault_.nth)) {
        if (fault_.exitStatus != 0) _exit(fault_.exitStatus);
        ++failed_;
        // A full disk does not stop a file from being opened, so kOpen keeps its own error even
        // when `full` is set.
        return fault_.full && op != kOpen ? SQLITE_FULL : ioError;
    }
    return SQLITE_OK;
}

}  // namespace testing_vfs
