// Packed textures: the same bytes back whichever way they were packed, raw pixels winning over a
// packed copy, and images that cannot be packed or read left alone.
#include "engine/render/Texture.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace engine {
namespace {

// A soft gradient with a noisy band: something that packs well and something that does not.
std::vector<uint8_t> Picture(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    // The fixed start makes every call with the same size return the same bytes.
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // Advanced for every pixel, in the band or not; the unsigned product simply wraps at
            // 32 bits. The band takes the top byte because the low bits of such a generator repeat
            // quickly.
            noise = noise * 1103515245u + 12345u;
            // Four rows from the middle down: with h 61, rows 30 to 33.
            const bool band = y >= h / 2 && y < h / 2 + 4;
            p[0] = uint8_t(x * 255 / w);
            p[1] = band ? uint8_t(noise >> 24) : uint8_t(y * 255 / h);
            p[2] = 128;
            // The first column is fully transparent yet keeps its colour bytes, which must survive
            // packing too. Elsewhere alpha falls by one a row.
            p[3] = uint8_t(x == 0 ? 0 : 255 - y);
        }
    }
    return px;
}

// The span may point into the local scratch, so the bytes are copied out before it goes away. An
// empty result means the pixels could not be read.
std::vector<uint8_t> Read(const Texture& tex) {
    std::vector<uint8_t> scratch;
    const std::span<const uint8_t> px = tex.ReadPixels(scratch);
    return {px.begin(), px.end()};
}

// Packs one picture in two ways, whole through Pack and row by row through TexturePacker, and
// expects the original bytes from both.
TEST(TextureTest, PackedPixelsReadBackTheSameWhicheverWayTheyWerePacked) {
    const int w = 97, h = 61; // rows of an odd length
    const std::vector<uint8_t> raw = Picture(w, h);

    auto whole = Texture::Create(w, h, raw, "whole");
    EXPECT_FALSE(whole->IsPacked());
    EXPECT_EQ(Read(*whole), raw);
    whole->Pack();
    EXPECT_TRUE(whole->IsPacked());
    // Packing gives up the raw bytes; otherwise it would save no memory.
    EXPECT_TRUE(whole->Pixels.empty());
    // The raw picture is 97 * 61 * 4 = 23668 bytes, so the packed one must hold fewer than 11834,
    // noisy band included.
    EXPECT_LT(whole->HeldBytes(), raw.size() / 2);
    EXPECT_EQ(Read(*whole), raw);

    TexturePacker packer(w, h);
    for (int y = 0; y < h; ++y) {
        // Rows go in from top to bottom, each exactly w * 4 = 388 bytes.
        packer.AddRow(std::span<const uint8_t>(raw).subspan(size_t(y) * size_t(w) * 4, size_t(w) * 4));
    }
    auto rows = packer.Finish("rows");
    EXPECT_TRUE(rows->IsPacked());
    EXPECT_EQ(rows->Width, w);
    EXPECT_EQ(rows->Height, h);
    EXPECT_EQ(rows->Name, "rows");
    // Equal pixels do not make equal textures: each has its own Id.
    EXPECT_NE(rows->Id, whole->Id);
    EXPECT_EQ(Read(*rows), raw);
}

TEST(TextureTest, RawPixelsSetOnAPackedTextureWin) {
    auto tex = Texture::Create(1, 1, {1, 2, 3, 4});
    tex->Pack();
    ASSERT_TRUE(tex->IsPacked());
    tex->Pixels = {9, 8, 7, 6};
    // Tells the texture that its pixels were replaced by hand; from here the packed copy of 1, 2,
    // 3, 4 must no longer be used.
    tex->MarkChanged();
    EXPECT_FALSE(tex->IsPacked());
    EXPECT_EQ(Read(*tex), (std::vector<uint8_t>{9, 8, 7, 6}));
    // Packing again must take the new bytes and not bring back the old packed copy.
    tex->Pack();
    EXPECT_EQ(Read(*tex), (std::vector<uint8_t>{9, 8, 7, 6}));
}

