// SDL window backend: start-up, window sizing, renderer choice, events to input and life cycle, presenting.
#include "engine/backends/sdl/SdlPlatform.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <SDL.h>
#include <SDL_syswm.h>
#include <climits>
#if TILEWISE_HAVE_X11
#include <X11/Xlib.h>
#endif

#include "engine/backends/sdl/FrameImage.h"
#include "engine/backends/sdl/SdlDrawer.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/FrameDiff.h"
#include "engine/render/RenderSystem.h"

#if TILEWISE_HAVE_X11
// The game reads keys, never typed text, so it has no use for an X input method. Opening one
// (SDL does so when its video starts) makes Xlib read and parse the locale's whole Compose table,
// about a fifth of the window's start. SDL links Xlib and reaches XOpenIM through the dynamic
// linker, which finds this definition first: SDL then makes no input context and reads each key
// with XLookupString, its path for any key without one. Keys, their repeat and focus are as before.
extern "C" __attribute__((visibility("default"))) XIM XOpenIM(Display*, _XrmHashBucketRec*, char*, char*) {
    return nullptr;
}
#endif

namespace engine {
namespace {

constexpr int kMaxWindowSide = 16384;
// Below this the interface's smallest type stops being readable.
constexpr int kMinWindowW = 270;
constexpr int kMinWindowH = 480;

// Largest size of the same aspect as (w, h) that fits in (maxW, maxH), never larger than (w, h).
void FitInside(int& w, int& h, int maxW, int maxH) {
    if (maxW <= 0 || maxH <= 0) {
        return;
    }
    const double scale = std::min({1.0, double(maxW) / double(w), double(maxH) / double(h)});
    w = std::max(1, int(std::floor(double(w) * scale)));
    h = std::max(1, int(std::floor(double(h) * scale)));
}

int PointerButton(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

std::optional<Input::Key> GameKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE:
        return Input::Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Input::Key::Enter;
    case SDLK_SPACE:
        return Input::Key::Space;
    case SDLK_TAB:
        return Input::Key::Tab;
    case SDLK_LEFT:
        return Input::Key::Left;
    case SDLK_RIGHT:
        return Input::Key::Right;
    case SDLK_UP:
        return Input::Key::Up;
    case SDLK_DOWN:
        return Input::Key::Down;
    case SDLK_m:
        return Input::Key::M;
    case SDLK_r:
        return Input::Key::R;
    default:
        return std::nullopt;
    }
}

bool RepeatsWhileHeld(Input::Key key) {
    return key == Input::Key::Left || key == Input::Key::Right || key == Input::Key::Up || key == Input::Key::Down;
}

// Moves the rectangle so that it lies on the display it overlaps most (or the first one),
// shrinking it when it is larger than that display's usable area.
void ClampToDisplays(int& x, int& y, int& w, int& h) {
    const int displays = SDL_GetNumVideoDisplays();
    int best = -1;
    long bestArea = -1;
    SDL_Rect bestBounds{};
    for (int i = 0; i < displays; ++i) {
        SDL_Rect b{};
        if (SDL_GetDisplayUsableBounds(i, &b) != 0 || b.w <= 0 || b.h <= 0) {
            continue;
        }
        const long ox = std::max(0, std::min(x + w, b.x + b.w) - std::max(x, b.x));
        const long oy = std::max(0, std::min(y + h, b.y + b.h) - std::max(y, b.y));
        if (ox * oy > bestArea) {
            bestArea = ox * oy;
            best = i;
            bestBounds = b;
        }
    }
    if (best < 0) {
        return;
    }
    FitInside(w, h, bestBounds.w, bestBounds.h);
    x = std::clamp(x, bestBounds.x, bestBounds.x + bestBounds.w - w);
    y = std::clamp(y, bestBounds.y, bestBounds.y + bestBounds.h - h);
}

bool IsSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0;
}

// True when OpenGL on this window could only run in software: Mesa was told to, or the window is
// on an X server that offers no direct rendering to a GPU (Xvfb, most remote displays). SDL's own
// software renderer is then the cheaper one: it touches only the pixels that change and does not
// load a shader compiler.
bool OpenGlRunsInSoftware(SDL_Window* window) {
    if (IsSet("LIBGL_ALWAYS_SOFTWARE")) {
        return true;
    }
#if TILEWISE_HAVE_X11
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11 || !wm.info.x11.display) {
        return false;
    }
    for (const char* gpu : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(wm.info.x11.display, gpu, &opcode, &event, &error)) {
            return false;
        }
    }
    return true;
#else
    (void)window;
    return false;
#endif
}

#if TILEWISE_HAVE_X11
// X errors. Xlib's own handlers (and SDL's, which end in them) exit the process on the spot, so a
// window destroyed under the game (BadWindow) or a display connection that went would end it
// without saving. These note the error instead; the next event pump turns it into a quit, which
// saves the game, and the loop ends as after a close.
std::atomic<bool> s_DisplayLost{false};
/// The connection itself went: nothing may wait for the X server any more.
std::atomic<bool> s_ConnectionLost{false};
std::atomic<int> s_XErrorsLogged{0};
Display* s_Display = nullptr;
/// The game's own window: a bad window or drawable that is another's (SDL asks about foreign
/// windows, drag-and-drop sources among them) is no reason to quit.
std::atomic<unsigned long> s_Window{0};

int OnXError(Display* display, XErrorEvent* error) {
    // Called inside an Xlib call: only note it (and say what it was, a few times at most).
    if (s_XErrorsLogged.fetch_add(1) < 3) {
        char text[128] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        char resource[32] = {};
        std::snprintf(resource, sizeof resource, "0x%lx", (unsigned long)error->resourceid);
        Log::Error(Log::Str("window: X error: ", text, " (request ", int(error->request_code), ".",
                            int(error->minor_code), ", resource ", resource, ")"));
    }
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && error->resourceid == s_Window.load()) {
        s_DisplayLost = true;
    }
    return 0;
}

