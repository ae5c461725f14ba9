// Tween playback: where a tween is on its timeline, what it writes there, and which callbacks fire.
// Callbacks fire only while time runs forward; the backward half of a Yoyo cycle just writes values.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/GameObject.h"
#include "engine/tween/detail/TweenNode.h"

namespace engine::detail {
namespace {

void Render(TweenNode& node, double t);

bool Backward(const TweenNode& n, int64_t cycle) {
    return n.Loop == LoopType::Yoyo && (cycle % 2) != 0;
}

float Eased(const TweenNode& n, double q) {
    const float fq = float(q);
    if (n.UseCurve) {
        return n.Curve.Evaluate(fq * n.Curve.EndTime());
    }
    if (fq <= 0.0f) {
        return 0.0f;
    }
    if (fq >= 1.0f) {
        return 1.0f;
    }
    return Evaluate(n.EaseType, fq);
}

// [SECTION] Single tweens

struct Place {
    int64_t Cycle = 0;
    double Frac = 0.0; ///< 0..1 through the cycle, in play order
    bool Done = false;
};

Place Locate(const TweenNode& n, double t) {
    const double local = std::max(0.0, t - n.Delay);
    const double d = n.Duration;
    if (n.Loops >= 0 && Reached(local, d * double(n.Loops))) {
        return {n.Loops - 1, 1.0, true};
    }
    if (!(d > 0.0)) {
        return {0, 1.0, false}; // endless and instant: it rests at the end of its cycle
    }
    const double k = std::floor(local / d);
    return {int64_t(k), std::clamp((local - k * d) / d, 0.0, 1.0), false};
}

void ApplyValue(TweenNode& n, const Place& p) {
    if (n.Binding) {
        n.Binding->Apply(Eased(n, Backward(n, p.Cycle) ? 1.0 - p.Frac : p.Frac));
    }
}

void StartValue(TweenNode& n) {
    n.Started = true;
    if (n.Binding) {
        n.Binding->Start(n.Relative);
    }
}

void Finish(TweenNode& n, const Place& p) {
    n.Completed = p.Done;
    ApplyValue(n, p);
    if (!Usable(n)) {
        return;
    }
    Invoke(n.OnUpdate);
    if (p.Done && Usable(n)) {
        Invoke(n.OnComplete);
    }
}

void ForwardValue(TweenNode& n, double t) {
    if (n.Completed || !Usable(n)) {
        return;
    }
    if (!n.Started) {
        if (!Reached(t, n.Delay)) {
            return;
        }
        StartValue(n);
        if (!Usable(n)) {
            return;
        }
    }
    n.LastTime = t;
    Finish(n, Locate(n, t));
}

void RenderValue(TweenNode& n, double t) {
    if (n.Started && Usable(n)) {
        ApplyValue(n, Locate(n, t));
    }
}

// [SECTION] Sequences

struct SeqPlace {
    int64_t Cycle = 0;
    double U = 0.0; ///< time into the cycle, 0..Duration, in play order
    bool Done = false;
};

SeqPlace LocateSeq(const TweenNode& s, double t) {
    const double local = std::max(0.0, t - s.Delay);
    const double d = s.Duration;
    if (s.Loops >= 0 && Reached(local, d * double(s.Loops))) {
        return {s.Loops - 1, d, true};
    }
    if (!(d > 0.0)) {
        // Endless and instant: every advance that moves time on plays one more cycle.
        const bool moved = s.LastTime >= 0.0 && t > s.LastTime;
        return {moved ? s.Cycle + 1 : s.Cycle, 0.0, false};
    }
    const double k = std::floor(local / d);
    return {int64_t(k), std::clamp(local - k * d, 0.0, d), false};
}

// Items the position has not reached show their start, latest first; then the reached ones in order,
// so where items share a value the latest-starting reached one wins.
void RenderItems(TweenNode& s, double pos) {
    for (size_t i = s.Items.size(); i-- > 0;) {
        SequenceItem& item = s.Items[i];
        if (item.Child && !Reached(pos, item.At)) {
            Render(*item.Child, 0.0);
        }
    }
    for (SequenceItem& item : s.Items) {
        if (item.Child && Reached(pos, item.At)) {
            Render(*item.Child, std::max(0.0, pos - item.At));
        }
    }
}

void ResetChildren(TweenNode& s) {
    for (SequenceItem& item : s.Items) {
        if (TweenNode* c = item.Child) {
            c->Completed = false;
            c->LastTime = -1.0;
            if (c->Kind == NodeKind::Sequence) {
                c->Cycle = 0;
                c->CyclePos = -1.0;
                ResetChildren(*c);
            }
        }
    }
}

void PlayItemsForward(TweenNode& s, double from, double to) {
    for (SequenceItem& item : s.Items) {
        if (!Reached(to, item.At)) {
            break; // sorted: nothing later is reached either
        }
        if (item.Child) {
            Forward(*item.Child, std::max(0.0, to - item.At));
        } else if (!Reached(from, item.At)) {
            Invoke(item.Callback);
        }
        if (!Usable(s)) {
            return;
        }
    }
}

void PlayCycle(TweenNode& s, double to) {
    if (Backward(s, s.Cycle)) {
        RenderItems(s, s.Duration - to);
    } else {
        PlayItemsForward(s, s.CyclePos, to);
    }
    s.CyclePos = to;
}

void BeginCycle(TweenNode& s) {
    if (Backward(s, s.Cycle)) {
        RenderItems(s, s.Duration);
        s.CyclePos = 0.0;
    } else {
        RenderItems(s, 0.0);
        ResetChildren(s);
        s.CyclePos = -1.0;
    }
}

void StartSequence(TweenNode& s) {
    s.Started = true;
    s.Cycle = 0;
    s.CyclePos = -1.0;
}

void CompleteSequence(TweenNode& s, bool done) {
    if (!Usable(s)) {
        return;
    }
    Invoke(s.OnUpdate);
    if (done && Usable(s)) {
        s.Completed = true;
        Invoke(s.OnComplete);
    }
}

void ForwardSequence(TweenNode& s, double t) {
    if (s.Completed || !Usable(s)) {
        return;
    }
    if (!s.Started) {
        if (!Reached(t, s.Delay)) {
            return;
        }
        StartSequence(s);
    }
    SeqPlace to = LocateSeq(s, t);
    if (to.Cycle < s.Cycle || (to.Cycle == s.Cycle && to.U < s.CyclePos)) {
        to.Cycle = s.Cycle; // never step back through rounding
        to.U = std::max(to.U, s.CyclePos);
    }
    while (s.Cycle < to.Cycle) {
        PlayCycle(s, s.Duration);
        if (!Usable(s)) {
            return;
        }
        // A step longer than a cycle plays the current one out and the last one; those between are skipped.
        s.Cycle = std::max(s.Cycle + 1, to.Cycle - 1);
        BeginCycle(s);
        if (!Usable(s)) {
            return;
        }
    }
    PlayCycle(s, to.U);
    s.LastTime = t;
    CompleteSequence(s, to.Done);
}

void RenderSequence(TweenNode& s, double t) {
    if (!s.Started || !Usable(s)) {
        return;
    }
    const SeqPlace p = LocateSeq(s, t);
    RenderItems(s, Backward(s, p.Cycle) ? s.Duration - p.U : p.U);
}

void Render(TweenNode& node, double t) {
    if (node.Kind == NodeKind::Sequence) {
        RenderSequence(node, t);
    } else {
        RenderValue(node, t);
    }
}

} // namespace

bool OwnerAlive(const TweenNode& node) {
    if (node.OwnerId == 0) {
        return true;
    }
    const GameObject* go = GameObject::FindById(node.OwnerId);
    return go && !go->IsDestroyed() && go->Incarnation() == node.OwnerIncarnation;
}

bool Usable(TweenNode& node) {
    if (!node.Alive || node.Lost) {
        return false;
    }
    if (!OwnerAlive(node)) {
        node.Lost = true;
        return false;
    }
    return true;
}

void Forward(TweenNode& node, double t) {
    if (node.Kind == NodeKind::Sequence) {
        ForwardSequence(node, t);
    } else {
        ForwardValue(node, t);
    }
}

void ForceEnd(TweenNode& node) {
    if (node.Completed || !Usable(node)) {
        return;
    }
    const bool wasInUpdate = node.InUpdate;
    node.InUpdate = true;
    if (node.Loops >= 0) {
        Forward(node, node.FullDuration());
    } else if (node.Kind == NodeKind::Value) {
        if (!node.Started) {
            StartValue(node);
        }
        if (Usable(node)) {
            Place p = Locate(node, std::max(node.LastTime, node.Delay));
            p.Frac = 1.0;
            p.Done = true;
            Finish(node, p);
        }
    } else {
        if (!node.Started) {
            StartSequence(node);
        }
        PlayCycle(node, node.Duration);
        CompleteSequence(node, true);
    }
    node.InUpdate = wasInUpdate;
}

double NextMark(const TweenNode& n) {
    constexpr double kNone = std::numeric_limits<double>::infinity();
    if (n.OnUpdate || n.Completed) {
        return n.Completed ? kNone : -1.0;
    }
    if (!n.Started) {
        return n.Delay;
    }
    const double d = n.Duration;
    const double end = n.Loops >= 0 ? n.FullDuration() : kNone;
    if (n.Kind == NodeKind::Value) {
        // Between its start and its end a value tween only writes what its time gives.
        return end;
    }
    if (!(d > 0.0)) {
        return n.Loops < 0 ? -1.0 : end; // endless and instant: a cycle each advance
    }
    // A sequence: the end of the cycle under way, and in a forward cycle the next item reached
    // and the moments of the items playing.
    const double cycleStart = n.Delay + double(n.Cycle) * d;
    double mark = std::min(end, cycleStart + d);
    if (!Backward(n, n.Cycle)) {
        for (const SequenceItem& item : n.Items) {
            if (!Reached(n.CyclePos, item.At)) {
                mark = std::min(mark, cycleStart + item.At);
                break; // sorted: later items come after this one
            }
            if (item.Child != nullptr) {
                const double child = NextMark(*item.Child);
                if (child < 0.0) {
                    return -1.0;
                }
                mark = std::min(mark, cycleStart + item.At + child);
            }
        }
    }
    return mark;
}

void Invoke(TweenCallback& slot) {
    if (!slot) {
        return;
    }
    // Held aside while it runs, so a callback that replaces its own slot does not destroy itself.
    TweenCallback running = std::move(slot);
    slot = nullptr;
    running();
    if (!slot) {
        slot = std::move(running);
    }
}

} // namespace engine::detail