TEST(TextureTest, ImagesThatCannotBePackedOrReadAreLeftAlone) {
    // A pixel count that does not match the size: packing changes nothing.
    auto odd = Texture::Create(2, 2, std::vector<uint8_t>(16, 255));
    // A 2 x 2 image needs 16 bytes, so 3 cannot be packed, and Pack must leave them as they are.
    odd->Pixels.resize(3);
    odd->Pack();
    EXPECT_FALSE(odd->IsPacked());
    EXPECT_EQ(odd->Pixels.size(), 3u);

    // A short row spoils the packing: the texture has no pixels to read, and says so by an empty read.
    TexturePacker packer(4, 2);
    packer.AddRow(std::vector<uint8_t>(16, 1));
    // A row of 4 pixels is 16 bytes, so 5 is short. Finish still returns a texture, only one
    // without pixels.
    packer.AddRow(std::vector<uint8_t>(5, 1));
    auto spoilt = packer.Finish();
    EXPECT_FALSE(spoilt->IsPacked());
    EXPECT_TRUE(Read(*spoilt).empty());

    // A packed texture whose size was changed afterwards no longer inflates to its size.
    auto resized = Texture::Create(2, 1, std::vector<uint8_t>(8, 7));
    resized->Pack();
    // The packed data holds 8 bytes, while 3 x 1 pixels need 12.
    resized->Width = 3;
    EXPECT_TRUE(Read(*resized).empty());
}

// Uploads write straight into a texture's rows, which may lie further apart than a row is long.
TEST(TextureTest, PixelsCopyIntoSpacedRowsLeavingTheGapsAlone) {
    const int w = 37, h = 23;
    // Rows of 148 bytes are placed 160 apart, which leaves a gap of 12 after each.
    const size_t row = size_t(w) * 4, pitch = row + 12;
    const std::vector<uint8_t> raw = Picture(w, h);
    auto packed = Texture::Create(w, h, raw);
    packed->Pack();
    ASSERT_TRUE(packed->IsPacked());
    for (const TexturePtr& tex : {Texture::Create(w, h, raw), packed}) {
        // The filler byte shows whether anything was written into the gaps.
        std::vector<uint8_t> out(pitch * size_t(h), 0xAB);
        ASSERT_TRUE(tex->CopyPixelsTo(out.data(), pitch)) << (tex->IsPacked() ? "packed" : "raw");
        for (int y = 0; y < h; ++y) {
            // Row y starts at y * 160 in the output but at y * 148 in the tightly packed source.
            const auto at = out.begin() + ptrdiff_t(size_t(y) * pitch);
            EXPECT_TRUE(std::equal(at, at + ptrdiff_t(row), raw.begin() + ptrdiff_t(size_t(y) * row))) << "row " << y;
            EXPECT_TRUE(std::all_of(at + ptrdiff_t(row), at + ptrdiff_t(pitch), [](uint8_t b) { return b == 0xAB; }))
                << "gap after row " << y;
        }
    }
}

TEST(TextureTest, PixelsThatDoNotFillTheSizeAreNotCopied) {
    std::vector<uint8_t> out(64);
    struct Case {
        const char* Name;
        int Width;
        int Height;
    };
    // Packed 2 x 2, then read as another size: too few pixels, or pixels left over.
    for (const Case& c : {Case{"wider", 3, 2}, Case{"taller", 2, 3}, Case{"narrower", 1, 2}, Case{"shorter", 2, 1}}) {
        // The packed data inflates to 16 bytes. The wider size needs 24 and the narrower only 8;
        // left-over bytes are refused just as missing ones are.
        auto tex = Texture::Create(2, 2, std::vector<uint8_t>(16, 7));
        tex->Pack();
        tex->Width = c.Width;
        tex->Height = c.Height;
        EXPECT_FALSE(tex->CopyPixelsTo(out.data(), size_t(c.Width) * 4)) << c.Name;
        EXPECT_TRUE(Read(*tex).empty()) << c.Name;
    }
    auto raw = Texture::Create(2, 2, std::vector<uint8_t>(16, 7));
    // A row of 2 pixels takes 8 bytes, so a pitch of 7 would make rows overlap.
    EXPECT_FALSE(raw->CopyPixelsTo(out.data(), 7)) << "a pitch shorter than a row";
    raw->Pixels.resize(15);
    EXPECT_FALSE(raw->CopyPixelsTo(out.data(), 8)) << "raw pixels short of the size";
    EXPECT_FALSE(Texture::CreateSizeOnly(2, 2)->CopyPixelsTo(out.data(), 8)) << "a texture of no pixels";
}

