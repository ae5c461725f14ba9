// The generated art: every sprite drawn, exact world geometry, legible distinct colours, honest
// progress and the PNG export.
#include "game/art/GameArt.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <span>
#include <thread>
#include <unistd.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include "game/art/ArtDump.h"

namespace KeloPuzzle {
namespace {

// The art is held packed; the checks read its pixels raw.
struct Image {
    int Width = 0;
    int Height = 0;
    // Rows follow each other without padding, four bytes a pixel in the order R, G, B, A, so the
    // size is Width * Height * 4.
    std::vector<uint8_t> Pixels;
};

// Copies the pixels out, because the span may refer to the local scratch buffer or to the
// texture's own storage. The result outlives both.
Image Unpacked(const engine::Texture& tex) {
    std::vector<uint8_t> scratch;
    const std::span<const uint8_t> raw = tex.ReadPixels(scratch);
    return {tex.Width, tex.Height, {raw.begin(), raw.end()}};
}

// Returns a pointer to the four bytes of one pixel; in a picture 40 wide, (3, 2) starts at byte (2
// * 40 + 3) * 4 = 332. Coordinates are not checked, and the pointer is valid only while the Image
// lives, so keep the Image in a named variable.
const uint8_t* PixelAt(const Image& tex, int x, int y) {
    return &tex.Pixels[(size_t(y) * size_t(tex.Width) + size_t(x)) * 4];
}

struct MeanColor {
    double R = 0, G = 0, B = 0;
};

// Alpha-weighted mean colour of the opaque-ish part of a texture.
MeanColor MeanOf(const Image& tex) {
    MeanColor m;
    double weight = 0;
    for (size_t i = 0; i < tex.Pixels.size(); i += 4) {
        // Weighting by alpha keeps soft edges from pulling the mean as hard as solid pixels. Red
        // 200 at alpha 255 and red 100 at alpha 51 give (200 + 20) / 1.2, about 183.
        const double a = tex.Pixels[i + 3] / 255.0;
        m.R += tex.Pixels[i] * a;
        m.G += tex.Pixels[i + 1] * a;
        m.B += tex.Pixels[i + 2] * a;
        weight += a;
    }
    // The picture needs at least one pixel that is not fully clear, or this divides zero by zero
    // and yields NaN.
    return {m.R / weight, m.G / weight, m.B / weight};
}

// Shares one default build of the art among the tests of this suite. They get it as a const
// reference, so no test can change what the next one sees.
class GameArtTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_Art = new GameArt(BuildGameArt(ArtSettings{})); }
    static void TearDownTestSuite() {
        delete s_Art;
        s_Art = nullptr;
    }
    static const GameArt& Art() { return *s_Art; }

private:
    // Set only between SetUpTestSuite and TearDownTestSuite. Tests declared with plain TEST under
    // other suite names cannot use Art() and build their own.
    static inline GameArt* s_Art = nullptr;
};

