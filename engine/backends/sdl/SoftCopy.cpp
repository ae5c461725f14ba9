// The arithmetic follows SDL 2.26's software renderer step for step: SDL_render.c's copy checks,
// SDL_render_sw.c's rounding, the way it scales a copy that reaches past the picture (stretched
// whole, then the part that shows blitted), SDL_stretch.c's linear stretch as its SSE2 path
// computes it, and the blend of the blitter SDL picks (SDL_blit_A.c's MMX per-pixel alpha without
// modulation, SDL_blit_slow.c's with it). What differs is the cost: each pixel is stretched and
// blended in one pass, with no scratch surface between, and only the pixels the clip keeps.
#include "engine/backends/sdl/SoftCopy.h"

#include <algorithm>
#include <cmath>

#include "engine/backends/sdl/SoftGeometry.h"

namespace engine {
namespace {

// Beyond this SDL refuses to scale (65535) or its fixed point would overflow an int; such copies
// are left to SDL itself.
constexpr int kMaxSize = 16384;

// SDL_stretch.c's fixed point: 16 bits of position, 7 bits of weight.
constexpr int kPrecision = 7;
constexpr uint32_t kFracOne = 1u << kPrecision;

// get_scaler_datas: where the first destination pixel samples, the step, and how many pixels at
// each end are held to the first or last texel.
struct Axis {
    int Start = 0;
    int Step = 0;
    int LeftPad = 0;
    int RightPad = 0;

