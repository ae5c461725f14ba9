// Pictures read back for checking: a PNG loaded through SDL_image (independent of how it was written)
// and a four-colour scene whose quarters test tint, blending, masking and the vertical direction.
#pragma once

#include <filesystem>

#include <SDL.h>
#include <SDL_image.h>

#include "tests/engine/render/RenderFixture.h"

namespace engine::testing {

struct Rgba {
    int R, G, B, A;
};

// Reads a PNG back through SDL_image, independent of how it was written.
class Png {
public:
    explicit Png(const std::filesystem::path& path) {
        if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
            m_Surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Png() { SDL_FreeSurface(m_Surface); }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;

    bool Loaded() const { return m_Surface != nullptr; }
    int Width() const { return m_Surface->w; }
    int Height() const { return m_Surface->h; }
    /// Column x, row y from the top.
    Rgba At(int x, int y) const {
        const auto* p = static_cast<const uint8_t*>(m_Surface->pixels) + y * m_Surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

private:
    SDL_Surface* m_Surface = nullptr;
};

inline void ExpectColour(const Png& png, int x, int y, Rgba want, const char* what) {
    const Rgba got = png.At(x, y);
    EXPECT_NEAR(got.R, want.R, 2) << what;
    EXPECT_NEAR(got.G, want.G, 2) << what;
    EXPECT_NEAR(got.B, want.B, 2) << what;
    EXPECT_NEAR(got.A, want.A, 2) << what;
}

class PictureFixture : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        m_Dir = H.DataDir() / "shots";
    }

    // Left half red, right half blue; green at half opacity over the top-right quarter; a yellow
    // sprite over everything, masked to the bottom-left quarter.
    void BuildQuarters() {
        AddCamera();
        AddSprite("red", {-1, 0, 0}, Color(1, 0, 0), "Default", 0, {2, 2});
        AddSprite("blue", {1, 0, 0}, Color(0, 0, 1), "Default", 0, {2, 2});
        AddSprite("green", {1, 0.5f, 0}, Color(0, 1, 0, 0.5f), "Brick", 0, {2, 1});
        SpriteRenderer* yellow = AddSprite("yellow", {}, Color(1, 1, 0), "UI", 0, {4, 2});
        yellow->Mask = MaskInteraction::VisibleInsideMask;
        GameObject* mask = Active().CreateObject("mask");
        mask->GetTransform().SetPosition({-1, -0.5f, 0});
        mask->AddComponent<SpriteMask>()->Size = {2, 1};
    }

    // Samples well inside each quarter of the 200 x 100 picture (rows from the top).
    void ExpectQuarters(const std::filesystem::path& file) {
        Png png(file);
        ASSERT_TRUE(png.Loaded()) << IMG_GetError();
        ASSERT_EQ(png.Width(), kWidth);
        ASSERT_EQ(png.Height(), kHeight);
        ExpectColour(png, 50, 25, {255, 0, 0, 255}, "top left: red");
        ExpectColour(png, 50, 75, {255, 255, 0, 255}, "bottom left: yellow inside the mask");
        ExpectColour(png, 150, 25, {0, 128, 128, 255}, "top right: half green over blue");
        ExpectColour(png, 150, 75, {0, 0, 255, 255}, "bottom right: blue");
    }

    std::filesystem::path m_Dir;
};

} // namespace engine::testing
