// Emitter clock, emission (rate, bursts, start delay, loops, prewarm) and particle motion.
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/Engine.h"
#include "engine/particles/ParticleSystemManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

constexpr int kMaxCapacity = 100000;
constexpr float kMinDuration = 1e-3f;
constexpr float kMaxPrewarm = 10.0f;
constexpr float kPrewarmStep = 1.0f / 30.0f;
constexpr float kGravity = 9.81f;
// A cycle shorter than a frame wraps several times in one Advance; this bounds the work.
constexpr int kMaxSegmentsPerAdvance = 1000;

float FiniteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Sample(const MinMax& range, detail::ParticleRandom& rng) {
    return Lerp(range.Min, range.Max, rng.Unit());
}

float SafeDuration(float duration) {
    return std::isfinite(duration) && duration > kMinDuration ? duration : kMinDuration;
}

} // namespace

// [SECTION] Life cycle

ParticleSystem::ParticleSystem() {
    EnsureRegistered();
}

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : ComponentOf<ParticleSystem, Behaviour>(other), Main(other.Main), Emission(other.Emission), Shape(other.Shape),
      ColorOverLifetime(other.ColorOverLifetime), SizeOverLifetime(other.SizeOverLifetime), Renderer(other.Renderer) {
    EnsureRegistered();
}

ParticleSystem::~ParticleSystem() {
    if (!m_Registered) {
        return;
    }
    if (Engine* e = Engine::TryGet()) {
        if (auto* manager = e->FindSystem<ParticleSystemManager>()) {
            manager->Remove(this);
        }
    }
}

void ParticleSystem::EnsureRegistered() {
    if (m_Registered) {
        return;
    }
    // A system made before any engine joins one when it is first enabled or played.
    if (Engine* e = Engine::TryGet()) {
        e->System<ParticleSystemManager>().Add(this);
        m_Registered = true;
    }
}

bool ParticleSystem::IsSimulated() const {
    if (!IsAttached()) {
        return false;
    }
    const GameObject& obj = Object();
    // Templates kept in a scene that is not running and pooled (inactive) effects stay still.
    return !obj.IsDestroyed() && obj.GetScene().IsLive() && IsActiveAndEnabled();
}

void ParticleSystem::OnEnable() {
    EnsureRegistered();
    if (Main.PlayOnAwake) {
        Play();
    }
}

void ParticleSystem::OnDisable() {
    // A hidden effect comes back clean: pooled effects must not show their last run.
    Stop();
    Clear();
    m_StopPending = false;
}

// [SECTION] Play, stop, clear

void ParticleSystem::Play() {
    EnsureRegistered();
    if (m_Playing && !m_ClearedSincePlay) {
        return;
    }
    Restart();
}

void ParticleSystem::Stop() {
    m_Playing = false;
    m_DelayLeft = 0.0f;
}

void ParticleSystem::Clear() {
    m_Particles.clear();
    m_RateDebt = 0.0f;
    m_ClearedSincePlay = true;
}

void ParticleSystem::Restart() {
    m_Capacity = size_t(std::clamp(Main.MaxParticles, 0, kMaxCapacity));
    if (m_Particles.capacity() < m_Capacity) {
        m_Particles.reserve(m_Capacity);
    }
    m_Rng.Seed(Main.RandomSeed != 0 ? uint64_t(Main.RandomSeed) : ParticleSystemManager::NextAutoSeed());
    m_Clock = 0.0f;
    m_RateDebt = 0.0f;
    m_DelayLeft = std::max(0.0f, FiniteOr(Main.StartDelay, 0.0f));
    m_HasLastEmitterPosition = false;
    m_Playing = true;
    m_ClearedSincePlay = false;
    m_StopPending = true;

    if (Main.Looping && Main.Prewarm) {
        m_DelayLeft = 0.0f;
        const float total = std::min(SafeDuration(Main.Duration), kMaxPrewarm);
        const int steps = std::max(1, int(std::ceil(total / kPrewarmStep)));
        const float dt = total / float(steps);
        const Mat4 toWorld = ToWorld();
        for (int i = 0; i < steps; ++i) {
            Simulate(dt, toWorld);
        }
    }
}

// [SECTION] Simulation

Mat4 ParticleSystem::ToWorld() const {
    return IsAttached() ? GetTransform().LocalToWorld() : Mat4{};
}

float ParticleSystem::ScaleOf(const Mat4& toWorld) const {
    const Vec3 s = toWorld.LossyScale();
    const float scale = (std::fabs(s.x) + std::fabs(s.y)) * 0.5f;
    return std::isfinite(scale) ? scale : 0.0f;
}

