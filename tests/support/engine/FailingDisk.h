// A disk that fails on demand, for tests of what the player is told when nothing can be saved:
// SQLite's default file system is wrapped so that writes fail as on a full disk, or files open as
// in a read-only folder. Stores opened or written while a fault is set see it.
#pragma once

namespace engine::testing {

enum class DiskFault {
    None,
    /// Every write fails with no space left.
    Full,
    /// Files open for reading only, new files can't be made and writes to open files fail.
    ReadOnly,
};

/// Sets the fault from now on (the wrapper becomes SQLite's default file system on first use).
void SetDiskFault(DiskFault fault);

/// Sets a fault for its lifetime; the disk works again when it goes.
class ScopedDiskFault {
public:
    explicit ScopedDiskFault(DiskFault fault) { SetDiskFault(fault); }
    ~ScopedDiskFault() { SetDiskFault(DiskFault::None); }
    ScopedDiskFault(const ScopedDiskFault&) = delete;
    ScopedDiskFault& operator=(const ScopedDiskFault&) = delete;
};

} // namespace engine::testing
