// Internal record of one tween or sequence, and the playback that moves it along its timeline.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenBinding.h"

namespace engine {
class GameObject;
}

namespace engine::detail {

/// Float frame times summed in double drift a little below exact marks (25 frames of 0.02f fall
/// short of 0.5 s); a mark counts as reached this close.
constexpr double TweenTimeEpsilon = 1e-5;

inline bool Reached(double t, double mark) {
    return t + TweenTimeEpsilon >= mark;
}

enum class NodeKind : uint8_t { Value, Sequence };

struct SequenceItem {
    double At = 0.0;
    TweenNode* Child = nullptr; ///< a nested tween, or null for a callback
    TweenCallback Callback;
};

struct TweenNode {
    // [SECTION] Identity and life
    uint64_t Serial = 0; ///< 0 while the slot is free
    uint32_t Slot = 0;
    NodeKind Kind = NodeKind::Value;
    bool Alive = false;
    bool Playing = true;
    bool Nested = false;
    bool Started = false; ///< start values read (delay over, or reached in its sequence)
    bool Completed = false;
    bool Lost = false;              ///< its owner object went: no more writes or callbacks
    bool InUpdate = false;          ///< being advanced or completed right now (re-entrancy guard)
    bool CompleteRequested = false; ///< completion asked for while InUpdate
    bool Advanced = false;          ///< had its first top-level advance (clock taken)
    TweenNode* Parent = nullptr;    ///< the sequence it is nested in

    // [SECTION] Settings
    Ease EaseType = Ease::OutQuad;
    bool UseCurve = false;
    AnimationCurve Curve;
    double Delay = 0.0;
    double Duration = 0.0; ///< one cycle; for a sequence the length of its timeline
    int Loops = 1;         ///< -1: endless
    LoopType Loop = LoopType::Restart;
    bool RealTime = false;
    bool Relative = false;
    bool Ambient = false; ///< an endless decorative loop: it does not keep the engine busy
    std::string Id;
    const void* Target = nullptr;
    const GameObject* OwnerPtr = nullptr; ///< compared by KillTarget, never dereferenced
    int OwnerId = 0;                      ///< 0: no owner
    uint32_t OwnerIncarnation = 0;

    TweenCallback OnComplete;
    TweenCallback OnUpdate;
    TweenCallback OnKill;
    std::unique_ptr<TweenBinding> Binding;

    // [SECTION] Progress
    double Elapsed = 0.0;    ///< own time (delay included) of a top-level tween
    double StartClock = 0.0; ///< engine clock at creation (game or real, per RealTime)
    double StartRealClock = 0.0;
    double LastTime = -1.0; ///< own time of the last advance

    // [SECTION] Sequence
    std::vector<SequenceItem> Items; ///< sorted by At, insertion order on ties
    double LastInsertAt = 0.0;
    int64_t Cycle = 0;
    double CyclePos = -1.0; ///< cycle time reached in the current cycle; -1: just entered

    double FullDuration() const {
        return Loops < 0 ? std::numeric_limits<double>::infinity() : Delay + Duration * double(Loops);
    }
};

/// The owner object (if any) is still the incarnation the tween was made for.
bool OwnerAlive(const TweenNode& node);
/// Alive and not lost; marks the node lost when its owner just went.
bool Usable(TweenNode& node);

/// Plays forward to own time `t` (clamped to the end): starts, writes, fires callbacks and completes.
void Forward(TweenNode& node, double t);
/// Jumps to the end (the end of the current cycle when endless), with callbacks, and completes.
void ForceEnd(TweenNode& node);
/// The own time of the node's next moment at or after its last advance where it does more than
/// write values (start, a sequence's item or callback, a cycle's turn, completion): infinity when
/// none comes, a negative value when every advance may do more (an update callback, say).
double NextMark(const TweenNode& node);
/// Runs a callback held by a node. The callback may replace or clear its own slot while running.
void Invoke(TweenCallback& slot);

} // namespace engine::detail
