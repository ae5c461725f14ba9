// The frame loop: start pass, fixed steps, Update, routines, animation, LateUpdate, render, end of frame.
#include "engine/loop/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace engine {
namespace {
Engine* g_Engine = nullptr;

// A frame's deltas from the real time it took, as Step and PassQuietFrames both take them.
void SetFrameDeltas(TimeState& t, float realDelta) {
    t.UnscaledDeltaTime = std::clamp(realDelta, 0.0f, t.MaximumDeltaTime);
    t.DeltaTime = t.UnscaledDeltaTime * t.TimeScale;
}

// Takes the fixed steps the accumulator holds, calling `onStep` inside each, and moves the fixed
// clock. A tiny tolerance keeps 0.02 s frames at exactly one step despite float rounding.
template <typename OnStep> void TakeFixedSteps(TimeState& t, double& accumulator, OnStep&& onStep) {
    const double step = double(t.FixedDeltaTime);
    while (accumulator + 1e-7 >= step) {
        accumulator -= step;
        onStep();
        t.FixedTime += step;
        ++t.FixedSteps;
    }
    if (accumulator < 0.0) {
        accumulator = 0.0;
    }
}
} // namespace

Engine::Engine() {
    TILEWISE_ASSERT(g_Engine == nullptr, "only one engine at a time");
    g_Engine = this;
    Input::Reset();
    m_Persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    m_Persistent->GoLive();
    m_Active = std::make_unique<Scene>("Untitled");
    m_Active->GoLive();
    // Every frame run in full, for comparing a run that passes frames with one that steps them all.
    const char* step = std::getenv("TILEWISE_STEP_FRAMES");
    m_FramesPass = !(step != nullptr && std::strcmp(step, "1") == 0);
}

Engine::~Engine() {
    for (auto& s : m_Systems) {
        s->OnSceneUnloading(*m_Active);
        s->OnSceneUnloading(*m_Persistent);
    }
    m_PendingScene.reset();
    m_Active.reset();
    m_Persistent.reset();
    // Systems may hold scenes of their own (a load in progress); those go while all systems live.
    for (size_t i = 0; i < m_Systems.size(); ++i) {
        m_Systems[i]->OnEngineShutdown();
    }
    m_Routines.StopAll();
    // Systems last: scene teardown may still talk to them.
    while (!m_Systems.empty()) {
        // Unlisted before it goes, so whatever its teardown reaches finds no dangling system.
        EngineSystem* last = m_Systems.back().get();
        for (auto it = m_SystemIndex.begin(); it != m_SystemIndex.end(); ++it) {
            if (it->second == last) {
                m_SystemIndex.erase(it);
                break;
            }
        }
        m_Systems.pop_back();
    }
    m_SystemIndex.clear();
    g_Engine = nullptr;
}

Engine& Engine::Get() {
    TILEWISE_ASSERT(g_Engine != nullptr, "no engine is running");
    return *g_Engine;
}

Engine* Engine::TryGet() {
    return g_Engine;
}

void Engine::TearDown(std::unique_ptr<Scene>& scene) {
    if (!scene) {
        return;
    }
    for (auto& s : m_Systems) {
        s->OnSceneUnloading(*scene);
    }
    scene.reset();
}

void Engine::SetActiveScene(std::unique_ptr<Scene> scene) {
    TILEWISE_ASSERT(scene != nullptr, "the active scene must not be null");
    TearDown(m_Active);
    m_Active = std::move(scene);
    m_Active->GoLive();
}

void Engine::SwitchSceneAtEndOfFrame(std::unique_ptr<Scene> scene) {
    m_PendingScene = std::move(scene);
}

void Engine::MarkPersistent(GameObject* object) {
    if (!object) {
        return;
    }
    Transform* root = &object->GetTransform();
    while (root->Parent()) {
        root = root->Parent();
    }
    Scene& from = root->Object().GetScene();
    from.MoveRootTo(&root->Object(), *m_Persistent);
}

template <class F> void Engine::ForEachBehaviour(uint8_t callback, F&& f) {
    for (Scene* scene : {m_Persistent.get(), m_Active.get()}) {
        const auto& list = scene->Behaviours();
        for (size_t i = 0; i < list.size(); ++i) {
            Behaviour* b = list[i];
            // One that keeps the callback's default is skipped before the walk up its parents.
            if (b && b->m_Started && (b->m_Defaults & callback) == 0 && b->IsActiveAndEnabled()) {
                f(*b);
            }
        }
    }
}

