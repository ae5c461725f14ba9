// The backend without a window: frames stepped on a virtual clock (any frame time, no sleeping),
// the last presented draw list kept for tests, and PNG pictures drawn offscreen like the window draws.
// Its run loop draws no frame that nobody sees: only the one a screenshot pictures.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/DrawList.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RunOptions.h"

namespace engine {

class Engine;

class HeadlessPlatform final : public RenderBackend {
public:
    /// Attaches to the engine's render system. The logical size is engine::Screen's.
    explicit HeadlessPlatform(Engine& engine);
    /// Detaches, giving the render system back the backend it had (when the engine is still alive).
    ~HeadlessPlatform() override;
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    /// One engine frame of `dt` seconds of virtual time.
    void Step(float dt);
    void StepFrames(int frames, float dt);
    /// Frames of `dt` until at least `seconds` of virtual time passed.
    void StepSeconds(double seconds, float dt);

    /// The last frame presented (empty before the first).
    const DrawList& LastFrame() const { return m_Last; }
    uint64_t PresentCount() const { return m_Presents; }
    /// Acts as if the output lost its picture: the next frame is presented even if unchanged.
    void Expose() { m_Redraw = true; }
    /// Whether the engine's frames are rendered (built and presented); on from the start. Off, the
    /// engine runs its frames without rendering them, and LastFrame keeps the last one presented.
    void SetDrawing(bool drawing);

    // RenderBackend
    void Present(const DrawList& frame) override;
    bool NeedsRedraw() const override { return m_Redraw; }
    bool SavePng(const std::string& path, const DrawList* frame = nullptr) override;
    int LogicalWidth() const override;
    int LogicalHeight() const override;

private:
    Engine* m_Engine;
    RenderBackend* m_Previous = nullptr;
    DrawList m_Last;
    uint64_t m_Presents = 0;
    bool m_Redraw = true;
    double m_PreviousBudget = 0.0;
    bool m_PreviousWaitForWork = false;
    bool m_PreviousRendering = true;
};

/// Steps the engine on a virtual clock until it wants to quit or a limit of `options` is reached
/// (with no limit it runs until the engine quits), then writes the screenshot when asked. Frames
/// are run without rendering, except the last one of a run that ends in a screenshot; the frames
/// in which nothing would happen pass without running (Engine::PassQuietFrames).
/// Returns 0, or 1 when the screenshot failed.
int RunHeadless(Engine& engine, const RunOptions& options, RunStats* stats = nullptr);

} // namespace engine