void ParticleSystem::Advance(float dt) {
    Simulate(dt, ToWorld());
}

void ParticleSystem::Simulate(float dt, const Mat4& toWorld, bool motion) {
    if (!std::isfinite(dt) || !(dt > 0.0f)) {
        return;
    }
    const float modifier = FiniteOr(Main.GravityModifier, 0.0f);
    Vec3 gravity{0.0f, -kGravity * modifier, 0.0f};
    if (modifier != 0.0f && Main.Space == SimulationSpace::Local) {
        // Gravity pulls down in the world, whatever the object's rotation and scale.
        const Vec3 local = toWorld.AffineInverse().TransformVector(gravity);
        gravity = Finite(local) ? local : gravity;
    }
    const float drag = std::max(0.0f, FiniteOr(Main.Drag, 0.0f));
    const float damping = drag > 0.0f ? std::exp(-drag * dt) : 1.0f;
    // Kept for the particles born during this step, which catch up on the rest of it.
    m_StepGravity = gravity;
    m_StepDrag = drag;

    // Compaction in place keeps the oldest-first order and never allocates.
    size_t kept = 0;
    for (size_t i = 0; i < m_Particles.size(); ++i) {
        Particle& p = m_Particles[i];
        p.Age += dt;
        if (!(p.Age < p.Lifetime)) {
            continue;
        }
        if (motion) {
            p.Velocity = (p.Velocity + gravity * dt) * damping;
            p.Position += p.Velocity * dt;
            p.Rotation += p.AngularVelocity * dt;
        }
        if (kept != i) {
            m_Particles[kept] = p;
        }
        ++kept;
    }
    m_Particles.resize(kept);

    if (m_Playing) {
        Emit(dt, toWorld);
    }
}

bool ParticleSystem::EmitsNoMore() const {
    if (!Emission.Enabled) {
        return true;
    }
    if (Main.Looping || FiniteOr(Emission.RateOverTime, 0.0f) > 0.0f) {
        return false;
    }
    // The clock of a cycle that does not loop only grows: a burst before it is past for good.
    return std::none_of(Emission.Bursts.begin(), Emission.Bursts.end(),
                        [this](const ParticleBurst& b) { return std::isfinite(b.Time) && b.Time >= m_Clock; });
}

void ParticleSystem::AgeFrames(int64_t frames, float dt) {
    if (!std::isfinite(dt) || !(dt > 0.0f)) {
        return;
    }
    // Nothing moves in the frames passed: the emitter stays where it is.
    const Mat4 toWorld = ToWorld();
    if (m_Playing && !EmitsNoMore()) {
        for (int64_t f = 0; f < frames; ++f) {
            Simulate(dt, toWorld, false);
        }
        return;
    }
    // Its emission only runs its clock to the end of the cycle now, as each frame would; the
    // particles age apart from it.
    for (int64_t f = 0; f < frames && m_Playing; ++f) {
        Emit(dt, toWorld);
    }
    size_t kept = 0;
    for (size_t i = 0; i < m_Particles.size(); ++i) {
        Particle& p = m_Particles[i];
        float age = p.Age;
        int64_t f = 0;
        for (; f < frames; ++f) {
            age += dt;
            if (!(age < p.Lifetime)) {
                break;
            }
        }
        if (f < frames) {
            continue;
        }
        p.Age = age;
        if (kept != i) {
            m_Particles[kept] = p;
        }
        ++kept;
    }
    m_Particles.resize(kept);
}

void ParticleSystem::Emit(float dt, const Mat4& toWorld) {
    float left = dt;
    if (m_DelayLeft > 0.0f) {
        if (left <= m_DelayLeft) {
            m_DelayLeft -= left;
            return;
        }
        left -= m_DelayLeft;
        m_DelayLeft = 0.0f;
    }
    const Vec3 emitterTo = toWorld.Translation();
    const Vec3 emitterFrom = m_HasLastEmitterPosition ? m_LastEmitterPosition : emitterTo;
    const float duration = SafeDuration(Main.Duration);
    float consumed = dt - left;
    for (int segment = 0; left > 0.0f && m_Playing && segment < kMaxSegmentsPerAdvance; ++segment) {
        const float toCycleEnd = duration - m_Clock;
        const bool cycleEnds = left >= toCycleEnd;
        const float step = cycleEnds ? std::max(0.0f, toCycleEnd) : left;
        EmitSegment(m_Clock, m_Clock + step, consumed, dt, toWorld, emitterFrom, emitterTo);
        consumed += step;
        left -= step;
        if (cycleEnds) {
            if (Main.Looping) {
                m_Clock = 0.0f;
            } else {
                m_Clock = duration;
                m_Playing = false;
            }
        } else {
            m_Clock += step;
        }
    }
    m_LastEmitterPosition = emitterTo;
    m_HasLastEmitterPosition = true;
}

