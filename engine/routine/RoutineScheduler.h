// Runs routines: keeps them while they wait and resumes them from the frame loop.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/QuietHorizon.h"
#include "engine/routine/Routine.h"

namespace engine {

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Runs the routine up to its first wait. `owner` (may be null) stops it when it goes.
    RoutineHandle Start(Routine routine, Behaviour* owner);
    /// Stops a routine (and the child it waits on). Unknown or ended handles are ignored.
    void Stop(RoutineHandle handle);
    void StopAllOwnedBy(const Behaviour* owner);
    void StopAll();
    bool IsRunning(RoutineHandle handle) const { return m_Live.count(handle.Id) != 0; }
    size_t RunningCount() const { return m_Live.size(); }
    /// Whether a live routine waits for the next frame, the end of one or a condition: the frame
    /// loop must step every frame for it. A routine waiting only for seconds to pass does not.
    bool WaitsOnFrames() const;
    /// Real seconds from the last frame's clocks until the first routine waiting for game or real
    /// seconds is due (0 when one is due now); infinity when none waits, or game time stands still.
    double SecondsToNextDue(float timeScale) const;

    // Called by the frame loop.
    void SetClocks(double gameTime, double realTime) {
        m_GameTime = gameTime;
        m_RealTime = realTime;
    }
    /// After Update: next-frame waiters, then due game-time and real-time waiters, then predicates.
    void ResumeFrame();
    void ResumeEndOfFrame();
    /// Until when no routine resumes: the earliest game-time and real-time wake-up; blocked while
    /// one waits for the next frame, the end of a frame or a condition (checked every frame).
    void QuietUntil(QuietHorizon& horizon) const;

    // Called by the waits.
    void WaitNextFrame(Routine::Handle h);
    void WaitEndOfFrame(Routine::Handle h);
    void WaitGameSeconds(Routine::Handle h, float seconds);
    void WaitRealSeconds(Routine::Handle h, float seconds);
    void WaitPredicate(Routine::Handle h, WaitUntil* wait);
    /// Starts `child` for `parent`; false when the child already finished (parent goes on).
    bool StartChild(Routine::Handle child, Routine::Handle parent);
    void OnFinished(Routine::Handle h);

private:
    struct Live {
        Routine::Handle Coroutine;
        const Behaviour* Owner = nullptr;
        uint64_t Parent = 0;
        uint64_t Child = 0;
        bool StopRequested = false;
    };
    struct Timed {
        double Due;
        uint64_t Seq;
        uint64_t Id;
    };
    struct Until {
        uint64_t Id;
        WaitUntil* Wait;
    };

    void Resume(uint64_t id);
    void Destroy(uint64_t id);
    void PushTimed(std::vector<Timed>& heap, double due, uint64_t id);
    void ResumeDue(std::vector<Timed>& heap, double now);

    std::unordered_map<uint64_t, Live> m_Live;
    std::vector<Timed> m_NextFrame, m_NextFrameRun;
    std::vector<uint64_t> m_EndOfFrame, m_EndOfFrameRun;
    std::vector<Timed> m_GameHeap, m_RealHeap;
    std::vector<Until> m_Until, m_UntilRun;
    std::vector<uint64_t> m_Running;
    uint64_t m_NextId = 1;
    uint64_t m_Seq = 0;
    double m_GameTime = 0.0;
    double m_RealTime = 0.0;
};

/// The scheduler of the running engine.
RoutineScheduler& Routines();

} // namespace engine