int OnXIoError(Display*) {
    Log::Error("window: the connection to the display went");
    s_ConnectionLost = true;
    s_DisplayLost = true;
    return 0;
}

#if TILEWISE_HAVE_X11_IO_EXIT
// Returning lets the program go on with the connection marked dead (Xlib calls on it return).
void OnXIoExit(Display*, void*) {}
#endif

void InstallXErrorHandlers(SDL_Window* window) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11 || !wm.info.x11.display) {
        return;
    }
    s_DisplayLost = false;
    s_ConnectionLost = false;
    s_XErrorsLogged = 0;
    s_Display = wm.info.x11.display;
    s_Window = (unsigned long)wm.info.x11.window;
    XSetErrorHandler(OnXError);
#if TILEWISE_HAVE_X11_IO_EXIT
    XSetIOErrorHandler(OnXIoError);
    XSetIOErrorExitHandler(wm.info.x11.display, OnXIoExit, nullptr);
#else
    (void)OnXIoError;
#endif
}

bool DisplayLost() {
    return s_DisplayLost.load();
}

bool ConnectionLost() {
    return s_ConnectionLost.load();
}

/// Errors of the requests made so far reach the handlers above (SDL's video shutdown puts Xlib's
/// own back, which would exit on an error that arrives later, such as destroying a window the X
/// server had already destroyed).
void FlushXErrors() {
    if (s_Display != nullptr && !ConnectionLost()) {
        XSync(s_Display, False);
        s_Display = nullptr;
    }
}
#else
void InstallXErrorHandlers(SDL_Window*) {}
void FlushXErrors() {}
bool ConnectionLost() {
    return false;
}
bool DisplayLost() {
    return false;
}
#endif

std::string EnvText(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// SDL's drivers that show nothing a person can see.
bool Invisible(const char* driver) {
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

// Takes one reference on SDL video (released with SDL_QuitSubSystem): on the driver the user named
// in SDL_VIDEODRIVER, else on the first visible one that starts. False with the reason otherwise.
bool StartVideo(const std::string& appId, std::string& why) {
    if (!appId.empty()) {
        // SDL 2.26 takes the window class from the environment only, when video starts. A value
        // the user set stays.
        setenv("SDL_VIDEO_X11_WMCLASS", appId.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", appId.c_str(), 0);
    }
    const std::string named = EnvText("SDL_VIDEODRIVER");
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 || !named.empty()) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            return true;
        }
        why = "SDL_VIDEODRIVER=" + named + ": " + SDL_GetError();
        return false;
    }
    std::string x11Error, waylandError;
    bool started = false;
    for (int i = 0; i < SDL_GetNumVideoDrivers() && !started; ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        // Without a runtime folder (or a socket's full path) there is no Wayland socket to find,
        // and libwayland would say so on stderr in its own words.
        if (!driver || Invisible(driver) ||
            (std::strcmp(driver, "wayland") == 0 && EnvText("XDG_RUNTIME_DIR").empty() &&
             EnvText("WAYLAND_DISPLAY").rfind('/', 0) != 0)) {
            continue;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!started && std::strcmp(driver, "x11") == 0) {
            x11Error = SDL_GetError();
        } else if (!started && std::strcmp(driver, "wayland") == 0) {
            waylandError = SDL_GetError();
        }
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (started) {
        return true;
    }
    const std::string x11 = EnvText("DISPLAY"), wayland = EnvText("WAYLAND_DISPLAY");
    if (x11.empty() && wayland.empty()) {
        why = "DISPLAY and WAYLAND_DISPLAY are not set";
    } else {
        const std::string& error = x11.empty() ? waylandError : x11Error;
        why = "cannot reach " + (x11.empty() ? "WAYLAND_DISPLAY=" + wayland : "DISPLAY=" + x11);
        why += error.empty() ? std::string() : ": " + error;
    }
    return false;
}

} // namespace

