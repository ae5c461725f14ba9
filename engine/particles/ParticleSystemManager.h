// The engine subsystem that runs every particle system each frame and draws their particles with the
// sprites; it also tells the frame loop while particles are alive.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/loop/EngineSystem.h"
#include "engine/render/DrawList.h"

namespace engine {

class ParticleSystem;
struct RenderView;

/// Reach it with Engine::Get().System<ParticleSystemManager>(); the first ParticleSystem brings it in.
/// Systems advance in Animate (game time, or real time when asked) in the order they were made, and
/// are drawn in DrawPass::World, one mesh per system, sorted by its sorting layer and order like a
/// sprite on the same object.
class ParticleSystemManager : public EngineSystem {
public:
    ParticleSystemManager();
    ~ParticleSystemManager() override;
    ParticleSystemManager(const ParticleSystemManager&) = delete;
    ParticleSystemManager& operator=(const ParticleSystemManager&) = delete;

    void Animate() override;
    /// In an engine that may draw, blocked while a system that is not an ambient one at play is
    /// alive: a picture must show its particles where stepping puts them. In an unwatched engine,
    /// the earliest clock a live system with a stop action can end at (its object goes then).
    void QuietUntil(QuietHorizon& horizon) const override;
    /// An unwatched engine's live systems run through the frames passed as Animate runs them, so
    /// they end on the same frame; their emitters stay where they were (nobody sees the particles).
    /// Its ambient effects at play stand still: they never end on their own.
    void PassFrames(int64_t frames, float delta, float unscaledDelta) override;

    /// Some simulated system that is not ambient (see ParticleSystem::IsAmbient) is playing or has particles.
    bool HasLiveParticles() const;
    size_t SystemCount() const { return m_Systems.size(); }

    /// Appends one mesh per simulated system with visible particles. The render system calls this.
    void Draw(DrawList& list, const RenderView& view);

    /// A fresh emitter seed: the global random seed mixed with a count of plays, so a seeded game
    /// plays the same effects without taking numbers from the game's own sequence.
    static uint64_t NextAutoSeed();

    // Systems join and leave on their own.
    void Add(ParticleSystem* system);
    void Remove(ParticleSystem* system);

private:
    void AppendMesh(DrawList& list, const RenderView& view, const ParticleSystem& system);
    void RunStopActions();
    /// A system whose last particle died after a stop is handed on to RunStopActions.
    void HandOnIfStopped(ParticleSystem& s);
    /// Whether a system has anything to advance: something alive or a stop to hand on. Looked
    /// at before the walk up its parents.
    static bool HasWork(const ParticleSystem& s);

    std::vector<ParticleSystem*> m_Systems;
    // Scratch kept between frames: building a frame allocates nothing once they have grown.
    std::vector<ParticleSystem*> m_Stopped;
    std::vector<ParticleSystem*> m_Passing;
    std::vector<DrawVertex> m_Vertices;
    std::vector<uint32_t> m_Indices;
    uint64_t m_Plays = 0;
    int m_DrawSourceId = 0;
};

} // namespace engine
