// Draw list to SDL_RenderGeometry: y flip, tint, clip rectangles, batching and the texture cache.
#include "engine/backends/sdl/SdlDrawer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/backends/sdl/SoftCopy.h"
#include "engine/backends/sdl/SoftGeometry.h"
#include "engine/core/Log.h"
#include "engine/render/FrameDiff.h"

namespace engine {
namespace {

// Textures unused for this many draws are dropped (a hidden object's texture survives a while).
constexpr uint64_t kEvictAfterDraws = 600;
// Far beyond any screen, small enough for the software rasteriser's integer maths.
constexpr float kCoordLimit = 1.0e5f;
// A texture is kept at most this many times smaller than its pixels, and not shrunk for less
// than the smallest ratio (the copy would save little and look a little softer).
constexpr float kMaxShrink = 8.0f;
constexpr float kMinShrink = 1.05f;

// The largest of the ratios 2^(k/4) at most `ratio`: a copy made again for a texture drawn
// larger and larger (a growing pop) is made a few times, not every frame.
float StepBelow(float ratio) {
    if (!(ratio >= kMinShrink)) {
        return 1.0f;
    }
    const float step = std::exp2(std::floor(std::log2(ratio) * 4.0f + 1e-3f) / 4.0f);
    return step >= kMinShrink ? std::min(step, ratio) : 1.0f;
}

Uint8 ToByte(float v) {
    if (!(v > 0.0f)) {
        return 0;
    }
    return v >= 1.0f ? 255 : Uint8(std::lround(v * 255.0f));
}

float Bounded(float v) {
    return std::clamp(v, -kCoordLimit, kCoordLimit);
}

bool SameBatch(const DrawItem& a, const DrawItem& b) {
    const uint64_t ia = a.Tex ? a.Tex->Id : 0;
    const uint64_t ib = b.Tex ? b.Tex->Id : 0;
    return ia == ib && a.HasClip == b.HasClip && (!a.HasClip || a.Clip == b.Clip);
}

bool Finite(const DrawVertex& v) {
    return std::isfinite(v.Position.x) && std::isfinite(v.Position.y) && std::isfinite(v.Uv.x) && std::isfinite(v.Uv.y);
}

bool Near(float a, float b, float tolerance) {
    return std::fabs(a - b) <= tolerance;
}

} // namespace

SdlDrawer::SdlDrawer(SDL_Renderer* renderer) : m_Renderer(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(m_Renderer, &info) == 0) {
        m_MaxTextureWidth = info.max_texture_width;
        m_MaxTextureHeight = info.max_texture_height;
        m_Software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
}

SdlDrawer::~SdlDrawer() {
    DropTextures();
}

void SdlDrawer::SetTargetTransform(float scale, float offsetX, float offsetY) {
    const float before = m_Scale;
    m_Scale = scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
    if (m_Scale != before) {
        ++m_ScaleEpoch;
    }
    m_OffsetX = std::isfinite(offsetX) ? offsetX : 0.0f;
    m_OffsetY = std::isfinite(offsetY) ? offsetY : 0.0f;
}

// Our rectangles are logical, y-up from the bottom; SDL's are in target pixels, y-down from the
// top. Each edge is mapped on its own, so rectangles sharing an edge share it in pixels too.
bool SdlDrawer::ToSdlClip(const Rect& clip, float height, SDL_Rect& out) const {
    const long left = std::lround(Bounded(m_OffsetX + clip.x * m_Scale));
    const long right = std::lround(Bounded(m_OffsetX + (clip.x + clip.w) * m_Scale));
    const long top = std::lround(Bounded(m_OffsetY + (height - (clip.y + clip.h)) * m_Scale));
    const long bottom = std::lround(Bounded(m_OffsetY + (height - clip.y) * m_Scale));
    out.x = int(left);
    out.y = int(top);
    out.w = int(right - left);
    out.h = int(bottom - top);
    return out.w > 0 && out.h > 0;
}

SDL_FRect SdlDrawer::ToTarget(const SDL_FRect& r) const {
    return {m_OffsetX + r.x * m_Scale, m_OffsetY + r.y * m_Scale, r.w * m_Scale, r.h * m_Scale};
}

void SdlDrawer::DropTextures() {
    for (auto& [id, c] : m_Cache) {
        if (c.Handle) {
            SDL_DestroyTexture(c.Handle);
        }
    }
    m_Cache.clear();
}

bool SdlDrawer::TakeCopyChange() {
    const bool changed = m_CopyChanged;
    m_CopyChanged = false;
    return changed;
}

size_t SdlDrawer::TextureBytes() const {
    size_t bytes = 0;
    for (const auto& [id, c] : m_Cache) {
        bytes += c.Handle ? size_t(c.Width) * size_t(c.Height) * 4 : 0;
    }
    return bytes;
}

SDL_Texture* SdlDrawer::Upload(const TexturePtr& tex, float shrink) {
    Cached& c = m_Cache[tex->Id];
    c.LastUsed = m_Generation;
    const bool current = c.Version == tex->Version && (c.Handle || c.Failed);
    const bool rescaled = c.ScaleEpoch != m_ScaleEpoch;
    shrink = shrink > 0.0f ? shrink : (current ? c.Shrink : 1.0f);
    // A copy is made again smaller than it is only when the target's scale changed (a resize):
    // a texture drawn at several sizes keeps the largest copy it needed.
    if (current && (c.Failed || shrink == c.Shrink || (shrink > c.Shrink && !rescaled))) {
        c.ScaleEpoch = m_ScaleEpoch;
        return c.Handle;
    }
    if (current && !rescaled) {
        shrink = StepBelow(shrink); // drawn larger than its copy allows: a step larger at once
    }
    // The same picture at another size: what was drawn from the old copy outside this frame's
    // regions would no longer match a redraw.
    m_CopyChanged = m_CopyChanged || (current && c.Handle != nullptr);
    c.Source = tex;
    c.Version = tex->Version;
    c.Failed = false;
    c.Shrink = shrink;
    c.ScaleEpoch = m_ScaleEpoch;
    const int width = Texture::ShrunkSize(tex->Width, shrink), height = Texture::ShrunkSize(tex->Height, shrink);
    const bool valid = tex->Width > 0 && tex->Height > 0 && !tex->IsSizeOnly() &&
                       (m_MaxTextureWidth <= 0 || width <= m_MaxTextureWidth) &&
                       (m_MaxTextureHeight <= 0 || height <= m_MaxTextureHeight);
    auto refuse = [&]() -> SDL_Texture* {
        Log::Error(Log::Str("texture '", tex->Name, "' (", tex->Width, "x", tex->Height,
                            ") cannot be uploaded: bad size or pixel count"));
        if (c.Handle) {
            SDL_DestroyTexture(c.Handle);
            c.Handle = nullptr;
        }
        c.Failed = true;
        return nullptr;
    };
    if (!valid) {
        return refuse();
    }
    if (c.Handle && (c.Width != width || c.Height != height)) {
        SDL_DestroyTexture(c.Handle);
        c.Handle = nullptr;
    }
    if (!c.Handle) {
        // The software renderer's texture is a surface in memory: it is locked and the pixels are
        // written straight into it, so no raw copy is made on the way (the art is held packed).
        c.Handle =
            SDL_CreateTexture(m_Renderer, SDL_PIXELFORMAT_RGBA32,
                              m_Software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width, height);
        if (!c.Handle) {
            Log::Error(Log::Str("texture '", tex->Name, "' cannot be created: ", SDL_GetError()));
            c.Failed = true;
            return nullptr;
        }
        c.Width = width;
        c.Height = height;
        SDL_SetTextureBlendMode(c.Handle, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(c.Handle, SDL_ScaleModeLinear);
    }
    const size_t row = size_t(width) * 4;
    auto checkUniform = [&c, row](const uint8_t* pixels, size_t pitch, int rows) {
        c.UniformColour = {pixels[0], pixels[1], pixels[2], pixels[3]};
        c.Uniform = true;
        for (int y = 0; y < rows && c.Uniform; ++y) {
            const uint8_t* line = pixels + size_t(y) * pitch;
            for (size_t i = 0; i < row && c.Uniform; i += 4) {
                c.Uniform = std::equal(pixels, pixels + 4, line + i);
            }
        }
    };
    if (m_Software) {
        void* locked = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(c.Handle, nullptr, &locked, &pitch) != 0) {
            Log::Error(Log::Str("texture '", tex->Name, "' cannot be uploaded: ", SDL_GetError()));
            SDL_DestroyTexture(c.Handle);
            c.Handle = nullptr;
            c.Failed = true;
            return nullptr;
        }
        auto* out = static_cast<uint8_t*>(locked);
        const bool copied = pitch > 0 && tex->CopyShrunkPixelsTo(shrink, out, size_t(pitch));
        if (copied) {
            checkUniform(out, size_t(pitch), height);
        }
        SDL_UnlockTexture(c.Handle);
        return copied ? c.Handle : refuse();
    }
    // Packed pixels are inflated for the upload only: the renderer keeps its own copy. Only the
    // software renderer keeps shrunk copies (ShrinkFor), so here the copy is the whole texture.
    const std::span<const uint8_t> pixels = tex->ReadPixels(m_Unpacked);
    if (pixels.size() != row * size_t(height)) {
        return refuse();
    }
    checkUniform(pixels.data(), row, height);
    if (SDL_UpdateTexture(c.Handle, nullptr, pixels.data(), int(row)) != 0) {
        Log::Error(Log::Str("texture '", tex->Name, "' cannot be uploaded: ", SDL_GetError()));
        SDL_DestroyTexture(c.Handle);
        c.Handle = nullptr;
        c.Failed = true;
    }
    return c.Handle;
}

float SdlDrawer::ShrinkFor(const DrawList& list, size_t begin, size_t end) const {
    const Texture& tex = *list.Items()[begin].Tex;
    if (!m_Software || m_Generation <= 1) {
        return 1.0f; // the first frame shows soonest with whole copies; the next shrinks them
    }
    if (auto it = m_Cache.find(tex.Id); it != m_Cache.end() && it->second.Shrink == 1.0f &&
                                        it->second.ScaleEpoch == m_ScaleEpoch && it->second.Version == tex.Version) {
        return 1.0f; // already whole, and nothing can want it larger
    }
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(m_Renderer, &sx, &sy);
    const float perLogical = m_Scale * std::min(sx, sy);
    if (!(perLogical > 0.0f) || !std::isfinite(perLogical)) {
        return 1.0f;
    }
    // Each triangle maps target pixels to texels linearly; the least stretch of that map (its
    // smaller singular value) is how many texels the most magnified direction gives a pixel.
    float least = std::numeric_limits<float>::infinity();
    for (size_t k = begin; k < end; ++k) {
        const DrawItem& item = list.Items()[k];
        auto v = list.Vertices(item);
        auto idx = list.Indices(item);
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            if (idx[t] >= v.size() || idx[t + 1] >= v.size() || idx[t + 2] >= v.size()) {
                continue;
            }
            const DrawVertex &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
            const float px0 = (b.Position.x - a.Position.x) * perLogical,
                        py0 = (b.Position.y - a.Position.y) * perLogical;
            const float px1 = (c.Position.x - a.Position.x) * perLogical,
                        py1 = (c.Position.y - a.Position.y) * perLogical;
            const float tx0 = (b.Uv.x - a.Uv.x) * float(tex.Width), ty0 = (b.Uv.y - a.Uv.y) * float(tex.Height);
            const float tx1 = (c.Uv.x - a.Uv.x) * float(tex.Width), ty1 = (c.Uv.y - a.Uv.y) * float(tex.Height);
            const float det = px0 * py1 - px1 * py0;
            if (!(std::fabs(det) > 1e-6f) || !std::isfinite(det)) {
                continue;
            }
            // J = T * P^-1, columns of P and T being the triangle's edges in pixels and texels.
            const float j00 = (tx0 * py1 - tx1 * py0) / det, j01 = (tx1 * px0 - tx0 * px1) / det;
            const float j10 = (ty0 * py1 - ty1 * py0) / det, j11 = (ty1 * px0 - ty0 * px1) / det;
            const float sum = j00 * j00 + j01 * j01 + j10 * j10 + j11 * j11;
            const float jdet = j00 * j11 - j01 * j10;
            const float low = 0.5f * (sum - std::sqrt(std::max(0.0f, sum * sum - 4.0f * jdet * jdet)));
            if (std::isfinite(low)) {
                least = std::min(least, std::sqrt(std::max(0.0f, low)));
            }
        }
    }
    if (!(least < std::numeric_limits<float>::infinity())) {
        return 0.0f;
    }
    return least < kMinShrink ? 1.0f : std::min(least, kMaxShrink);
}

