// A particle emitter on a scene object: when and how many particles start, where, how they move,
// and how their colour and size change over their life. Particles are view state only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/particles/ParticleCurves.h"
#include "engine/particles/ParticleShape.h"
#include "engine/particles/detail/ParticleRandom.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Behaviour.h"

namespace engine {

enum class SimulationSpace : uint8_t {
    Local, ///< particles live in the object's space and follow it when it moves, turns or scales
    World, ///< particles stay where they were emitted
};

/// What happens to the object once a played system has nothing left (not emitting, no particle).
enum class StopAction : uint8_t {
    None,
    Disable, ///< the object is deactivated
    Recycle, ///< the object goes back to its object pool (destroyed when it came from none)
};

struct Particle {
    /// In the simulation space.
    Vec3 Position;
    /// Units per second, in the simulation space.
    Vec3 Velocity;
    Color StartColor = Color::White();
    /// World units with StartSizeMultiplier applied (and, in world space, the object's scale at emission).
    float StartSize = 1.0f;
    /// Degrees, counter-clockwise on screen, and degrees per second.
    float Rotation = 0.0f;
    float AngularVelocity = 0.0f;
    float Age = 0.0f;
    float Lifetime = 1.0f;

    /// 0 at birth, 1 at death.
    float Progress() const { return Lifetime > 0.0f ? Clamp01(Age / Lifetime) : 1.0f; }
};

struct ParticleBurst {
    /// Seconds into each cycle; bursts at or after the duration never fire.
    float Time = 0.0f;
    int Count = 0;
};

/// Simulated by the ParticleSystemManager on game time (unless told otherwise) while its object is
/// active in a running scene, and drawn with the sprites by sorting layer and order. Deactivating
/// the object stops and clears it. Settings are read when particles start (and the capacity at
/// Play), so they may be changed at any time. A clone copies the settings, never the particles.
/// It is a behaviour only to hear its object's activation; it has no per-frame callback of its own.
/// Particles blend like sprites (straight alpha): soft white images tinted bright make the glows.
class ParticleSystem : public ComponentOf<ParticleSystem, Behaviour> {
public:
    struct MainModule {
        /// Length of one emission cycle, seconds.
        float Duration = 1.0f;
        bool Looping = false;
        /// A looping system starts as if it had already run one cycle (at most 10 s of it).
        bool Prewarm = false;
        /// Seconds between Play and the first emission (ignored when prewarmed).
        float StartDelay = 0.0f;
        MinMax StartLifetime{1.0f};
        MinMax StartSpeed{1.0f};
        /// World units: the side of the particle's quad.
        MinMax StartSize{0.2f};
        /// Scales the start size of particles emitted from now on.
        float StartSizeMultiplier = 1.0f;
        /// Degrees, and degrees per second.
        MinMax StartRotation{0.0f};
        MinMax AngularVelocity{0.0f};
        MinMaxColor StartColor;
        /// Times the standard gravity (9.81 units/s² downwards in world space).
        float GravityModifier = 0.0f;
        /// Velocity lost per second: v *= exp(-Drag * dt).
        float Drag = 0.0f;
        SimulationSpace Space = SimulationSpace::Local;
        /// Live particles at most; fixed at Play (0..100000). Emission beyond it is dropped.
        int MaxParticles = 100;
        /// Play whenever the object becomes active (created, cloned or spawned from a pool).
        bool PlayOnAwake = false;
        /// Run on real time instead of game time (effects that play while the game is paused).
        bool UnscaledTime = false;
        StopAction OnStop = StopAction::None;
        /// Same particles on every play; 0 derives a seed from the global random seed.
        uint32_t RandomSeed = 0;
        /// Above 0: a looping effect on show (a glow) that looks right at this many steps a second.
        /// It does not keep the window at its full frame rate: while nothing else moves the window
        /// steps at this rate and sleeps in between.
        float AmbientRate = 0.0f;
    };

    struct EmissionModule {
        bool Enabled = true;
        /// Particles per second while emitting.
        float RateOverTime = 10.0f;
        std::vector<ParticleBurst> Bursts;
    };

    struct RendererModule {
        bool Enabled = true;
        /// The image of every particle; none draws the soft circle of ParticleTextures.
        SpritePtr Sprite;
        std::string SortingLayerName = "Default";
        int SortingOrder = 0;
    };

