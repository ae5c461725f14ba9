// TILEWISE_ASSERT(cond, message): invariants that are bugs when broken, with what went wrong.
// Compiled in for every build but Release.
#pragma once

namespace engine::detail {
[[noreturn]] void AssertFailed(const char* expr, const char* message, const char* file, int line);
}

#if defined(TILEWISE_ASSERTS)
#define TILEWISE_ASSERT(cond, message)                                                                                 \
    ((cond) ? (void)0 : ::engine::detail::AssertFailed(#cond, message, __FILE__, __LINE__))
#else
#define TILEWISE_ASSERT(cond, message) ((void)0)
#endif