void SdlDrawer::AppendItem(const DrawList& list, const DrawItem& item, float height) {
    auto vertices = list.Vertices(item);
    auto indices = list.Indices(item);
    for (const DrawVertex& v : vertices) {
        if (!Finite(v)) {
            return;
        }
    }
    const int base = int(m_Vertices.size());
    for (const DrawVertex& v : vertices) {
        const Color c = item.Tint * v.Col;
        SDL_Vertex out;
        out.position = {Bounded(m_OffsetX + v.Position.x * m_Scale),
                        Bounded(m_OffsetY + (height - v.Position.y) * m_Scale)};
        out.color = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
        out.tex_coord = {v.Uv.x, v.Uv.y};
        m_Vertices.push_back(out);
    }
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (indices[t] < vertices.size() && indices[t + 1] < vertices.size() && indices[t + 2] < vertices.size()) {
            m_Indices.push_back(base + int(indices[t]));
            m_Indices.push_back(base + int(indices[t + 1]));
            m_Indices.push_back(base + int(indices[t + 2]));
        }
    }
}

// Axis-aligned, evenly coloured quads (most sprites and UI) go through RenderCopy / FillRect:
// SDL's software renderer samples those exactly, where its triangle path loses up to a texel.
bool SdlDrawer::AsRect(const DrawList& list, const DrawItem& item, float height, const Rect* clip, const Cached* cached,
                       RectDraw& out) const {
    static constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    auto v = list.Vertices(item);
    auto idx = list.Indices(item);
    if (v.size() != 4 || idx.size() != 6 || !std::equal(idx.begin(), idx.end(), kQuad)) {
        return false;
    }
    for (const DrawVertex& vertex : v) {
        if (!Finite(vertex) || !(vertex.Col == v[0].Col)) {
            return false;
        }
    }
    // Edge 0-1 runs along screen x and texture u, edge 0-3 along screen y and texture v.
    constexpr float kPx = 0.01f, kUv = 1e-6f;
    if (!Near(v[0].Position.y, v[1].Position.y, kPx) || !Near(v[3].Position.y, v[2].Position.y, kPx) ||
        !Near(v[0].Position.x, v[3].Position.x, kPx) || !Near(v[1].Position.x, v[2].Position.x, kPx) ||
        !Near(v[0].Uv.y, v[1].Uv.y, kUv) || !Near(v[3].Uv.y, v[2].Uv.y, kUv) || !Near(v[0].Uv.x, v[3].Uv.x, kUv) ||
        !Near(v[1].Uv.x, v[2].Uv.x, kUv)) {
        return false;
    }
    const float x0 = Bounded(std::min(v[0].Position.x, v[1].Position.x));
    const float x1 = Bounded(std::max(v[0].Position.x, v[1].Position.x));
    const float y0 = Bounded(std::min(v[0].Position.y, v[3].Position.y));
    const float y1 = Bounded(std::max(v[0].Position.y, v[3].Position.y));
    out.Dst = {x0, height - y1, x1 - x0, y1 - y0};
    const Color c = item.Tint * v[0].Col;
    out.Colour = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    out.Flip = SDL_FLIP_NONE;
    if (!item.Tex) {
        return true;
    }

    const float u0 = std::min(v[0].Uv.x, v[1].Uv.x), u1 = std::max(v[0].Uv.x, v[1].Uv.x);
    const float t0 = std::min(v[0].Uv.y, v[3].Uv.y), t1 = std::max(v[0].Uv.y, v[3].Uv.y);
    if (u0 < -kUv || t0 < -kUv || u1 > 1.0f + kUv || t1 > 1.0f + kUv) {
        return false; // repeats or reaches outside the image: leave it to the triangles
    }
    // Which corner holds the image's left and top edges decides the mirroring.
    const bool v0Left = v[0].Position.x <= v[1].Position.x;
    const DrawVertex& left = v0Left ? v[0] : v[1];
    const DrawVertex& right = v0Left ? v[1] : v[0];
    const bool v0Top = v[0].Position.y >= v[3].Position.y;
    const DrawVertex& top = v0Top ? v[0] : v[3];
    const DrawVertex& bottom = v0Top ? v[3] : v[0];
    const bool flipX = left.Uv.x > right.Uv.x;
    const bool flipY = top.Uv.y > bottom.Uv.y;
    if (flipX) {
        out.Flip |= SDL_FLIP_HORIZONTAL;
    }
    if (flipY) {
        out.Flip |= SDL_FLIP_VERTICAL;
    }
    // In the texels of the copy drawn, which may be smaller than the texture.
    const float texW = float(cached ? cached->Width : item.Tex->Width);
    const float texH = float(cached ? cached->Height : item.Tex->Height);
    float s0 = u0 * texW, s1 = u1 * texW;
    float r0 = t0 * texH, r1 = t1 * texH;
    if (m_Software && out.Dst.w > 0.0f && out.Dst.h > 0.0f &&
        !CutForSoftware(list, height, clip, flipX, flipY, out, s0, s1, r0, r1)) {
        return false;
    }
    out.Src.x = int(std::lround(s0));
    out.Src.y = int(std::lround(r0));
    out.Src.w = int(std::lround(s1)) - out.Src.x;
    out.Src.h = int(std::lround(r1)) - out.Src.y;
    if (out.Src.w <= 0 || out.Src.h <= 0) {
        return false;
    }
    return true;
}

