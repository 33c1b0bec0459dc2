// A SQLite VFS over the default one that fails chosen file operations, in
// the manner of SQLite's own I/O-error tests: the Nth operation counted from
// arm() fails, and with `persist` every one after it too. While it lives it
// is the default VFS, so every connection opened meanwhile goes through it,
// the save store's writer thread included.
#pragma once

#include <atomic>
#include <string>

struct sqlite3_vfs;

namespace testing_vfs {

enum Op : unsigned {
    kOpen = 1u << 0,
    kRead = 1u << 1,
    kWrite = 1u << 2,
    kSync = 1u << 3,
    kTruncate = 1u << 4,
    kShmMap = 1u << 5,
    kAllOps = (1u << 6) - 1,
};

class FaultyVfs {
public:
    FaultyVfs();
    // Makes the real VFS the default again; every connection through this one must be closed.
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    struct Fault {
        long nth = 1;  // counted over the operations in `ops`, from 1
        bool persist = false;
        bool full = false;  // SQLITE_FULL, else the I/O error of the operation
        unsigned ops = kAllOps;
        // Only files whose name ends so ("" for all); counting is limited to them too.
        std::string fileSuffix;
        // Only writes that make a file longer count (a disk with no space
        // left, where a file's own bytes can still be written over).
        bool growthOnly = false;
        // The process ends there with this status instead (_exit, as a kill
        // would leave it); 0: the operation fails.
        int exitStatus = 0;
    };
    // Counting starts again at 0.
    void arm(const Fault& fault);
    void disarm();
    // Operations counted since arm().
    long counted() const { return counted_.load(); }
    // Failures returned since arm().
    long failed() const { return failed_.load(); }

    // The one instance while it lives (the VFS callbacks reach it here).
    static FaultyVfs* current();
    // Whether the operation on a file of that name fails now; counts it.
    int check(unsigned op, const char* fileName, int ioError);
    bool growthOnly() const { return armed_.load() && fault_.growthOnly; }

private:
    sqlite3_vfs* real_ = nullptr;
    Fault fault_;
    std::atomic<bool> armed_{false};
    std::atomic<long> counted_{0};
    std::atomic<long> failed_{0};
};

}  // namespace testing_vfs
