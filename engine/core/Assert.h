// TILEWISE_ASSERT: invariants that are bugs when broken. Compiled in for every build but Release.
#pragma once

namespace engine::detail {
[[noreturn]] void AssertFailed(const char* expr, const char* file, int line);
}

#if defined(TILEWISE_ASSERTS)
#define TILEWISE_ASSERT(cond) \
    ((cond) ? (void)0 : ::engine::detail::AssertFailed(#cond, __FILE__, __LINE__))
#else
#define TILEWISE_ASSERT(cond) ((void)0)
#endif