// SDL's software renderer scales a copy that sticks out of the target through a scratch surface
// the copy's whole size (screen-covering sprites would allocate megabytes every draw), and a copy
// its clip cuts to less than a texel vanishes. The first is cut here to the target and near the
// clip, in the image (s0..s1, r0..r1 texels) too; for the second, false: the triangles, which
// sample each pixel on its own, draw it. Other copies are left to SDL's own clipping.
bool SdlDrawer::CutForSoftware(const DrawList& list, float height, const Rect* clip, bool flipX, bool flipY,
                               RectDraw& out, float& s0, float& s1, float& r0, float& r1) const {
    SDL_FRect& d = out.Dst;
    const float width = float(list.Width());
    float vx0 = 0.0f, vy0 = 0.0f, vx1 = width, vy1 = height; // where the copy can show
    if (clip) {
        vx0 = std::max(vx0, clip->x);
        vy0 = std::max(vy0, height - (clip->y + clip->h));
        vx1 = std::min(vx1, clip->x + clip->w);
        vy1 = std::min(vy1, height - clip->y);
    }
    const float shownW = std::min(d.x + d.w, vx1) - std::max(d.x, vx0);
    const float shownH = std::min(d.y + d.h, vy1) - std::max(d.y, vy0);
    if (shownW <= 0.0f || shownH <= 0.0f) {
        d.w = d.h = 0.0f; // nothing of it shows
        return true;
    }
    // The drawer's own copy (DirectCopy) samples any cut exactly and computes only what shows.
    if (DirectCopy(flipX || flipY, ToTarget(d))) {
        return true;
    }
    constexpr float kWhole = 0.999f;
    if ((shownW < d.w * kWhole && shownW / d.w * (s1 - s0) < 2.0f) ||
        (shownH < d.h * kWhole && shownH / d.h * (r1 - r0) < 2.0f)) {
        return false; // what shows is a sliver of the image
    }
    if (d.x >= 0.0f && d.y >= 0.0f && d.x + d.w <= width && d.y + d.h <= height) {
        return true;
    }
    // The cut stays a few pixels outside the clip: SDL rounds a copy's size down on its own, so
    // the clip, not the cut, must decide the last row and column.
    constexpr float kSpare = 4.0f;
    const float cx0 = std::max(0.0f, vx0 - kSpare), cx1 = std::min(width, vx1 + kSpare);
    const float cy0 = std::max(0.0f, vy0 - kSpare), cy1 = std::min(height, vy1 + kSpare);
    const float cutL = std::max(0.0f, cx0 - d.x) / d.w, cutR = std::max(0.0f, d.x + d.w - cx1) / d.w;
    const float cutT = std::max(0.0f, cy0 - d.y) / d.h, cutB = std::max(0.0f, d.y + d.h - cy1) / d.h;
    const float sw = s1 - s0, rh = r1 - r0;
    s0 += (flipX ? cutR : cutL) * sw;
    s1 -= (flipX ? cutL : cutR) * sw;
    r0 += (flipY ? cutB : cutT) * rh;
    r1 -= (flipY ? cutT : cutB) * rh;
    const float dx0 = std::max(d.x, cx0), dx1 = std::min(d.x + d.w, cx1);
    const float dy0 = std::max(d.y, cy0), dy1 = std::min(d.y + d.h, cy1);
    d = {dx0, dy0, dx1 - dx0, dy1 - dy0};
    return true;
}

