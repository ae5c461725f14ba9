// Pixel conversions between cairo's premultiplied surfaces and straight-alpha textures.
#include "game/art/ArtCanvas.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <span>
#include <thread>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

namespace KeloPuzzle {
namespace {

struct PixelCase {
    double R, G, B, A;
};

// Straight-alpha bytes expected for a colour painted at that alpha. Premultiplying loses
// precision at low alpha, so the colour may be off by up to 255 / alpha8 steps.
void ExpectPixel(const uint8_t* px, const PixelCase& c) {
    const int a = int(c.A * 255 + 0.5);
    EXPECT_NEAR(px[3], a, 1);
    if (a == 0) {
        EXPECT_EQ(px[0] + px[1] + px[2], 0);
        return;
    }
    const double tolerance = 255.0 / a + 1;
    EXPECT_NEAR(px[0], c.R * 255, tolerance);
    EXPECT_NEAR(px[1], c.G * 255, tolerance);
    EXPECT_NEAR(px[2], c.B * 255, tolerance);
}

const PixelCase CASES[] = {
    {1, 1, 1, 0.5},                      // half-transparent white stays white, not grey
    {1, 1, 1, 1},                        // opaque white
    {1, 0, 0, 0.25},                     // channels do not leak into each other
    {0.2, 0.6, 1, 0.5},                  // byte order R, G, B, A
    {0, 0, 0, 0.75},                     // translucent black
    {0.8, 0.3, 0.1, 0.05}, {1, 1, 1, 0}, // fully clear reads as all zero
};

TEST(ArtCanvasTest, CairoPaintReadsBackAsStraightAlpha) {
    for (const PixelCase& c : CASES) {
        SCOPED_TRACE(::testing::Message() << c.R << "," << c.G << "," << c.B << " alpha " << c.A);
        ArtCanvas canvas(3, 2);
        cairo_set_source_rgba(canvas.Cr(), c.R, c.G, c.B, c.A);
        cairo_paint(canvas.Cr());
        const std::vector<uint8_t> rgba = canvas.ToStraightRgba();
        ASSERT_EQ(rgba.size(), 3u * 2u * 4u);
        ExpectPixel(&rgba[0], c);
        ExpectPixel(&rgba[rgba.size() - 4], c);
    }
}

TEST(ArtCanvasTest, ShadeWritesStraightColoursThroughPremultipliedStorage) {
    ArtCanvas canvas(int(std::size(CASES)), 1);
    canvas.Shade([](int x, int) {
        const PixelCase& c = CASES[x];
        return ArtRgba{float(c.R), float(c.G), float(c.B), float(c.A)};
    });
    const std::vector<uint8_t> rgba = canvas.ToStraightRgba();
    for (size_t i = 0; i < std::size(CASES); ++i) {
        SCOPED_TRACE(i);
        ExpectPixel(&rgba[i * 4], CASES[i]);
    }
}

TEST(ArtCanvasTest, TexturePaintedBackOntoACanvasKeepsItsPixels) {
    // Used when saving sprites: straight texture -> premultiplied canvas -> straight again, from a
    // raw texture and from a packed one.
    std::vector<uint8_t> pixels = {255, 255, 255, 128, 10, 200, 30, 255, 0, 0, 0, 0, 250, 40, 90, 64};
    auto raw = engine::Texture::Create(2, 2, pixels, "probe");
    auto packed = engine::Texture::Create(2, 2, pixels, "packed probe");
    packed->Pack();
    for (const engine::TexturePtr& tex : {raw, packed}) {
        SCOPED_TRACE(tex->Name);
        ArtCanvas canvas(2, 2);
        canvas.PaintTexture(*tex, 0, 0);
        const std::vector<uint8_t> back = canvas.ToStraightRgba();
        ASSERT_EQ(back.size(), pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i) {
            SCOPED_TRACE(i);
            const int alpha = pixels[i | 3];
            EXPECT_NEAR(back[i], pixels[i], alpha == 0 ? 0 : 255.0 / alpha + 1);
        }
    }
}

TEST(ArtCanvasTest, PackedTextureHoldsTheSamePixelsAsTheRawOne) {
    ArtCanvas canvas(37, 23);
    cairo_t* cr = canvas.Cr();
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 37, 23);
    cairo_pattern_add_color_stop_rgba(gradient, 0, 1, 0.2, 0.1, 0.3);
    cairo_pattern_add_color_stop_rgba(gradient, 1, 0.1, 0.5, 1, 1);
    cairo_set_source(cr, gradient);
    cairo_arc(cr, 18, 11, 10, 0, 6.3);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);

    const engine::TexturePtr packed = canvas.ToPackedTexture("disc");
    ASSERT_TRUE(packed->IsPacked());
    EXPECT_EQ(packed->Width, 37);
    EXPECT_EQ(packed->Height, 23);
    std::vector<uint8_t> scratch;
    const std::span<const uint8_t> read = packed->ReadPixels(scratch);
    EXPECT_TRUE(std::vector<uint8_t>(read.begin(), read.end()) == canvas.ToStraightRgba());
}

TEST(ArtCanvasTest, BudgetBoundsTheCanvasesThreadsHoldAtOnce) {
    // 100 x 100 canvases are 40000 bytes: two fit the budget, a third waits.
    ArtCanvasBudget budget(80000);
    std::atomic<int> held{0}, most{0};
    auto work = [&] {
        const ArtCanvasBudget::Scope scope(budget);
        for (int i = 0; i < 20; ++i) {
            ArtCanvas canvas(100, 100);
            const int now = ++held;
            most = std::max(most.load(), now);
            std::this_thread::yield();
            --held;
        }
    };
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < 6; ++i) {
            threads.emplace_back(work);
        }
    }
    EXPECT_LE(most.load(), 2);
    EXPECT_LE(budget.PeakBytes(), 80000u);
    EXPECT_EQ(budget.PeakBytes() % 40000u, 0u);

    // A canvas larger than the whole budget still gets made (alone), and a thread that holds one
    // canvas makes a second without waiting for the others.
    const ArtCanvasBudget::Scope scope(budget);
    ArtCanvas large(200, 200);
    ArtCanvas second(100, 100);
    EXPECT_EQ(budget.PeakBytes(), 200000u);

    // Canvases outside any scope do not count.
    std::jthread outside([&] { ArtCanvas unbudgeted(300, 300); });
    outside.join();
    EXPECT_EQ(budget.PeakBytes(), 200000u);
}

} // namespace
} // namespace KeloPuzzle
