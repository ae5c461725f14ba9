// Counts heap allocations of the whole program while a scope is alive, through replacements of the
// global allocation functions that this file's source provides (linked in when the scope is used).
#pragma once

namespace engine::testing {

class AllocationScope {
public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    /// Allocations since the scope began.
    long Count() const;

private:
    long m_Start;
};

} // namespace engine::testing
