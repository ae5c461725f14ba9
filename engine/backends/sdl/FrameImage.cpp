// Offscreen frame rendering: an RGBA surface, a software renderer on it, the shared drawer, IMG_SavePNG.
#include "engine/backends/sdl/FrameImage.h"

#include <cstring>
#include <filesystem>
#include <memory>

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <SDL_image.h>
#endif

#include "engine/backends/sdl/SdlDrawer.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Larger than any sensible screen; keeps a bad size from asking for gigabytes.
constexpr int kMaxSide = 16384;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;

SurfacePtr Render(const DrawList& frame) {
    const int w = frame.Width(), h = frame.Height();
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        Log::Error(Log::Str("frame picture: unusable size ", w, "x", h));
        return nullptr;
    }
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        Log::Error(Log::Str("frame picture: no surface: ", SDL_GetError()));
        return nullptr;
    }
    RendererPtr renderer(SDL_CreateSoftwareRenderer(surface.get()));
    if (!renderer) {
        Log::Error(Log::Str("frame picture: no software renderer: ", SDL_GetError()));
        return nullptr;
    }
    {
        SdlDrawer drawer(renderer.get());
        drawer.Draw(frame);
        SDL_RenderPresent(renderer.get());
    }
    return surface;
}

} // namespace

bool RenderFrameImage(const DrawList& frame, FrameImage& out) {
    SurfacePtr surface = Render(frame);
    if (!surface) {
        return false;
    }
    out.Width = surface->w;
    out.Height = surface->h;
    out.Pixels.resize(size_t(out.Width) * size_t(out.Height) * 4);
    if (SDL_LockSurface(surface.get()) != 0) {
        Log::Error(Log::Str("frame picture: cannot read pixels: ", SDL_GetError()));
        return false;
    }
    const auto* src = static_cast<const uint8_t*>(surface->pixels);
    const size_t row = size_t(out.Width) * 4;
    for (int y = 0; y < out.Height; ++y) {
        std::memcpy(out.Pixels.data() + size_t(y) * row, src + size_t(y) * size_t(surface->pitch), row);
    }
    SDL_UnlockSurface(surface.get());
    return true;
}

bool SaveFramePng(const DrawList& frame, const std::string& path) {
    if (path.empty()) {
        Log::Error("screenshot: no file name");
        return false;
    }
    SurfacePtr surface = Render(frame);
    if (!surface) {
        return false;
    }
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ec);
    }
#ifdef __EMSCRIPTEN__
    // The browser takes its own pictures of the page.
    Log::Error(Log::Str("screenshot: no picture files in the browser: ", path));
    return false;
#else
    if (IMG_SavePNG(surface.get(), path.c_str()) != 0) {
        Log::Error(Log::Str("screenshot: cannot write ", path, ": ", IMG_GetError()));
        return false;
    }
    return true;
#endif
}

} // namespace engine
