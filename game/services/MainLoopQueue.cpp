// The hand-off queue: a mutex-guarded list swapped out at each drain.
#include "game/services/MainLoopQueue.h"

#include <mutex>
#include <vector>

#include "game/services/ServicesTestAccess.h"

namespace KeloPuzzle::MainLoopQueue {
namespace {
// Collects functions from any thread in one list under one mutex, and runs them in order when
// Drain is called. Both live in function-local statics, so they exist from their first use.
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& Pending() {
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

void Post(std::function<void()> work) {
    std::lock_guard guard(Lock());
    Pending().push_back(std::move(work));
}

void Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard guard(Lock());
        // Swapping frees the lock before the work runs, so work may itself call Post without
        // deadlocking.
        batch.swap(Pending());
    }
    for (auto& work : batch) {
        if (work) {
            work();
        }
    }
}

bool HasWork() {
    std::lock_guard guard(Lock());
    return !Pending().empty();
}

void Clear() {
    std::lock_guard guard(Lock());
    Pending().clear();
}

} // namespace KeloPuzzle::MainLoopQueue
