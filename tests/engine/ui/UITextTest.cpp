// Text labels: rasterised once and again only on a change of text, size or style; placed by their
// alignment; drawn with the system font through SDL_ttf; nothing (and no crash) without a font.
#include "engine/ui/UIText.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "engine/backends/sdl/SdlFont.h"
#include "engine/core/Log.h"
#include "tests/engine/ui/UIFixture.h"

namespace engine::testing {
namespace {

// Glyph boxes of 10 x PixelSize pixels per character, so placement can be checked exactly.
class BoxFont final : public FontRasterizer {
public:
    bool Render(const TextRequest& request, TextImage& out) override {
        Requests.push_back({std::string(request.Text), request.PixelSize, request.Outline});
        out.Width = 10 * int(request.Text.size()) + 2 * request.Outline;
        out.Height = request.PixelSize + 2 * request.Outline;
        out.Pixels.assign(size_t(out.Width) * size_t(out.Height) * 4, 255);
        return true;
    }
    struct Seen {
        std::string Text;
        int PixelSize;
        int Outline;
    };
    std::vector<Seen> Requests;
};

class UITextTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        m_Canvas = AddCanvas();
    }
    void TearDown() override {
        Fonts::SetRasterizer(nullptr);
        UIFixture::TearDown();
    }

    UIText* AddLabel(const std::string& text, Vec2 size = {400, 100}) {
        return UI::CreateText(T(*m_Canvas), "label", size, text, 40.0f);
    }

