// Offscreen frame rendering: an RGBA surface, a software renderer on it, the shared drawer, and
// SDL_image's PNG writer, loaded when the first picture is written.
#include "engine/backends/sdl/FrameImage.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL.h>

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

#ifndef __EMSCRIPTEN__
// SDL_image (and the picture formats it brings: JPEG, TIFF, WebP, ...) is loaded with the first
// picture written, not with the program: most runs write none.
struct PngWriter {
    using Save = int(SDLCALL*)(SDL_Surface*, const char*);
    Save SavePng = nullptr;
    std::string Error;
};

const PngWriter& Png() {
    static const PngWriter writer = [] {
        PngWriter w;
        // The library stays loaded for the rest of the process.
        void* library = SDL_LoadObject("libSDL2_image-2.0.so.0");
        if (!library) {
            w.Error = SDL_GetError();
            return w;
        }
        w.SavePng = reinterpret_cast<PngWriter::Save>(SDL_LoadFunction(library, "IMG_SavePNG"));
        if (!w.SavePng) {
            w.Error = SDL_GetError();
        }
        return w;
    }();
    return writer;
}
#endif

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
    const PngWriter& png = Png();
    if (!png.SavePng) {
        Log::Error(Log::Str("screenshot: cannot write ", path, ": SDL_image is missing (", png.Error, ")"));
        return false;
    }
    // SDL_image reports through SDL's own error.
    if (png.SavePng(surface.get(), path.c_str()) != 0) {
        Log::Error(Log::Str("screenshot: cannot write ", path, ": ", SDL_GetError()));
        return false;
    }
    return true;
#endif
}

} // namespace engine