TEST_F(GameArtTest, EverySpriteIsDrawnAndNamedOnce) {
    const std::vector<engine::SpritePtr> all = Art().AllSprites();
    ASSERT_EQ(int(all.size()), GameArtSpriteCount());
    std::set<std::string> names;
    size_t raw = 0, held = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        // A missing sprite has no name to print, so the message names the one before it in
        // AllSprites() order.
        ASSERT_TRUE(all[i]) << "missing sprite after " << (i > 0 && all[i - 1] ? all[i - 1]->Name : "start");
        ASSERT_TRUE(all[i]->Tex);
        SCOPED_TRACE(all[i]->Name);
        EXPECT_TRUE(all[i]->Tex->IsPacked());
        // What the picture would take at four bytes a pixel, summed for the comparison with the
        // bytes really held after the loop.
        raw += size_t(all[i]->Tex->Width) * size_t(all[i]->Tex->Height) * 4;
        held += all[i]->Tex->HeldBytes();
        const Image tex = Unpacked(*all[i]->Tex);
        ASSERT_GT(tex.Width, 0);
        ASSERT_GT(tex.Height, 0);
        ASSERT_EQ(tex.Pixels.size(), size_t(tex.Width) * size_t(tex.Height) * 4);
        int visible = 0;
        // Starts at 3 and steps by 4 to visit just the alpha bytes. A picture of 100 x 100 needs
        // more than 40000 / 4 / 50 = 200 pixels above alpha 16.
        for (size_t p = 3; p < tex.Pixels.size(); p += 4) {
            visible += tex.Pixels[p] > 16 ? 1 : 0;
        }
        // Even the thinnest pictures (outlines, bolts) cover a few percent of their box.
        EXPECT_GT(visible, int(tex.Pixels.size() / 4 / 50));
        EXPECT_EQ(all[i]->Pivot, (engine::Vec2{0.5f, 0.5f}));
        // insert() reports false in second when the name is already in the set. The dump test
        // finds a sprite's PNG by its name, so names have to be unique.
        EXPECT_TRUE(names.insert(all[i]->Name).second) << "duplicate name";
    }
    // Soft pictures pack well: the art keeps a small part of its raw size in memory.
    EXPECT_LT(held, raw / 8) << held << " of " << raw << " bytes";
    for (int size = 0; size < ART_BRICK_SIZES; ++size) {
        EXPECT_EQ(Art().Bricks[size].size(), size_t(ART_BRICK_COLORS));
        EXPECT_EQ(Art().SubBricks[size].size(), size_t(ART_BRICK_COLORS));
    }
    // Both ends of the combo range have a badge, hence the + 1.
    EXPECT_EQ(Art().ComboBadges.size(), size_t(ART_LAST_COMBO - ART_FIRST_COMBO + 1));
    EXPECT_EQ(Art().HintArrows.size(), size_t(ART_BRICK_COLORS));
}

TEST_F(GameArtTest, TheKeyboardCursorIsSolidGoldWhereTheHintTargetIsDashedWhite) {
    // Opaque pixels by look: gold (warm, little blue) and white.
    auto count = [](const engine::SpritePtr& sprite, int& gold, int& white) {
        const Image tex = Unpacked(*sprite->Tex);
        // The counts are reset here, so the caller's variables hold this sprite's numbers alone.
        gold = white = 0;
        for (size_t i = 0; i < tex.Pixels.size(); i += 4) {
            const int r = tex.Pixels[i], g = tex.Pixels[i + 1], b = tex.Pixels[i + 2], a = tex.Pixels[i + 3];
            if (a > 200) {
                // The blue limits keep the two looks apart: gold needs blue under 140 and white
                // needs it above 225, so no pixel counts as both. (255, 210, 80) is gold and (240,
                // 240, 240) is white.
                gold += r > 200 && g > 150 && b < 140 ? 1 : 0;
                white += r > 225 && g > 225 && b > 225 ? 1 : 0;
            }
        }
    };
    for (int size = 0; size < ART_BRICK_SIZES; ++size) {
        SCOPED_TRACE(size);
        int cursorGold = 0, cursorWhite = 0, hintGold = 0, hintWhite = 0;
        count(Art().KeyCursors[size], cursorGold, cursorWhite);
        count(Art().HintOutlines[size], hintGold, hintWhite);
        // Allows a few white glints on the cursor: with 10 white pixels, more than 300 gold ones
        // are needed. The constant 100 rules out a cursor that is almost empty.
        EXPECT_GT(cursorGold, 20 * cursorWhite + 100);
        EXPECT_EQ(hintGold, 0);
        EXPECT_GT(hintWhite, 100);
        // The cursor's line runs round without a break: the middle of its top edge is lit.
        const Image tex = Unpacked(*Art().KeyCursors[size]->Tex);
        bool lit = false;
        // Walks down the middle column through the top eighth of the picture; one nearly opaque
        // pixel is enough, whatever the exact height of the line.
        for (int y = 0; y < tex.Height / 8; ++y) {
            lit = lit || PixelAt(tex, tex.Width / 2, y)[3] > 200;
        }
        EXPECT_TRUE(lit);
    }
    // The strip's new buttons have faces of their own.
    const IconButtonArt& icons = Art().Icons;
    // Each new face is compared with each older one. The vectors also differ when the sizes do, so
    // only an identical picture fails.
    for (const engine::SpritePtr& face : {icons.Tutorial, icons.HintOn, icons.HintOff}) {
        for (const engine::SpritePtr& other : {icons.Play, icons.Rate, icons.Replay}) {
            EXPECT_NE(Unpacked(*face->Tex).Pixels, Unpacked(*other->Tex).Pixels) << face->Name << " " << other->Name;
        }
    }
    EXPECT_NE(Unpacked(*icons.HintOn->Tex).Pixels, Unpacked(*icons.HintOff->Tex).Pixels);
}

