// The failing disk: a SQLite VFS that forwards to the default one, and a file wrapper whose writes
// check the fault. The errors are the ones SQLite's Unix file system gives for the real thing
// (SQLITE_FULL for ENOSPC; a read-only open after EACCES; SQLITE_IOERR_WRITE for EROFS).
#include "tests/support/engine/FailingDisk.h"

#include <atomic>
#include <cerrno>
#include <mutex>

#include <sqlite3.h>

namespace engine::testing {
namespace {

std::atomic<DiskFault> g_Fault{DiskFault::None};
// The errno that goes with the last injected failure, kept until GetLastError collects it; 0 means
// none is pending.
std::atomic<int> g_LastErrno{0};
// Set once in Install before our VFS is registered, so the callbacks can use it without a check.
sqlite3_vfs* g_Real = nullptr;
// Static because SQLite keeps the pointer it is given at registration instead of copying the
// struct.
sqlite3_vfs g_Vfs;

/// Our file: the real one follows it in the same allocation.
struct FaultFile {
    // Has to stay the first member: SQLite only knows the file as a sqlite3_file*, and RealOf
    // casts that pointer back to FaultFile.
    sqlite3_file Base;
    sqlite3_file* Real;
};

sqlite3_file* RealOf(sqlite3_file* f) {
    return reinterpret_cast<FaultFile*>(f)->Real;
}

// Only the real file has something to close; the wrapper lives in memory that SQLite allocated and
// frees.
int Close(sqlite3_file* f) {
    return RealOf(f)->pMethods->xClose(RealOf(f));
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return RealOf(f)->pMethods->xRead(RealOf(f), buffer, amount, offset);
}
// Of the file methods, only this one looks at the fault. It does so on each call, so a fault set
// while a database is open hits its next write. A failed write leaves the real file untouched.
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    switch (g_Fault.load()) {
    case DiskFault::Full:
        g_LastErrno = ENOSPC;
        return SQLITE_FULL;
    case DiskFault::ReadOnly:
        g_LastErrno = EROFS;
        return SQLITE_IOERR_WRITE;
    case DiskFault::None:
        break;
    }
    return RealOf(f)->pMethods->xWrite(RealOf(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return RealOf(f)->pMethods->xTruncate(RealOf(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    return RealOf(f)->pMethods->xSync(RealOf(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return RealOf(f)->pMethods->xFileSize(RealOf(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return RealOf(f)->pMethods->xLock(RealOf(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return RealOf(f)->pMethods->xUnlock(RealOf(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return RealOf(f)->pMethods->xCheckReservedLock(RealOf(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return RealOf(f)->pMethods->xFileControl(RealOf(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return RealOf(f)->pMethods->xSectorSize(RealOf(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return RealOf(f)->pMethods->xDeviceCharacteristics(RealOf(f));
}
// The four Shm methods carry the shared memory that SQLite's write-ahead log uses for its index.
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return RealOf(f)->pMethods->xShmMap(RealOf(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return RealOf(f)->pMethods->xShmLock(RealOf(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    RealOf(f)->pMethods->xShmBarrier(RealOf(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return RealOf(f)->pMethods->xShmUnmap(RealOf(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return RealOf(f)->pMethods->xFetch(RealOf(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    return RealOf(f)->pMethods->xUnfetch(RealOf(f), offset, p);
}

// Version 3 with every method: the Unix file system's files have them all.
const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* ours = reinterpret_cast<FaultFile*>(file);
    // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the real
    // file has methods to forward to.
    ours->Base.pMethods = nullptr;
    // The real file starts right behind the wrapper, in the extra room that szOsFile asks for in
    // Install.
    ours->Real = reinterpret_cast<sqlite3_file*>(ours + 1);
    // A null name means a temporary file, which skips this branch and opens as asked; its writes
    // still meet the fault.
    if (g_Fault.load() == DiskFault::ReadOnly && (flags & SQLITE_OPEN_READWRITE) != 0 && name != nullptr) {
        // As after EACCES: an existing file opens for reading, a new one can't be made.
        int exists = 0;
        g_Real->xAccess(g_Real, name, SQLITE_ACCESS_EXISTS, &exists);
        if (!exists) {
            g_LastErrno = ENOENT;
            return SQLITE_CANTOPEN;
        }
        // Swaps the access mode and keeps the other bits: read-write with create, 2 | 4 = 6,
        // becomes read-only, 1.
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    // The name goes on as the same pointer, not a copy of the string, because SQLite stores URI
    // parameters behind its terminating zero.
    const int rc = g_Real->xOpen(g_Real, name, ours->Real, flags, outFlags);
    if (ours->Real->pMethods != nullptr) {
        ours->Base.pMethods = &kMethods;
    }
    return rc;
}

// Refused only under ReadOnly; a full disk still lets files be deleted, as a real one does.
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    if (g_Fault.load() == DiskFault::ReadOnly) {
        g_LastErrno = EROFS;
        return SQLITE_IOERR_DELETE;
    }
    return g_Real->xDelete(g_Real, name, syncDir);
}

// Under ReadOnly the question whether a file is writable is answered with no. That is a successful
// call, hence SQLITE_OK with 0 in the output; checks for existence still reach the disk.
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    if (g_Fault.load() == DiskFault::ReadOnly && flags == SQLITE_ACCESS_READWRITE) {
        *out = 0;
        return SQLITE_OK;
    }
    return g_Real->xAccess(g_Real, name, flags, out);
}

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_Real->xFullPathname(g_Real, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return g_Real->xDlOpen(g_Real, name);
}
void DlError(sqlite3_vfs*, int size, char* out) {
    g_Real->xDlError(g_Real, size, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_Real->xDlSym(g_Real, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
    g_Real->xDlClose(g_Real, handle);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
    return g_Real->xRandomness(g_Real, size, out);
}
int Sleep(sqlite3_vfs*, int micros) {
    return g_Real->xSleep(g_Real, micros);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return g_Real->xCurrentTime(g_Real, out);
}
// Reports an injected errno once and clears it, so a later genuine failure is not blamed on the
// old fault. With none pending, errno still holds what the real call left.
int GetLastError(sqlite3_vfs*, int, char*) {
    if (const int e = g_LastErrno.exchange(0); e != 0) {
        return e;
    }
    return errno;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_Real->xCurrentTimeInt64(g_Real, out);
}

void Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The default VFS is registered during initialization, so this has to come before the
        // lookup.
        sqlite3_initialize();
        g_Real = sqlite3_vfs_find(nullptr);
        // Copying the real VFS keeps the fields not set below, such as the longest path length.
        // Its methods are still called with g_Real, not with this copy, so they find their own
        // pAppData.
        g_Vfs = *g_Real;
        // Version 2 is the one that adds xCurrentTimeInt64; the system call hooks of version 3 are
        // not offered.
        g_Vfs.iVersion = 2;
        // SQLite allocates this many bytes per open file: the wrapper and the real file behind it.
        g_Vfs.szOsFile = int(sizeof(FaultFile)) + g_Real->szOsFile;
        g_Vfs.zName = "tilewise-failing-disk";
        g_Vfs.pAppData = nullptr;
        g_Vfs.pNext = nullptr;
        g_Vfs.xOpen = Open;
        g_Vfs.xDelete = Delete;
        g_Vfs.xAccess = Access;
        g_Vfs.xFullPathname = FullPathname;
        g_Vfs.xDlOpen = DlOpen;
        g_Vfs.xDlError = DlError;
        g_Vfs.xDlSym = DlSym;
        g_Vfs.xDlClose = DlClose;
        g_Vfs.xRandomness = Randomness;
        g_Vfs.xSleep = Sleep;
        g_Vfs.xCurrentTime = CurrentTime;
        g_Vfs.xGetLastError = GetLastError;
        g_Vfs.xCurrentTimeInt64 = CurrentTimeInt64;
        // The 1 makes this the default VFS, so databases opened from now on without naming one go
        // through it. Those already open keep the VFS they have.
        sqlite3_vfs_register(&g_Vfs, 1);
    });
}

} // namespace

// The first call installs the VFS, even for None, so it has to come before the database is opened.
// Clearing the errno keeps a failure under the old fault from being reported under the new one.
void SetDiskFault(DiskFault fault) {
    Install();
    g_Fault = fault;
    g_LastErrno = 0;
}

} // namespace engine::testing
