// Handles to running tweens and sequences, with the fluent settings every tween shares.
// A handle is a small value; it goes stale, harmlessly, once its tween ended.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"

namespace engine {

class GameObject;

enum class LoopType {
    Restart, ///< every cycle plays from the start values to the end values
    Yoyo,    ///< cycles alternate forwards and backwards
};

using TweenCallback = std::function<void()>;

namespace detail {
struct TweenNode;
}

/// Names one tween of the running engine's tween manager. Serials are unique for the process, so a
/// handle never reaches a later tween, even across engines.
struct TweenRef {
    uint32_t Slot = 0;
    uint64_t Serial = 0;
    constexpr bool operator==(const TweenRef&) const = default;
};

class TweenHandle {
public:
    TweenHandle() = default;

    /// A tween was made for this handle (it may have ended since).
    bool IsValid() const { return m_Ref.Serial != 0; }
    /// Not yet completed, killed, or stopped because its object went.
    bool IsActive() const;
    /// Active and not paused. A tween inside a sequence plays when its sequence plays.
    bool IsPlaying() const;
    /// Part of a sequence: the sequence drives it, and Kill, Complete, Pause and Play ignore it.
    bool IsNested() const;
    /// Seconds played so far on its own clock, delay included; 0 once it ended.
    double Elapsed() const;
    /// Length of one cycle (a sequence: its timeline), without delay and loops; 0 once it ended.
    float Duration() const;
    /// Stops the tween. With `complete` it first jumps to its end values and runs its callbacks
    /// (a sequence also runs the callbacks it had not reached yet). An endless tween completes at
    /// the end of its current cycle. A tween whose object went stops quietly either way.
    void Kill(bool complete = false) const;
    /// Same as Kill(true).
    void Complete() const { Kill(true); }

    TweenRef Ref() const { return m_Ref; }
    bool operator==(const TweenHandle& o) const { return m_Ref == o.m_Ref; }

protected:
    explicit TweenHandle(TweenRef ref) : m_Ref(ref) {}
    detail::TweenNode* Node() const;

    void DoSetEase(Ease ease) const;
    void DoSetCurve(const AnimationCurve& curve) const;
    void DoSetDelay(float seconds) const;
    void DoSetLoops(int count, LoopType type) const;
    void DoSetId(std::string id) const;
    void DoSetTarget(const void* target) const;
    void DoSetOwner(GameObject* owner) const;
    void DoSetRelative(bool relative) const;
    void DoSetRealTime(bool realTime) const;
    void DoSetAmbient(bool ambient) const;
    void DoOnComplete(TweenCallback callback) const;
    void DoOnUpdate(TweenCallback callback) const;
    void DoOnKill(TweenCallback callback) const;
    void DoPause() const;
    void DoPlay() const;

    TweenRef m_Ref;

    friend class TweenManager;
    friend class Sequence;
};

/// The fluent settings, returning the handle's own type so chains keep it. Timing settings
/// (delay, loops) belong right after creation, before the tween first advances or joins a sequence.
template <class Self> class TweenSettings : public TweenHandle {
public:
    TweenSettings() = default;

    /// Easing of each cycle (the manager's default, OutQuad, when none is set).
    Self SetEase(Ease ease) const {
        DoSetEase(ease);
        return Me();
    }
    /// Custom easing: the curve spans [0, its last key's time] over each cycle.
    Self SetEase(const AnimationCurve& curve) const {
        DoSetCurve(curve);
        return Me();
    }
    /// Seconds to wait before the first cycle; start values are read when it ends.
    Self SetDelay(float seconds) const {
        DoSetDelay(seconds);
        return Me();
    }
    /// Plays `count` cycles (-1: without end; 0 counts as 1).
    Self SetLoops(int count, LoopType type = LoopType::Restart) const {
        DoSetLoops(count, type);
        return Me();
    }
    /// The id KillById, CompleteById and IsTweeningId match.
    Self SetId(std::string id) const {
        DoSetId(std::move(id));
        return Me();
    }
    /// What KillTarget and IsTweeningTarget match (kinds set the transform or renderer they drive).
    Self SetTarget(const void* target) const {
        DoSetTarget(target);
        return Me();
    }
    /// Ties the tween's life to an object: once it is destroyed or recycled the tween stops
    /// without writing or calling back. Kinds set the object they drive.
    Self SetOwner(GameObject* owner) const {
        DoSetOwner(owner);
        return Me();
    }
    /// The end value is an offset from the start value.
    Self SetRelative(bool relative = true) const {
        DoSetRelative(relative);
        return Me();
    }
    /// Advance on real time, unaffected by the time scale.
    Self SetRealTime(bool realTime = true) const {
        DoSetRealTime(realTime);
        return Me();
    }
    /// An endless decorative loop (a hint's slide, a pointing hand): it does not keep the engine
    /// busy, so a window may step it at the rate of the sprites it moves.
    Self SetAmbient(bool ambient = true) const {
        DoSetAmbient(ambient);
        return Me();
    }
    /// Runs once when the tween reaches its end (not when killed without completing).
    Self OnComplete(TweenCallback callback) const {
        DoOnComplete(std::move(callback));
        return Me();
    }
    /// Runs after every advance that wrote values.
    Self OnUpdate(TweenCallback callback) const {
        DoOnUpdate(std::move(callback));
        return Me();
    }
    /// Runs once when the tween leaves the manager: killed, or right after it completed.
    Self OnKill(TweenCallback callback) const {
        DoOnKill(std::move(callback));
        return Me();
    }
    Self Pause() const {
        DoPause();
        return Me();
    }
    Self Play() const {
        DoPlay();
        return Me();
    }

protected:
    explicit TweenSettings(TweenRef ref) : TweenHandle(ref) {}

private:
    Self Me() const { return static_cast<const Self&>(*this); }
};

/// A single tween: a value animation, a timer or a delayed call.
class Tween : public TweenSettings<Tween> {
public:
    Tween() = default;

private:
    explicit Tween(TweenRef ref) : TweenSettings(ref) {}
    friend class TweenManager;
};

/// A timeline of tweens and callbacks, itself a tween. Build it in the frame it is created:
/// once it has advanced, adding to it is refused.
class Sequence : public TweenSettings<Sequence> {
public:
    Sequence() = default;

    /// Adds `tween` at the current end of the timeline.
    Sequence Append(const TweenHandle& tween) const;
    /// Adds `tween` at the start time of the item added last.
    Sequence Join(const TweenHandle& tween) const;
    /// Adds `tween` at `atTime` seconds into the timeline (negative counts as 0).
    Sequence Insert(float atTime, const TweenHandle& tween) const;
    /// Lengthens the timeline by `seconds` of nothing.
    Sequence AppendInterval(float seconds) const;
    /// Calls `callback` at the current end of the timeline.
    Sequence AppendCallback(TweenCallback callback) const;
    /// Calls `callback` at `atTime` seconds into the timeline.
    Sequence InsertCallback(float atTime, TweenCallback callback) const;

private:
    explicit Sequence(TweenRef ref) : TweenSettings(ref) {}
    friend class TweenManager;
};

} // namespace engine