TEST(GameArtGeometryTest, BrickSpacePiecesFillTheirCellsExactly) {
    struct Case {
        ArtSettings Settings;
    };
    // Besides the defaults, a smaller and a larger cell with other resolutions and board shapes,
    // so a size fixed to the default settings would show up.
    const Case cases[] = {
        {ArtSettings{}},
        {ArtSettings{0.9f, 64, 6, 12}},
        {ArtSettings{2.0f, 50, 5, 7}},
    };
    for (const Case& c : cases) {
        const ArtSettings& s = c.Settings;
        SCOPED_TRACE(::testing::Message() << "cell " << s.CellWorldSize << " at " << s.PixelsPerCell << " px, board "
                                          << s.BoardWidth << "x" << s.BoardHeight);
        const GameArt art = BuildGameArt(s);
        for (int size = 0; size < ART_BRICK_SIZES; ++size) {
            SCOPED_TRACE(::testing::Message() << "size " << size);
            // The size index counts from zero, so size 2 covers three cells: 2.7 world units with
            // a cell of 0.9.
            const float width = float(size + 1) * s.CellWorldSize;
            // A copy, since the overlays added below must match the same width and the art itself
            // is const.
            std::vector<engine::SpritePtr> pieces = art.Bricks[size];
            pieces.push_back(art.DeadOverlays[size]);
            pieces.push_back(art.Lightnings[size]);
            pieces.push_back(art.HintOutlines[size]);
            pieces.push_back(art.KeyCursors[size]);
            for (const engine::SpritePtr& sprite : pieces) {
                SCOPED_TRACE(sprite->Name);
                EXPECT_FLOAT_EQ(sprite->WorldSize().x, width);
                EXPECT_FLOAT_EQ(sprite->WorldSize().y, s.CellWorldSize);
            }
            for (const engine::SpritePtr& sub : art.SubBricks[size]) {
                SCOPED_TRACE(sub->Name);
                EXPECT_FLOAT_EQ(sub->WorldSize().x, width);
                // The height is checked to within one pixel because 0.45 of a cell need not be a
                // whole number of them. At 64 px it is 28.8 px, and the tolerance is 0.9 / 64,
                // about 0.014 units.
                EXPECT_NEAR(sub->WorldSize().y, 0.45f * s.CellWorldSize, s.CellWorldSize / float(s.PixelsPerCell));
            }
        }
        const float cell = s.CellWorldSize, bw = float(s.BoardWidth) * cell, bh = float(s.BoardHeight) * cell;
        EXPECT_FLOAT_EQ(art.BoardBackground->WorldSize().x, bw);
        EXPECT_FLOAT_EQ(art.BoardBackground->WorldSize().y, bh);
        EXPECT_FLOAT_EQ(art.Warning->WorldSize().x, bw);
        EXPECT_FLOAT_EQ(art.Warning->WorldSize().y, bh);
        // The highlight covers a single column over the full height of the board.
        EXPECT_FLOAT_EQ(art.HighLight->WorldSize().x, cell);
        EXPECT_FLOAT_EQ(art.HighLight->WorldSize().y, bh);
        // The frame is half a cell larger than the board in each direction. Centred on it, that
        // leaves a quarter of a cell showing on every side.
        EXPECT_FLOAT_EQ(art.BoardFrame->WorldSize().x, bw + 0.5f * cell);
        EXPECT_FLOAT_EQ(art.BoardFrame->WorldSize().y, bh + 0.5f * cell);
        EXPECT_FLOAT_EQ(art.Cell->WorldSize().x, cell);
        EXPECT_FLOAT_EQ(art.HintArrows[0]->WorldSize().x, cell);
    }
}