SdlVideo::~SdlVideo() {
    // Without a connection to the display SDL's shutdown could wait on it: the end of the process
    // releases it instead.
    if (m_Started && !ConnectionLost()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool SdlVideo::Start(const std::string& appId) {
    if (m_Started) {
        return true;
    }
    m_Error.clear();
    m_Started = StartVideo(appId, m_Error);
    return m_Started;
}

struct SdlPlatform::Impl {
    Engine* Owner = nullptr;
    SDL_Window* Window = nullptr;
    SDL_Renderer* Renderer = nullptr;
    std::unique_ptr<SdlDrawer> Drawer;
    bool VideoStarted = false;
    bool UrlOpenerInstalled = false;
    Uint32 WindowId = 0;
    std::string Error;
    std::string RendererName;
    bool Software = false;
    int LogicalW = 0;
    int LogicalH = 0;
    DrawList Last;
    bool HasLast = false;
    // The last frame as drawn, at the window's pixel size: frames are drawn here and copied to the
    // window, so a frame that changed in a few places redraws only those places.
    SDL_Texture* Layer = nullptr;
    int LayerW = 0;
    int LayerH = 0;
    bool LayerValid = false;
    FrameDiff Diff;
    // With the software renderer frames are drawn into Picture, a surface of the window's pixel
    // size in the textures' own format (so SDL's scaled copies take their direct path), and only
    // the rectangles that changed are copied to the window and sent to the display.
    SDL_Surface* Picture = nullptr;
    bool PictureValid = false;
    float PicScale = 1.0f;
    float PicX = 0.0f;
    float PicY = 0.0f;
    std::vector<SDL_Rect> Sent;
    bool Redraw = true;
    // A frame whose only change from the one on show is items moved by less than a pixel of the
    // output waits here, unshown, until it moves further or holds still (see Present).
    DrawList Held;
    bool HasHeld = false;
    // What the first BackdropItems items of the frames draw over a band of the picture (the top
    // left of Backdrop, which is kept for the next band unless too small), kept while
    // they stay the same: regions inside the band start from it, so what lies under a brick slid
    // along its row (the board, its beam) is not drawn again at every step.
    SDL_Surface* Backdrop = nullptr;
    SDL_Rect BackdropArea{};
    size_t BackdropItems = 0;
    // The unchanged items at the start of the last frame drawn in regions (0 when drawn whole).
    size_t LastHead = 0;
    std::vector<Rect> Raw;
    std::vector<Rect> Top;
    void DropBackdrop() { BackdropItems = 0; }
    void FreeBackdrop() {
        DropBackdrop();
        if (Backdrop) {
            SDL_FreeSurface(Backdrop);
            Backdrop = nullptr;
        }
    }
    // Window and app state behind pause and rendering.
    bool Minimised = false;
    bool Hidden = false;
    bool Focused = true;
    bool Background = false;
    bool Paused = false;
    bool QuitPending = false;
    bool QuitSent = false;
    bool HasFinger = false;
    SDL_FingerID Finger = 0;
    bool Fullscreen = false;
    // The windowed place, kept while fullscreen so it can be stored and restored.
    SDL_Rect Windowed{};

    bool Fail(std::string message) {
        Error = std::move(message);
        Log::Error(Error);
        return false;
    }
    Engine* LiveEngine() const { return Owner && Engine::TryGet() == Owner ? Owner : nullptr; }
    // SDL gives logical pixels from the top; the engine wants them from the bottom.
    Vec2 FromMouse(int x, int y) const {
        if (Picture) {
            return FromPicture(float(x) * PixelsPerPoint(), float(y) * PixelsPerPoint());
        }
        return {float(x), float(LogicalH) - float(y)};
    }
    // With a logical size SDL normalises touch positions over the logical area.
    Vec2 FromTouch(float x, float y) const {
        if (Picture) {
            return FromPicture(x * float(Picture->w), y * float(Picture->h));
        }
        return {x * float(LogicalW), (1.0f - y) * float(LogicalH)};
    }
    // A renderer on a surface knows nothing of the window: its events arrive in window points and
    // are mapped through the letterbox here.
    // (SDL's own mapping functions need a renderer made for a window.)
    Vec2 FromPicture(float px, float py) const {
        return {(px - PicX) / PicScale, float(LogicalH) - (py - PicY) / PicScale};
    }
    Vec2 ToPicture(float lx, float ly) const { return {PicX + lx * PicScale, PicY + ly * PicScale}; }
    // The letterbox: the logical picture scaled to fit the window's pixels, centred on whole pixels.
    void FitPicture() {
        if (!Picture || LogicalW <= 0 || LogicalH <= 0) {
            return;
        }
        PicScale = std::min(float(Picture->w) / float(LogicalW), float(Picture->h) / float(LogicalH));
        PicX = std::floor((float(Picture->w) - float(LogicalW) * PicScale) * 0.5f);
        PicY = std::floor((float(Picture->h) - float(LogicalH) * PicScale) * 0.5f);
        if (Drawer) {
            Drawer->SetTargetTransform(PicScale, PicX, PicY);
        }
    }
    float PixelsPerPoint() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(Window, &w, &h);
        return Picture && w > 0 ? float(Picture->w) / float(w) : 1.0f;
    }
    bool MakePicture(int w, int h);
    void DropPicture() {
        FreeBackdrop();
        Drawer.reset();
        if (Renderer) {
            SDL_DestroyRenderer(Renderer);
            Renderer = nullptr;
        }
        if (Picture) {
            SDL_FreeSurface(Picture);
            Picture = nullptr;
        }
        PictureValid = false;
    }
    bool Handle(const SDL_Event& e);
    bool PrepareLayer();
    bool SnapDirty(float sx, float sy, float ox, float oy) { return !Diff.Whole && Snap(Diff.Dirty, sx, sy, ox, oy); }
    bool Snap(std::vector<Rect>& rects, float sx, float sy, float ox, float oy) const;
    bool UseBackdrop(const DrawList& frame);
    bool KeepBackdrop(const DrawList& frame);
    void PresentLayer(const DrawList& frame);
    void PresentSoftware(const DrawList& frame);
    bool HoldsBack(const DrawList& frame);
    void DropLayer() {
        if (Layer) {
            SDL_DestroyTexture(Layer);
            Layer = nullptr;
        }
        LayerValid = false;
    }
    void HandleWindow(const SDL_WindowEvent& w);
    void UpdateLifecycle();
    void ToggleFullscreen();
    void RememberWindowed();
};

SdlPlatform::SdlPlatform() : m(std::make_unique<Impl>()) {}

SdlPlatform::~SdlPlatform() {
    Close();
}

bool SdlPlatform::IsOpen() const {
    return m->Renderer != nullptr;
}
const std::string& SdlPlatform::LastError() const {
    return m->Error;
}
bool SdlPlatform::Minimised() const {
    return m->Minimised || m->Hidden || m->Background;
}
uint32_t SdlPlatform::WindowId() const {
    return m->Window ? m->WindowId : 0;
}
std::string SdlPlatform::RendererName() const {
    return m->RendererName;
}
bool SdlPlatform::SoftwareRenderer() const {
    return m->Software;
}
int SdlPlatform::LogicalWidth() const {
    return m->LogicalW;
}
int SdlPlatform::LogicalHeight() const {
    return m->LogicalH;
}
Vec2 SdlPlatform::ScreenToWindow(Vec2 screen) const {
    if (!m->Renderer) {
        return {screen.x, float(Screen::Height()) - screen.y};
    }
    // SDL letterboxes the logical size into the window and maps pointer events back the same way.
    if (m->Picture) {
        const Vec2 p = m->ToPicture(screen.x, float(m->LogicalH) - screen.y);
        return {std::round(p.x / m->PixelsPerPoint()), std::round(p.y / m->PixelsPerPoint())};
    }
    int x = 0, y = 0;
    SDL_RenderLogicalToWindow(m->Renderer, screen.x, float(m->LogicalH) - screen.y, &x, &y);
    return {float(x), float(y)};
}
bool SdlPlatform::NeedsRedraw() const {
    // A held frame is offered again every frame, so it is shown once it holds still.
    return m->Redraw || m->HasHeld;
}

// [SECTION] Opening and closing

bool SdlPlatform::Open(Engine& engine, const WindowOptions& options) {
    if (IsOpen()) {
        return m->Fail("window: already open");
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Losing focus pauses the game; it should not also drop out of fullscreen.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (std::string why; !StartVideo(options.AppId, why)) {
        return m->Fail("window: no display to open it on (" + why + ")");
    }
    m->VideoStarted = true;
    // A puzzle at rest is not a video: the screensaver may come (SDL blocks it by default).
    SDL_EnableScreenSaver();
    m->LogicalW = Screen::Width();
    m->LogicalH = Screen::Height();

    int w = std::clamp(options.Width, 1, kMaxWindowSide);
    int h = std::clamp(options.Height, 1, kMaxWindowSide);
    SDL_Rect usable{};
    const bool haveUsable = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    if (haveUsable) {
        FitInside(w, h, usable.w, usable.h);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.Fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    const bool placed = options.X != INT32_MIN && options.Y != INT32_MIN;
    if (placed) {
        x = options.X;
        y = options.Y;
        ClampToDisplays(x, y, w, h);
    }
    m->Window = SDL_CreateWindow(options.Title.c_str(), x, y, w, h, flags);
    if (!m->Window) {
        std::string why = SDL_GetError();
        Close();
        return m->Fail("window: cannot be created: " + why);
    }
    if (options.IconSize > 0 && options.IconRgba.size() == size_t(options.IconSize) * size_t(options.IconSize) * 4) {
        std::vector<uint8_t> pixels = options.IconRgba;
        if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), options.IconSize, options.IconSize,
                                                                   32, options.IconSize * 4, SDL_PIXELFORMAT_RGBA32)) {
            SDL_SetWindowIcon(m->Window, icon);
            SDL_FreeSurface(icon);
        }
    }
    if (haveUsable && !options.Fullscreen) {
        // The usable area includes the title bar; shrink once more when the decorations are known.
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(m->Window, &top, &left, &bottom, &right) == 0 && (top + bottom) > 0) {
            int fw = w, fh = h;
            FitInside(fw, fh, usable.w - left - right, usable.h - top - bottom);
            if (fw != w || fh != h) {
                SDL_SetWindowSize(m->Window, fw, fh);
                if (!placed) {
                    SDL_SetWindowPosition(m->Window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
                }
            }
        }
    }

    bool software = options.Renderer == RendererChoice::Software;
    if (options.Renderer == RendererChoice::Auto && OpenGlRunsInSoftware(m->Window)) {
        Log::Info("window: OpenGL would run in software here; drawing with the software renderer");
        software = true;
    }
    if (!software) {
        m->Renderer = SDL_CreateRenderer(m->Window, -1, SDL_RENDERER_ACCELERATED);
        if (!m->Renderer) {
            Log::Info(Log::Str("window: no GPU renderer (", SDL_GetError(), "), using the software one"));
        }
    }
    if (!m->Renderer) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::strcmp(driver, "x11") == 0) {
            // X11 shows the window's pixels itself; without this SDL would stage them in OpenGL.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        if (SDL_Surface* pixels = SDL_GetWindowSurface(m->Window)) {
            m->MakePicture(pixels->w, pixels->h);
        }
    }
    if (!m->Renderer) {
        std::string why = SDL_GetError();
        Close();
        return m->Fail("window: no renderer: " + why);
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(m->Renderer, &info) == 0) {
        m->RendererName = info.name ? info.name : "";
        m->Software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    if (!m->Picture) {
        SDL_RenderSetLogicalSize(m->Renderer, m->LogicalW, m->LogicalH);
    }
    SDL_SetWindowMinimumSize(m->Window, std::min(w, kMinWindowW), std::min(h, kMinWindowH));
    m->Fullscreen = options.Fullscreen;
    if (m->Fullscreen) {
        m->Windowed = SDL_Rect{placed ? x : 0, placed ? y : 0, w, h};
        if (!placed) {
            SDL_Rect b{};
            if (SDL_GetDisplayUsableBounds(0, &b) == 0) {
                m->Windowed.x = b.x + (b.w - w) / 2;
                m->Windowed.y = b.y + (b.h - h) / 2;
            }
        }
    } else {
        m->RememberWindowed();
    }
    if (!m->Drawer) {
        m->Drawer = std::make_unique<SdlDrawer>(m->Renderer); // the picture made its own
    }
    m->WindowId = SDL_GetWindowID(m->Window);
    // After SDL's video start, which puts its own in.
    InstallXErrorHandlers(m->Window);

    float ddpi = 0.0f;
    if (SDL_GetDisplayDPI(std::max(0, SDL_GetWindowDisplayIndex(m->Window)), &ddpi, nullptr, nullptr) == 0 &&
        ddpi > 0.0f) {
        Screen::SetDpi(ddpi);
    }
    Application::SetUrlOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
    m->UrlOpenerInstalled = true;

    m->Owner = &engine;
    m->Redraw = true;
    m->Minimised = m->Hidden = m->Background = false;
    m->Focused = true;
    m->Paused = m->QuitPending = m->QuitSent = m->HasFinger = false;
    engine.SetRenderingEnabled(true);
    engine.System<RenderSystem>().SetBackend(this);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(m->Window, &ww, &wh);
    const char* video = SDL_GetCurrentVideoDriver();
    Log::Info(Log::Str("window ", ww, "x", wh, " on ", video ? video : "?", ", logical ", m->LogicalW, "x", m->LogicalH,
                       ", renderer ", m->RendererName, m->Software ? " (software)" : ""));
    return true;
}

