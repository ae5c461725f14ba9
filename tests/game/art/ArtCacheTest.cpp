// The art's disk cache: what it loads is what was drawn, and a file that is damaged, foreign or
// made for other settings is refused and redrawn.
#include "game/art/ArtCache.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <span>
#include <unistd.h>

#include <gtest/gtest.h>
#include <zlib.h>

namespace KeloPuzzle {
namespace {

namespace fs = std::filesystem;

// Small bricks keep the drawing quick; the interface pieces have their own sizes.
const ArtSettings kSmall{1.25f, 40, 8, 10};

std::vector<uint8_t> PixelsOf(const engine::Texture& tex) {
    std::vector<uint8_t> scratch;
    const std::span<const uint8_t> raw = tex.ReadPixels(scratch);
    return {raw.begin(), raw.end()};
}

/// Every sprite of `b` is the one of `a`: layout, names and pixels.
void ExpectSameArt(const GameArt& a, const GameArt& b) {
    const auto sa = a.AllSprites(), sb = b.AllSprites();
    ASSERT_EQ(sa.size(), sb.size());
    for (size_t i = 0; i < sa.size(); ++i) {
        ASSERT_TRUE(sa[i] && sb[i]) << i;
        SCOPED_TRACE(sa[i]->Name);
        EXPECT_EQ(sb[i]->Name, sa[i]->Name);
        EXPECT_EQ(sb[i]->PixelRect, sa[i]->PixelRect);
        EXPECT_EQ(sb[i]->Pivot, sa[i]->Pivot);
        EXPECT_EQ(sb[i]->PixelsPerUnit, sa[i]->PixelsPerUnit);
        EXPECT_EQ(sb[i]->Tex->Name, sa[i]->Tex->Name);
        ASSERT_EQ(sb[i]->Tex->Width, sa[i]->Tex->Width);
        ASSERT_EQ(sb[i]->Tex->Height, sa[i]->Tex->Height);
        const std::vector<uint8_t> pixels = PixelsOf(*sb[i]->Tex);
        EXPECT_EQ(pixels.size(), size_t(sa[i]->Tex->Width) * size_t(sa[i]->Tex->Height) * 4);
        EXPECT_TRUE(pixels == PixelsOf(*sa[i]->Tex));
    }
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// The file's last four bytes made the CRC-32 of the rest again, so only the other checks see a change.
std::string Resealed(std::string bytes) {
    const size_t body = bytes.size() - 4;
    const uint32_t crc =
        uint32_t(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), uInt(body)));
    std::memcpy(bytes.data() + body, &crc, 4);
    return bytes;
}

/// The bytes with `with` written over them from `at` on, sealed again.
std::string Patched(const std::string& bytes, size_t at, std::initializer_list<char> with) {
    std::string out = bytes;
    for (char c : with) {
        if (at < out.size()) {
            out[at] = c;
        }
        ++at;
    }
    return Resealed(std::move(out));
}

class ArtCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_Drawn = new GameArt(BuildGameArt(kSmall)); }
    static void TearDownTestSuite() {
        delete s_Drawn;
        s_Drawn = nullptr;
    }
    void SetUp() override {
        m_Dir = fs::temp_directory_path() / ("tilewise-art-cache-test-" + std::to_string(::getpid()));
        fs::remove_all(m_Dir);
    }
    void TearDown() override { fs::remove_all(m_Dir); }

    static const GameArt& Drawn() { return *s_Drawn; }
    fs::path m_Dir;

private:
    static inline GameArt* s_Drawn = nullptr;
};

TEST_F(ArtCacheTest, TheArtLoadedFromTheCacheIsTheArtDrawn) {
    EXPECT_FALSE(LoadArtCache(m_Dir, kSmall)) << "nothing is cached yet";
    ExpectSameArt(Drawn(), BuildGameArtCached(kSmall, m_Dir));
    ASSERT_TRUE(fs::exists(ArtCacheFile(m_Dir, kSmall)));

    std::optional<GameArt> loaded = LoadArtCache(m_Dir, kSmall);
    ASSERT_TRUE(loaded);
    ExpectSameArt(Drawn(), *loaded);
    float progress = 0.0f;
    ExpectSameArt(Drawn(), BuildGameArtCached(kSmall, m_Dir, [&](float p) { progress = p; }));
    EXPECT_EQ(progress, 1.0f);

    // Other settings are other pictures: another key, and the file of the old one goes.
    ArtSettings larger = kSmall;
    larger.PixelsPerCell = 48;
    EXPECT_NE(ArtCacheKey(larger), ArtCacheKey(kSmall));
    EXPECT_FALSE(LoadArtCache(m_Dir, larger));
    ASSERT_TRUE(SaveArtCache(m_Dir, larger, BuildGameArt(larger)));
    EXPECT_FALSE(fs::exists(ArtCacheFile(m_Dir, kSmall)));
    EXPECT_TRUE(LoadArtCache(m_Dir, larger));

    // A process that draws nothing neither reads nor writes the cache.
    ArtSettings sizes = kSmall;
    sizes.Pixels = false;
    EXPECT_TRUE(BuildGameArtCached(sizes, m_Dir).White->Tex->IsSizeOnly());
    EXPECT_FALSE(fs::exists(ArtCacheFile(m_Dir, sizes)));
}

