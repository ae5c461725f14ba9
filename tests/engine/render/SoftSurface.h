// A software renderer on a patterned RGBA32 surface with a patterned texture: what the tests of the
// drawing done straight into the surface compare against SDL's own drawing.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <SDL.h>

namespace engine::soft_surface {

constexpr int kW = 64, kH = 48;

// A software renderer on its own surface, the surface patterned, and a 16 x 8 texture whose
// texels differ in colour and alpha (some fully transparent, some opaque).
struct Side {
    SDL_Surface* Surface = nullptr;
    SDL_Renderer* Renderer = nullptr;
    SDL_Texture* Texture = nullptr;

    Side() {
        Surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
        Renderer = Surface ? SDL_CreateSoftwareRenderer(Surface) : nullptr;
        if (!Renderer) {
            return;
        }
        auto* p = static_cast<uint8_t*>(Surface->pixels);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                uint8_t* q = p + y * Surface->pitch + x * 4;
                q[0] = uint8_t(x * 4);
                q[1] = uint8_t(y * 5);
                q[2] = uint8_t((x ^ y) * 8);
                q[3] = uint8_t(128 + x);
            }
        }
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, 16, 8);
        void* pixels = nullptr;
        int pitch = 0;
        if (!Texture || SDL_LockTexture(Texture, nullptr, &pixels, &pitch) != 0) {
            return;
        }
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                uint8_t* q = static_cast<uint8_t*>(pixels) + y * pitch + x * 4;
                q[0] = uint8_t(255 - x * 9);
                q[1] = uint8_t(y * 30);
                q[2] = uint8_t(x * 16);
                q[3] = (x + y) % 5 == 0 ? 0 : (x + y) % 7 == 0 ? 255 : uint8_t(40 + x * 13);
            }
        }
        SDL_UnlockTexture(Texture);
        SDL_SetTextureBlendMode(Texture, SDL_BLENDMODE_BLEND);
    }
    ~Side() {
        if (Texture) {
            SDL_DestroyTexture(Texture);
        }
        if (Renderer) {
            SDL_DestroyRenderer(Renderer);
        }
        SDL_FreeSurface(Surface);
    }
    std::vector<uint8_t> Pixels() {
        SDL_RenderFlush(Renderer);
        std::vector<uint8_t> out(size_t(Surface->pitch) * kH);
        std::memcpy(out.data(), Surface->pixels, out.size());
        return out;
    }
};

} // namespace engine::soft_surface
