// Assertion failure: report and abort so the debugger or the test runner sees the spot.
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

void AssertFailed(const char* expr, const char* message, const char* file, int line) {
    std::fprintf(stderr, "assertion failed: %s: %s (%s:%d)\n", message, expr, file, line);
    std::abort();
}

} // namespace engine::detail