void Engine::RunStarts(Scene& scene) {
    const auto& list = scene.Behaviours();
    for (size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (b && !b->m_Started && b->m_Awoken && b->IsActiveAndEnabled()) {
            b->m_Started = true;
            b->Start();
        }
    }
}

void Engine::Step(float realDelta) {
    TimeState& t = m_Time;
    SetFrameDeltas(t, realDelta);
    t.Time += double(t.DeltaTime);
    t.UnscaledTime += double(t.UnscaledDeltaTime);
    m_Routines.SetClocks(t.Time, t.UnscaledTime);
    Input::BeginFrame();

    RunStarts(*m_Persistent);
    RunStarts(*m_Active);

    m_FixedAccumulator += double(t.DeltaTime);
    TakeFixedSteps(t, m_FixedAccumulator, [this, &t] {
        t.InFixedStep = true;
        ForEachBehaviour(Behaviour::kDefaultFixedUpdate, [](Behaviour& b) { b.FixedUpdate(); });
        for (size_t i = 0; i < m_Systems.size(); ++i) {
            m_Systems[i]->FixedStep(t.FixedDeltaTime);
        }
        t.InFixedStep = false;
    });

    for (size_t i = 0; i < m_Systems.size(); ++i) {
        m_Systems[i]->BeforeUpdate();
    }
    ForEachBehaviour(Behaviour::kDefaultUpdate, [](Behaviour& b) { b.Update(); });
    m_Routines.ResumeFrame();
    for (size_t i = 0; i < m_Systems.size(); ++i) {
        m_Systems[i]->Animate();
    }
    ForEachBehaviour(Behaviour::kDefaultLateUpdate, [](Behaviour& b) { b.LateUpdate(); });
    if (m_RenderingEnabled) {
        for (size_t i = 0; i < m_Systems.size(); ++i) {
            m_Systems[i]->Render();
        }
    }
    m_Routines.ResumeEndOfFrame();

    m_Persistent->FlushDestroyed();
    m_Active->FlushDestroyed();
    ++t.FrameCount;
    if (m_PendingScene) {
        SetActiveScene(std::move(m_PendingScene));
    }
}

// [SECTION] Passing quiet frames

namespace {
/// How close to a horizon a passed frame's clock may come. Waits and tweens count a mark reached
/// 1e-5 s early (float frame times summed in double fall short of exact marks); this keeps clear of
/// that by a wide margin, and of the small drift between the engine's clock and a tween's own sum.
constexpr double kHorizonMargin = 1e-4;
} // namespace

QuietHorizon Engine::Horizon() const {
    QuietHorizon h;
    if (!m_FramesPass || m_RenderingEnabled || m_PendingScene || m_QuitRequested || m_Paused) {
        h.Block();
        return h;
    }
    if (!Input::IsIdle()) {
        // Only a pointer held where it was, and only with someone to play the frames of the hold.
        if (m_HeldFollower == nullptr || !Input::IsHeldStill()) {
            h.Block();
            return h;
        }
        m_HeldFollower->QuietWhileHeld(h);
    }
    m_Routines.QuietUntil(h);
    for (size_t i = 0; i < m_Systems.size() && !h.Blocked; ++i) {
        m_Systems[i]->QuietUntil(h);
    }
    for (Scene* scene : {m_Persistent.get(), m_Active.get()}) {
        for (Behaviour* b : scene->Behaviours()) {
            if (h.Blocked) {
                return h;
            }
            // A started one without an answer of its own has nothing to say.
            if (b && b->m_Awoken && (!b->m_Started || b->CallsQuietUntil()) && b->IsActiveAndEnabled()) {
                if (!b->m_Started) {
                    h.Block(); // its Start runs in the next frame
                } else {
                    b->QuietUntil(h);
                }
            }
        }
    }
    return h;
}

