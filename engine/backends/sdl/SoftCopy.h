// Scaled and clipped texture copies drawn straight into a software renderer's surface, with the very
// pixels SDL 2's own software path gives them, but without the scratch surface SDL makes, clears
// and frees for every blended copy it scales (a board's bricks are all drawn slightly scaled).
#pragma once

#include <cstdint>
#include <vector>

#include <SDL.h>

namespace engine {

/// Sampling tables kept from one copy to the next, so a steady frame allocates nothing.
struct SoftCopyScratch {
    struct Column {
        uint32_t Left = 0;    ///< byte offset in a texel row of the left texel
        uint32_t Right = 0;   ///< and of the right one (the left one again where it weighs nothing)
        uint32_t Frac = 0;    ///< weight of the right texel, out of 128
        int16_t Weights[8]{}; ///< the left and right texels' weights, four times over
    };
    std::vector<Column> Columns;
};

/// Whether this build draws copies itself: SDL's arithmetic is followed where it takes its SSE2 path
/// (x86-64); elsewhere DrawSoftwareCopy always leaves the copy to SDL.
bool SoftwareCopyBuilt();

/// Draws the texels `src` of `texture` onto `dst` (target pixels, from the top) on `renderer`, whose
/// target is the surface `target`, as SDL_RenderCopyF would with the texture's colour and alpha
/// modulation, and with the same pixels: SDL 2.26's linear stretch (its SSE2 arithmetic, the one
/// x86-64 builds take) blended as its blitters blend. One difference: a copy cut by the clip
/// rectangle shows inside it the pixels of the copy drawn whole (SDL stretches the texels of the
/// cut part rounded to whole texels, so a picture repainted region by region would differ from
/// the picture drawn at once where a region's edge crosses a scaled image).
/// False, with nothing drawn, for what this does not cover (a copy at its texels' own size with no
/// modulation, which SDL blits without scratch; a texture or target that is not RGBA32,
/// a texture that is not streaming or cannot be locked, a blend other than plain blending, nearest
/// sampling, a viewport offset, a render scale, a render target, sizes past 16384): the caller then
/// copies through SDL_RenderCopyF.
bool DrawSoftwareCopy(SDL_Renderer* renderer, SDL_Surface* target, SDL_Texture* texture, const SDL_Rect& src,
                      const SDL_FRect& dst, SoftCopyScratch& scratch);

} // namespace engine
