// The tween system: node slots, the per-frame pass, kills and sequence building.
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/detail/TweenNode.h"

namespace engine {
namespace {

using detail::TweenNode;

std::atomic<uint64_t> g_NextSerial{1};

double NonNegative(float seconds) {
    return std::isfinite(seconds) && seconds > 0.0f ? double(seconds) : 0.0;
}

bool Live(const TweenNode& n) {
    return n.Alive && !n.Lost && detail::OwnerAlive(n);
}

void MarkDead(TweenNode& n) {
    n.Alive = false;
    for (detail::SequenceItem& item : n.Items) {
        if (item.Child) {
            MarkDead(*item.Child);
        }
    }
}

} // namespace

// [SECTION] Life of the system

TweenManager::TweenManager() {
    Engine::Get().SetBusyProbe([this] { return AnyPlaying(); });
}

TweenManager::~TweenManager() {
    // Captures of callbacks die here and may still talk to the tweens: keep the members whole.
    m_Active.clear();
    m_FreeSlots.clear();
    auto slots = std::move(m_Slots);
    m_Slots.clear();
    slots.clear();
    m_Active.clear();
}

TweenNode& TweenManager::NewNode() {
    uint32_t slot;
    if (!m_FreeSlots.empty()) {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    } else {
        slot = uint32_t(m_Slots.size());
        m_Slots.push_back(std::make_unique<TweenNode>());
        // Room for every slot to come back, so retiring tweens never allocates.
        m_FreeSlots.reserve(m_Slots.size());
    }
    TweenNode& n = *m_Slots[slot];
    n.Slot = slot;
    n.Serial = g_NextSerial.fetch_add(1);
    n.Alive = true;
    n.EaseType = DefaultEase;
    const TimeState& time = Engine::Get().Time();
    n.StartClock = time.Time;
    n.StartRealClock = time.UnscaledTime;
    m_Active.push_back(&n);
    return n;
}

TweenRef TweenManager::RefOf(const TweenNode& node) const {
    return {node.Slot, node.Serial};
}

TweenNode* TweenManager::Find(TweenRef ref) const {
    if (ref.Serial == 0 || ref.Slot >= m_Slots.size()) {
        return nullptr;
    }
    TweenNode* n = m_Slots[ref.Slot].get();
    return n->Serial == ref.Serial ? n : nullptr;
}

void TweenManager::Release(TweenNode& node) {
    for (detail::SequenceItem& item : node.Items) {
        if (item.Child && item.Child->Serial != 0) {
            Release(*item.Child);
        }
    }
    const uint32_t slot = node.Slot;
    node = TweenNode{}; // drops the callbacks and what they captured
    node.Slot = slot;
    m_FreeSlots.push_back(slot);
}

void TweenManager::Compact() {
    size_t kept = 0;
    for (TweenNode* n : m_Active) {
        if (n->Nested) {
            continue; // its sequence keeps it
        }
        if (!n->Alive) {
            m_Retired.push_back(n);
            continue;
        }
        m_Active[kept++] = n;
    }
    m_Active.resize(kept);
    // Released only now: dropping a callback runs the destructors of what it captured, and those
    // may make new tweens.
    for (size_t i = 0; i < m_Retired.size(); ++i) {
        Release(*m_Retired[i]);
    }
    m_Retired.clear();
}

// [SECTION] Creation

Tween TweenManager::Create(std::unique_ptr<TweenBinding> binding, float duration, GameObject* owner,
                           const void* target) {
    TweenNode& n = NewNode();
    n.Kind = detail::NodeKind::Value;
    n.Binding = std::move(binding);
    n.Duration = NonNegative(duration);
    if (owner) {
        n.OwnerId = owner->InstanceId();
        n.OwnerIncarnation = owner->Incarnation();
        n.OwnerPtr = owner;
    }
    n.Target = target ? target : owner;
    return Tween(RefOf(n));
}

Sequence TweenManager::CreateSequence() {
    TweenNode& n = NewNode();
    n.Kind = detail::NodeKind::Sequence;
    return Sequence(RefOf(n));
}

bool TweenManager::CanExtend(const TweenNode& s) const {
    if (!s.Alive || s.Kind != detail::NodeKind::Sequence) {
        return false;
    }
    if (s.Started || s.Advanced) {
        Log::Error("Tween sequence: items can only be added before the sequence first advances; ignored");
        return false;
    }
    return true;
}

bool TweenManager::Nest(TweenNode& s, TweenRef ref, double at) {
    if (!CanExtend(s)) {
        return false;
    }
    TweenNode* c = Find(ref);
    if (!c || !c->Alive || c == &s) {
        return false;
    }
    if (c->Nested || c->Started || c->Advanced) {
        Log::Error("Tween sequence: a tween already running or in a sequence cannot be added; ignored");
        return false;
    }
    if (c->Loops < 0) {
        Log::Error("Tween sequence: an endless tween cannot be nested; it plays once");
        c->Loops = 1;
    }
    c->Nested = true;
    c->Parent = &s;
    c->Playing = true;
    at = std::isfinite(at) ? std::max(0.0, at) : 0.0;
    auto pos = std::upper_bound(s.Items.begin(), s.Items.end(), at,
                                [](double t, const detail::SequenceItem& item) { return t < item.At; });
    s.Items.insert(pos, detail::SequenceItem{at, c, {}});
    s.Duration = std::max(s.Duration, at + c->FullDuration());
    s.LastInsertAt = at;
    return true;
}

void TweenManager::AddCallback(TweenNode& s, double at, TweenCallback callback) {
    if (!CanExtend(s)) {
        return;
    }
    at = std::isfinite(at) ? std::max(0.0, at) : 0.0;
    auto pos = std::upper_bound(s.Items.begin(), s.Items.end(), at,
                                [](double t, const detail::SequenceItem& item) { return t < item.At; });
    s.Items.insert(pos, detail::SequenceItem{at, nullptr, std::move(callback)});
    s.Duration = std::max(s.Duration, at);
    s.LastInsertAt = at;
}

// [SECTION] Frame pass

void TweenManager::Animate() {
    TILEWISE_ASSERT(!m_Updating, "tweens cannot be cleared while they update");
    const TimeState& time = Engine::Get().Time();
    m_Updating = true;
    // By index: callbacks append new tweens, which then get their first (start) pass right away.
    for (size_t i = 0; i < m_Active.size(); ++i) {
        TweenNode& n = *m_Active[i];
        if (!n.Alive || n.Nested || !n.Playing) {
            continue;
        }
        if (!n.Advanced) {
            // The first advance counts from the clock at creation: zero for a tween made earlier
            // in this frame, the whole frame for one made after the last pass.
            n.Advanced = true;
            const double now = n.RealTime ? time.UnscaledTime : time.Time;
            n.Elapsed = std::max(0.0, now - (n.RealTime ? n.StartRealClock : n.StartClock));
        } else {
            n.Elapsed += double(n.RealTime ? time.UnscaledDeltaTime : time.DeltaTime);
        }
        Step(n);
    }
    m_Updating = false;
    Compact();
}

void TweenManager::QuietUntil(QuietHorizon& horizon) const {
    const TimeState& time = Engine::Get().Time();
    for (const TweenNode* n : m_Active) {
        if (!n->Alive || n->Nested || !n->Playing) {
            continue;
        }
        if (!n->Advanced || n->Lost || n->CompleteRequested || !detail::OwnerAlive(*n)) {
            horizon.Block(); // its next advance takes its clock, or retires it
            return;
        }
        const double mark = detail::NextMark(*n);
        if (mark < 0.0) {
            horizon.Block();
            return;
        }
        // A mark counts as reached TweenTimeEpsilon early (detail::Reached).
        const double ahead = mark - n->Elapsed - detail::TweenTimeEpsilon;
        if (n->RealTime) {
            horizon.AtRealTime(time.UnscaledTime + ahead);
        } else {
            horizon.AtGameTime(time.Time + ahead);
        }
    }
}

void TweenManager::PassFrames(int64_t frames, float delta, float unscaledDelta) {
    TILEWISE_ASSERT(!m_Updating, "frames cannot pass while tweens update");
    m_Updating = true;
    for (size_t i = 0; i < m_Active.size(); ++i) {
        TweenNode& n = *m_Active[i];
        if (!n.Alive || n.Nested || !n.Playing || !n.Advanced) {
            continue;
        }
        // The same sum Animate makes, one frame time at a time: the rounding is part of the result.
        const double step = double(n.RealTime ? unscaledDelta : delta);
        for (int64_t f = 0; f < frames; ++f) {
            n.Elapsed += step;
        }
        // No moment lies in the frames passed (QuietUntil), so this only writes values.
        n.InUpdate = true;
        detail::Forward(n, n.Elapsed);
        n.InUpdate = false;
    }
    m_Updating = false;
}

void TweenManager::Step(TweenNode& n) {
    n.InUpdate = true;
    detail::Forward(n, n.Elapsed);
    if (n.CompleteRequested && !n.Completed && detail::Usable(n)) {
        detail::ForceEnd(n);
    }
    n.InUpdate = false;
    Retire(n);
}

void TweenManager::Retire(TweenNode& n) {
    if (!n.Alive) {
        return;
    }
    if (n.Lost) {
        MarkDead(n); // quietly: its object is gone, so are the callbacks' reasons to run
    } else if (n.Completed) {
        MarkDead(n);
        detail::Invoke(n.OnKill);
    }
}

// [SECTION] Control

void TweenManager::KillNode(TweenNode& n, bool complete) {
    if (!n.Alive || n.Nested) {
        return;
    }
    if (complete && detail::Usable(n)) {
        if (n.InUpdate) {
            n.CompleteRequested = true; // the running advance finishes it
            return;
        }
        detail::ForceEnd(n);
        Retire(n);
    }
    if (!n.Alive) {
        return;
    }
    const bool quiet = n.Lost || !detail::OwnerAlive(n);
    MarkDead(n);
    if (!quiet) {
        detail::Invoke(n.OnKill);
    }
}

template <class Match> int TweenManager::KillMatching(Match match, bool complete) {
    int count = 0;
    // Only the tweens that exist now: completion callbacks may start new ones.
    const size_t end = m_Active.size();
    for (size_t i = 0; i < end; ++i) {
        TweenNode& n = *m_Active[i];
        if (n.Alive && !n.Nested && match(n)) {
            KillNode(n, complete);
            ++count;
        }
    }
    return count;
}

int TweenManager::KillById(std::string_view id, bool complete) {
    return KillMatching([id](const TweenNode& n) { return n.Id == id; }, complete);
}

int TweenManager::KillTarget(const void* target, bool complete) {
    if (!target) {
        return 0;
    }
    return KillMatching([target](const TweenNode& n) { return n.Target == target || n.OwnerPtr == target; }, complete);
}

int TweenManager::KillAll(bool complete) {
    return KillMatching([](const TweenNode&) { return true; }, complete);
}

bool TweenManager::IsTweeningId(std::string_view id) const {
    return std::any_of(m_Active.begin(), m_Active.end(),
                       [id](const TweenNode* n) { return !n->Nested && Live(*n) && n->Id == id; });
}

bool TweenManager::IsTweeningTarget(const void* target) const {
    if (!target) {
        return false;
    }
    return std::any_of(m_Active.begin(), m_Active.end(), [target](const TweenNode* n) {
        return !n->Nested && Live(*n) && (n->Target == target || n->OwnerPtr == target);
    });
}

int TweenManager::ActiveCount() const {
    return int(
        std::count_if(m_Active.begin(), m_Active.end(), [](const TweenNode* n) { return !n->Nested && Live(*n); }));
}

bool TweenManager::AnyPlaying() const {
    return std::any_of(m_Active.begin(), m_Active.end(),
                       [](const TweenNode* n) { return !n->Nested && n->Playing && !n->Ambient && Live(*n); });
}

} // namespace engine
