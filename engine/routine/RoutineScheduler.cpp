// Routine bookkeeping: live routines by id, their waits, and resumption in begin-wait order.
#include "engine/routine/RoutineScheduler.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"

namespace engine {

// [SECTION] Routine and its waits

Routine& Routine::operator=(Routine&& other) noexcept {
    // Without this check a self-move would destroy the frame and then keep the handle to it.
    if (this != &other) {
        if (m_Handle) {
            m_Handle.destroy();
        }
        m_Handle = std::exchange(other.m_Handle, {});
    }
    return *this;
}

Routine::~Routine() {
    // Only a routine that was never handed over by Release still holds a frame here. Its body has
    // not begun, because the promise suspends at the start until the scheduler resumes it.
    if (m_Handle) {
        m_Handle.destroy();
    }
}

// Release empties this Routine, so its destructor won't destroy a frame that the scheduler now
// owns. A false result lets the parent run on without suspending.
bool Routine::await_suspend(Handle parent) {
    return Routines().StartChild(Release(), parent);
}

void Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    Routines().OnFinished(h);
}

void Routine::promise_type::unhandled_exception() noexcept {
    try {
        // Rethrows the current exception so it can be sorted by type. Nothing escapes: the
        // coroutine then reaches its final suspend point, so a failed routine ends like any other
        // and a waiting parent goes on.
        throw;
    } catch (const std::exception& e) {
        Log::Error(Log::Str("routine failed: ", e.what()));
    } catch (...) {
        Log::Error("routine failed with an unknown exception");
    }
}

void NextFrame::await_suspend(Routine::Handle h) const {
    Routines().WaitNextFrame(h);
}
void EndOfFrame::await_suspend(Routine::Handle h) const {
    Routines().WaitEndOfFrame(h);
}
void Seconds::await_suspend(Routine::Handle h) const {
    Routines().WaitGameSeconds(h, Value);
}
void RealSeconds::await_suspend(Routine::Handle h) const {
    Routines().WaitRealSeconds(h, Value);
}
void WaitUntil::await_suspend(Routine::Handle h) {
    // The scheduler keeps a pointer to this awaiter, not a copy. A temporary in the co_await lives
    // in the suspended frame, so the pointer holds as long as the routine is live.
    Routines().WaitPredicate(h, this);
}

RoutineScheduler& Routines() {
    return Engine::Get().Routines();
}

// [SECTION] Scheduler

RoutineScheduler::RoutineScheduler() {
    m_NextFrame.reserve(64);
    m_NextFrameRun.reserve(64);
    m_EndOfFrame.reserve(64);
    m_EndOfFrameRun.reserve(64);
    m_GameHeap.reserve(64);
    m_RealHeap.reserve(64);
    m_Until.reserve(16);
    m_UntilRun.reserve(16);
    m_Running.reserve(16);
}

RoutineScheduler::~RoutineScheduler() {
    // The scheduler owns the frames of started routines, so those still waiting must be destroyed
    // here.
    StopAll();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Behaviour* owner) {
    Routine::Handle h = routine.Release();
    if (!h) {
        return {};
    }
    uint64_t id = m_NextId++;
    h.promise().Id = id;
    m_Live.emplace(id, Live{h, owner});
    // Runs the routine up to its first wait before Start returns, so the returned handle may
    // already name a routine that has ended.
    Resume(id);
    return {id};
}

bool RoutineScheduler::StartChild(Routine::Handle child, Routine::Handle parent) {
    uint64_t parentId = parent.promise().Id;
    auto p = m_Live.find(parentId);
    if (!child || p == m_Live.end()) {
        if (child) {
            // Ownership came with the call, so a child without a live parent has to be freed here.
            child.destroy();
        }
        return false;
    }
    uint64_t id = m_NextId++;
    child.promise().Id = id;
    // The child takes its parent's owner, so StopAllOwnedBy finds both.
    m_Live.emplace(id, Live{child, p->second.Owner, parentId});
    m_Live[parentId].Child = id;
    Resume(id);
    // Still waiting for the child: the parent stays suspended until OnFinished resumes it.
    auto pp = m_Live.find(parentId);
    return pp != m_Live.end() && pp->second.Child == id;
}

void RoutineScheduler::Resume(uint64_t id) {
    auto it = m_Live.find(id);
    if (it == m_Live.end()) {
        return;
    }
    Routine::Handle h = it->second.Coroutine;
    // Used as a stack, since a resumed routine can start or resume others. Stop and OnFinished
    // search it to learn whether a routine is somewhere on the call stack.
    m_Running.push_back(id);
    h.resume();
    m_Running.pop_back();
    // The routine may have ended during resume and its entry be gone, so it is looked up afresh.
    // If it is still live it has reached a wait, and a stop asked for meanwhile can now be carried
    // out.
    auto again = m_Live.find(id);
    if (again != m_Live.end() && again->second.StopRequested) {
        Destroy(id);
    }
}

