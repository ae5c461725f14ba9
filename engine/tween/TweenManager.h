// The tween system of the engine: creates tweens and sequences, advances them once a frame after
// Update, and kills or completes them by id, by target or all at once.
// Owns view state only (what is on screen moving); nothing here is saved.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/loop/EngineSystem.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenBinding.h"

namespace engine {

class GameObject;

/// Timing: a tween made during frame F counts its time from F's clock, so one of d seconds reaches
/// its end values (and runs its completion) in the first frame whose clock is d or more past F's,
/// in the tween pass after Update. In F itself, tweens made before that pass start (read their
/// start values), and instant ones (empty sequences, zero durations) complete there.
/// An empty sequence thus completes in the first tween pass after it is made: in the same frame
/// when made before that pass (in Update, a routine, a tween callback), else in the next frame.
/// Completions within one pass run in creation order. Callbacks may create and kill tweens freely.
class TweenManager final : public EngineSystem {
public:
    /// @warning an engine must exist; Engine::Get().System<TweenManager>() makes the one it drives.
    TweenManager();
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// Easing of tweens that set none.
    Ease DefaultEase = Ease::OutQuad;

    // [SECTION] Creation
    /// A tween of `duration` seconds driving `binding`; without a binding it is a timer (its
    /// completion is a delayed call). With an `owner` the tween stops quietly once that object is
    /// destroyed or recycled. `target` is what KillTarget matches (the owner when null).
    Tween Create(std::unique_ptr<TweenBinding> binding, float duration, GameObject* owner = nullptr,
                 const void* target = nullptr);
    /// An empty sequence; fill it in the same frame.
    Sequence CreateSequence();

    // [SECTION] Control (top-level tweens and sequences; tweens inside a sequence go with it)
    /// Kills the tweens with this id, completing them first with `complete`. Returns how many.
    int KillById(std::string_view id, bool complete = false);
    /// Kills the tweens whose target, or owner object, is `target`.
    int KillTarget(const void* target, bool complete = false);
    int KillAll(bool complete = false);
    /// Completes the tweens with this id (jump to the end, callbacks run) and removes them.
    int CompleteById(std::string_view id) { return KillById(id, true); }
    bool IsTweeningId(std::string_view id) const;
    bool IsTweeningTarget(const void* target) const;
    /// Active top-level tweens and sequences, paused ones included.
    int ActiveCount() const;
    /// Some active tween is not paused.
    bool AnyPlaying() const;

    // [SECTION] Frame loop
    void Animate() override;
    /// The clock of the next moment a tween does more than write its value: it starts (reads its
    /// start values), a sequence reaches an item or a callback, a cycle turns, it completes.
    /// Blocked by a tween that calls back on every advance or has not had its first.
    void QuietUntil(QuietHorizon& horizon) const override;
    /// Each playing tween's own time moves on frame by frame as Animate moves it; then each
    /// writes its values at that time, as the last frame passed would have left them.
    void PassFrames(int64_t frames, float delta, float unscaledDelta) override;

private:
    friend class TweenHandle;
    friend class Sequence;

    detail::TweenNode* Find(TweenRef ref) const;
    detail::TweenNode& NewNode();
    TweenRef RefOf(const detail::TweenNode& node) const;
    void KillNode(detail::TweenNode& node, bool complete);
    void Step(detail::TweenNode& node);
    void Retire(detail::TweenNode& node);
    void Release(detail::TweenNode& node);
    void Compact();
    bool Nest(detail::TweenNode& sequence, TweenRef child, double at);
    void AddCallback(detail::TweenNode& sequence, double at, TweenCallback callback);
    bool CanExtend(const detail::TweenNode& sequence) const;
    template <class Match> int KillMatching(Match match, bool complete);

    std::vector<std::unique_ptr<detail::TweenNode>> m_Slots;
    std::vector<uint32_t> m_FreeSlots;
    std::vector<detail::TweenNode*> m_Active;  ///< top-level tweens in creation order
    std::vector<detail::TweenNode*> m_Retired; ///< scratch of Compact
    bool m_Updating = false;
};

} // namespace engine