TEST_F(GameArtTest, BricksKeepTheGapBetweenNeighboursTransparent) {
    // Geometry is exact, so the visible gap must come from the sprite itself: the outer pixel
    // columns are clear while the middle of every cell is solid.
    for (int size = 0; size < ART_BRICK_SIZES; ++size) {
        for (const engine::SpritePtr& sprite : Art().Bricks[size]) {
            SCOPED_TRACE(sprite->Name);
            const Image tex = Unpacked(*sprite->Tex);
            for (int y = 0; y < tex.Height; ++y) {
                // Checks the first and last pixel columns here and row 0 below; the last row is
                // not tested.
                ASSERT_EQ(PixelAt(tex, 0, y)[3], 0) << "y " << y;
                ASSERT_EQ(PixelAt(tex, tex.Width - 1, y)[3], 0) << "y " << y;
            }
            for (int x = 0; x < tex.Width; ++x) {
                ASSERT_EQ(PixelAt(tex, x, 0)[3], 0) << "x " << x;
            }
            // A brick of three cells that is 120 px wide gives 40, and the loop then probes x =
            // 20, 60 and 100.
            const int cellPx = tex.Width / (size + 1);
            for (int c = 0; c <= size; ++c) {
                EXPECT_EQ(PixelAt(tex, c * cellPx + cellPx / 2, tex.Height / 2)[3], 255) << "cell " << c;
            }
        }
    }
}

TEST_F(GameArtTest, OrdinaryColoursAreClearlyApart) {
    for (int size = 0; size < ART_BRICK_SIZES; ++size) {
        std::vector<MeanColor> means;
        for (const engine::SpritePtr& sprite : Art().Bricks[size]) {
            means.push_back(MeanOf(Unpacked(*sprite->Tex)));
        }
        for (size_t a = 0; a < means.size(); ++a) {
            // Starting at a + 1 visits each pair of colours once and never compares a colour with
            // itself.
            for (size_t b = a + 1; b < means.size(); ++b) {
                // Plain distance between the mean colours on the 0 to 255 scale. Channel
                // differences of (60, 60, 0) give about 85 and pass, while (40, 40, 40) gives
                // about 69 and fails.
                const double d = std::sqrt(std::pow(means[a].R - means[b].R, 2) + std::pow(means[a].G - means[b].G, 2) +
                                           std::pow(means[a].B - means[b].B, 2));
                EXPECT_GT(d, 80.0) << "size " << size << ": colours " << a << " and " << b;
            }
        }
    }
}

