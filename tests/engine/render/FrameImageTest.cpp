// Pictures of frames rendered offscreen: PNGs read back pixel by pixel, textures, triangles and failures.
#include "engine/backends/sdl/FrameImage.h"

#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/core/Log.h"
#include "tests/engine/render/PictureFixture.h"

namespace engine::testing {
namespace {

using FrameImageTest = PictureFixture;

TEST_F(FrameImageTest, HeadlessPngShowsTheSceneWithTintsBlendingAndMask) {
    BuildQuarters();
    HeadlessPlatform platform(H.GetEngine());
    platform.Step(1.0f / 60.0f);
    const auto file = m_Dir / "nested" / "quarters.png";
    ASSERT_TRUE(platform.SavePng(file.string()));
    ExpectQuarters(file);

    // The harness pictures the scene as it is now, without a backend or a frame step.
    Active().FindRoot("red")->GetComponent<SpriteRenderer>()->Tint = Color(1, 1, 1);
    const auto now = m_Dir / "harness.png";
    ASSERT_TRUE(H.SavePng(now.string()));
    Png png(now);
    ASSERT_TRUE(png.Loaded());
    ExpectColour(png, 50, 25, {255, 255, 255, 255}, "top left: now white");
}

TEST_F(FrameImageTest, TexturePixelsAndTheirChangesReachThePicture) {
    AddCamera();
    // A 2 x 1 texture: an opaque red texel and a fully transparent one, stretched over the screen.
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 0};
    auto tex = Texture::Create(2, 1, px, "two");
    SpriteRenderer* r = AddSprite("s", {}, Color::White(), "Default", 0, {4, 2});
    r->Sprite = Sprite::FromTexture(tex, 1.0f);
    Camera::Main()->Background = Color(0, 0, 0.4f);

    FrameImage image;
    H.Step();
    ASSERT_TRUE(RenderFrameImage(Frame(), image));
    ASSERT_EQ(image.Pixels.size(), size_t(kWidth * kHeight * 4));
    auto at = [&](int x, int y) {
        const uint8_t* p = &image.Pixels[size_t(y * kWidth + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(20, 50).R, 255);
    EXPECT_EQ(at(180, 50).B, 102) << "the clear colour shows through the transparent texel";

    r->FlipX = true;
    H.Step();
    ASSERT_TRUE(RenderFrameImage(Frame(), image));
    EXPECT_EQ(at(20, 50).B, 102);
    EXPECT_EQ(at(180, 50).R, 255);

    tex->Pixels[0] = 0;
    tex->Pixels[2] = 255;
    tex->MarkChanged();
    H.Step();
    ASSERT_TRUE(RenderFrameImage(Frame(), image));
    EXPECT_EQ(at(180, 50).R, 0);
    EXPECT_EQ(at(180, 50).B, 255);
}

TEST_F(FrameImageTest, TurnedSpritesAndMeshesDrawAsTriangles) {
    AddCamera();
    // A unit square turned 45 degrees: a diamond reaching 0.707 units (35 pixels) from the centre.
    SpriteRenderer* diamond = AddSprite("diamond", {}, Color(0, 1, 0));
    diamond->GetTransform().SetLocalEulerAngles({0, 0, 45});
    Render().AddDrawSource([](DrawList& list, const RenderView&) {
        // A triangle in the lower-left corner, red at its corner and blue elsewhere, drawn over everything.
        const DrawVertex v[3] = {
            {{0, 0}, {}, Color(1, 0, 0)}, {{60, 0}, {}, Color(0, 0, 1)}, {{0, 60}, {}, Color(0, 0, 1)}};
        const uint32_t idx[3] = {0, 1, 2};
        list.AddMesh(nullptr, v, idx, Color::White(), {DrawPass::Overlay, 0, 0, 0});
    });
    H.Step();
    FrameImage image;
    ASSERT_TRUE(RenderFrameImage(Frame(), image));
    auto at = [&](int x, int yFromBottom) {
        const uint8_t* p = &image.Pixels[size_t((kHeight - 1 - yFromBottom) * kWidth + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(100, 50).G, 255) << "centre of the diamond";
    EXPECT_EQ(at(100, 80).G, 255) << "30 pixels up, inside the tip";
    EXPECT_EQ(at(125, 75).G, 0) << "the square's corner before turning is now outside";
    const Rgba nearCorner = at(2, 2);
    EXPECT_GT(nearCorner.R, 200);
    EXPECT_LT(nearCorner.B, 50);
    const Rgba alongEdge = at(55, 2);
    EXPECT_LT(alongEdge.R, 40);
    EXPECT_GT(alongEdge.B, 200);
    EXPECT_EQ(at(50, 50).B, 0) << "outside the triangle";
}

TEST_F(FrameImageTest, UnusableFramesAndPathsFailWithoutCrashing) {
    DrawList empty;
    FrameImage image;
    EXPECT_FALSE(RenderFrameImage(empty, image));
    empty.Reset(100000, 10, Color::Black());
    EXPECT_FALSE(RenderFrameImage(empty, image));
    DrawList small;
    small.Reset(4, 4, Color::Black());
    EXPECT_FALSE(SaveFramePng(small, ""));
    // A folder where the file should be.
    std::filesystem::create_directories(m_Dir / "taken.png");
    EXPECT_FALSE(SaveFramePng(small, (m_Dir / "taken.png").string()));

    // A texture whose pixel count does not match its size is skipped, the rest still draws.
    AddCamera();
    auto broken = Texture::Create(2, 2, std::vector<uint8_t>(16, 255));
    broken->Pixels.resize(3);
    AddSprite("broken", {}, Color::White(), "Default", 1, {4, 2})->Sprite = Sprite::FromTexture(broken, 1.0f);
    AddSprite("fine", {-1, 0, 0}, Color(1, 0, 0), "Default", 0, {2, 2});
    H.Step();
    Log::Capture log;
    ASSERT_TRUE(RenderFrameImage(Frame(), image));
    EXPECT_TRUE(log.Contains("cannot be uploaded"));
    EXPECT_EQ(image.Pixels[size_t(50 * kWidth + 50) * 4], 255);
    EXPECT_EQ(image.Pixels[size_t(50 * kWidth + 150) * 4 + 1], 0);
}

} // namespace
} // namespace engine::testing
