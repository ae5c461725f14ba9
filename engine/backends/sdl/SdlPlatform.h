// The desktop window: SDL video, one resizable window and its renderer, the event pump feeding
// pointer input and the app life cycle, and drawing of presented frames (letterboxed to the logical size).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace engine {

class Engine;

/// Which of SDL's renderers draws the window.
enum class RendererChoice {
    /// The GPU one, unless the display can only run OpenGL in software (an X server without
    /// direct rendering, such as Xvfb or a remote display, or LIBGL_ALWAYS_SOFTWARE set): then
    /// the software one, which redraws and sends only the parts of a frame that changed.
    Auto,
    /// The GPU one wherever SDL has one (software OpenGL included).
    Gpu,
    /// SDL's software renderer on the window's own pixels; OpenGL is never loaded.
    Software,
};

struct WindowOptions {
    std::string Title = "Tilewise";
    /// Window size in screen coordinates; shrunk to fit the display's usable area (aspect kept).
    int Width = 540;
    int Height = 960;
    /// Top-left corner on the desktop; unset (INT_MIN) centres the window. A place that would put
    /// the window (partly) off every display is moved back onto the nearest one.
    int X = INT32_MIN;
    int Y = INT32_MIN;
    bool Fullscreen = false;
    RendererChoice Renderer = RendererChoice::Auto;
    /// The window's icon: IconSize x IconSize straight-alpha RGBA bytes (none when empty).
    std::vector<uint8_t> IconRgba;
    int IconSize = 0;
    /// The desktop's name for the window (X11 class, Wayland app id), matching the menu entry's id.
    std::string AppId;
};

/// SDL video on a display a person can see, held for as long as the object lives: the driver the
/// user named in SDL_VIDEODRIVER, else the first of SDL's drivers that reaches a display. SDL's
/// invisible ones (offscreen, dummy) are used only when named. SdlPlatform::Open starts video
/// itself; starting it first finds out early, before anything else is set up, that there is no
/// display.
class SdlVideo {
public:
    SdlVideo() = default;
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    /// `appId` names the desktop's windows of this program (X11 class, Wayland app id); SDL reads
    /// it when video starts. False with a one-line reason (see Error) when no display is reached.
    bool Start(const std::string& appId);
    const std::string& Error() const { return m_Error; }

private:
    bool m_Started = false;
    std::string m_Error;
};

class SdlPlatform final : public RenderBackend {
public:
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    /// Starts SDL video, opens the window and renderer at engine::Screen's logical size, installs
    /// the URL opener and attaches to the engine's render system. False (see LastError) on failure.
    bool Open(Engine& engine, const WindowOptions& options);
    /// Detaches from the engine and closes the window (also done by the destructor).
    void Close();
    bool IsOpen() const;
    const std::string& LastError() const;

    /// Handles every pending event. True when pointer input arrived.
    bool PumpEvents();
    /// Blocks up to `timeoutSeconds` for an event, then handles all pending ones. True when any came.
    bool WaitEvents(double timeoutSeconds);
    /// Minimised or hidden: nothing is drawn and the loop should block on events.
    bool Minimised() const;

    /// Switches between a window and the desktop-sized fullscreen (F11 and Alt+Enter do it too).
    void ToggleFullscreen();
    bool IsFullscreen() const;
    /// Where the window is and how large, outside fullscreen: the last windowed place while
    /// fullscreen. False when closed.
    bool WindowedGeometry(int& x, int& y, int& width, int& height) const;

    /// SDL's id of the window (0 when closed), as carried by its window events.
    uint32_t WindowId() const;
    /// The SDL render driver in use ("opengl", "software", ...).
    std::string RendererName() const;
    bool SoftwareRenderer() const;

    // RenderBackend
    void Present(const DrawList& frame) override;
    bool NeedsRedraw() const override;
    bool SavePng(const std::string& path, const DrawList* frame = nullptr) override;
    int LogicalWidth() const override;
    int LogicalHeight() const override;
    Vec2 ScreenToWindow(Vec2 screen) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace engine