TEST_F(GameArtTest, WhiteArtStaysWhiteWhereverItFades) {
    // The particle textures are white at every alpha; a premultiplied read-out would turn their
    // soft edges grey and dark halos would show when tinted.
    for (const engine::SpritePtr& sprite : {Art().GlowParticle, Art().SparkParticle, Art().RingParticle}) {
        SCOPED_TRACE(sprite->Name);
        const Image tex = Unpacked(*sprite->Tex);
        int faded = 0;
        for (size_t i = 0; i < tex.Pixels.size(); i += 4) {
            const uint8_t a = tex.Pixels[i + 3];
            // Fainter pixels are skipped because undoing the premultiplication is too coarse
            // there: at alpha 7 one stored step is worth about 36 colour levels.
            if (a >= 8) {
                ASSERT_GE(std::min({tex.Pixels[i], tex.Pixels[i + 1], tex.Pixels[i + 2]}), 250) << "alpha " << int(a);
                faded += a < 200 ? 1 : 0;
            }
        }
        // Makes sure enough partly transparent pixels were checked; a hard-edged picture would
        // pass the loop without testing any fading.
        EXPECT_GT(faded, 100);
    }
}

TEST_F(GameArtTest, WarningGlowsAtTheRimAndLeavesTheMiddleClear) {
    const Image tex = Unpacked(*Art().Warning->Tex);
    // The probes sit slightly inside the edge, 10 px for a picture 400 wide. The same inset, taken
    // from the width, serves for both axes.
    const int midY = tex.Height / 2, midX = tex.Width / 2, inset = tex.Width / 40;
    EXPECT_LT(PixelAt(tex, midX, midY)[3], 32);
    // The middles of the left, right, top and bottom edges, in that order.
    for (auto [x, y] : {std::pair{inset, midY}, std::pair{tex.Width - 1 - inset, midY}, std::pair{midX, inset},
                        std::pair{midX, tex.Height - 1 - inset}}) {
        const uint8_t* px = PixelAt(tex, x, y);
        EXPECT_GT(px[3], 150) << x << "," << y;
        EXPECT_GT(px[0], 200) << "red";
        EXPECT_LT(px[1], 80);
    }
}

TEST(GameArtBuildTest, ProgressRisesOnTheCallingThreadToExactlyOne) {
    std::vector<float> reports;
    const std::thread::id caller = std::this_thread::get_id();
    bool otherThread = false;
    const GameArt art = BuildGameArt(ArtSettings{}, [&](float p) {
        reports.push_back(p);
        // The flag stays set once any report has come from another thread. The lambda fills plain
        // variables without a lock, which relies on the very rule this test checks.
        otherThread = otherThread || std::this_thread::get_id() != caller;
    });
    ASSERT_FALSE(reports.empty());
    EXPECT_FALSE(otherThread);
    // There may be fewer reports than sprites, but not more, and each must be strictly higher than
    // the last.
    EXPECT_LE(reports.size(), size_t(GameArtSpriteCount()));
    EXPECT_GT(reports.front(), 0.0f);
    for (size_t i = 1; i < reports.size(); ++i) {
        EXPECT_GT(reports[i], reports[i - 1]) << "report " << i;
    }
    // Compared exactly: a sum of rounded fractions that ends at 0.9999999 would fail.
    EXPECT_EQ(reports.back(), 1.0f);
    EXPECT_TRUE(art.White);
}

TEST(GameArtBuildTest, TwoBuildsDrawIdenticalPixels) {
    // Workers finish in any order; the pictures (random cracks and bolts included) must not care.
    const GameArt a = BuildGameArt(ArtSettings{});
    const GameArt b = BuildGameArt(ArtSettings{});
    const auto sa = a.AllSprites(), sb = b.AllSprites();
    ASSERT_EQ(sa.size(), sb.size());
    for (size_t i = 0; i < sa.size(); ++i) {
        // Comparing inside EXPECT_TRUE makes a failure print the sprite's name instead of the
        // contents of two pixel vectors.
        EXPECT_TRUE(Unpacked(*sa[i]->Tex).Pixels == Unpacked(*sb[i]->Tex).Pixels) << sa[i]->Name;
    }
}