void SdlPlatform::Close() {
    if (Engine* engine = m->LiveEngine()) {
        if (auto* rs = engine->FindSystem<RenderSystem>(); rs && rs->Backend() == this) {
            rs->SetBackend(nullptr);
        }
    }
    m->Owner = nullptr;
    if (m->UrlOpenerInstalled) {
        Application::SetUrlOpener(nullptr);
        m->UrlOpenerInstalled = false;
    }
    if (ConnectionLost()) {
        // SDL would wait for the X server to confirm the window went, for ever: leave the window,
        // its renderer and the video system to the end of the process. Held where the leak
        // checker sees them: left on purpose, not lost.
        static struct {
            void* Drawer;
            SDL_Texture* Layer;
            SDL_Renderer* Renderer;
            SDL_Window* Window;
        } s_LeftToTheEnd{};
        s_LeftToTheEnd = {m->Drawer.release(), m->Layer, m->Renderer, m->Window};
        m->Layer = nullptr;
        m->Renderer = nullptr;
        m->Window = nullptr;
        m->VideoStarted = false;
    }
    m->Drawer.reset();
    m->DropLayer();
    m->DropPicture();
    if (m->Renderer) {
        SDL_DestroyRenderer(m->Renderer);
        m->Renderer = nullptr;
    }
    if (m->Window) {
        SDL_DestroyWindow(m->Window);
        m->Window = nullptr;
    }
    FlushXErrors();
    // SDL wakes a wait for events by a message to the window on a second connection of its own; to
    // a window destroyed under the game that is an error, met when the video shutdown closes that
    // connection with Xlib's handler back, which exits. The window is gone: leave the video
    // system to the end of the process.
    if (m->VideoStarted && !DisplayLost()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    m->VideoStarted = false;
    m->HasLast = false;
}

// [SECTION] Fullscreen and the windowed place

void SdlPlatform::Impl::RememberWindowed() {
    if (!Window || Fullscreen) {
        return;
    }
    const Uint32 flags = SDL_GetWindowFlags(Window);
    if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0) {
        return;
    }
    SDL_GetWindowPosition(Window, &Windowed.x, &Windowed.y);
    SDL_GetWindowSize(Window, &Windowed.w, &Windowed.h);
}