    Axis(int srcN, int dstN) {
        Step = int((uint32_t(srcN) << 16) / uint32_t(dstN));
        // SDL's rounding "for a perfect match with pixman": (step + 1) / 2, less half a texel.
        const int64_t half = int64_t(Step) * 0x8000;
        Start = int((half + 0x8000) >> 16) - 0x8000;
        int sum = Start;
        for (int i = 0; i < dstN; ++i, sum += Step) {
            if (sum < 0) {
                ++LeftPad;
            } else if (int(uint32_t(sum) >> 16) > srcN - 2) {
                ++RightPad;
            }
        }
    }
};

uint32_t Frac(int sum) {
    return (uint32_t(sum >> (16 - kPrecision))) & (kFracOne - 1);
}

// A picture stretched from the texels at `Pixels` (`Width` x `Height`, rows `Pitch` bytes apart)
// to `DstW` x `DstH`, of which the window [X, X + W) x [Y, Y + H) is blended onto `Out` (the
// window's first pixel; rows `OutPitch` bytes apart).
struct Job {
    const uint8_t* Pixels = nullptr;
    int Pitch = 0;
    int Width = 0;
    int Height = 0;
    int DstW = 0;
    int DstH = 0;
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    uint8_t* Out = nullptr;
    int OutPitch = 0;
    SDL_Color Mod{255, 255, 255, 255};
};

void Run(const Job& job, SoftCopyScratch& scratch) {
    const Axis across(job.Width, job.DstW), down(job.Height, job.DstH);
    scratch.Columns.resize(size_t(job.W));
    for (int k = 0; k < job.W; ++k) {
        const int i = job.X + k;
        SoftCopyScratch::Column& c = scratch.Columns[size_t(k)];
        uint32_t left = 0, frac = 0;
        if (i < across.LeftPad) {
            left = 0;
        } else if (i > job.DstW - 1 - across.RightPad) {
            // SDL takes texels Width-2 and Width-1 at full weight on the second: the last texel.
            left = uint32_t(job.Width - 1);
        } else {
            const int sum = across.Start + i * across.Step;
            left = uint32_t(sum) >> 16;
            frac = Frac(sum);
        }
        c.Left = left * 4;
        c.Right = frac != 0 ? c.Left + 4 : c.Left;
        c.Frac = frac;
    }
    const bool modulate = job.Mod.r != 255 || job.Mod.g != 255 || job.Mod.b != 255 || job.Mod.a != 255;
    const bool modColour = job.Mod.r != 255 || job.Mod.g != 255 || job.Mod.b != 255;
    const uint32_t mr = job.Mod.r, mg = job.Mod.g, mb = job.Mod.b, ma = job.Mod.a;
    uint8_t* outRow = job.Out;
    for (int r = 0; r < job.H; ++r, outRow += job.OutPitch) {
        const int i = job.Y + r;
        const bool padded = i < down.LeftPad || i > job.DstH - 1 - down.RightPad;
        const int sum = down.Start + i * down.Step;
        int index = int(uint32_t(sum) >> 16);
        uint32_t below = Frac(sum);
        if (padded) {
            index = i < down.LeftPad ? 0 : job.Height - 1;
            below = 0;
        }
        const uint32_t above = kFracOne - below;
        const uint8_t* row0 = job.Pixels + ptrdiff_t(index) * job.Pitch;
        const uint8_t* row1 = below != 0 ? row0 + job.Pitch : row0;
        uint8_t* d = outRow;
        for (int k = 0; k < job.W; ++k, d += 4) {
            const SoftCopyScratch::Column& c = scratch.Columns[size_t(k)];
            const uint8_t* a0 = row0 + c.Left;
            const uint8_t* a1 = row1 + c.Left;
            const uint8_t* b0 = row0 + c.Right;
            const uint8_t* b1 = row1 + c.Right;
            const uint32_t right = c.Frac, left = kFracOne - right;
            // Down first, kept at full precision, then across (the SSE2 path's order).
            uint32_t s[4];
            for (int ch = 0; ch < 4; ++ch) {
                const uint32_t v0 = above * a0[ch] + below * a1[ch];
                const uint32_t v1 = above * b0[ch] + below * b1[ch];
                s[ch] = (left * v0 + right * v1) >> (2 * kPrecision);
            }
            if (!modulate) {
                // SDL_blit_A.c's MMX per-pixel alpha.
                const uint32_t alpha = s[3];
                if (alpha == 0) {
                    continue;
                }
                if (alpha == 255) {
                    d[0] = uint8_t(s[0]);
                    d[1] = uint8_t(s[1]);
                    d[2] = uint8_t(s[2]);
                    d[3] = 255;
                    continue;
                }
                const uint32_t keep = 255 - alpha;
                d[0] = uint8_t(((s[0] * alpha) >> 8) + ((d[0] * keep) >> 8));
                d[1] = uint8_t(((s[1] * alpha) >> 8) + ((d[1] * keep) >> 8));
                d[2] = uint8_t(((s[2] * alpha) >> 8) + ((d[2] * keep) >> 8));
                d[3] = uint8_t(((s[3] * 255) >> 8) + ((d[3] * keep) >> 8));
                continue;
            }
            // SDL_blit_slow.c, which SDL takes for a modulated blend of these formats.
            uint32_t sr = s[0], sg = s[1], sb = s[2], sa = s[3];
            if (modColour) {
                sr = sr * mr / 255;
                sg = sg * mg / 255;
                sb = sb * mb / 255;
            }
            if (ma != 255) {
                sa = sa * ma / 255;
            }
            if (sa < 255) {
                sr = sr * sa / 255;
                sg = sg * sa / 255;
                sb = sb * sa / 255;
            }
            const uint32_t keep = 255 - sa;
            d[0] = uint8_t(sr + keep * d[0] / 255);
            d[1] = uint8_t(sg + keep * d[1] / 255);
            d[2] = uint8_t(sb + keep * d[2] / 255);
            d[3] = uint8_t(sa + keep * d[3] / 255);
        }
    }
}

// SDL_UpperBlit's clipping of a `w` x `h` picture put at `at` on a surface clipped to `clip`: the
// part kept, as its offset in the picture (srcX, srcY) and its size, and where it lands.
bool ClipBlit(int w, int h, SDL_Rect& at, const SDL_Rect& clip, int& srcX, int& srcY) {
    srcX = 0;
    srcY = 0;
    int dx = clip.x - at.x;
    if (dx > 0) {
        w -= dx;
        at.x += dx;
        srcX += dx;
    }
    dx = at.x + w - clip.x - clip.w;
    if (dx > 0) {
        w -= dx;
    }
    int dy = clip.y - at.y;
    if (dy > 0) {
        h -= dy;
        at.y += dy;
        srcY += dy;
    }
    dy = at.y + h - clip.y - clip.h;
    if (dy > 0) {
        h -= dy;
    }
    at.w = w;
    at.h = h;
    return w > 0 && h > 0;
}

} // namespace

bool DrawSoftwareCopy(SDL_Renderer* renderer, SDL_Surface* target, SDL_Texture* texture, const SDL_Rect& src,
                      const SDL_FRect& dst, SoftCopyScratch& scratch) {
    SDL_Rect clip{};
    int texW = 0, texH = 0;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    if (!SoftwareDrawState(renderer, target, texture, clip, texW, texH) ||
        SDL_GetTextureScaleMode(texture, &scaleMode) != 0 || scaleMode == SDL_ScaleModeNearest) {
        return false;
    }
    Job job;
    if (SDL_GetTextureColorMod(texture, &job.Mod.r, &job.Mod.g, &job.Mod.b) != 0 ||
        SDL_GetTextureAlphaMod(texture, &job.Mod.a) != 0) {
        return false;
    }
    // SDL_RenderCopyF: the texels within the texture, a destination that meets the viewport.
    SDL_Rect texels{0, 0, texW, texH};
    if (!SDL_IntersectRect(&src, &texels, &texels)) {
        return true;
    }
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    const SDL_FRect view{0.0f, 0.0f, float(viewport.w), float(viewport.h)};
    if (!SDL_HasIntersectionF(&dst, &view)) {
        return true;
    }
    if (!(std::fabs(dst.x) < float(kMaxSize)) || !(std::fabs(dst.y) < float(kMaxSize)) ||
        !(dst.w >= 0.0f && dst.w < float(kMaxSize)) || !(dst.h >= 0.0f && dst.h < float(kMaxSize)) ||
        texels.w > kMaxSize || texels.h > kMaxSize) {
        return false;
    }
    // SDL_render_sw.c queues the destination's corner and size each cut to whole pixels.
    SDL_Rect d{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
    if (d.w == 0 || d.h == 0) {
        return true;
    }
    // The whole copy is stretched and the part within the clip blended, as SDL does for a copy
    // past the picture's edges. (For one inside them SDL stretches a clipped part of the texels
    // rounded to whole ones instead, so a copy drawn in pieces, clip by clip, would not match the
    // copy drawn whole; without a clip the two ways give the same pixels.)
    SDL_Rect at = d;
    if (!ClipBlit(d.w, d.h, at, clip, job.X, job.Y)) {
        return true;
    }
    job.DstW = d.w;
    job.DstH = d.h;
    job.W = at.w;
    job.H = at.h;
    // Copies queued before land first.
    SDL_RenderFlush(renderer);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        return false;
    }
    job.Pixels = static_cast<const uint8_t*>(pixels) + ptrdiff_t(texels.y) * pitch + ptrdiff_t(texels.x) * 4;
    job.Pitch = pitch;
    job.Width = texels.w;
    job.Height = texels.h;
    job.OutPitch = target->pitch;
    job.Out = static_cast<uint8_t*>(target->pixels) + ptrdiff_t(at.y) * target->pitch + ptrdiff_t(at.x) * 4;
    Run(job, scratch);
    SDL_UnlockTexture(texture);
    return true;
}

} // namespace engine
