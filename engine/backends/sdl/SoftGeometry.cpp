// The arithmetic follows SDL 2.26's software renderer step for step (SDL_render.c's rectangle
// detection, SDL_render_sw.c's vertex rounding, SDL_triangle.c's edge functions and its generic
// blend), so the pixels are the same. What differs is the cost: the texel position is stepped
// with a running quotient instead of two 64-bit divisions per pixel, and the pixels are read and
// written as RGBA bytes instead of through a format table.
#include "engine/backends/sdl/SoftGeometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace engine {
namespace {

// SDL's triangles carry one bit of sub-pixel precision.
constexpr int kFpBits = 1;
// Past this many pixels from the origin SDL's int arithmetic may overflow (and then draws what
// the overflow gives): such triangles are left to SDL itself.
constexpr int kSafeCoord = 8000;

int Cross(const SDL_Point& a, const SDL_Point& b, int cx, int cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

bool TopLeft(const SDL_Point& a, const SDL_Point& b, bool clockwise) {
    if (clockwise) {
        return (a.y == b.y && a.x < b.x) || b.y < a.y;
    }
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

bool SameColour(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Floor division of a numerator that may be negative outside the triangle.
int64_t FloorDiv(int64_t n, int64_t d) {
    int64_t q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) {
        --q;
    }
    return q;
}

// n / area, kept as quotient and remainder while n grows by a fixed step.
struct Stepper {
    int64_t Q = 0, R = 0, StepQ = 0, StepR = 0, Area = 1;
    void Start(int64_t n, int64_t step, int64_t area) {
        Area = area;
        Q = FloorDiv(n, area);
        R = n - Q * area;
        StepQ = FloorDiv(step, area);
        StepR = step - StepQ * area;
    }
    void Next() {
        Q += StepQ;
        R += StepR;
        const int64_t carry = R >= Area ? 1 : 0;
        Q += carry;
        R -= carry * Area;
    }
};

// The columns x of a row where the edge value `at0 + x * step` plus `bias` is not negative, as
// [lo, hi] (empty when lo > hi).
void Span(int64_t at0, int64_t step, int64_t bias, int64_t& lo, int64_t& hi) {
    const int64_t need = -bias - at0; // x * step >= need
    if (step > 0) {
        lo = std::max(lo, -FloorDiv(-need, step)); // ceil(need / step)
    } else if (step < 0) {
        hi = std::min(hi, FloorDiv(-need, -step)); // x <= -need / -step
    } else if (need > 0) {
        hi = lo - 1;
    }
}

struct Image {
    const uint8_t* Pixels;
    int Pitch;
};

// One triangle as SDL_SW_BlitTriangle draws it with a blended texture: s are texels, d are target
// pixels in SDL's fixed point, `clip` the surface's clip rectangle.
void BlitTriangle(const Image& src, SDL_Surface* dst, const SDL_Rect& clip, SDL_Point s0, SDL_Point s1, SDL_Point s2,
                  const SDL_Point& d0, const SDL_Point& d1, const SDL_Point& d2, SDL_Color c0, SDL_Color c1,
                  SDL_Color c2) {
    int area = Cross(d0, d1, d2.x, d2.y);
    if (area == 0) {
        return;
    }
    const bool uniform = SameColour(c0, c1) && SameColour(c1, c2);
    SDL_Rect rect{};
    {
        const int minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
        const int minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
        rect = {minX >> kFpBits, minY >> kFpBits, (maxX - minX) >> kFpBits, (maxY - minY) >> kFpBits};
    }
    {
        // The texel coordinates reach their largest value included: one less at the far edges.
        const int maxX = std::max({s0.x, s1.x, s2.x}), minX = std::min({s0.x, s1.x, s2.x});
        const int maxY = std::max({s0.y, s1.y, s2.y}), minY = std::min({s0.y, s1.y, s2.y});
        if (maxX - minX > 0) {
            for (SDL_Point* s : {&s0, &s1, &s2}) {
                s->x -= s->x == maxX ? 1 : 0;
            }
        }
        if (maxY - minY > 0) {
            for (SDL_Point* s : {&s0, &s1, &s2}) {
                s->y -= s->y == maxY ? 1 : 0;
            }
        }
    }
    const SDL_Rect whole{0, 0, dst->w, dst->h};
    SDL_IntersectRect(&rect, &whole, &rect);
    SDL_IntersectRect(&rect, &clip, &rect);
    if (rect.w <= 0 || rect.h <= 0) {
        return;
    }
    const bool clockwise = area > 0;
    area = std::abs(area);
    int d2d1y = (d1.y - d2.y) << kFpBits, d0d2y = (d2.y - d0.y) << kFpBits, d1d0y = (d0.y - d1.y) << kFpBits;
    int d1d2x = (d2.x - d1.x) << kFpBits, d2d0x = (d0.x - d2.x) << kFpBits, d0d1x = (d1.x - d0.x) << kFpBits;
    const int s2s0x = s0.x - s2.x, s2s1x = s1.x - s2.x, s2s0y = s0.y - s2.y, s2s1y = s1.y - s2.y;
    const int px = (rect.x << kFpBits) + (1 << kFpBits) / 2, py = (rect.y << kFpBits) + (1 << kFpBits) / 2;
    int w0Row = Cross(d1, d2, px, py), w1Row = Cross(d2, d0, px, py), w2Row = Cross(d0, d1, px, py);
    if (!clockwise) {
        d2d1y = -d2d1y;
        d0d2y = -d0d2y;
        d1d0y = -d1d0y;
        d1d2x = -d1d2x;
        d2d0x = -d2d0x;
        d0d1x = -d0d1x;
        w0Row = -w0Row;
        w1Row = -w1Row;
        w2Row = -w2Row;
    }
    const int bias0 = TopLeft(d1, d2, clockwise) ? 0 : -1;
    const int bias1 = TopLeft(d2, d0, clockwise) ? 0 : -1;
    const int bias2 = TopLeft(d0, d1, clockwise) ? 0 : -1;
    // SDL keeps these in an int.
    const int s2AreaX = int(uint32_t(int64_t(s2.x) * area)), s2AreaY = int(uint32_t(int64_t(s2.y) * area));
    const bool modColour = c0.r != 255 || c1.r != 255 || c2.r != 255 || c0.g != 255 || c1.g != 255 || c2.g != 255 ||
                           c0.b != 255 || c1.b != 255 || c2.b != 255;
    const bool modAlpha = c0.a != 255 || c1.a != 255 || c2.a != 255;
    uint32_t mr = c0.r, mg = c0.g, mb = c0.b, ma = c0.a;
    // Along a row the texel numerators grow by fixed steps.
    const int64_t stepU = int64_t(d2d1y) * s2s0x + int64_t(d0d2y) * s2s1x;
    const int64_t stepV = int64_t(d2d1y) * s2s0y + int64_t(d0d2y) * s2s1y;
    auto* row = static_cast<uint8_t*>(dst->pixels) + size_t(rect.y) * size_t(dst->pitch) + size_t(rect.x) * 4;
    auto blend = [&](int x, int w0, int w1, int w2, int64_t tu, int64_t tv) {
        const uint8_t* s = src.Pixels + ptrdiff_t(tv) * src.Pitch + ptrdiff_t(tu) * 4;
        uint32_t sr = s[0], sg = s[1], sb = s[2], sa = s[3];
        if (!uniform) {
            mr = uint32_t((int64_t(w0) * c0.r + int64_t(w1) * c1.r + int64_t(w2) * c2.r) / area);
            mg = uint32_t((int64_t(w0) * c0.g + int64_t(w1) * c1.g + int64_t(w2) * c2.g) / area);
            mb = uint32_t((int64_t(w0) * c0.b + int64_t(w1) * c1.b + int64_t(w2) * c2.b) / area);
            ma = uint32_t((int64_t(w0) * c0.a + int64_t(w1) * c1.a + int64_t(w2) * c2.a) / area);
        }
        if (modColour) {
            sr = sr * mr / 255;
            sg = sg * mg / 255;
            sb = sb * mb / 255;
        }
        if (modAlpha) {
            sa = sa * ma / 255;
        }
        if (sa == 0) {
            return; // blends to the pixel that is there
        }
        if (sa < 255) {
            sr = sr * sa / 255;
            sg = sg * sa / 255;
            sb = sb * sa / 255;
        }
        uint8_t* d = row + size_t(x) * 4;
        const uint32_t keep = 255 - sa;
        d[0] = uint8_t(sr + keep * d[0] / 255);
        d[1] = uint8_t(sg + keep * d[1] / 255);
        d[2] = uint8_t(sb + keep * d[2] / 255);
        d[3] = uint8_t(sa + keep * d[3] / 255);
    };
    for (int y = 0; y < rect.h; ++y, row += dst->pitch) {
        // Only the columns inside all three edges are visited.
        int64_t lo = 0, hi = rect.w - 1;
        Span(w0Row, d2d1y, bias0, lo, hi);
        Span(w1Row, d0d2y, bias1, lo, hi);
        Span(w2Row, d1d0y, bias2, lo, hi);
        if (lo <= hi) {
            const int first = int(lo);
            int w0 = w0Row + first * d2d1y, w1 = w1Row + first * d0d2y, w2 = w2Row + first * d1d0y;
            Stepper u, v;
            u.Start(int64_t(w0) * s2s0x + int64_t(w1) * s2s1x + s2AreaX, stepU, area);
            v.Start(int64_t(w0) * s2s0y + int64_t(w1) * s2s1y + s2AreaY, stepV, area);
            for (int x = first; x <= int(hi); ++x, w0 += d2d1y, w1 += d0d2y, w2 += d1d0y, u.Next(), v.Next()) {
                blend(x, w0, w1, w2, u.Q, v.Q);
            }
        }
        w0Row += d1d2x;
        w1Row += d2d0x;
        w2Row += d0d1x;
    }
}

} // namespace

bool SoftwareDrawState(SDL_Renderer* renderer, SDL_Surface* target, SDL_Texture* texture, SDL_Rect& clip, int& texW,
                       int& texH) {
    if (!renderer || !target || !texture || !target->format || target->format->format != SDL_PIXELFORMAT_RGBA32 ||
        SDL_GetRenderTarget(renderer) != nullptr) {
        return false;
    }
    Uint32 format = 0;
    int access = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    if (SDL_QueryTexture(texture, &format, &access, &texW, &texH) != 0 || format != SDL_PIXELFORMAT_RGBA32 ||
        access != SDL_TEXTUREACCESS_STREAMING || SDL_GetTextureBlendMode(texture, &blend) != 0 ||
        blend != SDL_BLENDMODE_BLEND) {
        return false;
    }
    float scaleX = 0.0f, scaleY = 0.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    if (scaleX != 1.0f || scaleY != 1.0f || viewport.x != 0 || viewport.y != 0) {
        return false;
    }
    // The surface's clip as the renderer sets it: the clip rectangle within the viewport.
    clip = viewport;
    if (SDL_RenderIsClipEnabled(renderer)) {
        SDL_RenderGetClipRect(renderer, &clip);
        SDL_IntersectRect(&viewport, &clip, &clip);
    }
    const SDL_Rect whole{0, 0, target->w, target->h};
    SDL_IntersectRect(&clip, &whole, &clip);
    return true;
}

bool DrawSoftwareGeometry(SDL_Renderer* renderer, SDL_Surface* target, SDL_Texture* texture,
                          std::span<const SDL_Vertex> vertices, std::span<const int> indices) {
    SDL_Rect clip{};
    int texW = 0, texH = 0;
    if (indices.size() % 3 != 0 || !SoftwareDrawState(renderer, target, texture, clip, texW, texH)) {
        return false;
    }
    // What SDL_RenderGeometry refuses it draws nothing of.
    const int count = int(indices.size());
    if (vertices.size() < 3) {
        return true;
    }
    for (const SDL_Vertex& v : vertices) {
        if (v.tex_coord.x < 0.0f || v.tex_coord.y < 0.0f || v.tex_coord.x > 1.0f || v.tex_coord.y > 1.0f) {
            return true;
        }
    }
    for (int k : indices) {
        if (k < 0 || size_t(k) >= vertices.size()) {
            return true;
        }
    }

    SDL_BlendMode drawBlend = SDL_BLENDMODE_NONE;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawBlendMode(renderer, &drawBlend);
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);

    // Copies queued before (and rectangles sent below) land before the triangles drawn here.
    bool queued = true;
    auto triangle = [&](const int(&k)[3]) {
        SDL_Point s[3], d[3];
        bool safe = true;
        for (int i = 0; i < 3; ++i) {
            const SDL_Vertex& v = vertices[size_t(k[i])];
            s[i] = {int(v.tex_coord.x * float(texW)), int(v.tex_coord.y * float(texH))};
            d[i] = {int(v.position.x), int(v.position.y)}; // the render scale is 1
            safe = safe && std::abs(d[i].x) <= kSafeCoord && std::abs(d[i].y) <= kSafeCoord;
            d[i].x <<= kFpBits;
            d[i].y <<= kFpBits;
        }
        if (!safe) {
            SDL_RenderGeometry(renderer, texture, vertices.data(), int(vertices.size()), k, 3);
            queued = true;
            return;
        }
        if (queued) {
            SDL_RenderFlush(renderer);
            queued = false;
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
            SDL_RenderGeometry(renderer, texture, vertices.data(), int(vertices.size()), k, 3);
            queued = true;
            return;
        }
        BlitTriangle({static_cast<const uint8_t*>(pixels), pitch}, target, clip, s[0], s[1], s[2], d[0], d[1], d[2],
                     vertices[size_t(k[0])].color, vertices[size_t(k[1])].color, vertices[size_t(k[2])].color);
        SDL_UnlockTexture(texture);
    };

    // Pairs of triangles are looked at as SDL_render.c does, to send the same rectangles.
    int prev[3] = {-1, -1, -1};
    auto at = [&](int k) { return vertices[size_t(k)].position; };
    for (int i = 0; i < count; i += 3) {
        const int k0 = indices[size_t(i)], k1 = indices[size_t(i) + 1], k2 = indices[size_t(i) + 2];
        if (prev[0] == -1) {
            prev[0] = k0;
            prev[1] = k1;
            prev[2] = k2;
            continue;
        }
        int shared = 0;
        for (int p : prev) {
            shared += (p == k0 || p == k1 || p == k2) ? 1 : 0;
        }
        bool quad = shared == 2;
        int A = -1, B = -1, C = -1, C2 = -1;
        if (quad) {
            const SDL_FPoint p0 = at(k0), p1 = at(k1), p2 = at(k2);
            if (p0.x <= p1.x && p0.y <= p1.y) {
                A = (p0.x <= p2.x && p0.y <= p2.y) ? k0 : k2;
            } else {
                A = (p1.x <= p2.x && p1.y <= p2.y) ? k1 : k2;
            }
            if (p0.x >= p1.x && p0.y >= p1.y) {
                B = (p0.x >= p2.x && p0.y >= p2.y) ? k0 : k2;
            } else {
                B = (p1.x >= p2.x && p1.y >= p2.y) ? k1 : k2;
            }
            C = (k0 != A && k0 != B) ? k0 : (k1 != A && k1 != B) ? k1 : k2;
            C2 = (prev[0] != A && prev[0] != B) ? prev[0] : (prev[1] != A && prev[1] != B) ? prev[1] : prev[2];
            const SDL_FPoint a0 = at(A), b1 = at(B);
            for (int corner : {C, C2}) {
                const SDL_FPoint c = at(corner);
                if (!((a0.x == c.x && b1.y == c.y) || (a0.y == c.y && b1.x == c.x))) {
                    quad = false;
                }
            }
        }
        if (quad) {
            const SDL_Color& ca = vertices[size_t(A)].color;
            quad = SameColour(ca, vertices[size_t(B)].color) && SameColour(ca, vertices[size_t(C)].color) &&
                   SameColour(ca, vertices[size_t(C2)].color);
        }
        if (quad) {
            const SDL_Color col = vertices[size_t(k0)].color;
            const SDL_FPoint p0 = at(A), p1 = at(B);
            const SDL_FPoint& uv0 = vertices[size_t(A)].tex_coord;
            const SDL_FPoint& uv1 = vertices[size_t(B)].tex_coord;
            SDL_Rect sr{int(uv0.x * float(texW)), int(uv0.y * float(texH)), 0, 0};
            sr.w = int(uv1.x * float(texW) - float(sr.x));
            sr.h = int(uv1.y * float(texH) - float(sr.y));
            const SDL_FRect dr{p0.x, p0.y, p1.x - p0.x, p1.y - p0.y};
            if (sr.w != 0 && sr.h != 0) {
                SDL_SetTextureAlphaMod(texture, col.a);
                SDL_SetTextureColorMod(texture, col.r, col.g, col.b);
                if (sr.w > 0 && sr.h > 0) {
                    SDL_RenderCopyF(renderer, texture, &sr, &dr);
                } else {
                    int flip = 0;
                    if (sr.w < 0) {
                        flip |= SDL_FLIP_HORIZONTAL;
                        sr.w = -sr.w;
                        sr.x -= sr.w;
                    }
                    if (sr.h < 0) {
                        flip |= SDL_FLIP_VERTICAL;
                        sr.h = -sr.h;
                        sr.y -= sr.h;
                    }
                    SDL_RenderCopyExF(renderer, texture, &sr, &dr, 0, nullptr, SDL_RendererFlip(flip));
                }
            } else if (dr.w != 0.0f && dr.h != 0.0f) {
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(renderer, col.r, col.g, col.b, col.a);
                SDL_RenderFillRectF(renderer, &dr);
            }
            queued = true;
            prev[0] = -1;
        } else {
            triangle(prev);
            prev[0] = k0;
            prev[1] = k1;
            prev[2] = k2;
        }
    }
    if (prev[0] != -1) {
        triangle(prev);
    }
    SDL_SetRenderDrawBlendMode(renderer, drawBlend);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
    return true;
}

} // namespace engine
