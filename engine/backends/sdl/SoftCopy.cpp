// The arithmetic follows SDL 2.26's software renderer step for step: SDL_render.c's copy checks,
// SDL_render_sw.c's rounding, the way it scales a copy that reaches past the picture (stretched
// whole, then the part that shows blitted), SDL_stretch.c's linear stretch as its SSE2 path
// computes it, and the blend of the blitter SDL picks (SDL_blit_A.c's MMX per-pixel alpha without
// modulation, SDL_blit_slow.c's with it). What differs is the cost: each pixel is stretched and
// blended in one pass, with no scratch surface between, and only the pixels the clip keeps.
#include "engine/backends/sdl/SoftCopy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/backends/sdl/SoftGeometry.h"

namespace engine {

#if defined(__SSE2__)

bool SoftwareCopyBuilt() {
    return true;
}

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
        for (int w = 0; w < 8; w += 2) {
            c.Weights[w] = int16_t(kFracOne - frac);
            c.Weights[w + 1] = int16_t(frac);
        }
    }
    const bool modulate = job.Mod.r != 255 || job.Mod.g != 255 || job.Mod.b != 255 || job.Mod.a != 255;
    const bool modColour = job.Mod.r != 255 || job.Mod.g != 255 || job.Mod.b != 255;
    const __m128i zero = _mm_setzero_si128();
    const __m128i mod =
        _mm_set_epi16(0, 0, 0, 0, short(job.Mod.a), short(job.Mod.b), short(job.Mod.g), short(job.Mod.r));
    const __m128i div255 = _mm_set1_epi16(short(0x8081));
    // x / 255 for any 16-bit x, exactly.
    auto over255 = [&](__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, div255), 7); };
    auto pixel = [](const uint8_t* p) {
        int32_t v = 0;
        std::memcpy(&v, p, 4);
        return _mm_cvtsi32_si128(v);
    };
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
        const __m128i vBelow = _mm_set1_epi16(short(below)), vAbove = _mm_set1_epi16(short(kFracOne - below));
        const uint8_t* row0 = job.Pixels + ptrdiff_t(index) * job.Pitch;
        const uint8_t* row1 = below != 0 ? row0 + job.Pitch : row0;
        uint8_t* d = outRow;
        for (int k = 0; k < job.W; ++k, d += 4) {
            const SoftCopyScratch::Column& c = scratch.Columns[size_t(k)];
            uint32_t p00 = 0, p01 = 0, p10 = 0, p11 = 0;
            std::memcpy(&p00, row0 + c.Left, 4);
            std::memcpy(&p01, row0 + c.Right, 4);
            std::memcpy(&p10, row1 + c.Left, 4);
            std::memcpy(&p11, row1 + c.Right, 4);
            if (((p00 | p01 | p10 | p11) & 0xFF000000u) == 0) {
                continue; // stretched from clear texels: clear, which blends to what is there
            }
            __m128i s;
            if (below == 0 && c.Frac == 0) {
                s = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(p00)), zero); // a texel as it is
            } else {
                // The left and right texels side by side, down first at full precision, then
                // across: scale_mat_SSE's steps, lane for lane.
                const __m128i x0 = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(p00)), _mm_cvtsi32_si128(int32_t(p01)));
                const __m128i x1 = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(p10)), _mm_cvtsi32_si128(int32_t(p11)));
                const __m128i v = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x0, zero), vAbove),
                                                _mm_mullo_epi16(_mm_unpacklo_epi8(x1, zero), vBelow));
                const __m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.Weights));
                const __m128i mixed = _mm_madd_epi16(_mm_unpacklo_epi16(v, _mm_srli_si128(v, 8)), weights);
                s = _mm_packs_epi32(_mm_srli_epi32(mixed, 2 * kPrecision), zero); // four channels, 16 bits each
            }
            const int alpha = _mm_extract_epi16(s, 3);
            if (!modulate) {
                // SDL_blit_A.c's MMX per-pixel alpha.
                if (alpha == 0) {
                    continue;
                }
                if (alpha < 255) {
                    const __m128i dst = _mm_unpacklo_epi8(pixel(d), zero);
                    const __m128i a = _mm_set_epi16(0, 0, 0, 0, 255, short(alpha), short(alpha), short(alpha));
                    const __m128i keep = _mm_set1_epi16(short(255 - alpha));
                    s = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, a), 8),
                                      _mm_srli_epi16(_mm_mullo_epi16(dst, keep), 8));
                }
                const int32_t out = _mm_cvtsi128_si32(_mm_packus_epi16(s, zero));
                std::memcpy(d, &out, 4);
                continue;
            }
            // SDL_blit_slow.c, which SDL takes for a modulated blend of these formats.
            if (modColour) {
                s = over255(_mm_mullo_epi16(s, mod)); // the alpha lane too, by its own modulation
            } else {
                s = _mm_insert_epi16(s, short((alpha * job.Mod.a) / 255), 3);
            }
            const int sa = _mm_extract_epi16(s, 3);
            if (sa < 255) {
                s = over255(_mm_mullo_epi16(s, _mm_set_epi16(0, 0, 0, 0, 255, short(sa), short(sa), short(sa))));
            }
            const __m128i dst = _mm_unpacklo_epi8(pixel(d), zero);
            s = _mm_add_epi16(s, over255(_mm_mullo_epi16(dst, _mm_set1_epi16(short(255 - sa)))));
            const int32_t out = _mm_cvtsi128_si32(_mm_packus_epi16(s, zero));
            std::memcpy(d, &out, 4);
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
    const bool modulated = job.Mod.r != 255 || job.Mod.g != 255 || job.Mod.b != 255 || job.Mod.a != 255;
    if (texels.w == d.w && texels.h == d.h && !modulated) {
        return false; // SDL blits it as it is, through no scratch and as fast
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

#else

// Elsewhere SDL stretches with other arithmetic (scalar or NEON): its copies are left to it.
bool SoftwareCopyBuilt() {
    return false;
}

bool DrawSoftwareCopy(SDL_Renderer*, SDL_Surface*, SDL_Texture*, const SDL_Rect&, const SDL_FRect&, SoftCopyScratch&) {
    return false;
}

#endif

} // namespace engine
