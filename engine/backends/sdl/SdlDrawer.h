// Draws a draw list on an SDL renderer (window or offscreen surface), so every output draws alike.
// Keeps the renderer's copies of engine textures and drops those no longer used; packed pixels
// are inflated only for an upload.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/render/DrawList.h"

namespace engine {

class SdlDrawer {
public:
    /// @warning the renderer must outlive the drawer.
    explicit SdlDrawer(SDL_Renderer* renderer);
    ~SdlDrawer();
    SdlDrawer(const SdlDrawer&) = delete;
    SdlDrawer& operator=(const SdlDrawer&) = delete;

    /// Clears to the list's clear colour and draws its items in list order. The renderer's
    /// coordinate space must be the list's logical size.
    void Draw(const DrawList& list);
    /// Draws only inside `regions` (logical pixels, y up), leaving the rest of the target as it
    /// was: each region is filled with the clear colour and every item reaching into it is drawn
    /// clipped to it. On a target that holds the previous frame and with the regions of a
    /// FrameDiff, the result is the whole frame. Regions should lie on whole target pixels.
    void DrawRegions(const DrawList& list, std::span<const Rect> regions);
    /// Forgets every uploaded texture (after a device reset the renderer's textures are gone).
    void DropTextures();
    size_t TextureCount() const { return m_Cache.size(); }

private:
    struct Cached {
        std::weak_ptr<Texture> Source;
        SDL_Texture* Handle = nullptr;
        uint64_t Version = 0;
        int Width = 0;
        int Height = 0;
        uint64_t LastUsed = 0;
        bool Failed = false;
    };

    SDL_Texture* Upload(const TexturePtr& tex);
    void DrawItems(const DrawList& list, const Rect* region);
    void AppendItem(const DrawList& list, const DrawItem& item, float height);
    struct RectDraw {
        SDL_FRect Dst{};
        SDL_Rect Src{};
        SDL_Color Colour{};
        int Flip = 0;
    };
    bool AsRect(const DrawList& list, const DrawItem& item, float height, RectDraw& out) const;
    void DrawRect(const RectDraw& rect, SDL_Texture* tex);
    void Flush(SDL_Texture* tex);
    void Evict();

    SDL_Renderer* m_Renderer;
    int m_MaxTextureWidth = 0;
    int m_MaxTextureHeight = 0;
    uint64_t m_Generation = 0;
    std::unordered_map<uint64_t, Cached> m_Cache;
    std::vector<SDL_Vertex> m_Vertices;
    std::vector<int> m_Indices;
    /// Packed pixels inflated for this draw's uploads; freed when the draw ends.
    std::vector<uint8_t> m_Unpacked;
};

} // namespace engine
