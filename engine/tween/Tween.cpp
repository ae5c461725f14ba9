// Tween handles: settings and control forwarded to the running engine's tween manager.
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/detail/TweenNode.h"

namespace engine {
namespace {

// Looks the manager up on every call instead of caching it, so a handle that outlives the engine
// gets null here and its operations do nothing.
TweenManager* Manager() {
    Engine* e = Engine::TryGet();
    return e ? e->FindSystem<TweenManager>() : nullptr;
}

double NonNegative(float seconds) {
    // NaN, infinities and negatives all become 0, so a bad input cannot spoil the sums made with
    // the result.
    return std::isfinite(seconds) && seconds > 0.0f ? double(seconds) : 0.0;
}

} // namespace

detail::TweenNode* TweenHandle::Node() const {
    TweenManager* m = Manager();
    detail::TweenNode* n = m ? m->Find(m_Ref) : nullptr;
    // A finished node keeps its serial until Compact releases the slot, so Find can still return
    // it; the Alive test hides it during that gap.
    return n && n->Alive ? n : nullptr;
}

// [SECTION] Queries

bool TweenHandle::IsActive() const {
    detail::TweenNode* n = Node();
    return n && !n->Lost && detail::OwnerAlive(*n);
}

bool TweenHandle::IsPlaying() const {
    detail::TweenNode* n = Node();
    if (!n || n->Lost || !detail::OwnerAlive(*n)) {
        return false;
    }
    // Only the outermost sequence's flag counts: Nest sets a child's Playing to true, and pausing
    // a child is ignored.
    while (n->Parent) {
        n = n->Parent;
    }
    return n->Playing;
}

bool TweenHandle::IsNested() const {
    detail::TweenNode* n = Node();
    return n && n->Nested;
}

double TweenHandle::Elapsed() const {
    detail::TweenNode* n = Node();
    if (!n) {
        return 0.0;
    }
    // The frame pass skips nested nodes and so never advances their Elapsed; their time comes from
    // LastTime, with negative values shown as 0.
    return n->Nested ? std::max(0.0, n->LastTime) : n->Elapsed;
}

float TweenHandle::Duration() const {
    detail::TweenNode* n = Node();
    return n ? float(n->Duration) : 0.0f;
}

void TweenHandle::Kill(bool complete) const {
    TweenManager* m = Manager();
    if (detail::TweenNode* n = Node(); m && n) {
        m->KillNode(*n, complete);
    }
}

// [SECTION] Settings

void TweenHandle::DoSetEase(Ease ease) const {
    if (detail::TweenNode* n = Node()) {
        n->EaseType = ease;
        // Ease and curve exclude each other, and the last one set wins.
        n->UseCurve = false;
    }
}

void TweenHandle::DoSetCurve(const AnimationCurve& curve) const {
    if (detail::TweenNode* n = Node()) {
        // An empty curve would pin the value at its start; the ease stays in charge then.
        n->Curve = curve;
        n->UseCurve = !curve.Empty();
    }
}

void TweenHandle::DoSetDelay(float seconds) const {
    // Nest has already sized the sequence from the child's FullDuration(), so a nested tween's
    // timing stays fixed.
    if (detail::TweenNode* n = Node(); n && !n->Nested) {
        n->Delay = NonNegative(seconds);
    }
}

void TweenHandle::DoSetLoops(int count, LoopType type) const {
    if (detail::TweenNode* n = Node(); n && !n->Nested) {
        // Any negative count is stored as -1: -3 gives -1, 0 gives 1, 4 stays 4.
        n->Loops = count < 0 ? -1 : (count == 0 ? 1 : count);
        n->Loop = type;
    }
}

void TweenHandle::DoSetId(std::string id) const {
    if (detail::TweenNode* n = Node()) {
        n->Id = std::move(id);
    }
}

void TweenHandle::DoSetTarget(const void* target) const {
    if (detail::TweenNode* n = Node()) {
        n->Target = target;
    }
}

void TweenHandle::DoSetOwner(GameObject* owner) const {
    detail::TweenNode* n = Node();
    if (!n) {
        return;
    }
    n->OwnerPtr = owner;
    n->OwnerId = owner ? owner->InstanceId() : 0;
    n->OwnerIncarnation = owner ? owner->Incarnation() : 0;
    // A target already set is kept, so changing the owner later does not replace it. KillTarget
    // also compares OwnerPtr, so the new owner still matches.
    if (owner && !n->Target) {
        n->Target = owner;
    }
}

void TweenHandle::DoSetRelative(bool relative) const {
    if (detail::TweenNode* n = Node()) {
        n->Relative = relative;
    }
}

void TweenHandle::DoSetRealTime(bool realTime) const {
    if (detail::TweenNode* n = Node()) {
        // Both start clocks were stored at creation, so switching before the first advance still
        // measures from the right moment. Later, only the source of the added frame time changes.
        n->RealTime = realTime;
    }
}

void TweenHandle::DoSetAmbient(bool ambient) const {
    if (detail::TweenNode* n = Node()) {
        n->Ambient = ambient;
    }
}

void TweenHandle::DoOnComplete(TweenCallback callback) const {
    if (detail::TweenNode* n = Node()) {
        n->OnComplete = std::move(callback);
    }
}

void TweenHandle::DoOnUpdate(TweenCallback callback) const {
    if (detail::TweenNode* n = Node()) {
        n->OnUpdate = std::move(callback);
    }
}

void TweenHandle::DoOnKill(TweenCallback callback) const {
    if (detail::TweenNode* n = Node()) {
        // Replaces any earlier callback; they do not chain.
        n->OnKill = std::move(callback);
    }
}

void TweenHandle::DoPause() const {
    if (detail::TweenNode* n = Node(); n && !n->Nested) {
        n->Playing = false;
    }
}

void TweenHandle::DoPlay() const {
    detail::TweenNode* n = Node();
    // Leaving early when already playing matters: a repeated Play before the first advance would
    // otherwise reset the start clocks and lose time already counted.
    if (!n || n->Nested || n->Playing) {
        return;
    }
    n->Playing = true;
    if (!n->Advanced) {
        // Time spent paused before the first advance does not count.
        const TimeState& time = Engine::Get().Time();
        // Made at 10.0, paused and played at 12.5, a tween first advanced at 12.6 has played 0.1
        // seconds, not 2.6.
        n->StartClock = time.Time;
        n->StartRealClock = time.UnscaledTime;
    }
}

// [SECTION] Sequences

Sequence Sequence::Append(const TweenHandle& tween) const {
    TweenManager* m = Manager();
    if (detail::TweenNode* s = Node(); m && s) {
        // With Duration at 1.5, a 0.5 second tween starts at 1.5 and Nest extends the timeline to
        // 2.0. The chain continues even if Nest refuses.
        m->Nest(*s, tween.Ref(), s->Duration);
    }
    return *this;
}

Sequence Sequence::Join(const TweenHandle& tween) const {
    TweenManager* m = Manager();
    if (detail::TweenNode* s = Node(); m && s) {
        // After a 2 second and a 1 second Append, LastInsertAt is 2, so a joined 3 second tween
        // runs from 2 to 5.
        m->Nest(*s, tween.Ref(), s->LastInsertAt);
    }
    return *this;
}

Sequence Sequence::Insert(float atTime, const TweenHandle& tween) const {
    TweenManager* m = Manager();
    if (detail::TweenNode* s = Node(); m && s) {
        m->Nest(*s, tween.Ref(), double(atTime));
    }
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    TweenManager* m = Manager();
    if (detail::TweenNode* s = Node(); m && s && m->CanExtend(*s)) {
        // LastInsertAt stays put, so a Join after an interval starts with the previous item, not
        // after the gap.
        s->Duration += NonNegative(seconds);
    }
    return *this;
}

Sequence Sequence::AppendCallback(TweenCallback callback) const {
    TweenManager* m = Manager();
    if (detail::TweenNode* s = Node(); m && s) {
        // Callbacks move LastInsertAt too, so a following Join starts at the callback's time.
        m->AddCallback(*s, s->Duration, std::move(callback));
    }
    return *this;
}

Sequence Sequence::InsertCallback(float atTime, TweenCallback callback) const {
    TweenManager* m = Manager();
    if (detail::TweenNode* s = Node(); m && s) {
        // A time past the end lengthens the timeline: 3 on a 2 second sequence makes it 3 seconds
        // long.
        m->AddCallback(*s, double(atTime), std::move(callback));
    }
    return *this;
}

} // namespace engine