int64_t Engine::PassQuietFrames(float realDelta, int64_t limit) {
    if (limit <= 0) {
        return 0;
    }
    const QuietHorizon h = Horizon();
    if (h.Blocked) {
        return 0;
    }
    // The clocks move exactly as Step moves them, frame by frame, so a later frame run in full sees
    // the same values whether the frames before it ran or passed.
    TimeState t = m_Time;
    double fixed = m_FixedAccumulator;
    int64_t frames = 0;
    SetFrameDeltas(t, realDelta);
    limit = std::min(limit, h.Frames);
    while (frames < limit) {
        const double time = t.Time + double(t.DeltaTime);
        const double unscaled = t.UnscaledTime + double(t.UnscaledDeltaTime);
        if (time + kHorizonMargin >= h.GameTime || unscaled + kHorizonMargin >= h.RealTime) {
            break;
        }
        t.Time = time;
        t.UnscaledTime = unscaled;
        fixed += double(t.DeltaTime);
        TakeFixedSteps(t, fixed, [] {});
        ++t.FrameCount;
        ++frames;
    }
    if (frames == 0) {
        return 0;
    }
    m_Time = t;
    m_FixedAccumulator = fixed;
    m_Routines.SetClocks(t.Time, t.UnscaledTime);
    // The edges of the last frame run (a release, say) are over, as a frame's start ends them.
    Input::BeginFrame();
    // The hold's work comes in Update, before the systems' in the same frame.
    if (m_HeldFollower != nullptr && !Input::IsIdle()) {
        m_HeldFollower->PassHeldFrames(frames, t.DeltaTime);
    }
    for (size_t i = 0; i < m_Systems.size(); ++i) {
        m_Systems[i]->PassFrames(frames, t.DeltaTime, t.UnscaledDeltaTime);
    }
    return frames;
}

std::vector<Behaviour*> Engine::AwakeActiveBehaviours() const {
    // Copied first: a callback may create or destroy behaviours.
    std::vector<Behaviour*> targets;
    for (Scene* scene : {m_Persistent.get(), m_Active.get()}) {
        for (Behaviour* b : scene->Behaviours()) {
            if (b && b->m_Awoken && b->IsActiveAndEnabled()) {
                targets.push_back(b);
            }
        }
    }
    return targets;
}

void Engine::NotifyPause(bool paused) {
    if (m_Paused == paused) {
        return;
    }
    m_Paused = paused;
    for (Behaviour* b : AwakeActiveBehaviours()) {
        b->OnApplicationPause(paused);
    }
}

void Engine::NotifyFocus(bool focused) {
    if (m_Focused == focused) {
        return;
    }
    m_Focused = focused;
    for (Behaviour* b : AwakeActiveBehaviours()) {
        b->OnApplicationFocus(focused);
    }
}

void Engine::NotifyQuit() {
    for (Behaviour* b : AwakeActiveBehaviours()) {
        b->OnApplicationQuit();
    }
    m_QuitRequested = true;
}

bool Engine::IsBusy() const {
    // A routine waiting for seconds to pass is not: SecondsToNextWake says when to step for it.
    if (m_Routines.WaitsOnFrames()) {
        return true;
    }
    for (const auto& probe : m_BusyProbes) {
        if (probe()) {
            return true;
        }
    }
    return false;
}

double Engine::SecondsToNextWake() const {
    return m_Routines.SecondsToNextDue(m_Time.TimeScale);
}

// [SECTION] Time accessors

namespace Time {
float DeltaTime() {
    return Engine::Get().Time().InFixedStep ? Engine::Get().Time().FixedDeltaTime : Engine::Get().Time().DeltaTime;
}
float UnscaledDeltaTime() {
    return Engine::Get().Time().UnscaledDeltaTime;
}
float FixedDeltaTime() {
    return Engine::Get().Time().FixedDeltaTime;
}
float TimeScale() {
    return Engine::Get().Time().TimeScale;
}
void SetTimeScale(float scale) {
    Engine::Get().Time().TimeScale = std::max(0.0f, scale);
}
double TimeSinceStart() {
    return Engine::Get().Time().Time;
}
double UnscaledTime() {
    return Engine::Get().Time().UnscaledTime;
}
int64_t FrameCount() {
    return Engine::Get().Time().FrameCount;
}
int64_t FixedSteps() {
    return Engine::Get().Time().FixedSteps;
}
int TargetFrameRate() {
    return Engine::Get().Time().TargetFrameRate;
}
void SetTargetFrameRate(int fps) {
    Engine::Get().Time().TargetFrameRate = fps;
}
} // namespace Time

} // namespace engine
