// The drawer's texture cache: uploads once, again when the pixels change, and lets go of dead textures.
#include "engine/backends/sdl/SdlDrawer.h"

#include <memory>
#include <span>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

class SdlDrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(m_Surface, nullptr);
        m_Renderer = SDL_CreateSoftwareRenderer(m_Surface);
        ASSERT_NE(m_Renderer, nullptr);
        m_Drawer = std::make_unique<SdlDrawer>(m_Renderer);
    }
    void TearDown() override {
        m_Drawer.reset();
        SDL_DestroyRenderer(m_Renderer);
        SDL_FreeSurface(m_Surface);
    }

    // The whole 8 x 8 target covered by the texture.
    static DrawList Covering(const TexturePtr& tex) {
        DrawList list;
        list.Reset(8, 8, Color::Black());
        const Vec2 corners[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
        const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        list.AddQuad(tex, corners, uvs, Color::White(), {});
        return list;
    }

    uint8_t Red() const { return static_cast<const uint8_t*>(m_Surface->pixels)[4 * 4 + 4 * m_Surface->pitch]; }

    SDL_Surface* m_Surface = nullptr;
    SDL_Renderer* m_Renderer = nullptr;
    std::unique_ptr<SdlDrawer> m_Drawer;
};

TEST_F(SdlDrawerTest, UploadsAgainOnlyWhenTheVersionGrows) {
    auto tex = Texture::Create(1, 1, {255, 0, 0, 255}, "one");
    m_Drawer->Draw(Covering(tex));
    EXPECT_EQ(Red(), 255);
    EXPECT_EQ(m_Drawer->TextureCount(), 1u);

    // New pixels without a new version are not seen: the uploaded copy is reused.
    tex->Pixels = {0, 0, 255, 255};
    m_Drawer->Draw(Covering(tex));
    EXPECT_EQ(Red(), 255);
    tex->MarkChanged();
    m_Drawer->Draw(Covering(tex));
    EXPECT_EQ(Red(), 0);

    // A resized texture gets a new renderer texture of the new size.
    tex->Width = 2;
    tex->Pixels = {255, 0, 0, 255, 255, 0, 0, 255};
    tex->MarkChanged();
    m_Drawer->Draw(Covering(tex));
    EXPECT_EQ(Red(), 255);
    EXPECT_EQ(m_Drawer->TextureCount(), 1u);
}

TEST_F(SdlDrawerTest, PackedTexturesUploadTheirPixelsAndAgainAfterADeviceReset) {
    auto tex = Texture::Create(1, 1, {255, 0, 0, 255}, "packed");
    tex->Pack();
    ASSERT_TRUE(tex->IsPacked());
    m_Drawer->Draw(Covering(tex));
    EXPECT_EQ(Red(), 255);
    EXPECT_TRUE(tex->IsPacked()) << "the upload inflates a copy and leaves the texture packed";

    // The renderer lost its textures: the next draw uploads from the packed copy again.
    SDL_FillRect(m_Surface, nullptr, 0);
    m_Drawer->DropTextures();
    m_Drawer->Draw(Covering(tex));
    EXPECT_EQ(Red(), 255);
}