void SdlPlatform::Impl::ToggleFullscreen() {
    if (!Window) {
        return;
    }
    RememberWindowed();
    const bool want = !Fullscreen;
    if (SDL_SetWindowFullscreen(Window, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(Log::Str("window: cannot switch fullscreen: ", SDL_GetError()));
        return;
    }
    Fullscreen = want;
    if (!want && Windowed.w > 0 && Windowed.h > 0) {
        SDL_SetWindowSize(Window, Windowed.w, Windowed.h);
        SDL_SetWindowPosition(Window, Windowed.x, Windowed.y);
    }
    Redraw = true;
}

void SdlPlatform::ToggleFullscreen() {
    m->ToggleFullscreen();
}

bool SdlPlatform::IsFullscreen() const {
    return m->Window && m->Fullscreen;
}

bool SdlPlatform::WindowedGeometry(int& x, int& y, int& width, int& height) const {
    if (!m->Window) {
        return false;
    }
    m->RememberWindowed();
    if (m->Windowed.w <= 0 || m->Windowed.h <= 0) {
        return false;
    }
    x = m->Windowed.x;
    y = m->Windowed.y;
    width = m->Windowed.w;
    height = m->Windowed.h;
    return true;
}

// [SECTION] Events

bool SdlPlatform::PumpEvents() {
    if (!IsOpen()) {
        return false;
    }
    bool input = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        input |= m->Handle(e);
    }
    if (DisplayLost() && !m->QuitPending) {
        Log::Info("window: the window is gone; saving and quitting");
        m->QuitPending = true;
    }
    m->UpdateLifecycle();
    return input;
}

bool SdlPlatform::WaitEvents(double timeoutSeconds) {
    if (!IsOpen()) {
        return false;
    }
    const double ms = std::clamp(timeoutSeconds * 1000.0, 0.0, double(INT_MAX));
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, int(ms))) {
        return false;
    }
    m->Handle(e);
    PumpEvents();
    return true;
}