TEST_F(GameArtTest, WithoutPixelsEverySpriteKeepsItsSizeAndHoldsNoPicture) {
    // The art of a process that never draws it: what lays out and picks the sprites is the same.
    ArtSettings settings;
    // Everything else keeps its default, so the sprites can be matched one to one with the suite's
    // shared art.
    settings.Pixels = false;
    const GameArt sizes = BuildGameArt(settings);
    const auto drawn = Art().AllSprites(), sized = sizes.AllSprites();
    ASSERT_EQ(drawn.size(), sized.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_TRUE(drawn[i] && sized[i]) << i;
        SCOPED_TRACE(drawn[i]->Name);
        EXPECT_EQ(sized[i]->Name, drawn[i]->Name);
        EXPECT_EQ(sized[i]->PixelsPerUnit, drawn[i]->PixelsPerUnit);
        EXPECT_EQ(sized[i]->Pivot, drawn[i]->Pivot);
        EXPECT_EQ(sized[i]->PixelRect, drawn[i]->PixelRect);
        EXPECT_EQ(sized[i]->Tex->Width, drawn[i]->Tex->Width);
        EXPECT_EQ(sized[i]->Tex->Height, drawn[i]->Tex->Height);
        EXPECT_TRUE(sized[i]->Tex->IsSizeOnly());
        EXPECT_EQ(sized[i]->Tex->HeldBytes(), 0u);
        // Guards against a comparison of two undrawn sets, which would pass the checks above just
        // as well.
        EXPECT_FALSE(drawn[i]->Tex->IsSizeOnly());
    }
    // The loading screen's pieces as well.
    const LoadingArt loading = BuildLoadingArt(false);
    // The logo exists both in the loading art and in the game art, and both builders must give it
    // the same rectangle.
    EXPECT_EQ(loading.Logo->PixelRect, Art().Logo->PixelRect);
    EXPECT_TRUE(loading.Logo->Tex->IsSizeOnly());
    EXPECT_FALSE(BuildLoadingArt().Logo->Tex->IsSizeOnly());
}

TEST(GameArtDumpTest, DumpWritesOnePngPerSpriteThatReadsBackTheSame) {
    // Small pictures keep the PNG encoding quick.
    const ArtSettings small{1.25f, 40, 8, 10};
    const GameArt art = BuildGameArt(small);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tilewise-art-test-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, so the files read below come
    // from this run.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(DumpGameArt(art, dir), GameArtSpriteCount());
    EXPECT_TRUE(WriteArtContactSheet(art, dir / "sheet.png"));
    EXPECT_TRUE(WriteArtBoardPreview(art, small, dir / "board.png"));

    // Size index 1 is a brick two cells wide, so a quarter of its width, used below, is the centre
    // of its first cell.
    const engine::SpritePtr& brick = art.Bricks[1][3];
    cairo_surface_t* png = cairo_image_surface_create_from_png((dir / (brick->Name + ".png")).c_str());
    // On failure cairo returns a surface in an error state rather than null, so the status is
    // checked before the size and data are used.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), brick->Tex->Width);
    EXPECT_EQ(cairo_image_surface_get_height(png), brick->Tex->Height);
    // An opaque pixel in the middle of the first cell: ARGB32 word against the texture's RGBA.
    const int x = brick->Tex->Width / 4, y = brick->Tex->Height / 2;
    uint32_t word;
    // Rows are found by the stride, which may be larger than width * 4. Copying into a word and
    // shifting gives the channels independently of the machine's byte order. Cairo's colours are
    // premultiplied, so they equal the texture's straight ones only because this pixel is opaque.
    std::memcpy(&word, cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png) + x * 4, 4);
    const Image image = Unpacked(*brick->Tex);
    const uint8_t* px = PixelAt(image, x, y);
    EXPECT_EQ(word >> 24, px[3]);
    EXPECT_EQ((word >> 16) & 0xFF, px[0]);
    EXPECT_EQ((word >> 8) & 0xFF, px[1]);
    EXPECT_EQ(word & 0xFF, px[2]);
    cairo_surface_destroy(png);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace KeloPuzzle
