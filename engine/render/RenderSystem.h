// Builds each frame's draw list from the sprites of the live scenes and the registered draw sources,
// and presents it through the backend only when something visible changed.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/loop/EngineSystem.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderView.h"

namespace engine {

class GameObject;
class Scene;
class SpriteMask;
class SpriteRenderer;

class RenderSystem : public EngineSystem {
public:
    /// Adds items to the frame after the sprites (particles, text, UI). Overlay items use DrawPass::Overlay.
    using DrawSource = std::function<void(DrawList&, const RenderView&)>;

    /// Builds the frame and presents it when it differs from the last one or the backend lost its picture.
    void Render() override;
    /// Frames pass only while the engine does not render.
    void QuietUntil(QuietHorizon&) const override {}

    /// The backend frames go to (not owned; nullptr detaches). A new backend gets the next frame.
    void SetBackend(RenderBackend* backend);
    RenderBackend* Backend() const { return m_Backend; }

    /// Sources run in the order added, every frame. Returns an id for RemoveDrawSource.
    int AddDrawSource(DrawSource source);
    void RemoveDrawSource(int id);

    /// Builds the frame from the scenes as they are now, without presenting it (screenshots, tests).
    void BuildFrame();
    /// The last frame built, sorted.
    const DrawList& Frame() const { return m_Frame; }
    /// The projection of the last frame built.
    const RenderView& View() const { return m_View; }
    /// The next frame is presented even if unchanged.
    void ForceRedraw() { m_PendingPresent = true; }

    /// The last frame built differed from the one before only in ambient items (looping effects):
    /// a frame loop may then step at AmbientRate() instead of its full rate.
    bool LastChangeAmbient() const { return m_LastChangeAmbient; }
    /// Steps a second the ambient change of the last frame built asks for (0 when it was not one).
    float AmbientRate() const { return m_AmbientRate; }

    uint64_t FramesBuilt() const { return m_FramesBuilt; }
    uint64_t FramesPresented() const { return m_FramesPresented; }

private:
    struct Source {
        int Id = 0;
        DrawSource Fn;
    };

    void Build(DrawList& list);
    void Collect(const Scene& scene);
    void AddSprite(DrawList& list, const SpriteRenderer& renderer);

    RenderBackend* m_Backend = nullptr;
    DrawList m_Frame;
    DrawList m_Building;
    RenderView m_View;
    std::vector<Source> m_Sources;
    int m_NextSourceId = 1;
    bool m_RunningSources = false;
    // Scratch of one build, kept to reuse its memory.
    std::vector<const SpriteRenderer*> m_Renderers;
    const SpriteMask* m_Mask = nullptr;
    bool m_HasFrame = false;
    bool m_PendingPresent = true;
    bool m_LastChangeAmbient = false;
    float m_AmbientRate = 0.0f;
    uint64_t m_FramesBuilt = 0;
    uint64_t m_FramesPresented = 0;
};

} // namespace engine