bool SdlPlatform::Impl::Handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        QuitPending = true;
        return false;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        Background = true;
        return false;
    case SDL_APP_DIDENTERFOREGROUND:
        Background = false;
        Redraw = true;
        return false;
    case SDL_WINDOWEVENT:
        if (e.window.windowID == WindowId) {
            HandleWindow(e.window);
        }
        return false;
    case SDL_KEYDOWN: {
        const SDL_Keycode key = e.key.keysym.sym;
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
            if (!e.key.repeat) {
                ToggleFullscreen();
            }
            return true;
        }
        const std::optional<Input::Key> gameKey = GameKey(key);
        if (!gameKey || (e.key.repeat && !RepeatsWhileHeld(*gameKey))) {
            return false;
        }
        Input::FeedKeyDown(*gameKey, (e.key.keysym.mod & KMOD_SHIFT) != 0);
        return true;
    }
    case SDL_KEYUP:
        if (const std::optional<Input::Key> gameKey = GameKey(e.key.keysym.sym)) {
            Input::FeedKeyUp(*gameKey);
        }
        return false;
    case SDL_RENDER_TARGETS_RESET:
        LayerValid = false;
        Redraw = true;
        return false;
    case SDL_RENDER_DEVICE_RESET:
        if (Drawer) {
            Drawer->DropTextures();
        }
        DropLayer();
        PictureValid = false;
        Redraw = true;
        return false;
    case SDL_MOUSEMOTION:
        // Touches also arrive as mouse events; the finger events below handle them.
        if (e.motion.which == SDL_TOUCH_MOUSEID) {
            return false;
        }
        Input::FeedPointerMove(FromMouse(e.motion.x, e.motion.y));
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int button = PointerButton(e.button.button);
        if (e.button.which == SDL_TOUCH_MOUSEID || button < 0) {
            return false;
        }
        const Vec2 p = FromMouse(e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            Input::FeedPointerDown(button, p);
        } else {
            Input::FeedPointerUp(button, p);
        }
        return true;
    }
    case SDL_FINGERDOWN:
        if (HasFinger) {
            return false; // only the first finger is the pointer
        }
        HasFinger = true;
        Finger = e.tfinger.fingerId;
        Input::FeedPointerDown(0, FromTouch(e.tfinger.x, e.tfinger.y));
        return true;
    case SDL_FINGERMOTION:
        if (!HasFinger || e.tfinger.fingerId != Finger) {
            return false;
        }
        Input::FeedPointerMove(FromTouch(e.tfinger.x, e.tfinger.y));
        return true;
    case SDL_FINGERUP:
        if (!HasFinger || e.tfinger.fingerId != Finger) {
            return false;
        }
        HasFinger = false;
        Input::FeedPointerUp(0, FromTouch(e.tfinger.x, e.tfinger.y));
        return true;
    default:
        return false;
    }
}

void SdlPlatform::Impl::HandleWindow(const SDL_WindowEvent& w) {
    switch (w.event) {
    case SDL_WINDOWEVENT_SHOWN:
        Hidden = false;
        Redraw = true;
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        Hidden = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Minimised = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        Minimised = false;
        Redraw = true;
        break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
        RememberWindowed();
        Redraw = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        Redraw = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Focused = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Focused = false;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        QuitPending = true;
        break;
    default:
        break;
    }
}

void SdlPlatform::Impl::UpdateLifecycle() {
    Engine* engine = LiveEngine();
    if (!engine) {
        return;
    }
    // On a desktop the window at the back is still the game on show: only a hidden or minimised
    // window is paused, as an app in a phone's background is. Losing the focus is told apart.
    const bool invisible = Minimised || Hidden || Background;
    const bool paused = invisible;
    engine->NotifyFocus(Focused); // the engine tells only a change to its behaviours
    if (paused != Paused) {
        Paused = paused;
        engine->NotifyPause(paused);
    }
    if (engine->RenderingEnabled() == invisible) {
        engine->SetRenderingEnabled(!invisible);
        if (!invisible) {
            Redraw = true;
        }
    }
    if (QuitPending && !QuitSent) {
        QuitSent = true;
        engine->NotifyQuit();
    }
}

// [SECTION] Presenting

// The layer has the size of the letterboxed picture in window pixels; false when the renderer
// cannot draw to textures (the frame is then drawn straight to the window).
bool SdlPlatform::Impl::PrepareLayer() {
    if (LogicalW <= 0 || LogicalH <= 0) {
        return false;
    }
    float sx = 0.0f, sy = 0.0f;
    SDL_RenderGetScale(Renderer, &sx, &sy);
    const int w = int(std::lround(double(LogicalW) * double(sx)));
    const int h = int(std::lround(double(LogicalH) * double(sy)));
    if (w <= 0 || h <= 0 || w > kMaxWindowSide || h > kMaxWindowSide) {
        return false;
    }
    if (Layer && (LayerW != w || LayerH != h)) {
        DropLayer();
    }
    if (!Layer) {
        Layer = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!Layer) {
            return false;
        }
        SDL_SetTextureBlendMode(Layer, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(Layer, SDL_ScaleModeNearest);
        LayerW = w;
        LayerH = h;
        LayerValid = false;
    }
    return true;
}

// Snaps the changed areas of Diff outwards to whole target pixels (target = o + logical * s, y
// from the top), so a region's clear and its clip cover the same pixels. False when one whole
// redraw is the better choice.
bool SdlPlatform::Impl::Snap(std::vector<Rect>& rects, float sx, float sy, float ox, float oy) const {
    const float lh = float(LogicalH);
    double area = 0.0;
    for (Rect& r : rects) {
        const float x0 = (std::floor(ox + std::max(r.x, 0.0f) * sx) - ox) / sx;
        const float x1 = (std::ceil(ox + std::min(r.x + r.w, float(LogicalW)) * sx) - ox) / sx;
        const float top = std::floor(oy + (lh - std::min(r.y + r.h, lh)) * sy);
        const float bottom = std::ceil(oy + (lh - std::max(r.y, 0.0f)) * sy);
        const float y0 = lh - (bottom - oy) / sy;
        const float y1 = lh - (top - oy) / sy;
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        area += double(r.w) * double(r.h);
    }
    // Past about half the screen one whole redraw is cheaper than many clipped passes.
    return area < 0.5 * double(LogicalW) * double(LogicalH);
}