TEST_F(ArtCacheTest, ADamagedForeignOrMismatchedFileIsRefusedAndRedrawn) {
    ASSERT_TRUE(SaveArtCache(m_Dir, kSmall, Drawn()));
    const fs::path file = ArtCacheFile(m_Dir, kSmall);
    const std::string good = ReadAll(file);
    ASSERT_GT(good.size(), 1000u);
    // Offsets of the first sprite's fields: magic 8, key 16, count 4, then width and height.
    constexpr size_t kFirstWidth = 28;

    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
    };
    const Case cases[] = {
        {"empty", [](std::string) { return std::string(); }},
        {"cut short", [](std::string b) { return b.substr(0, b.size() / 2); }},
        {"one byte flipped", [](std::string b) { return b[b.size() / 2] ^= 0x5A, b; }},
        {"a byte added", [](std::string b) { return Resealed(b.insert(b.size() - 4, 1, '\0')); }},
        {"foreign bytes", [](std::string b) { return std::string(b.size(), 'x'); }},
        {"another key", [](std::string b) { return Patched(b, 8, {b[8] == '0' ? '1' : '0'}); }},
        {"another count", [](std::string b) { return Patched(b, 24, {char(b[24] + 1)}); }},
        {"a zero width",
         [](std::string b) {
             return Patched(b, kFirstWidth, {0, 0, 0, 0});
         }},
        {"a huge height",
         [](std::string b) {
             return Patched(b, kFirstWidth + 4, {0, 0, 0, 0x40});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(file, c.damage(good));
        EXPECT_FALSE(LoadArtCache(m_Dir, kSmall));
        ExpectSameArt(Drawn(), BuildGameArtCached(kSmall, m_Dir));
        // Redrawn and written again.
        EXPECT_TRUE(ReadAll(file) == good);
    }
}

// The loading screen's pieces have a file of their own, kept beside the game art's of any settings.
TEST_F(ArtCacheTest, TheLoadingScreenIsReadFromItsOwnFileOnceDrawn) {
    const LoadingArt drawn = BuildLoadingArt();
    auto expectSame = [&drawn](const LoadingArt& art) {
        for (auto [a, b] : {std::pair{drawn.Logo, art.Logo}, std::pair{drawn.ProgressFrame, art.ProgressFrame},
                            std::pair{drawn.ProgressFill, art.ProgressFill}}) {
            ASSERT_TRUE(b && b->Tex);
            EXPECT_EQ(b->Name, a->Name);
            EXPECT_EQ(b->PixelRect, a->PixelRect);
            EXPECT_TRUE(PixelsOf(*b->Tex) == PixelsOf(*a->Tex)) << a->Name;
        }
    };
    const fs::path file = LoadingArtCacheFile(m_Dir);
    expectSame(BuildLoadingArtCached(true, m_Dir));
    ASSERT_TRUE(fs::exists(file));
    ASSERT_TRUE(SaveArtCache(m_Dir, kSmall, Drawn()));
    ASSERT_TRUE(fs::exists(file)) << "the game art's clean-up leaves it";

    // Read back, not drawn: a name changed in the file (its checksum made good) comes back changed.
    const std::string bytes = ReadAll(file);
    const size_t name = 8 + 16 + 4 + 2 * 4 + 7 * 4 + 4;
    ASSERT_EQ(bytes.substr(name, drawn.Logo->Name.size()), drawn.Logo->Name);
    WriteAll(file, Patched(bytes, name, {'#'}));
    EXPECT_EQ(BuildLoadingArtCached(true, m_Dir).Logo->Name[0], '#');

    // A damaged file is drawn again and written again.
    WriteAll(file, bytes.substr(0, bytes.size() / 2));
    expectSame(BuildLoadingArtCached(true, m_Dir));
    EXPECT_EQ(ReadAll(file), bytes);

    // Sizes only: nothing is read or written.
    fs::remove(file);
    EXPECT_TRUE(BuildLoadingArtCached(false, m_Dir).Logo->Tex->IsSizeOnly());
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
} // namespace KeloPuzzle