void RoutineScheduler::OnFinished(Routine::Handle h) {
    uint64_t id = h.promise().Id;
    auto it = m_Live.find(id);
    uint64_t parent = 0;
    if (it != m_Live.end()) {
        parent = it->second.Parent;
        // The entry goes before the frame, so destructors of the routine's locals that call the
        // scheduler find the id no longer live.
        m_Live.erase(it);
    }
    h.destroy();
    if (parent) {
        auto p = m_Live.find(parent);
        if (p != m_Live.end() && p->second.Child == id) {
            p->second.Child = 0;
            // The parent is suspended inside StartChild only when the child finished later; if
            // the child finished synchronously StartChild returns false and the parent goes on.
            bool parentIsStarting = std::find(m_Running.begin(), m_Running.end(), parent) != m_Running.end();
            if (!parentIsStarting) {
                Resume(parent);
            }
        }
    }
}

// Takes down a suspended routine along with the children it waits on. If A awaits B and B awaits
// C, destroying A frees the frames of C, B and A in that order, provided none of them is running.
void RoutineScheduler::Destroy(uint64_t id) {
    auto it = m_Live.find(id);
    if (it == m_Live.end()) {
        return;
    }
    Live live = it->second;
    m_Live.erase(it);
    if (live.Child) {
        auto c = m_Live.find(live.Child);
        if (c != m_Live.end()) {
            // Unlinks the child first, so that its own Destroy does not try to resume this
            // routine.
            c->second.Parent = 0;
        }
        Stop({live.Child});
    }
    live.Coroutine.destroy();
    if (live.Parent) {
        // A child stopped from outside: its parent goes on as if the child had ended.
        auto p = m_Live.find(live.Parent);
        if (p != m_Live.end() && p->second.Child == id) {
            p->second.Child = 0;
            Resume(live.Parent);
        }
    }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    auto it = m_Live.find(handle.Id);
    if (it == m_Live.end()) {
        return;
    }
    if (std::find(m_Running.begin(), m_Running.end(), handle.Id) != m_Running.end()) {
        // A routine can't destroy its own frame while it runs: finish it at its next wait.
        it->second.StopRequested = true;
        return;
    }
    Destroy(handle.Id);
}

void RoutineScheduler::StopAllOwnedBy(const Behaviour* owner) {
    if (!owner) {
        return;
    }
    std::vector<uint64_t> ids;
    for (const auto& [id, live] : m_Live) {
        if (live.Owner == owner) {
            ids.push_back(id);
        }
    }
    // Ids grow with each start, so a parent comes before its child. Stopping the parent takes the
    // child along, and the child's own id is then ignored; the other way round, the parent would
    // briefly resume.
    std::sort(ids.begin(), ids.end());
    for (uint64_t id : ids) {
        Stop({id});
    }
}