TEST_F(SdlDrawerTest, DropsTexturesThatNoLongerExist) {
    auto first = Texture::Create(1, 1, {255, 0, 0, 255});
    auto second = Texture::Create(1, 1, {0, 255, 0, 255});
    {
        DrawList both = Covering(first);
        const Vec2 c[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        both.AddQuad(second, c, c, Color::White(), {});
        m_Drawer->Draw(both);
    }
    EXPECT_EQ(m_Drawer->TextureCount(), 2u);
    second.reset();
    m_Drawer->Draw(Covering(first));
    EXPECT_EQ(m_Drawer->TextureCount(), 1u);
    m_Drawer->DropTextures();
    EXPECT_EQ(m_Drawer->TextureCount(), 0u);
    m_Drawer->Draw(Covering(first));
    EXPECT_EQ(Red(), 255) << "uploaded again after a drop";
}

// Regions for the software renderer grow until no image drawn larger than its texels is cut, so
// such an image is redrawn whole or not at all; smaller images and one-colour ones may be cut.
TEST_F(SdlDrawerTest, RegionsGrowToTakeInWholeTheImagesDrawnLargerThanTheirTexels) {
    std::vector<uint8_t> varied(4 * 4 * 4), flat(4 * 4 * 4, 200), fine(64 * 64 * 4);
    for (size_t i = 0; i < varied.size(); ++i) {
        varied[i] = uint8_t(i * 7);
    }
    for (size_t i = 0; i < fine.size(); ++i) {
        fine[i] = uint8_t(i * 13);
    }
    const TexturePtr big = Texture::Create(4, 4, varied, "big");    // 4 texels over 40 pixels
    const TexturePtr one = Texture::Create(4, 4, flat, "one");      // one colour over 40 pixels
    const TexturePtr small = Texture::Create(64, 64, fine, "fine"); // 64 texels over 40 pixels
    DrawList list;
    list.Reset(100, 100, Color::Black());
    auto add = [&](const TexturePtr& tex, float x, float y) {
        const Vec2 corners[4] = {{x, y}, {x + 40, y}, {x + 40, y + 40}, {x, y + 40}};
        const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        list.AddQuad(tex, corners, uvs, Color::White(), {});
    };
    add(big, 10, 10);
    add(one, 10, 55);
    add(small, 55, 10);
    m_Drawer->Draw(list); // uploads them, which tells the one-colour image apart

    struct Case {
        const char* what;
        Rect region;
        Rect want;
    };
    const Case cases[] = {
        {"cuts the magnified image", {40, 40, 10, 10}, {10, 10, 40, 40}},
        {"inside the magnified image", {20, 20, 5, 5}, {10, 10, 40, 40}},
        {"cuts the one-colour image", {40, 80, 10, 10}, {40, 80, 10, 10}},
        {"cuts the finer image", {80, 40, 10, 10}, {80, 40, 10, 10}},
        {"touches nothing", {85, 85, 10, 10}, {85, 85, 10, 10}},
    };
    for (const Case& c : cases) {
        std::vector<Rect> regions{c.region};
        m_Drawer->WidenRegions(list, regions, 1.0f);
        ASSERT_EQ(regions.size(), 1u) << c.what;
        EXPECT_EQ(regions[0], c.want) << c.what;
    }
    // At a tenth of the size even the 4 texels are not magnified.
    std::vector<Rect> regions{{40, 40, 10, 10}};
    m_Drawer->WidenRegions(list, regions, 0.1f);
    EXPECT_EQ(regions[0], (Rect{40, 40, 10, 10}));
}

// With the software renderer a texture drawn smaller than its pixels is kept at the size it is
// drawn at, from the second frame on: made again larger when it is drawn larger, and chosen
// again when the scale changes.
TEST_F(SdlDrawerTest, TexturesDrawnSmallerThanTheirPixelsAreKeptAtTheSizeDrawn) {
    // Columns of black and white: shrunk twice, every pixel is their mean.
    std::vector<uint8_t> stripes(16 * 16 * 4, 255);
    for (size_t i = 0; i < stripes.size(); i += 8) {
        stripes[i] = stripes[i + 1] = stripes[i + 2] = 0;
    }
    auto tex = Texture::Create(16, 16, stripes, "stripes");
    tex->Pack();
    auto over = [&](float side) {
        DrawList list;
        list.Reset(8, 8, Color::Black());
        const Vec2 corners[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        list.AddQuad(tex, corners, uvs, Color::White(), {});
        return list;
    };
    m_Drawer->Draw(over(2));
    EXPECT_EQ(m_Drawer->TextureBytes(), 16u * 16u * 4u) << "the first frame uploads the texture whole";
    m_Drawer->Draw(over(2));
    EXPECT_EQ(m_Drawer->TextureBytes(), 2u * 2u * 4u) << "16 texels over 2 pixels";
    // Drawn larger than the copy allows, it is made larger; drawn smaller again, the copy stays.
    m_Drawer->Draw(Covering(tex));
    EXPECT_EQ(m_Drawer->TextureBytes(), 8u * 8u * 4u) << "16 texels over 8 pixels";
    EXPECT_NEAR(Red(), 128, 1) << "each pixel the mean of the two columns it covers";
    m_Drawer->Draw(over(2));
    EXPECT_EQ(m_Drawer->TextureBytes(), 8u * 8u * 4u);
    m_Drawer->SetTargetTransform(2.0f, 0.0f, 0.0f); // 16 texels over 16 pixels: the texture whole
    m_Drawer->Draw(over(8));
    EXPECT_EQ(m_Drawer->TextureBytes(), 16u * 16u * 4u);
    const auto* px = static_cast<const uint8_t*>(m_Surface->pixels);
    EXPECT_EQ(px[0], 0) << "the first column, unmixed";
    EXPECT_EQ(px[4], 255) << "the second column, unmixed";

    // A smaller scale (a window made smaller) shrinks the copy again.
    m_Drawer->SetTargetTransform(0.5f, 0.0f, 0.0f);
    m_Drawer->Draw(Covering(tex));
    EXPECT_EQ(m_Drawer->TextureBytes(), 4u * 4u * 4u);

    // Part of a shrunk texture is cut from the copy's own texels: the left half of black | white.
    std::vector<uint8_t> halves(16 * 16 * 4, 255);
    for (size_t i = 0; i < halves.size(); i += 4) {
        if ((i / 4) % 16 < 8) {
            halves[i] = halves[i + 1] = halves[i + 2] = 0;
        }
    }
    auto half = Texture::Create(16, 16, halves, "halves");
    m_Drawer->SetTargetTransform(1.0f, 0.0f, 0.0f);
    DrawList left;
    left.Reset(8, 8, Color::Black());
    const Vec2 corners[4] = {{0, 0}, {4, 0}, {4, 8}, {0, 8}};
    const Vec2 uvs[4] = {{0, 1}, {0.5f, 1}, {0.5f, 0}, {0, 0}};
    left.AddQuad(half, corners, uvs, Color::White(), {});
    m_Drawer->Draw(left);
    EXPECT_EQ(px[3 * 4 + 4 * m_Surface->pitch], 0) << "the black half only";
}

// Drawn straight into the software picture, an image drawn scaled and cut by a region is sampled
// inside it as the image drawn whole is: a frame repainted region by region is the frame drawn
// at once, whatever the regions' edges (SDL's own copy re-rounds the cut part to whole texels),
// so regions need not grow to take such images in whole.
TEST(SdlDrawerRegionsTest, RegionsCuttingScaledImagesRepaintTheFrameDrawnWhole) {
    constexpr int kSide = 120;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    // Every fourth column white: an image sampled a texel over differs by far.
    std::vector<uint8_t> stripes(64 * 64 * 4), dots(6 * 6 * 4);
    for (size_t i = 0; i < 64 * 64; ++i) {
        const uint8_t v = i % 4 == 0 ? 255 : 0;
        stripes[i * 4 + 0] = stripes[i * 4 + 1] = v;
        stripes[i * 4 + 2] = uint8_t(255 - v);
        stripes[i * 4 + 3] = uint8_t(200 + i % 7 * 9);
    }
    for (size_t i = 0; i < dots.size(); ++i) {
        dots[i] = uint8_t(i * 37 % 256);
    }
    const TexturePtr smaller = Texture::Create(64, 64, stripes, "stripes"); // 64 texels over 50 pixels
    const TexturePtr larger = Texture::Create(6, 6, dots, "dots");          // 6 texels over 35 pixels
    DrawList list;
    list.Reset(kSide, kSide, Color(0.1f, 0.2f, 0.3f, 1.0f));
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const Vec2 a[4] = {{7.3f, 9.6f}, {74.1f, 9.6f}, {74.1f, 76.3f}, {7.3f, 76.3f}};
    const Vec2 b[4] = {{60.5f, 55.2f}, {107.2f, 55.2f}, {107.2f, 101.9f}, {60.5f, 101.9f}};
    list.AddQuad(smaller, a, uvs, Color(1.0f, 0.9f, 0.8f, 0.85f), {});
    list.AddQuad(larger, b, uvs, Color::White(), {});
    // The same magnified image mirrored, which SDL copies: regions must still take it in whole.
    const Vec2 c[4] = {{8, 100}, {28, 100}, {28, 118}, {8, 118}};
    const Vec2 mirrored[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    list.AddQuad(larger, c, mirrored, Color::White(), {});
    // On whole target pixels (4 logical pixels are 3), as the regions must be.
    const Rect regions[] = {{20, 20, 16, 16}, {0, 40, 64, 8}, {72, 72, 16, 28}, {52, 0, 32, 120}};
    {
        SdlDrawer drawer(renderer);
        drawer.SetSoftwareTarget(surface);
        drawer.SetTargetTransform(0.75f, 0.0f, 0.0f);
        for (int i = 0; i < 3; ++i) { // until every copy is chosen
            drawer.Draw(list);
        }
        SDL_RenderFlush(renderer);
        const auto* px = static_cast<const uint8_t*>(surface->pixels);
        const std::vector<uint8_t> whole(px, px + size_t(surface->pitch) * kSide);
        std::vector<Rect> cut{{72, 72, 16, 28}}, mirror{{12, 104, 4, 4}};
        drawer.WidenRegions(list, cut, 0.75f);
        drawer.WidenRegions(list, mirror, 0.75f);
        EXPECT_EQ(cut[0], (Rect{72, 72, 16, 28})) << "a region cutting the drawer's own copies stays as it is";
        EXPECT_EQ(mirror[0], (Rect{8, 100, 20, 18})) << "a region cutting a copy SDL draws takes it in whole";
        for (const Rect& region : regions) {
            drawer.DrawRegions(list, std::span<const Rect>(&region, 1));
            SDL_RenderFlush(renderer);
            size_t differ = 0;
            for (size_t i = 0; i < whole.size(); ++i) {
                differ += whole[i] != px[i] ? 1 : 0;
            }
            EXPECT_EQ(differ, 0u) << "channel values the repaint of " << region.x << "," << region.y << " " << region.w
                                  << "x" << region.h << " changed";
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

} // namespace
} // namespace engine
