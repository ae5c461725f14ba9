// A cairo image surface to draw one sprite on, and the conversions between cairo's premultiplied
// pixels and the straight-alpha RGBA bytes that engine textures hold.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace KeloPuzzle {

/// Bounds the canvas pixels that threads drawing art hold at once, so a build on many workers
/// does not make the process's peak memory. A canvas made on a thread inside a Scope waits until
/// it fits; a thread that already holds a canvas, or a canvas alone, never waits.
class ArtCanvasBudget {
public:
    explicit ArtCanvasBudget(size_t bytes) : m_Limit(bytes) {}
    ArtCanvasBudget(const ArtCanvasBudget&) = delete;
    ArtCanvasBudget& operator=(const ArtCanvasBudget&) = delete;

    /// Canvases made on this thread while the scope lives count against the budget.
    class Scope {
    public:
        explicit Scope(ArtCanvasBudget& budget);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ArtCanvasBudget* m_Previous;
    };

    /// The most canvas bytes that were held at once.
    size_t PeakBytes() const;

private:
    friend class ArtCanvas;
    void Acquire(size_t bytes, bool holdingOther);
    void Release(size_t bytes);

    size_t m_Limit;
    size_t m_Held = 0;
    size_t m_Peak = 0;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
};

class ArtCanvas {
public:
    /// While one lives, canvases made on this thread draw nothing and make textures of their size
    /// without pixels (CreateSizeOnly): the art of a process that never shows it, whose sprites
    /// still need their sizes. Drawing calls still run, on a one-pixel surface, so a picture whose
    /// size depends on what it draws (a text's extents) gets the same size.
    class SizesOnlyScope {
    public:
        explicit SizesOnlyScope(bool sizesOnly = true);
        ~SizesOnlyScope();
        SizesOnlyScope(const SizesOnlyScope&) = delete;
        SizesOnlyScope& operator=(const SizesOnlyScope&) = delete;

    private:
        bool m_Previous;
    };

    /// A fully transparent ARGB32 canvas; width and height must be positive.
    ArtCanvas(int width, int height);
    ~ArtCanvas();
    ArtCanvas(const ArtCanvas&) = delete;
    ArtCanvas& operator=(const ArtCanvas&) = delete;

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    /// Made inside a SizesOnlyScope: it holds no picture.
    bool SizesOnly() const { return m_SizesOnly; }
    /// The drawing context; y grows downwards, one unit is one pixel.
    cairo_t* Cr() const { return m_Cr; }
    cairo_surface_t* Surface() const { return m_Surface; }

    /// Overwrites every pixel with shade(x, y) -> {r, g, b, a} (straight alpha, 0..1), for the soft
    /// per-pixel gradients cairo's patterns cannot express. Pixel centres are at x + 0.5, y + 0.5.
    template <class F> void Shade(F shade);
    /// Packs a straight-alpha colour into one of cairo's premultiplied ARGB32 words.
    static uint32_t PremultipliedWord(float r, float g, float b, float a);

    /// The pixels as R, G, B, A bytes with the alpha divided back out.
    std::vector<uint8_t> ToStraightRgba() const;
    engine::TexturePtr ToTexture(std::string name) const;
    /// The same pixels as a packed texture, made without a second raw copy of the picture.
    engine::TexturePtr ToPackedTexture(std::string name) const;
    /// Straight RGBA bytes to cairo's premultiplied ARGB32 words (native byte order), same length.
    static std::vector<uint8_t> PremultipliedFromStraight(const std::vector<uint8_t>& rgba);
    bool WritePng(const std::filesystem::path& path) const;

    /// Copies straight-alpha RGBA into the canvas at (x, y), keeping what lies under transparent parts.
    void PaintTexture(const engine::Texture& tex, double x, double y, double scale = 1.0);

private:
    uint32_t* BeginDirect(int& wordsPerRow);
    void EndDirect();

    int m_Width = 0;
    int m_Height = 0;
    ArtCanvasBudget* m_Budget = nullptr;
    size_t m_BudgetBytes = 0;
    bool m_SizesOnly = false;
    cairo_surface_t* m_Surface = nullptr;
    cairo_t* m_Cr = nullptr;
};

struct ArtRgba {
    float R = 0, G = 0, B = 0, A = 0;
};

template <class F> void ArtCanvas::Shade(F shade) {
    if (m_SizesOnly) {
        return;
    }
    int wordsPerRow = 0;
    uint32_t* words = BeginDirect(wordsPerRow);
    for (int y = 0; y < m_Height; ++y) {
        uint32_t* row = words + size_t(y) * size_t(wordsPerRow);
        for (int x = 0; x < m_Width; ++x) {
            const ArtRgba c = shade(x, y);
            row[x] = PremultipliedWord(c.R, c.G, c.B, c.A);
        }
    }
    EndDirect();
}

} // namespace KeloPuzzle