// A shrunk picture covers the whole picture: each pixel the mean of the area it covers, colour
// weighted by alpha.
TEST(TextureTest, ShrunkPixelsAreTheMeansOfTheAreasTheyCover) {
    auto px = [](uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return std::vector<uint8_t>{r, g, b, a}; };
    auto row = [](std::initializer_list<std::vector<uint8_t>> pixels) {
        std::vector<uint8_t> out;
        for (const auto& p : pixels) {
            out.insert(out.end(), p.begin(), p.end());
        }
        return out;
    };
    // In and Want are RGBA bytes row by row. Want has the size of the shrunk picture, which the
    // test checks against ShrunkSize.
    struct Case {
        const char* Name;
        int Width;
        int Height;
        float Ratio;
        std::vector<uint8_t> In;
        std::vector<uint8_t> Want;
    };
    // At ratio 1.5 the first pixel covers all of 0 and half of 90, so 45 / 1.5 = 30; the second
    // covers the other half and all of 180, so 225 / 1.5 = 150. In the two by two case the
    // transparent green and blue weigh nothing, which leaves pure red, and alpha is 510 / 4 =
    // 127.5, rounded to 128.
    const Case cases[] = {
        {"two by two: colour weighted by alpha", 2, 2, 2.0f,
         row({px(255, 0, 0, 255), px(0, 255, 0, 0), px(0, 0, 255, 0), px(255, 0, 0, 255)}), px(255, 0, 0, 128)},
        {"wholly transparent: transparent black", 2, 1, 2.0f, row({px(200, 0, 100, 0), px(0, 100, 100, 0)}),
         px(0, 0, 0, 0)},
        {"a pixel straddling two: shared by area", 3, 1, 1.5f,
         row({px(0, 0, 0, 255), px(90, 90, 90, 255), px(180, 180, 180, 255)}),
         row({px(30, 30, 30, 255), px(150, 150, 150, 255)})},
        {"a column: rows straddle alike", 1, 3, 1.5f,
         row({px(0, 0, 0, 255), px(90, 90, 90, 255), px(180, 180, 180, 255)}),
         row({px(30, 30, 30, 255), px(150, 150, 150, 255)})},
        {"three rows of three into one", 3, 3, 3.0f,
         row({px(0, 0, 0, 255), px(9, 0, 0, 255), px(18, 0, 0, 255), px(27, 0, 0, 255), px(36, 0, 0, 255),
              px(45, 0, 0, 255), px(54, 0, 0, 255), px(63, 0, 0, 255), px(72, 0, 0, 255)}),
         px(36, 0, 0, 255)},
        {"a ratio of 1 copies", 2, 1, 1.0f, row({px(1, 2, 3, 4), px(5, 6, 7, 8)}),
         row({px(1, 2, 3, 4), px(5, 6, 7, 8)})},
    };
    for (const Case& c : cases) {
        auto raw = Texture::Create(c.Width, c.Height, c.In);
        auto packed = Texture::Create(c.Width, c.Height, c.In);
        packed->Pack();
        const int w = Texture::ShrunkSize(c.Width, c.Ratio), h = Texture::ShrunkSize(c.Height, c.Ratio);
        // Stops before the loops below if the sizes disagree, since they index Want by the
        // output's length.
        ASSERT_EQ(size_t(w) * size_t(h) * 4, c.Want.size()) << c.Name;
        // Raw and packed pixels must shrink alike.
        for (const TexturePtr& tex : {raw, packed}) {
            std::vector<uint8_t> out(c.Want.size(), 0xAB);
            ASSERT_TRUE(tex->CopyShrunkPixelsTo(c.Ratio, out.data(), size_t(w) * 4)) << c.Name;
            for (size_t i = 0; i < out.size(); ++i) {
                // A difference of 1 is allowed for rounding, as with the mean of 127.5.
                EXPECT_NEAR(out[i], c.Want[i], 1) << c.Name << (tex->IsPacked() ? " (packed)" : "") << ", byte " << i;
            }
        }
    }
    EXPECT_EQ(Texture::ShrunkSize(1000, 1.6f), 625);
    EXPECT_EQ(Texture::ShrunkSize(5, 100.0f), 1) << "never less than a pixel";
    auto spoilt = Texture::Create(4, 4, std::vector<uint8_t>(64, 9));
    spoilt->Pack();
    // The packed data holds 64 bytes, while 4 x 5 pixels need 80, so shrinking must report
    // failure.
    spoilt->Height = 5;
    std::vector<uint8_t> out(64);
    EXPECT_FALSE(spoilt->CopyShrunkPixelsTo(2.0f, out.data(), 8)) << "packed pixels short of the size";
}

} // namespace
} // namespace engine