    // Screen bounds of the frame's items, in draw order.
    std::vector<Rect> Quads() {
        std::vector<Rect> out;
        const DrawList& frame = Render().Frame();
        for (const DrawItem& item : frame.Items()) {
            Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
            for (const DrawVertex& v : frame.Vertices(item)) {
                lo = {std::min(lo.x, v.Position.x), std::min(lo.y, v.Position.y)};
                hi = {std::max(hi.x, v.Position.x), std::max(hi.y, v.Position.y)};
            }
            out.push_back({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
        }
        return out;
    }

    Canvas* m_Canvas = nullptr;
};

TEST_F(UITextTest, RasterisesAgainOnlyWhenTextSizeOrStyleChange) {
    InstallSdlFonts();
    UIText* label = AddLabel("Score 120");
    H.Step();
    ASSERT_NE(label->GlyphTexture(), nullptr);
    EXPECT_EQ(label->RasterCount(), 1);

    struct Step {
        const char* Name;
        std::function<void()> Change;
        bool Rasterises;
    };
    const std::vector<Step> steps = {
        {"another frame", [] {}, false},
        {"same text again", [&] { label->Text = "Score 120"; }, false},
        {"colour", [&] { label->Tint = Color::Hex(0xFFCC00); }, false},
        {"alpha", [&] { label->SetAlpha(0.3f); }, false},
        {"moved",
         [&] {
             R(*label).SetAnchoredPosition({50, -300});
         },
         false},
        {"scaled",
         [&] {
             label->GetTransform().SetLocalScale({1.5f, 1.5f, 1.0f});
         },
         false},
        {"alignment of one line", [&] { label->AlignH = TextAlignH::Right; }, false},
        {"shadow", [&] { label->Shadow = true; }, false},
        {"text", [&] { label->Text = "Score 121"; }, true},
        {"font size", [&] { label->FontSize = 48.0f; }, true},
        {"bold", [&] { label->Bold = true; }, true},
        {"outline", [&] { label->Outline = true; }, true},
        {"screen resolution", [] { Screen::SetSize(540, 960); }, true},
        {"text back to an old one", [&] { label->Text = "Score 120"; }, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        const int before = label->RasterCount();
        const uint64_t tex = label->GlyphTexture()->Id;
        s.Change();
        H.Step();
        EXPECT_EQ(label->RasterCount(), before + (s.Rasterises ? 1 : 0));
        ASSERT_NE(label->GlyphTexture(), nullptr);
        EXPECT_EQ(label->GlyphTexture()->Id != tex, s.Rasterises);
    }
    EXPECT_NE(label->OutlineTexture(), nullptr);
}

TEST_F(UITextTest, AlignmentPlacesTheTextInItsRectangle) {
    auto font = std::make_shared<BoxFont>();
    Fonts::SetRasterizer(font);
    // A 400 x 100 rectangle in the middle of the 1080 x 1920 screen: x 340..740, y 910..1010.
    UIText* label = AddLabel("abcd"); // 40 x 40 pixels of text
    struct Case {
        TextAlignH AlignH;
        TextAlignV AlignV;
        Vec2 Corner; // lower-left of the text
    };
    const std::vector<Case> cases = {
        {TextAlignH::Left, TextAlignV::Top, {340, 970}},
        {TextAlignH::Center, TextAlignV::Middle, {520, 940}},
        {TextAlignH::Right, TextAlignV::Bottom, {700, 910}},
    };
    for (const Case& c : cases) {
        label->AlignH = c.AlignH;
        label->AlignV = c.AlignV;
        H.Step();
        const std::vector<Rect> quads = Quads();
        ASSERT_EQ(quads.size(), 1u);
        ExpectVec({quads[0].x, quads[0].y}, c.Corner);
        ExpectVec({quads[0].w, quads[0].h}, {40, 40});
    }
    EXPECT_EQ(font->Requests.size(), 1u);

    // Shadow and outline draw under the text: the shadow moved by its offset, the outline around it.
    label->Shadow = true;
    label->ShadowOffset = {3, -3};
    label->Outline = true;
    label->OutlineWidth = 2;
    label->Tint = Color::White().WithAlpha(0.5f);
    H.Step();
    const std::vector<Rect> quads = Quads();
    ASSERT_EQ(quads.size(), 3u);
    ExpectVec({quads[0].x, quads[0].y}, {703, 907});
    ExpectVec({quads[1].x, quads[1].y}, {698, 908});
    ExpectVec({quads[1].w, quads[1].h}, {44, 44});
    ExpectVec({quads[2].x, quads[2].y}, {700, 910});
    const auto& items = Render().Frame().Items();
    EXPECT_FLOAT_EQ(items[0].Tint.a, 0.25f); // shadow alpha 0.5 times the label's 0.5
    EXPECT_FLOAT_EQ(items[1].Tint.a, 0.5f);
    ASSERT_EQ(font->Requests.size(), 3u);
    EXPECT_EQ(font->Requests[2].Outline, 2);

    // An empty text draws nothing and asks for no image.
    label->Text.clear();
    H.Step();
    EXPECT_TRUE(Quads().empty());
    EXPECT_EQ(font->Requests.size(), 3u);
}

TEST_F(UITextTest, SystemFontDrawsGlyphsAndWraps) {
    SdlFontRasterizer fonts;
    ASSERT_FALSE(fonts.FontFile(false).empty()) << "no system font through fontconfig";
    TextImage regular, bold, wrapped;
    ASSERT_TRUE(fonts.Render({"Best 9876", 32, false, 0, TextAlignH::Left, 0}, regular));
    ASSERT_TRUE(fonts.Render({"Best 9876", 32, true, 0, TextAlignH::Left, 0}, bold));
    EXPECT_GT(bold.Width, regular.Width);
    EXPECT_GE(regular.Height, 32);
    // White glyphs: some pixels covered, some not.
    int covered = 0, empty = 0;
    for (size_t i = 3; i < regular.Pixels.size(); i += 4) {
        (regular.Pixels[i] > 128 ? covered : empty) += 1;
        EXPECT_EQ(regular.Pixels[i - 3], 255);
    }
    EXPECT_GT(covered, 50);
    EXPECT_GT(empty, covered);

    ASSERT_TRUE(fonts.Render({"one two three four five six", 32, false, 150, TextAlignH::Center, 0}, wrapped));
    EXPECT_LE(wrapped.Width, 150);
    EXPECT_GE(wrapped.Height, 3 * 32);
    TextImage outline;
    ASSERT_TRUE(fonts.Render({"Best 9876", 32, false, 0, TextAlignH::Left, 2}, outline));
    EXPECT_GE(outline.Width, regular.Width + 2);
    EXPECT_LE(outline.Width, regular.Width + 8);

    TextImage none;
    EXPECT_FALSE(fonts.Render({"", 32, false, 0, TextAlignH::Left, 0}, none));
    EXPECT_EQ(none.Width, 0);
}

TEST_F(UITextTest, FontsLookedUpAtTheFirstTextAreLookedUpThenAndDrawIt) {
    Fonts::SetRasterizer(nullptr);
    InstallSdlFonts(FontLookup::AtFirstText);
    auto* fonts = dynamic_cast<SdlFontRasterizer*>(Fonts::Rasterizer());
    ASSERT_NE(fonts, nullptr);
    H.Step();
    EXPECT_FALSE(fonts->LookedUp()) << "no text yet";
    UIText* label = AddLabel("Best 9876");
    H.Step();
    EXPECT_TRUE(fonts->LookedUp());
    EXPECT_NE(label->GlyphTexture(), nullptr);

    // Installed to look up at once, as the game does, it has by the time it is installed.
    Fonts::SetRasterizer(nullptr);
    InstallSdlFonts();
    fonts = dynamic_cast<SdlFontRasterizer*>(Fonts::Rasterizer());
    ASSERT_NE(fonts, nullptr);
    EXPECT_TRUE(fonts->LookedUp());
}

// The font is matched under the process's own configuration (loaded once, shared with the art),
// not under one loaded for the texts alone: one without fonts made current finds nothing.
TEST_F(UITextTest, FontsAreMatchedUnderTheProcessWideConfiguration) {
    FcConfig* previous = FcConfigReference(nullptr);
    ASSERT_NE(previous, nullptr);
    FcConfig* empty = FcConfigCreate();
    ASSERT_TRUE(FcConfigSetCurrent(empty));
    FcConfigDestroy(empty);
    Log::Capture log;
    SdlFontRasterizer fonts;
    const std::string found = fonts.FontFile(false);
    FcConfigSetCurrent(previous);
    FcConfigDestroy(previous);
    EXPECT_EQ(found, "");
    EXPECT_EQ(log.Count("no font found"), 1);
    EXPECT_NE(SdlFontRasterizer().FontFile(false), "") << "the configuration put back finds the font again";
}

TEST_F(UITextTest, WithoutARasteriserTextsDrawNothing) {
    Fonts::SetRasterizer(nullptr);
    Log::Capture log;
    UIText* label = AddLabel("Hello");
    H.Step(3);
    EXPECT_EQ(label->GlyphTexture(), nullptr);
    EXPECT_TRUE(Render().Frame().Items().empty());
    EXPECT_LE(log.Count("no font rasteriser"), 1);
}

} // namespace
} // namespace engine::testing