void SdlPlatform::Impl::PresentLayer(const DrawList& frame) {
    const float sx = float(LayerW) / float(LogicalW);
    const float sy = float(LayerH) / float(LogicalH);
    SDL_RenderSetScale(Renderer, sx, sy);
    bool partial = false;
    if (LayerValid && HasLast) {
        DiffFrames(Last, frame, Diff, true);
        partial = SnapDirty(sx, sy, 0.0f, 0.0f);
    }
    if (partial) {
        Drawer->DrawRegions(frame, Diff.Dirty);
    } else {
        Drawer->Draw(frame);
    }
    LayerValid = true;
    SDL_SetRenderTarget(Renderer, nullptr);
    const Color clear = frame.ClearColor();
    auto byte = [](float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    SDL_RenderSetClipRect(Renderer, nullptr);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(Renderer, &outW, &outH);
    if (outW != LayerW || outH != LayerH) {
        // The letterbox bars around the picture.
        SDL_SetRenderDrawColor(Renderer, byte(clear.r), byte(clear.g), byte(clear.b), byte(clear.a));
        SDL_RenderClear(Renderer);
    }
    const SDL_Rect all{0, 0, LogicalW, LogicalH};
    SDL_RenderCopy(Renderer, Layer, nullptr, &all);
    SDL_RenderPresent(Renderer);
}

bool SdlPlatform::Impl::MakePicture(int w, int h) {
    DropPicture();
    if (w <= 0 || h <= 0 || w > kMaxWindowSide || h > kMaxWindowSide) {
        return false;
    }
    Picture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!Picture) {
        return false;
    }
    SDL_SetSurfaceBlendMode(Picture, SDL_BLENDMODE_NONE);
    Renderer = SDL_CreateSoftwareRenderer(Picture);
    if (!Renderer) {
        SDL_FreeSurface(Picture);
        Picture = nullptr;
        return false;
    }
    Drawer = std::make_unique<SdlDrawer>(Renderer);
    Drawer->SetSoftwareTarget(Picture);
    FitPicture();
    return true;
}

// The regions grown only for the items above the kept band, when they all lie inside it.
bool SdlPlatform::Impl::UseBackdrop(const DrawList& frame) {
    if (BackdropItems == 0) {
        return false;
    }
    Top = Raw;
    Drawer->WidenRegions(frame, Top, PicScale, BackdropItems);
    Snap(Top, PicScale, PicScale, PicX, PicY);
    const float height = float(LogicalH);
    for (const Rect& r : Top) {
        SDL_Rect px{};
        if (Drawer->ToSdlClip(r, height, px) &&
            (px.x < BackdropArea.x || px.y < BackdropArea.y || px.x + px.w > BackdropArea.x + BackdropArea.w ||
             px.y + px.h > BackdropArea.y + BackdropArea.h)) {
            // The change left the band: another may be kept where it goes.
            DropBackdrop();
            return false;
        }
    }
    Diff.Dirty.swap(Top);
    return true;
}

// Twice in a row the change lay above the same unchanged items (a brick slid along its row over
// the board and its beam, a glow over the bricks): the items' pixels over the band of rows the
// change spans are kept for the frames after, so those frames neither draw them again nor grow
// their regions round an image under the change. True when it drew the frame's regions
// (Diff.Dirty) itself.
bool SdlPlatform::Impl::KeepBackdrop(const DrawList& frame) {
    const size_t head = Diff.Head;
    if (BackdropItems > 0 || head == 0 || head != LastHead) {
        return false;
    }
    Top = Raw;
    Drawer->WidenRegions(frame, Top, PicScale, head);
    Snap(Top, PicScale, PicScale, PicX, PicY);
    if (Top.empty()) {
        return false;
    }
    float y0 = Top[0].y, y1 = Top[0].y + Top[0].h;
    for (const Rect& r : Top) {
        y0 = std::min(y0, r.y);
        y1 = std::max(y1, r.y + r.h);
    }
    // Some rows to spare, for a change that grows a little (a pulsing glow).
    const float spare = std::max(0.25f * (y1 - y0), 2.0f / PicScale);
    y0 = std::max(y0 - spare, 0.0f);
    y1 = std::min(y1 + spare, float(LogicalH));
    std::vector<Rect> band{Rect{0.0f, y0, float(LogicalW), y1 - y0}};
    Snap(band, PicScale, PicScale, PicX, PicY);
    SDL_Rect px{};
    if (!Drawer->ToSdlClip(band[0], float(LogicalH), px) || px.h > Picture->h / 4) {
        return false;
    }
    if (!Backdrop || Backdrop->w < px.w || Backdrop->h < px.h) {
        const int w = Backdrop ? std::max(Backdrop->w, px.w) : px.w;
        const int h = Backdrop ? std::max(Backdrop->h, px.h) : px.h;
        FreeBackdrop();
        Backdrop = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, Picture->format->format);
        if (!Backdrop) {
            return false;
        }
        SDL_SetSurfaceBlendMode(Backdrop, SDL_BLENDMODE_NONE);
    }
    // This frame's regions take in the band, grown round every image it would cut: the items
    // below the change are drawn there alone, exactly as a whole frame draws them, the band is
    // kept, and the items above are drawn over them.
    AddDirtyRect(Diff.Dirty, band[0]);
    Drawer->WidenRegions(frame, Diff.Dirty, PicScale);
    Snap(Diff.Dirty, PicScale, PicScale, PicX, PicY);
    Drawer->DrawRegions(frame, Diff.Dirty, 0, head);
    SDL_RenderFlush(Renderer);
    SDL_Rect from = px;
    SDL_Rect to{0, 0, px.w, px.h};
    SDL_BlitSurface(Picture, &from, Backdrop, &to);
    Drawer->DrawRegions(frame, Diff.Dirty, head);
    BackdropArea = px;
    BackdropItems = head;
    return true;
}