bool SdlDrawer::DirectCopy(bool flipped, const SDL_FRect& dst) const {
    // Beyond this DrawSoftwareCopy leaves the copy to SDL (which then needs the cuts).
    constexpr float kDirectLimit = 8000.0f;
    return m_Software && m_Target && !flipped && SoftwareCopyBuilt() && std::fabs(dst.x) < kDirectLimit &&
           std::fabs(dst.y) < kDirectLimit && dst.w < kDirectLimit && dst.h < kDirectLimit;
}

void SdlDrawer::DrawRect(const RectDraw& r, SDL_Texture* tex, const Cached* cached) {
    if (!(r.Dst.w > 0.0f) || !(r.Dst.h > 0.0f)) {
        return;
    }
    const SDL_FRect dst = ToTarget(r.Dst);
    if (tex && cached && cached->Uniform && m_Software) {
        // One colour all over: a filled rectangle draws it exactly, at any size and clip.
        auto mul = [](Uint8 a, Uint8 b) { return Uint8((int(a) * int(b) + 127) / 255); };
        const SDL_Color& u = cached->UniformColour;
        SDL_SetRenderDrawColor(m_Renderer, mul(r.Colour.r, u.r), mul(r.Colour.g, u.g), mul(r.Colour.b, u.b),
                               mul(r.Colour.a, u.a));
        SDL_RenderFillRectF(m_Renderer, &dst);
        return;
    }
    if (!tex) {
        SDL_SetRenderDrawColor(m_Renderer, r.Colour.r, r.Colour.g, r.Colour.b, r.Colour.a);
        SDL_RenderFillRectF(m_Renderer, &dst);
        return;
    }
    SDL_SetTextureColorMod(tex, r.Colour.r, r.Colour.g, r.Colour.b);
    SDL_SetTextureAlphaMod(tex, r.Colour.a);
    if (r.Flip == SDL_FLIP_NONE) {
        // SDL would scale a blended copy through a scratch picture it makes and frees every time.
        if (!m_Target || !DrawSoftwareCopy(m_Renderer, m_Target, tex, r.Src, dst, m_CopyScratch)) {
            SDL_RenderCopyF(m_Renderer, tex, &r.Src, &dst);
        }
    } else {
        SDL_RenderCopyExF(m_Renderer, tex, &r.Src, &dst, 0.0, nullptr, SDL_RendererFlip(r.Flip));
    }
    // Triangles take their colour from the vertices alone.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
}

