// Textured triangles drawn straight into a software renderer's surface, with the very pixels SDL 2's
// own software path gives them, at a fraction of its cost for blended RGBA images (a looping glow
// is a few rotated particles repainted many times a second).
#pragma once

#include <span>

#include <SDL.h>

namespace engine {

/// True when `renderer` draws into the surface `target` as the direct drawing here and in
/// SoftCopy expects it to (an RGBA32 target, no render target, no render scale, no viewport
/// offset) and `texture` is an RGBA32 streaming texture with plain blending; then `clip` is the
/// clip SDL gives the surface for a draw (the clip rectangle within the viewport and the surface)
/// and `texW`, `texH` the texture's size.
bool SoftwareDrawState(SDL_Renderer* renderer, SDL_Surface* target, SDL_Texture* texture, SDL_Rect& clip, int& texW,
                       int& texH);

/// Draws `indices` (triples into `vertices`, logical pixels from the top) textured with `texture`
/// on `renderer`, whose target is the surface `target`, as SDL_RenderGeometry would and with the
/// same pixels: two triangles that make an evenly coloured axis-aligned rectangle go through the
/// renderer's copies as SDL's own code sends them, the other triangles are rasterised here.
/// False, with nothing drawn, for what this does not cover (a texture or target that is not
/// RGBA32, a blend other than plain blending, a viewport offset, a render scale, a render target,
/// a texture that cannot be locked): the caller then draws through SDL_RenderGeometry.
bool DrawSoftwareGeometry(SDL_Renderer* renderer, SDL_Surface* target, SDL_Texture* texture,
                          std::span<const SDL_Vertex> vertices, std::span<const int> indices);

} // namespace engine
