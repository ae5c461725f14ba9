// Draws a draw list on an SDL renderer (window or offscreen surface), so every output draws alike.
// Keeps the renderer's copies of engine textures and drops those no longer used; packed pixels
// are inflated only for an upload. With the software renderer a texture drawn smaller than its
// pixels is kept shrunk to the size it is drawn at (each texel the mean of the area it covers),
// from the second frame on: the first, shown as soon as it can be, uploads whole copies.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/backends/sdl/SoftCopy.h"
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
    /// Only items [firstItem, endItem) are drawn. From a firstItem above 0 a region is not
    /// cleared: it starts from what the target holds, or with `below` (software target only)
    /// from those kept pixels, what the items below firstItem drew there, kept by the caller.
    struct Kept {
        SDL_Surface* Pixels = nullptr;
        /// Where Pixels lie in the target, in target pixels.
        SDL_Rect Area{};
    };
    void DrawRegions(const DrawList& list, std::span<const Rect> regions, size_t firstItem = 0,
                     size_t endItem = SIZE_MAX, const Kept* below = nullptr);
    /// The target pixels a clip of `clip` (logical pixels, y up, in a list `height` tall) covers;
    /// false when none.
    bool ToSdlClip(const Rect& clip, float height, SDL_Rect& out) const;
    /// For SDL's software renderer, which rounds a clipped copy's image to whole texels: grows
    /// `regions` (logical pixels, y up) until none cuts through an image drawn larger than its
    /// texels at `pixelsPerLogical` (where that rounding would show), so such an image is drawn
    /// whole or not at all. Images of one colour are exempt: they draw exactly at any clip; so are,
    /// with a software target set, the images the drawer copies itself and those drawn as triangles.
    /// Items below `firstItem` are not looked at (they are not drawn, see DrawRegions).
    void WidenRegions(const DrawList& list, std::vector<Rect>& regions, float pixelsPerLogical,
                      size_t firstItem = 0) const;
    /// The surface a software renderer draws into: textured triangles and copies are then drawn
    /// straight into it (the same pixels as SDL's, for less). Null (the default) leaves them to SDL.
    /// @warning the surface must outlive the drawer, or be unset first.
    void SetSoftwareTarget(SDL_Surface* target) { m_Target = target; }
    /// Where logical pixels land in the target: target = offset + logical * scale (y from the top).
    /// The default (1, 0, 0) leaves the mapping to the renderer's own logical size.
    void SetTargetTransform(float scale, float offsetX, float offsetY);
    /// Forgets every uploaded texture (after a device reset the renderer's textures are gone).
    void DropTextures();
    size_t TextureCount() const { return m_Cache.size(); }
    /// Bytes of pixels the renderer's copies hold.
    size_t TextureBytes() const;
    /// True once after a draw remade a texture's copy at another size (software renderer): pixels
    /// drawn from the old copy may differ slightly from a redraw, so a caller that drew only
    /// regions draws the whole frame once, and no seam shows where the regions end.
    bool TakeCopyChange();

private:
    struct Cached {
        std::weak_ptr<Texture> Source;
        SDL_Texture* Handle = nullptr;
        uint64_t Version = 0;
        /// The renderer's copy: the texture's size shrunk Shrink times.
        int Width = 0;
        int Height = 0;
        float Shrink = 1.0f;
        /// The target scale the copy was chosen for (m_ScaleEpoch then).
        uint64_t ScaleEpoch = 0;
        uint64_t LastUsed = 0;
        bool Failed = false;
        /// Every pixel has the same value, UniformColour.
        bool Uniform = false;
        SDL_Color UniformColour{};
    };

    /// `shrink`: how many times smaller than its pixels the copy may be; 0 for no say.
    SDL_Texture* Upload(const TexturePtr& tex, float shrink);
    /// How many times smaller than its pixels the batch's texture may be kept, drawn as items
    /// [begin, end) draw it: the ratio that still gives every target pixel a texel of its own
    /// (1 when that is about the texture's own size); 0 when none of them shows it.
    float ShrinkFor(const DrawList& list, size_t begin, size_t end) const;
    void DrawItems(const DrawList& list, const Rect* region, size_t firstItem = 0, size_t endItem = SIZE_MAX);
    void AppendItem(const DrawList& list, const DrawItem& item, float height);
    struct RectDraw {
        SDL_FRect Dst{};
        SDL_Rect Src{};
        SDL_Color Colour{};
        int Flip = 0;
    };
    /// `clip` (logical pixels, y up, or none) is where the drawing lands.
    /// `cached`: the item's texture as uploaded (its size in texels), when it has one.
    bool AsRect(const DrawList& list, const DrawItem& item, float height, const Rect* clip, const Cached* cached,
                RectDraw& out) const;
    bool CutForSoftware(const DrawList& list, float height, const Rect* clip, bool flipX, bool flipY, RectDraw& out,
                        float& s0, float& s1, float& r0, float& r1) const;
    SDL_FRect ToTarget(const SDL_FRect& logicalFromTop) const;
    /// Whether a copy to `dst` (target pixels) is drawn by DrawSoftwareCopy, which samples a
    /// clipped copy as the whole one: not SDL's, which rounds the cut and may drop a sliver.
    bool DirectCopy(bool flipped, const SDL_FRect& dst) const;
    void DrawRect(const RectDraw& rect, SDL_Texture* tex, const Cached* cached);
    void Flush(SDL_Texture* tex);
    void Evict();

    SDL_Renderer* m_Renderer;
    SDL_Surface* m_Target = nullptr;
    int m_MaxTextureWidth = 0;
    int m_MaxTextureHeight = 0;
    bool m_Software = false;
    float m_Scale = 1.0f;
    float m_OffsetX = 0.0f;
    float m_OffsetY = 0.0f;
    uint64_t m_Generation = 0;
    /// Grows when the target transform's scale changes: shrunk copies are chosen again.
    uint64_t m_ScaleEpoch = 0;
    bool m_CopyChanged = false;
    std::unordered_map<uint64_t, Cached> m_Cache;
    std::vector<SDL_Vertex> m_Vertices;
    std::vector<int> m_Indices;
    /// Kept for the software copies drawn straight into m_Target.
    SoftCopyScratch m_CopyScratch;
    /// Packed pixels inflated for this draw's uploads; freed when the draw ends.
    std::vector<uint8_t> m_Unpacked;
};

} // namespace engine
