// Packed textures: the same bytes back whichever way they were packed, raw pixels winning over a
// packed copy, and images that cannot be packed or read left alone.
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A soft gradient with a noisy band: something that packs well and something that does not.
std::vector<uint8_t> Picture(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            noise = noise * 1103515245u + 12345u;
            const bool band = y >= h / 2 && y < h / 2 + 4;
            p[0] = uint8_t(x * 255 / w);
            p[1] = band ? uint8_t(noise >> 24) : uint8_t(y * 255 / h);
            p[2] = 128;
            p[3] = uint8_t(x == 0 ? 0 : 255 - y);
        }
    }
    return px;
}

std::vector<uint8_t> Read(const Texture& tex) {
    std::vector<uint8_t> scratch;
    const std::span<const uint8_t> px = tex.ReadPixels(scratch);
    return {px.begin(), px.end()};
}

TEST(TextureTest, PackedPixelsReadBackTheSameWhicheverWayTheyWerePacked) {
    const int w = 97, h = 61; // rows of an odd length
    const std::vector<uint8_t> raw = Picture(w, h);

    auto whole = Texture::Create(w, h, raw, "whole");
    EXPECT_FALSE(whole->IsPacked());
    EXPECT_EQ(Read(*whole), raw);
    whole->Pack();
    EXPECT_TRUE(whole->IsPacked());
    EXPECT_TRUE(whole->Pixels.empty());
    EXPECT_LT(whole->HeldBytes(), raw.size() / 2);
    EXPECT_EQ(Read(*whole), raw);

    TexturePacker packer(w, h);
    for (int y = 0; y < h; ++y) {
        packer.AddRow(std::span<const uint8_t>(raw).subspan(size_t(y) * size_t(w) * 4, size_t(w) * 4));
    }
    auto rows = packer.Finish("rows");
    EXPECT_TRUE(rows->IsPacked());
    EXPECT_EQ(rows->Width, w);
    EXPECT_EQ(rows->Height, h);
    EXPECT_EQ(rows->Name, "rows");
    EXPECT_NE(rows->Id, whole->Id);
    EXPECT_EQ(Read(*rows), raw);
}

TEST(TextureTest, RawPixelsSetOnAPackedTextureWin) {
    auto tex = Texture::Create(1, 1, {1, 2, 3, 4});
    tex->Pack();
    ASSERT_TRUE(tex->IsPacked());
    tex->Pixels = {9, 8, 7, 6};
    tex->MarkChanged();
    EXPECT_FALSE(tex->IsPacked());
    EXPECT_EQ(Read(*tex), (std::vector<uint8_t>{9, 8, 7, 6}));
    tex->Pack();
    EXPECT_EQ(Read(*tex), (std::vector<uint8_t>{9, 8, 7, 6}));
}

TEST(TextureTest, ImagesThatCannotBePackedOrReadAreLeftAlone) {
    // A pixel count that does not match the size: packing changes nothing.
    auto odd = Texture::Create(2, 2, std::vector<uint8_t>(16, 255));
    odd->Pixels.resize(3);
    odd->Pack();
    EXPECT_FALSE(odd->IsPacked());
    EXPECT_EQ(odd->Pixels.size(), 3u);

    // A short row spoils the packing: the texture has no pixels to read, and says so by an empty read.
    TexturePacker packer(4, 2);
    packer.AddRow(std::vector<uint8_t>(16, 1));
    packer.AddRow(std::vector<uint8_t>(5, 1));
    auto spoilt = packer.Finish();
    EXPECT_FALSE(spoilt->IsPacked());
    EXPECT_TRUE(Read(*spoilt).empty());

    // A packed texture whose size was changed afterwards no longer inflates to its size.
    auto resized = Texture::Create(2, 1, std::vector<uint8_t>(8, 7));
    resized->Pack();
    resized->Width = 3;
    EXPECT_TRUE(Read(*resized).empty());
}

} // namespace
} // namespace engine