void SdlDrawer::Flush(SDL_Texture* tex) {
    const bool direct = !m_Indices.empty() && tex && m_Software && m_Target &&
                        DrawSoftwareGeometry(m_Renderer, m_Target, tex, m_Vertices, m_Indices);
    if (!m_Indices.empty() && !direct) {
        SDL_RenderGeometry(m_Renderer, tex, m_Vertices.data(), int(m_Vertices.size()), m_Indices.data(),
                           int(m_Indices.size()));
    }
    m_Vertices.clear();
    m_Indices.clear();
}

void SdlDrawer::Draw(const DrawList& list) {
    ++m_Generation;
    const Color clear = list.ClearColor();
    SDL_RenderSetClipRect(m_Renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m_Renderer, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a));
    SDL_RenderClear(m_Renderer);
    DrawItems(list, nullptr);
    SDL_RenderSetClipRect(m_Renderer, nullptr);
    Evict();
}

void SdlDrawer::DrawRegions(const DrawList& list, std::span<const Rect> regions, size_t firstItem, size_t endItem,
                            const Kept* below) {
    ++m_Generation;
    const float height = float(list.Height());
    const Color clear = list.ClearColor();
    for (const Rect& region : regions) {
        SDL_Rect clip{};
        if (!ToSdlClip(region, height, clip)) {
            continue;
        }
        if (below && below->Pixels && m_Target) {
            // The kept pixels go straight into the target: what was queued for it lands first.
            SDL_RenderFlush(m_Renderer);
            SDL_Rect part{};
            if (SDL_IntersectRect(&clip, &below->Area, &part)) {
                SDL_Rect from{part.x - below->Area.x, part.y - below->Area.y, part.w, part.h};
                // The renderer keeps its clip on the surface: put back what it set.
                SDL_Rect rendererClip{};
                SDL_GetClipRect(m_Target, &rendererClip);
                SDL_SetClipRect(m_Target, nullptr);
                SDL_BlitSurface(below->Pixels, &from, m_Target, &part);
                SDL_SetClipRect(m_Target, &rendererClip);
            }
        }
        SDL_RenderSetClipRect(m_Renderer, &clip);
        if (firstItem == 0) {
            // What was there goes: the region starts from the clear colour like a whole frame does.
            SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(m_Renderer, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a));
            const SDL_FRect all = ToTarget({region.x, height - (region.y + region.h), region.w, region.h});
            SDL_RenderFillRectF(m_Renderer, &all);
        }
        SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
        DrawItems(list, &region, firstItem, endItem);
    }
    SDL_RenderSetClipRect(m_Renderer, nullptr);
    // Textures on show outside the regions are in use too: they must not be evicted.
    for (const DrawItem& item : list.Items()) {
        if (item.Tex) {
            if (auto it = m_Cache.find(item.Tex->Id); it != m_Cache.end()) {
                it->second.LastUsed = m_Generation;
            }
        }
    }
    Evict();
}