void RoutineScheduler::StopAll() {
    std::vector<uint64_t> ids;
    for (const auto& [id, live] : m_Live) {
        ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    // All links are cut before any frame is destroyed, so a local's destructor that stops another
    // routine cannot make a parent resume.
    for (uint64_t id : ids) {
        auto it = m_Live.find(id);
        if (it != m_Live.end()) {
            it->second.Parent = 0;
            it->second.StopRequested = true;
        }
    }
    for (uint64_t id : ids) {
        auto it = m_Live.find(id);
        if (it != m_Live.end()) {
            it->second.Child = 0;
            Routine::Handle h = it->second.Coroutine;
            m_Live.erase(it);
            h.destroy();
        }
    }
}

void RoutineScheduler::WaitNextFrame(Routine::Handle h) {
    // Only the id is stored, so an entry left by a stopped routine is harmless: Resume ignores ids
    // that are not live. The due time is unused here; the sequence number gives the place among
    // timed waits.
    m_NextFrame.push_back({0.0, m_Seq++, h.promise().Id});
}

void RoutineScheduler::WaitEndOfFrame(Routine::Handle h) {
    m_EndOfFrame.push_back(h.promise().Id);
}

// The comparison is reversed because the standard heap keeps its largest element in front: this
// way the earliest due time is there, and equal times go by sequence number.
void RoutineScheduler::PushTimed(std::vector<Timed>& heap, double due, uint64_t id) {
    heap.push_back({due, m_Seq++, id});
    std::push_heap(heap.begin(), heap.end(),
                   [](const Timed& a, const Timed& b) { return a.Due > b.Due || (a.Due == b.Due && a.Seq > b.Seq); });
}

void RoutineScheduler::WaitGameSeconds(Routine::Handle h, float seconds) {
    PushTimed(m_GameHeap, m_GameTime + double(seconds), h.promise().Id);
}

void RoutineScheduler::WaitRealSeconds(Routine::Handle h, float seconds) {
    PushTimed(m_RealHeap, m_RealTime + double(seconds), h.promise().Id);
}

void RoutineScheduler::WaitPredicate(Routine::Handle h, WaitUntil* wait) {
    m_Until.push_back({h.promise().Id, wait});
}

bool RoutineScheduler::WaitsOnFrames() const {
    auto live = [this](uint64_t id) { return m_Live.count(id) != 0; };
    return std::any_of(m_NextFrame.begin(), m_NextFrame.end(), [&](const Timed& t) { return live(t.Id); }) ||
           std::any_of(m_EndOfFrame.begin(), m_EndOfFrame.end(), live) ||
           std::any_of(m_Until.begin(), m_Until.end(), [&](const Until& u) { return live(u.Id); });
}

// Real seconds until the earliest timed wait, or infinity if there is none. Game time is divided
// by the scale: 2 s left at scale 0.5 take 4 real seconds. At scale zero game waits never come due
// and are left out.
double RoutineScheduler::SecondsToNextDue(float timeScale) const {
    double next = std::numeric_limits<double>::infinity();
    // A stopped routine's wait stays in its heap until it is due: only live ones count.
    for (const Timed& t : m_RealHeap) {
        if (m_Live.count(t.Id) != 0) {
            next = std::min(next, t.Due - m_RealTime);
        }
    }
    if (timeScale > 0.0f) {
        for (const Timed& t : m_GameHeap) {
            if (m_Live.count(t.Id) != 0) {
                next = std::min(next, (t.Due - m_GameTime) / double(timeScale));
            }
        }
    }
    return std::max(next, 0.0);
}

void RoutineScheduler::ResumeFrame() {
    // Gather every waiter that is due now, then resume them in the order they began to wait.
    // Waits begun while resuming belong to a later frame.
    struct Due {
        uint64_t Seq;
        uint64_t Id;
    };
    static thread_local std::vector<Due> due;
    due.clear();
    // Swapping leaves m_NextFrame empty for waits begun during the resumes below; they stay there
    // until the next call.
    m_NextFrameRun.swap(m_NextFrame);
    m_NextFrame.clear();
    for (const Timed& t : m_NextFrameRun) {
        due.push_back({t.Seq, t.Id});
    }
    m_NextFrameRun.clear();
    auto cmp = [](const Timed& a, const Timed& b) { return a.Due > b.Due || (a.Due == b.Due && a.Seq > b.Seq); };
    auto collect = [&](std::vector<Timed>& heap, double now) {
        // The same small tolerance as tweens: 25 frames of 0.02 s add up to slightly less than 0.5 s.
        while (!heap.empty() && heap.front().Due <= now + 1e-5) {
            std::pop_heap(heap.begin(), heap.end(), cmp);
            due.push_back({heap.back().Seq, heap.back().Id});
            heap.pop_back();
        }
    };
    collect(m_GameHeap, m_GameTime);
    collect(m_RealHeap, m_RealTime);
    // The heaps gave their entries by due time; sorting by sequence number merges all three
    // sources. Waits numbered 5 (game), 7 (real) and 9 (next frame) resume in that order, whatever
    // their due times.
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.Seq < b.Seq; });
    // Resuming may start routines that wait again; copy out so the list can be reused.
    static thread_local std::vector<uint64_t> ids;
    ids.clear();
    for (const Due& d : due) {
        ids.push_back(d.Id);
    }
    for (uint64_t id : ids) {
        Resume(id);
    }

    if (!m_Until.empty()) {
        // A predicate wait begun by the resumes above is already in this list and is tested again
        // in the same call. One begun inside this loop goes to m_Until for the next call.
        m_UntilRun.swap(m_Until);
        m_Until.clear();
        for (const Until& u : m_UntilRun) {
            // Must come before the predicate is called: a stopped routine's awaiter went with its
            // frame, and u.Wait would dangle.
            if (m_Live.count(u.Id) == 0) {
                continue;
            }
            if (u.Wait->Predicate()) {
                Resume(u.Id);
            } else {
                m_Until.push_back(u);
            }
        }
        m_UntilRun.clear();
    }
}

void RoutineScheduler::QuietUntil(QuietHorizon& horizon) const {
    // Entries of stopped routines are not filtered out here, unlike in WaitsOnFrames, so one can
    // still block until a later resume pass drops it.
    if (!m_NextFrame.empty() || !m_EndOfFrame.empty() || !m_Until.empty()) {
        horizon.Block();
        return;
    }
    // Heaps: the front is the earliest. A waiter resumes 1e-5 s before its due time (see ResumeFrame).
    if (!m_GameHeap.empty()) {
        horizon.AtGameTime(m_GameHeap.front().Due - 1e-5);
    }
    if (!m_RealHeap.empty()) {
        horizon.AtRealTime(m_RealHeap.front().Due - 1e-5);
    }
}

void RoutineScheduler::ResumeEndOfFrame() {
    // A routine that awaits EndOfFrame again in a loop lands in the other list. With a single list
    // this loop would keep meeting it and never finish.
    m_EndOfFrameRun.swap(m_EndOfFrame);
    m_EndOfFrame.clear();
    for (size_t i = 0; i < m_EndOfFrameRun.size(); ++i) {
        Resume(m_EndOfFrameRun[i]);
    }
    m_EndOfFrameRun.clear();
}

} // namespace engine