    ParticleSystem();
    ParticleSystem(const ParticleSystem& other);
    ParticleSystem& operator=(const ParticleSystem&) = delete;
    ~ParticleSystem() override;

    MainModule Main;
    EmissionModule Emission;
    ParticleShape Shape;
    /// Multiplies the start colour; no keys: unchanged.
    Gradient ColorOverLifetime;
    /// Multiplies the start size; no keys: unchanged.
    Curve SizeOverLifetime;
    RendererModule Renderer;

    /// Starts emitting from the beginning of the cycle (after the start delay). Does nothing while
    /// already playing, unless Clear was called since: then it starts over.
    void Play();
    /// Stops emitting; live particles finish their lives.
    void Stop();
    /// Removes every live particle now. The emitter keeps its state until the next Play.
    void Clear();

    /// From Play until Stop, or until a one-shot cycle ends (the start delay included).
    bool IsPlaying() const { return m_Playing; }
    /// A looping system with an ambient rate: it never ends on its own, and the frame loop may step slowly for it.
    bool IsAmbient() const { return Main.Looping && Main.AmbientRate > 0.0f; }
    /// Playing, or some particle still alive.
    bool IsAlive() const { return m_Playing || !m_Particles.empty(); }
    int ParticleCount() const { return int(m_Particles.size()); }
    /// Live particles, oldest first.
    std::span<const Particle> Particles() const { return m_Particles; }

    /// Where the particle is in the world now.
    Vec3 WorldPosition(const Particle& p) const;
    /// Its quad's side in world units now (size over lifetime, and the object's scale in local space).
    float CurrentSize(const Particle& p) const;
    /// Its colour now (start colour times the gradient).
    Color CurrentColor(const Particle& p) const;

    /// Advances the emitter and its particles by `dt` seconds. The manager calls this every frame.
    void Advance(float dt);

    /// True when the manager should simulate and draw it: enabled, on an object active in a running scene.
    bool IsSimulated() const;

    // Activation: PlayOnAwake plays; deactivation stops and clears.
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ParticleSystemManager;

    void EnsureRegistered();
    void Restart();
    /// Without `motion` the particles only age (and are born and die as with it): where nothing
    /// is ever drawn (Engine::Unwatched) where they are and how they turn is never asked.
    void Simulate(float dt, const Mat4& toWorld, bool motion = true);
    /// `frames` times Simulate(dt, ., false). A system that emits no more particles (EmitsNoMore)
    /// runs its emission's clock alone, and its particles age a particle at a time: each by the
    /// same sums, dying on the same frame.
    void AgeFrames(int64_t frames, float dt);
    /// Whether emission, as it stands, will never make another particle: it is off, or a cycle
    /// that does not loop has no rate and its bursts are behind it.
    bool EmitsNoMore() const;
    void Emit(float dt, const Mat4& toWorld);
    void EmitSegment(float from, float to, float consumed, float dt, const Mat4& toWorld, Vec3 emitterFrom,
                     Vec3 emitterTo);
    void Spawn(float preAge, float frameFraction, const Mat4& toWorld, Vec3 emitterFrom, Vec3 emitterTo);
    Mat4 ToWorld() const;
    float ScaleOf(const Mat4& toWorld) const;

    std::vector<Particle> m_Particles;
    size_t m_Capacity = 0;
    detail::ParticleRandom m_Rng;
    /// Seconds into the current cycle, and the start delay still to wait.
    float m_Clock = 0.0f;
    float m_DelayLeft = 0.0f;
    /// Fractional particles owed by the rate.
    float m_RateDebt = 0.0f;
    /// Gravity (simulation space) and drag of the step being simulated.
    Vec3 m_StepGravity;
    float m_StepDrag = 0.0f;
    /// Emitter's world position at the previous emission, to spread world-space trails over a frame.
    Vec3 m_LastEmitterPosition;
    bool m_HasLastEmitterPosition = false;
    bool m_Playing = false;
    bool m_ClearedSincePlay = false;
    /// Played and not yet handed to the stop action.
    bool m_StopPending = false;
    bool m_Registered = false;
};

} // namespace engine
