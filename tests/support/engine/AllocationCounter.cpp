// Global operator new/delete replacements that count while an AllocationScope is alive.
#include "tests/support/engine/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<int> g_Scopes{0};
std::atomic<long> g_Allocations{0};
} // namespace

// The replacements pair malloc with free themselves; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (g_Scopes.load(std::memory_order_relaxed) > 0) {
        g_Allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace engine::testing {

AllocationScope::AllocationScope() : m_Start(g_Allocations.load()) {
    g_Scopes.fetch_add(1);
}
AllocationScope::~AllocationScope() {
    g_Scopes.fetch_sub(1);
}
long AllocationScope::Count() const {
    return g_Allocations.load() - m_Start;
}

} // namespace engine::testing