void SdlDrawer::DrawItems(const DrawList& list, const Rect* region, size_t firstItem, size_t endItem) {
    const float height = float(list.Height());
    const auto& items = list.Items();
    auto reaches = [&](const DrawItem& item) {
        if (!region) {
            return true;
        }
        const Rect b = list.Bounds(item);
        return b.Intersect(*region).w > 0.0f && b.Intersect(*region).h > 0.0f;
    };
    const size_t stop = std::min(endItem, items.size());
    size_t i = firstItem;
    while (i < stop) {
        const DrawItem& first = items[i];
        size_t end = i + 1;
        while (end < stop && SameBatch(items[end], first)) {
            ++end;
        }
        bool any = false;
        for (size_t k = i; k < end && !any; ++k) {
            any = reaches(items[k]);
        }
        if (!any) {
            i = end;
            continue;
        }
        SDL_Texture* tex = first.Tex ? Upload(first.Tex, ShrinkFor(list, i, end)) : nullptr;
        const Cached* cached = first.Tex ? &m_Cache.find(first.Tex->Id)->second : nullptr;
        Rect area = first.HasClip ? first.Clip : Rect{};
        if (region) {
            area = first.HasClip ? area.Intersect(*region) : *region;
        }
        const bool clipped = first.HasClip || region;
        SDL_Rect clip{};
        const bool visible = (!first.Tex || tex) && (!clipped || ToSdlClip(area, height, clip));
        if (visible) {
            SDL_RenderSetClipRect(m_Renderer, clipped ? &clip : nullptr);
            m_Vertices.clear();
            m_Indices.clear();
            for (size_t k = i; k < end; ++k) {
                if (!reaches(items[k])) {
                    continue;
                }
                // Keep the order: triangles gathered so far go out before a rectangle is drawn.
                RectDraw rect;
                if (AsRect(list, items[k], height, clipped ? &area : nullptr, cached, rect)) {
                    Flush(tex);
                    DrawRect(rect, tex, cached);
                } else {
                    AppendItem(list, items[k], height);
                }
            }
            Flush(tex);
        }
        i = end;
    }
}

