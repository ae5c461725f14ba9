// fontconfig look-up of the system font, SDL_ttf faces cached per size, surfaces copied out as RGBA.
#include "engine/backends/sdl/SdlFont.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <SDL.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include "engine/core/Log.h"
#include "engine/platform/Notices.h"

namespace engine {
namespace {

// Sizes of different labels come and go; a handful of faces stay open at once.
constexpr size_t MaxOpenFaces = 24;
// A label far larger than any screen is a mistake, not something to allocate for.
constexpr long MaxPixels = 4096L * 4096L;

// Both faces are matched under fontconfig's process-wide configuration, the one cairo and the art
// cache's key use too: loading a configuration costs far more than a match, so it is loaded once.
std::array<std::string, 2> MatchFontFiles(const std::string& family) {
#ifdef __EMSCRIPTEN__
    // The browser build ships its font with the page's data.
    (void)family;
    return {"/fonts/DejaVuSans.ttf", "/fonts/DejaVuSans-Bold.ttf"};
#else
    std::array<std::string, 2> files;
    FcConfig* config = FcConfigReference(nullptr);
    if (!config) {
        return files;
    }
    for (int bold = 0; bold < 2; ++bold) {
        const std::string name = family + (bold ? ":bold" : "") + ":scalable=true";
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
        if (!pattern) {
            continue;
        }
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* path = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
                files[size_t(bold)] = reinterpret_cast<const char*>(path);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config); // the reference taken above; the configuration stays loaded
    return files;
#endif
}

} // namespace

SdlFontRasterizer::SdlFontRasterizer(std::string family) : m_Family(std::move(family)) {
    m_TtfReady = TTF_Init() == 0;
    if (!m_TtfReady) {
        Warn(std::string("ui: SDL_ttf did not start: ") + TTF_GetError());
    }
}

SdlFontRasterizer::~SdlFontRasterizer() {
    for (auto& [key, font] : m_Fonts) {
        TTF_CloseFont(font);
    }
    m_Fonts.clear();
    if (m_TtfReady) {
        TTF_Quit();
    }
}

// Every warning means texts are not drawn: the player is told in the window too (without text).
void SdlFontRasterizer::Warn(const std::string& message) {
    if (!m_Warned) {
        m_Warned = true;
        Log::Error(message);
        Notices::Post(NoticeKeys::NoFont);
    }
}

const std::string& SdlFontRasterizer::FontFile(bool bold) {
    if (!m_LookedUp) {
        m_LookedUp = true;
        m_Files = MatchFontFiles(m_Family);
        // One warning says it all: texts of either face would not be drawn.
        if (m_Files[0].empty() || m_Files[1].empty()) {
            Warn("ui: no font found for \"" + m_Family + "\", texts are not drawn");
        }
    }
    return m_Files[bold ? 1 : 0];
}

TTF_Font* SdlFontRasterizer::FontFor(bool bold, int pixelSize) {
    const auto key = std::make_pair(bold, pixelSize);
    if (auto it = m_Fonts.find(key); it != m_Fonts.end()) {
        return it->second;
    }
    const std::string& file = FontFile(bold);
    if (file.empty() || !m_TtfReady) {
        return nullptr;
    }
    if (m_Fonts.size() >= MaxOpenFaces) {
        for (auto& [k, font] : m_Fonts) {
            TTF_CloseFont(font);
        }
        m_Fonts.clear();
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
        Warn("ui: cannot open font " + file + ": " + TTF_GetError());
        return nullptr;
    }
    m_Fonts.emplace(key, font);
    return font;
}

bool SdlFontRasterizer::Render(const TextRequest& request, TextImage& out) {
    out = TextImage{};
    if (request.Text.empty() || request.PixelSize <= 0) {
        return false;
    }
    TTF_Font* font = FontFor(request.Bold, request.PixelSize);
    if (!font) {
        return false;
    }
    // SDL_ttf wants a terminated string; a NUL inside the text ends it there.
    const std::string text(request.Text);
    const bool lines = request.WrapWidth > 0 || text.find('\n') != std::string::npos;
    const int align = request.Align == TextAlignH::Center  ? TTF_WRAPPED_ALIGN_CENTER
                      : request.Align == TextAlignH::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_LEFT;
    TTF_SetFontWrappedAlign(font, align);
    TTF_SetFontOutline(font, std::max(0, request.Outline));
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface =
        lines ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, Uint32(std::max(0, request.WrapWidth)))
              : TTF_RenderUTF8_Blended(font, text.c_str(), white);
    TTF_SetFontOutline(font, 0);
    if (!surface) {
        return false;
    }
    bool ok = false;
    if (surface->w > 0 && surface->h > 0 && long(surface->w) * long(surface->h) <= MaxPixels) {
        if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0)) {
            if (SDL_LockSurface(rgba) == 0) {
                out.Width = rgba->w;
                out.Height = rgba->h;
                const size_t row = size_t(rgba->w) * 4;
                out.Pixels.resize(row * size_t(rgba->h));
                const auto* src = static_cast<const uint8_t*>(rgba->pixels);
                for (int y = 0; y < rgba->h; ++y) {
                    std::memcpy(out.Pixels.data() + row * size_t(y), src + size_t(rgba->pitch) * size_t(y), row);
                }
                SDL_UnlockSurface(rgba);
                ok = true;
            }
            SDL_FreeSurface(rgba);
        }
    }
    SDL_FreeSurface(surface);
    if (!ok) {
        out = TextImage{};
    }
    return ok;
}

void InstallSdlFonts(FontLookup lookup) {
    if (!Fonts::Rasterizer()) {
        auto fonts = std::make_shared<SdlFontRasterizer>();
        if (lookup == FontLookup::AtStart) {
            // A missing font is told as the game starts, also in a run that draws no frame.
            fonts->FontFile(false);
        }
        Fonts::SetRasterizer(std::move(fonts));
    }
}

} // namespace engine
