/*
 * Writes a BakedArt to disk, reads it back, and checks that nothing was lost and that spoiled
 * files are turned down. Both tests use a fixture that supplies a scratch directory and one file
 * path in it. Writing and reading report failures through the caller's error string, which the
 * tests print or search for the expected reason.
 */
#include "game/art/BakedArt.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace KeloPuzzle {
namespace {

namespace fs = std::filesystem;

class BakedArtTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the path, so the tests of this fixture do not share a
        // directory.
        m_Dir = fs::temp_directory_path() /
                ("tilewise-baked-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_Dir);
    }
    void TearDown() override { fs::remove_all(m_Dir); }
    fs::path File() const { return m_Dir / "art.bin"; }

    static std::vector<uint8_t> Pixels(const engine::SpritePtr& sprite) {
        std::vector<uint8_t> scratch;
        // The span may point into scratch, which dies on return, so the bytes are copied into an
        // owning vector.
        auto span = sprite->Tex->ReadPixels(scratch);
        return {span.begin(), span.end()};
    }

private:
    fs::path m_Dir;
};

// The whole art, as the game draws it, comes back sprite for sprite and pixel for pixel, in every
// slot: a slot the file format leaves out shows up as a missing or different sprite.
TEST_F(BakedArtTest, EverySpriteComesBackPixelForPixel) {
    BakedArt art;
    art.Game = BuildGameArt(ArtSettings{});
    art.Loading = BuildLoadingArt(true);
    art.NoticeCards["a notice"] = art.Game.Panel;
    std::string error;
    ASSERT_TRUE(WriteBakedArt(art, File(), error)) << error;
    std::optional<BakedArt> back = ReadBakedArt(File(), error);
    ASSERT_TRUE(back) << error;

    const auto before = art.Game.AllSprites(), after = back->Game.AllSprites();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_TRUE(before[i]) << i;
        ASSERT_TRUE(after[i]) << before[i]->Name;
        SCOPED_TRACE(before[i]->Name);
        EXPECT_EQ(after[i]->Name, before[i]->Name);
        EXPECT_EQ(after[i]->PixelsPerUnit, before[i]->PixelsPerUnit);
        EXPECT_EQ(after[i]->Pivot.x, before[i]->Pivot.x);
        EXPECT_EQ(after[i]->Pivot.y, before[i]->Pivot.y);
        EXPECT_EQ(after[i]->Tex->Width, before[i]->Tex->Width);
        EXPECT_EQ(after[i]->Tex->Height, before[i]->Tex->Height);
        EXPECT_TRUE(Pixels(after[i]) == Pixels(before[i]));
    }
    // The loading sprites and notice cards lie outside Game.AllSprites(), so the loop above does
    // not reach them.
    ASSERT_TRUE(back->Loading.Logo && back->Loading.ProgressFill && back->Loading.ProgressFrame);
    EXPECT_TRUE(Pixels(back->Loading.Logo) == Pixels(art.Loading.Logo));
    // The count comes first because operator[] would insert an empty sprite for a lost key, and
    // Pixels would then dereference null.
    ASSERT_EQ(back->NoticeCards.count("a notice"), 1u);
    EXPECT_TRUE(Pixels(back->NoticeCards["a notice"]) == Pixels(art.Game.Panel));
}

// A damaged file is refused with a reason, never read as art and never a crash.
TEST_F(BakedArtTest, DamagedFilesAreRefused) {
    BakedArt art;
    // Only the loading art is filled in, so the write must also accept a game whose sprite slots
    // are empty.
    art.Loading = BuildLoadingArt(true);
    std::string error;
    ASSERT_TRUE(WriteBakedArt(art, File(), error)) << error;
    std::ifstream in(File(), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps the offsets patched below, both from the front and from the back, inside the file.
    ASSERT_GT(good.size(), 200u);

    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    std::string badMagic = good;
    badMagic[5] = '9';
    std::string longer = good + "x";
    // The first sprite slot said present with a name of four gigabytes.
    std::string hugeName = good;
    const uint32_t present = 1, huge = 0xFFFFFFFFu;
    std::memcpy(hugeName.data() + 8, &present, 4);
    std::memcpy(hugeName.data() + 12, &huge, 4);
    std::string badPixels = good;
    // Inverting one byte, such as 0x0F to 0xF0, surely changes it while the length stays right, so
    // only a check of the content can notice.
    badPixels[badPixels.size() - 10] = char(~badPixels[badPixels.size() - 10]);
    const Case cases[] = {
        {"empty", "", "not an art file"},
        {"other magic", badMagic, "not an art file"},
        {"cut short", good.substr(0, good.size() - 7), "cut short"},
        {"trailing bytes", longer, "past its end"},
        {"huge name", hugeName, "too long"},
        {"damaged pixels", badPixels, "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block closes and flushes the stream before the read, and truncation drops
            // the tail of a longer previous case.
            std::ofstream out(File(), std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        // Cleared so that a reason left by the previous case cannot satisfy this one.
        error.clear();
        EXPECT_FALSE(ReadBakedArt(File(), error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_FALSE(ReadBakedArt(File().parent_path() / "missing.bin", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

} // namespace
} // namespace KeloPuzzle