void ParticleSystem::EmitSegment(float from, float to, float consumed, float dt, const Mat4& toWorld, Vec3 emitterFrom,
                                 Vec3 emitterTo) {
    if (!Emission.Enabled) {
        return;
    }
    // `at` is when, in this frame, a particle is born: it then lives the rest of the frame.
    auto spawnAt = [&](float at) {
        const float clamped = std::clamp(at, 0.0f, dt);
        Spawn(dt - clamped, clamped / dt, toWorld, emitterFrom, emitterTo);
    };
    for (const ParticleBurst& burst : Emission.Bursts) {
        if (std::isfinite(burst.Time) && burst.Time >= from && burst.Time < to) {
            const float at = consumed + (burst.Time - from);
            // Bounded by the capacity too: a huge count of particles that die at once must not spin.
            const int count = int(std::min<int64_t>(burst.Count, int64_t(m_Capacity)));
            for (int i = 0; i < count && m_Particles.size() < m_Capacity; ++i) {
                spawnAt(at);
            }
        }
    }
    const float rate = FiniteOr(Emission.RateOverTime, 0.0f);
    if (rate > 0.0f) {
        const double before = double(m_RateDebt);
        const double owed = before + double(rate) * double(to - from);
        const double whole = std::floor(owed);
        m_RateDebt = float(owed - whole);
        const double room = double(m_Capacity - std::min(m_Capacity, m_Particles.size()));
        const int count = int(std::min(whole, room));
        for (int i = 1; i <= count; ++i) {
            // The i-th particle is owed once the debt crosses i.
            spawnAt(consumed + float((double(i) - before) / double(rate)));
        }
    }
}

void ParticleSystem::Spawn(float preAge, float frameFraction, const Mat4& toWorld, Vec3 emitterFrom, Vec3 emitterTo) {
    if (m_Particles.size() >= m_Capacity) {
        return;
    }
    const float lifetime = Sample(Main.StartLifetime, m_Rng);
    Vec3 position;
    Vec3 direction;
    SampleShape(Shape, m_Rng, position, direction);
    const float speed = FiniteOr(Sample(Main.StartSpeed, m_Rng), 0.0f);
    const float size = std::max(0.0f, FiniteOr(Sample(Main.StartSize, m_Rng) * Main.StartSizeMultiplier, 0.0f));
    const float rotation = FiniteOr(Sample(Main.StartRotation, m_Rng), 0.0f);
    const float spin = FiniteOr(Sample(Main.AngularVelocity, m_Rng), 0.0f);
    const Color colour = Lerp(Main.StartColor.Min, Main.StartColor.Max, m_Rng.Unit());
    // Every random draw happens before this test, so a short-lived particle does not shift the others.
    if (!std::isfinite(lifetime) || !(lifetime > preAge)) {
        return;
    }

    Particle p;
    const Vec3 velocity = direction * speed;
    if (Main.Space == SimulationSpace::World) {
        // Spread over the path the emitter took this frame, so a moving trail has no gaps.
        const Vec3 origin = Lerp(emitterFrom, emitterTo, frameFraction);
        p.Position = toWorld.TransformVector(position) + origin;
        p.Velocity = toWorld.TransformVector(velocity);
        p.StartSize = size * ScaleOf(toWorld);
    } else {
        p.Position = position;
        p.Velocity = velocity;
        p.StartSize = size;
    }
    if (!Finite(p.Position) || !Finite(p.Velocity)) {
        return;
    }
    p.StartColor = colour;
    p.Rotation = rotation + spin * preAge;
    p.AngularVelocity = spin;
    p.Lifetime = lifetime;
    p.Age = preAge;
    if (preAge > 0.0f) {
        p.Velocity = (p.Velocity + m_StepGravity * preAge) * std::exp(-m_StepDrag * preAge);
        p.Position += p.Velocity * preAge;
    }
    m_Particles.push_back(p);
}

// [SECTION] Queries

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    return Main.Space == SimulationSpace::Local ? ToWorld().TransformPoint(p.Position) : p.Position;
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    const float scale = Main.Space == SimulationSpace::Local ? ScaleOf(ToWorld()) : 1.0f;
    return p.StartSize * SizeOverLifetime.Evaluate(p.Progress()) * scale;
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    return p.StartColor * ColorOverLifetime.Evaluate(p.Progress());
}

} // namespace engine