void SdlDrawer::WidenRegions(const DrawList& list, std::vector<Rect>& regions, float pixelsPerLogical,
                             size_t firstItem) const {
    auto magnified = [&](const DrawItem& item, const Rect& bounds) {
        if (!item.Tex || item.Tex->Width <= 0 || item.Tex->Height <= 0) {
            return false;
        }
        // Measured in the texels of the copy drawn, which may be shrunk.
        float texW = float(item.Tex->Width), texH = float(item.Tex->Height);
        if (auto it = m_Cache.find(item.Tex->Id); it != m_Cache.end()) {
            if (it->second.Uniform) {
                return false;
            }
            if (it->second.Handle) {
                texW = float(it->second.Width);
                texH = float(it->second.Height);
            }
        }
        float u0 = 1.0f, u1 = 0.0f, t0 = 1.0f, t1 = 0.0f;
        for (const DrawVertex& v : list.Vertices(item)) {
            u0 = std::min(u0, v.Uv.x);
            u1 = std::max(u1, v.Uv.x);
            t0 = std::min(t0, v.Uv.y);
            t1 = std::max(t1, v.Uv.y);
        }
        const float texelsX = std::max(u1 - u0, 0.0f) * texW;
        const float texelsY = std::max(t1 - t0, 0.0f) * texH;
        if (bounds.w * pixelsPerLogical <= texelsX + 0.5f && bounds.h * pixelsPerLogical <= texelsY + 0.5f) {
            return false;
        }
        // Copied by the drawer itself, a cut image shows what the whole one shows; triangles too.
        RectDraw rect;
        if (m_Target && !AsRect(list, item, float(list.Height()), nullptr, nullptr, rect)) {
            return false;
        }
        return !DirectCopy(rect.Flip != SDL_FLIP_NONE, ToTarget(rect.Dst));
    };
    // Unions are summed in floats: containment allows for their rounding.
    auto inside = [](const Rect& a, const Rect& b) {
        constexpr float kSlack = 0.05f;
        return a.x >= b.x - kSlack && a.y >= b.y - kSlack && a.x + a.w <= b.x + b.w + kSlack &&
               a.y + a.h <= b.y + b.h + kSlack;
    };
    // Growing one region may make it cut another image: repeat until nothing changes (a few
    // passes at most; past them the frame is drawn whole).
    constexpr int kPasses = 8;
    int pass = 0;
    for (bool grown = true; grown; ++pass) {
        if (pass == kPasses) {
            regions.assign(1, Rect{0.0f, 0.0f, float(list.Width()), float(list.Height())});
            return;
        }
        grown = false;
        const auto& items = list.Items();
        for (size_t k = firstItem; k < items.size(); ++k) {
            const DrawItem& item = items[k];
            const Rect b = list.Bounds(item);
            if (b.w <= 0.0f || b.h <= 0.0f) {
                continue;
            }
            for (const Rect& r : regions) {
                const Rect cut = b.Intersect(r);
                if (cut.w > 0.0f && cut.h > 0.0f && !inside(b, r) && magnified(item, b)) {
                    AddDirtyRect(regions, b);
                    grown = true;
                    break;
                }
            }
        }
    }
}

void SdlDrawer::Evict() {
    if (m_Generation == 1 && m_Software) {
        ++m_ScaleEpoch; // the first frame's whole copies are chosen again on the next
    }
    if (m_Unpacked.capacity() > 0) {
        std::vector<uint8_t>().swap(m_Unpacked);
    }
    for (auto it = m_Cache.begin(); it != m_Cache.end();) {
        const Cached& c = it->second;
        if (c.Source.expired() || c.LastUsed + kEvictAfterDraws < m_Generation) {
            if (c.Handle) {
                SDL_DestroyTexture(c.Handle);
            }
            it = m_Cache.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