void SdlPlatform::Impl::PresentSoftware(const DrawList& frame) {
    SDL_Surface* window = SDL_GetWindowSurface(Window);
    if (!window) {
        return;
    }
    if (window->w != Picture->w || window->h != Picture->h) {
        // A new size: new pixels, a new renderer on them and the textures uploaded again.
        const int w = window->w, h = window->h;
        if (!MakePicture(w, h)) {
            Fail(Log::Str("window: no picture of ", w, "x", h, ": ", SDL_GetError()));
            return;
        }
    }
    bool partial = false;
    bool kept = false;
    if (!PictureValid) {
        DropBackdrop();
    }
    if (PictureValid && HasLast) {
        DiffFrames(Last, frame, Diff, true);
        if (Diff.Whole || Diff.Head < BackdropItems) {
            DropBackdrop();
        }
        if (!Diff.Whole) {
            Raw = Diff.Dirty;
            kept = UseBackdrop(frame);
            if (!kept) {
                Drawer->WidenRegions(frame, Diff.Dirty, PicScale);
            }
        }
        partial = kept || SnapDirty(PicScale, PicScale, PicX, PicY);
    }
    if (kept) {
        const SdlDrawer::Kept below{Backdrop, BackdropArea};
        Drawer->DrawRegions(frame, Diff.Dirty, BackdropItems, SIZE_MAX, &below);
    } else if (partial && !KeepBackdrop(frame)) {
        Drawer->DrawRegions(frame, Diff.Dirty);
    }
    if (partial && Drawer->TakeCopyChange()) {
        // An image is drawn from a copy of another size now; outside the regions it still
        // shows the old one, so the whole frame goes (and the kept band with it).
        DropBackdrop();
        Drawer->Draw(frame);
        partial = false;
    } else if (!partial) {
        Drawer->Draw(frame);
        if (Drawer->TakeCopyChange()) {
            DropBackdrop();
        }
    }
    LastHead = partial ? Diff.Head : 0;
    Drawer->TakeCopyChange();
    SDL_RenderFlush(Renderer);
    PictureValid = true;
    if (!partial || Redraw) {
        // A new or exposed window needs every pixel, changed or not.
        SDL_BlitSurface(Picture, nullptr, window, nullptr);
        SDL_UpdateWindowSurface(Window);
        return;
    }
    // The regions in the picture's pixels, one pixel wider on each side for SDL's rounding.
    Sent.clear();
    for (const Rect& r : Diff.Dirty) {
        const Vec2 a = ToPicture(r.x, float(LogicalH) - (r.y + r.h));
        const Vec2 b = ToPicture(r.x + r.w, float(LogicalH) - r.y);
        const int x0 = std::max(0, int(std::floor(a.x)) - 1);
        const int y0 = std::max(0, int(std::floor(a.y)) - 1);
        const int x1 = std::min(Picture->w, int(std::ceil(b.x)) + 1);
        const int y1 = std::min(Picture->h, int(std::ceil(b.y)) + 1);
        if (x1 > x0 && y1 > y0) {
            SDL_Rect part{x0, y0, x1 - x0, y1 - y0};
            SDL_Rect to = part;
            SDL_BlitSurface(Picture, &part, window, &to);
            Sent.push_back(part);
        }
    }
    if (!Sent.empty()) {
        SDL_UpdateWindowSurfaceRects(Window, Sent.data(), int(Sent.size()));
    }
}

// A drag eases the brick towards the pointer a little every frame; most of those steps move it
// by a fraction of an output pixel. Such a frame is held back while it keeps moving: the picture
// on show is then less than a pixel off, and it is drawn once the moves add up to a pixel or come
// to rest, where it is the whole frame as built.
bool SdlPlatform::Impl::HoldsBack(const DrawList& frame) {
    const float pixelsPerLogical = Picture ? PicScale : (Layer ? float(LayerW) / float(std::max(LogicalW, 1)) : 0.0f);
    const bool valid = Picture ? PictureValid : LayerValid;
    if (!valid || !HasLast || Redraw || !(pixelsPerLogical > 0.0f)) {
        return false;
    }
    if (!OnlyMovedLessThan(Last, frame, 1.0f / pixelsPerLogical) || (HasHeld && frame.SameAs(Held))) {
        return false;
    }
    Held = frame;
    HasHeld = true;
    return true;
}

void SdlPlatform::Present(const DrawList& frame) {
    if (!m->Renderer || !m->Drawer) {
        return;
    }
    if (frame.Width() > 0 && frame.Height() > 0 && (frame.Width() != m->LogicalW || frame.Height() != m->LogicalH)) {
        m->LogicalW = frame.Width();
        m->LogicalH = frame.Height();
        if (m->Picture) {
            m->FitPicture();
        } else {
            SDL_RenderSetLogicalSize(m->Renderer, m->LogicalW, m->LogicalH);
        }
        m->PictureValid = false;
    }
    if (m->HoldsBack(frame)) {
        return;
    }
    m->HasHeld = false;
    if (m->Picture) {
        m->PresentSoftware(frame);
    } else if (m->PrepareLayer() && SDL_SetRenderTarget(m->Renderer, m->Layer) == 0) {
        m->PresentLayer(frame);
    } else {
        m->DropLayer();
        m->Drawer->Draw(frame);
        SDL_RenderPresent(m->Renderer);
    }
    m->Last = frame;
    m->HasLast = true;
    m->Redraw = false;
}

bool SdlPlatform::SavePng(const std::string& path, const DrawList* frame) {
    const DrawList* source = frame ? frame : (m->HasLast ? &m->Last : nullptr);
    if (!source) {
        Log::Error("screenshot: no frame was presented yet");
        return false;
    }
    return SaveFramePng(*source, path);
}

} // namespace engine
