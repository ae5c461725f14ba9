// Runs the particle systems on the frame's clock, carries out their stop actions, and turns live
// particles into camera-facing quads in screen pixels.
#include "engine/particles/ParticleSystemManager.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/Engine.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleTextures.h"
#include "engine/particles/detail/ParticleRandom.h"
#include "engine/platform/Random.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderView.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteGeometry.h"
#include "engine/scene/GameObject.h"

namespace engine {

ParticleSystemManager::ParticleSystemManager() {
    if (Engine* e = Engine::TryGet()) {
        // Both live in the engine that owns this system. The render system is made first if need
        // be, so it is torn down after this one and the source can be removed safely.
        e->SetBusyProbe([this] { return HasLiveParticles(); });
        m_DrawSourceId = e->System<RenderSystem>().AddDrawSource(
            [this](DrawList& list, const RenderView& view) { Draw(list, view); });
    }
}

ParticleSystemManager::~ParticleSystemManager() {
    for (ParticleSystem* s : m_Systems) {
        // Systems outliving their engine (detached scenes) may join the next one.
        s->m_Registered = false;
    }
    if (Engine* e = Engine::TryGet()) {
        if (auto* render = e->FindSystem<RenderSystem>()) {
            render->RemoveDrawSource(m_DrawSourceId);
        }
    }
}

uint64_t ParticleSystemManager::NextAutoSeed() {
    static uint64_t s_Detached = 0;
    uint64_t count = 0;
    if (Engine* e = Engine::TryGet()) {
        count = ++e->System<ParticleSystemManager>().m_Plays;
    } else {
        count = ++s_Detached;
    }
    return detail::MixSeed(Random::CurrentSeed() ^ detail::MixSeed(count));
}

void ParticleSystemManager::Add(ParticleSystem* system) {
    if (system && std::find(m_Systems.begin(), m_Systems.end(), system) == m_Systems.end()) {
        m_Systems.push_back(system);
    }
}

void ParticleSystemManager::Remove(ParticleSystem* system) {
    std::erase(m_Systems, system);
    std::erase(m_Stopped, system);
}

// [SECTION] Simulation

void ParticleSystemManager::Animate() {
    Engine* e = Engine::TryGet();
    if (!e) {
        return;
    }
    const TimeState& time = e->Time();
    // Nobody sees where the particles of an unwatched engine are: they only age.
    const bool motion = !e->Unwatched();
    m_Stopped.clear();
    // Index loop: nothing here adds systems, but stop actions below may, so they wait their turn.
    for (size_t i = 0; i < m_Systems.size(); ++i) {
        ParticleSystem* s = m_Systems[i];
        if (!HasWork(*s)) {
            continue;
        }
        s->Simulate(s->Main.UnscaledTime ? time.UnscaledDeltaTime : time.DeltaTime, s->ToWorld(), motion);
        HandOnIfStopped(*s);
    }
    RunStopActions();
}

bool ParticleSystemManager::HasWork(const ParticleSystem& s) {
    return (s.IsAlive() || s.m_StopPending) && s.IsSimulated();
}

void ParticleSystemManager::HandOnIfStopped(ParticleSystem& s) {
    if (s.m_StopPending && !s.IsAlive()) {
        s.m_StopPending = false;
        if (s.Main.OnStop != StopAction::None) {
            m_Stopped.push_back(&s);
        }
    }
}

void ParticleSystemManager::RunStopActions() {
    // Deactivating runs other behaviours' OnDisable, which may make or destroy systems: work on a
    // copy of the list and check each entry is still registered and still running.
    for (size_t i = 0; i < m_Stopped.size(); ++i) {
        ParticleSystem* s = m_Stopped[i];
        if (std::find(m_Systems.begin(), m_Systems.end(), s) == m_Systems.end() || !s->IsSimulated()) {
            continue;
        }
        GameObject& obj = s->Object();
        if (s->Main.OnStop == StopAction::Disable) {
            obj.SetActive(false);
        } else if (s->Main.OnStop == StopAction::Recycle) {
            ObjectPool::Get().Recycle(&obj);
        }
    }
    m_Stopped.clear();
}

namespace {
/// Whether frames pass a system by: an unwatched engine's ambient effect at play.
bool StandsStill(const ParticleSystem& s, bool unwatched) {
    return unwatched && s.IsAmbient() && s.IsPlaying();
}
} // namespace

void ParticleSystemManager::QuietUntil(QuietHorizon& horizon) const {
    const Engine* e = Engine::TryGet();
    const bool unwatched = e != nullptr && e->Unwatched();
    const double gameNow = e != nullptr ? e->Time().Time : 0.0;
    const double realNow = e != nullptr ? e->Time().UnscaledTime : 0.0;
    for (const ParticleSystem* s : m_Systems) {
        if (!HasWork(*s)) {
            continue;
        }
        if (s->m_StopPending && !s->IsAlive() && s->Main.OnStop != StopAction::None) {
            horizon.Block(); // its stop action runs in the next frame
            return;
        }
        if (!s->IsAlive() || StandsStill(*s, unwatched)) {
            continue;
        }
        if (!unwatched) {
            horizon.Block();
            return;
        }
        if (s->Main.OnStop == StopAction::None) {
            continue; // its end changes nothing but the picture
        }
        // It ends once it stops emitting and its last particle dies: not before either.
        double end = 0.0;
        if (s->m_Playing) {
            if (s->Main.Looping) {
                continue;
            }
            const double left = double(s->m_DelayLeft) + double(s->Main.Duration) - double(s->m_Clock);
            end = std::isfinite(left) ? std::max(0.0, left) : 0.0;
        }
        for (const Particle& p : s->m_Particles) {
            end = std::max(end, double(p.Lifetime) - double(p.Age));
        }
        // Ages are float sums: a frame's worth of rounding early is plenty.
        end -= 0.005;
        if (s->Main.UnscaledTime) {
            horizon.AtRealTime(realNow + end);
        } else {
            horizon.AtGameTime(gameNow + end);
        }
    }
}

void ParticleSystemManager::PassFrames(int64_t frames, float delta, float unscaledDelta) {
    const Engine* e = Engine::TryGet();
    if (e == nullptr || !e->Unwatched()) {
        return; // nothing was alive (QuietUntil)
    }
    // Systems are simulated apart from one another, so each passes all its frames in turn; one
    // that emits no more ages a particle at a time.
    m_Passing.clear();
    for (ParticleSystem* s : m_Systems) {
        if (s->IsAlive() && s->IsSimulated() && !StandsStill(*s, true)) {
            m_Passing.push_back(s);
        }
    }
    for (ParticleSystem* s : m_Passing) {
        s->AgeFrames(frames, s->Main.UnscaledTime ? unscaledDelta : delta);
    }
    // None ends within the frames passed (QuietUntil); one that did is handed on as Animate would.
    for (ParticleSystem* s : m_Passing) {
        HandOnIfStopped(*s);
    }
    RunStopActions();
}

bool ParticleSystemManager::HasLiveParticles() const {
    return std::any_of(m_Systems.begin(), m_Systems.end(),
                       [](const ParticleSystem* s) { return s->IsAlive() && s->IsSimulated() && !s->IsAmbient(); });
}

// [SECTION] Drawing

void ParticleSystemManager::Draw(DrawList& list, const RenderView& view) {
    if (!view.Cam) {
        return;
    }
    for (size_t i = 0; i < m_Systems.size(); ++i) {
        const ParticleSystem* s = m_Systems[i];
        if (s->Renderer.Enabled && !s->m_Particles.empty() && s->IsSimulated()) {
            AppendMesh(list, view, *s);
        }
    }
}

void ParticleSystemManager::AppendMesh(DrawList& list, const RenderView& view, const ParticleSystem& s) {
    const SpritePtr& sprite = s.Renderer.Sprite ? s.Renderer.Sprite : ParticleTextures::SoftCircleSprite();
    if (!sprite || !(sprite->PixelRect.w > 0.0f)) {
        return;
    }
    // A one-unit-wide quad keeping the sprite's proportions; each particle scales it to its size.
    SpriteQuad quad;
    if (!BuildSpriteQuad(*sprite, {1.0f, sprite->PixelRect.h / sprite->PixelRect.w}, false, false, quad)) {
        return;
    }
    float reach = 0.0f;
    for (const Vec3& c : quad.Corners) {
        reach = std::max(reach, c.XY().Length());
    }
    const bool local = s.Main.Space == SimulationSpace::Local;
    const Mat4 toWorld = s.ToWorld();
    const float scale = local ? s.ScaleOf(toWorld) : 1.0f;
    const float ppuX = view.World.w > 0.0f ? float(view.Width) / view.World.w : 1.0f;
    const float ppuY = view.World.h > 0.0f ? float(view.Height) / view.World.h : 1.0f;
    const float width = float(view.Width);
    const float height = float(view.Height);

    m_Vertices.clear();
    m_Indices.clear();
    for (const Particle& p : s.m_Particles) {
        const float t = p.Progress();
        const float size = p.StartSize * s.SizeOverLifetime.Evaluate(t) * scale;
        const Color colour = p.StartColor * s.ColorOverLifetime.Evaluate(t);
        // Not `<= 0`: NaN sizes and alphas are skipped too.
        if (!(size > 0.0f) || !(colour.a > 0.0f) || !std::isfinite(size)) {
            continue;
        }
        const Vec3 world = local ? toWorld.TransformPoint(p.Position) : p.Position;
        const Vec2 centre = view.WorldToScreen(world);
        const float r = size * reach * std::max(ppuX, ppuY);
        if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || centre.x + r < 0.0f || centre.x - r > width ||
            centre.y + r < 0.0f || centre.y - r > height) {
            continue;
        }
        const float angle = p.Rotation * Deg2Rad;
        const float cs = std::cos(angle);
        const float sn = std::sin(angle);
        const auto base = uint32_t(m_Vertices.size());
        for (int k = 0; k < 4; ++k) {
            const float x = quad.Corners[k].x * size;
            const float y = quad.Corners[k].y * size;
            const Vec2 offset{(x * cs - y * sn) * ppuX, (x * sn + y * cs) * ppuY};
            m_Vertices.push_back({centre + offset, quad.Uvs[k], colour});
        }
        for (uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u}) {
            m_Indices.push_back(base + index);
        }
    }
    if (m_Vertices.empty()) {
        return;
    }

    // The same order key a sprite renderer in this component's place would get.
    const GameObject& object = s.Object();
    uint64_t slot = 0;
    const auto& components = object.Components();
    for (size_t i = 0; i < components.size(); ++i) {
        if (components[i].get() == &s) {
            slot = i;
            break;
        }
    }
    const DrawKey key{DrawPass::World, SortingLayers::IndexOf(s.Renderer.SortingLayerName), s.Renderer.SortingOrder,
                      (uint64_t(uint32_t(object.InstanceId())) << 16) | (slot & 0xFFFF)};
    list.AddMesh(sprite->Tex, m_Vertices, m_Indices, Color::White(), key).AmbientRate =
        s.IsAmbient() ? s.Main.AmbientRate : 0.0f;
}

} // namespace engine
