// The desktop window on SDL's dummy video driver: a short run with a screenshot, window events and pointer input.
#include "engine/backends/sdl/SdlPlatform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/backends/sdl/RunWindowed.h"
#include "engine/backends/sdl/SdlDrawer.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/render/PictureFixture.h"

namespace engine::testing {
namespace {

class WindowTest : public PictureFixture {
protected:
    void SetUp() override {
        PictureFixture::SetUp();
        // ctest sets this; a direct run of the binary must not open real windows either.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    }
    // The window the size of the logical screen: pointer coordinates come through unscaled.
    WindowOptions Small() const {
        WindowOptions w;
        w.Width = kWidth;
        w.Height = kHeight;
        return w;
    }
    // Three quarters of the logical size with the software renderer, so every copy is scaled.
    WindowOptions ScaledSoftware() const {
        WindowOptions w = Small();
        w.Width = kWidth * 3 / 4;
        w.Height = kHeight * 3 / 4;
        w.Renderer = RendererChoice::Software;
        return w;
    }
};

TEST_F(WindowTest, RunsFramesAndWritesTheLastOneAsPng) {
    BuildQuarters();
    RunStats stats;
    const auto file = m_Dir / "window.png";
    RunOptions options;
    options.MaxFrames = 4;
    options.ScreenshotPath = file.string();
    EXPECT_EQ(RunWindowed(H.GetEngine(), Small(), options, &stats), 0);
    EXPECT_EQ(stats.Frames, 4);
    EXPECT_EQ(stats.FramesPresented, 1u);
    ExpectQuarters(file);
    EXPECT_EQ(Render().Backend(), nullptr) << "the closed window detached itself";
}

// What the first frame does not need runs once, after that frame was shown; a run of one frame
// ends without it.
TEST_F(WindowTest, WhatTheFirstFrameDoesNotNeedRunsOnceAfterIt) {
    BuildQuarters();
    for (const int64_t frames : {int64_t(1), int64_t(3)}) {
        int calls = 0;
        uint64_t presentedThen = 0;
        RunOptions options;
        options.MaxFrames = frames;
        options.AfterFirstFrame = [&] {
            ++calls;
            presentedThen = Render().FramesPresented();
        };
        const uint64_t presentedBefore = Render().FramesPresented();
        EXPECT_EQ(RunWindowed(H.GetEngine(), Small(), options), 0);
        EXPECT_EQ(calls, frames == 1 ? 0 : 1) << frames << " frames";
        if (calls > 0) {
            EXPECT_GT(presentedThen, presentedBefore) << "called after the first frame was shown";
        }
    }
}

class LifecycleProbe : public ComponentOf<LifecycleProbe, Behaviour> {
public:
    std::vector<std::string>* Log = nullptr;
    void OnApplicationPause(bool paused) override { Log->push_back(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { Log->push_back(focused ? "focus" : "blur"); }
    void OnApplicationQuit() override { Log->push_back("quit"); }
};

void PushWindowEvent(uint32_t windowId, SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = Uint8(id);
    SDL_PushEvent(&e);
}

TEST_F(WindowTest, WindowEventsDrivePauseRenderingAndQuit) {
    std::vector<std::string> log;
    Active().CreateObject("probe")->AddComponent<LifecycleProbe>()->Log = &log;
    SdlPlatform window;
    ASSERT_TRUE(window.Open(H.GetEngine(), Small())) << window.LastError();
    window.PumpEvents();
    const uint32_t id = window.WindowId();

    PushWindowEvent(id, SDL_WINDOWEVENT_MINIMIZED);
    window.PumpEvents();
    EXPECT_TRUE(window.Minimised());
    EXPECT_FALSE(H.GetEngine().RenderingEnabled());
    PushWindowEvent(id, SDL_WINDOWEVENT_RESTORED);
    window.PumpEvents();
    EXPECT_FALSE(window.Minimised());
    EXPECT_TRUE(H.GetEngine().RenderingEnabled());
    EXPECT_TRUE(window.NeedsRedraw());
    // An exposed or resized window is drawn again even though the frame did not change.
    H.Step(2);
    const uint64_t presented = Render().FramesPresented();
    H.Step();
    EXPECT_EQ(Render().FramesPresented(), presented);
    for (SDL_WindowEventID redraw : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED}) {
        PushWindowEvent(id, redraw);
        window.PumpEvents();
        H.Step();
    }
    EXPECT_EQ(Render().FramesPresented(), presented + 2);

    // Another window in front is no pause: the game plays on and comes back without a resume.
    PushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(id + 100, SDL_WINDOWEVENT_FOCUS_GAINED); // another window's: ignored
    window.PumpEvents();
    EXPECT_TRUE(H.GetEngine().RenderingEnabled()) << "an unfocused window still draws";
    EXPECT_FALSE(H.GetEngine().IsPaused());
    EXPECT_FALSE(H.GetEngine().IsFocused());
    PushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_GAINED);
    window.PumpEvents();
    // Hidden is paused like minimised, whatever the focus does on the way.
    PushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(id, SDL_WINDOWEVENT_HIDDEN);
    window.PumpEvents();
    EXPECT_TRUE(H.GetEngine().IsPaused());
    PushWindowEvent(id, SDL_WINDOWEVENT_SHOWN);
    PushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_GAINED);
    window.PumpEvents();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    PushWindowEvent(id, SDL_WINDOWEVENT_CLOSE);
    window.PumpEvents();
    EXPECT_TRUE(H.GetEngine().QuitRequested());
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "resume", "blur", "focus", "blur", "pause", "focus", "resume",
                                             "quit"}));
}

TEST_F(WindowTest, PointerEventsArriveInLogicalPixelsFromTheBottom) {
    SdlPlatform window;
    ASSERT_TRUE(window.Open(H.GetEngine(), Small())) << window.LastError();
    window.PumpEvents();
    const uint32_t id = window.WindowId();

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 30;
    e.button.y = 20;
    SDL_PushEvent(&e);
    EXPECT_TRUE(window.PumpEvents());
    H.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vec2(30, 80));

    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 30;
    e.button.y = 20;
    SDL_PushEvent(&e);
    window.PumpEvents();
    H.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    // The first finger is the pointer; a second one is ignored until the first lifts.
    auto finger = [&](Uint32 type, SDL_FingerID fingerId, float x, float y) {
        SDL_Event t{};
        t.type = type;
        t.tfinger.fingerId = fingerId;
        t.tfinger.x = x;
        t.tfinger.y = y;
        SDL_PushEvent(&t);
        window.PumpEvents();
        H.Step();
    };
    finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_NEAR(Input::MousePosition().x, 50.0f, 1.0f);
    EXPECT_NEAR(Input::MousePosition().y, 75.0f, 1.0f);
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
    EXPECT_NEAR(Input::MousePosition().x, 50.0f, 1.0f);
    finger(SDL_FINGERUP, 8, 0.9f, 0.9f);
    EXPECT_TRUE(Input::GetMouseButton(0)) << "the first finger is still down";
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    EXPECT_NEAR(Input::MousePosition().x, 100.0f, 1.0f);
    finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(WindowTest, ScreenPointsMapToTheLetterboxedWindowAndBack) {
    // Twice the logical width and three times its height: the picture is scaled by 2 and has bars
    // of 50 pixels above and below.
    WindowOptions tall = Small();
    tall.Width = 2 * kWidth;
    tall.Height = 3 * kHeight;
    SdlPlatform window;
    EXPECT_EQ(window.ScreenToWindow({30, 80}), Vec2(30, 20)) << "closed: the logical picture itself";
    ASSERT_TRUE(window.Open(H.GetEngine(), tall)) << window.LastError();
    window.PumpEvents();
    H.Step();
    struct Case {
        Vec2 screen;
        Vec2 window;
    };
    for (const Case& c : {Case{{0, float(kHeight)}, {0, 50}}, Case{{30, 80}, {60, 90}},
                          Case{{float(kWidth), 0}, {2 * kWidth, 50 + 2 * kHeight}}}) {
        EXPECT_EQ(window.ScreenToWindow(c.screen), c.window) << c.screen.x << "," << c.screen.y;
    }
    // A click where the mapping says arrives at the screen point it came from.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = window.WindowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 60;
    e.button.y = 90;
    SDL_PushEvent(&e);
    window.PumpEvents();
    H.Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vec2(30, 80));
}

// A surface's pixels as straight RGBA bytes, rows from the top.
std::vector<uint8_t> SurfacePixels(SDL_Surface* surface, int& w, int& h) {
    std::vector<uint8_t> out;
    if (!surface) {
        return out;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        return out;
    }
    w = rgba->w;
    h = rgba->h;
    out.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        std::memcpy(out.data() + size_t(y) * size_t(w) * 4, static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    size_t(w) * 4);
    }
    SDL_FreeSurface(rgba);
    return out;
}

// The window's pixels as straight RGBA bytes, rows from the top.
std::vector<uint8_t> WindowPixels(uint32_t windowId, int& w, int& h) {
    return SurfacePixels(SDL_GetWindowSurface(SDL_GetWindowFromID(windowId)), w, h);
}

// The largest difference of one channel between two pictures of the same size (255 when the sizes differ).
int Worst(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) {
        return 255;
    }
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    }
    return worst;
}

// The picture the window shows once exposed, against the same scene drawn whole in a window opened
// afresh with `options`: the largest difference of one channel (255 when the sizes differ).
int WorstAgainstAWholeFrame(SdlPlatform& window, engine::testing::EngineHarness& h, const WindowOptions& options) {
    const uint32_t id = window.WindowId();
    PushWindowEvent(id, SDL_WINDOWEVENT_EXPOSED);
    window.PumpEvents();
    h.Step();
    int w = 0, ht = 0;
    const std::vector<uint8_t> shown = WindowPixels(id, w, ht);
    window.Close();
    if (!window.Open(h.GetEngine(), options)) {
        ADD_FAILURE() << window.LastError();
        return 255;
    }
    window.PumpEvents();
    h.Step();
    return Worst(WindowPixels(window.WindowId(), w, ht), shown);
}

TEST_F(WindowTest, TheSoftwareRendererSendsOnlyWhatChangedAndItMatchesAWholeFrame) {
    // Under the moving square lie a magnified image (8 x 8 texels over 100 x 50 pixels), a tinted
    // one-colour dimmer larger than the screen and the four quarters.
    const WindowOptions scaled = ScaledSoftware();
    BuildQuarters();
    std::vector<uint8_t> checker(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) {
        const bool on = ((i % 8) + (i / 8)) % 2 == 0;
        checker[size_t(i) * 4 + 0] = on ? 250 : 20;
        checker[size_t(i) * 4 + 1] = uint8_t(i * 4);
        checker[size_t(i) * 4 + 2] = on ? 30 : 200;
        checker[size_t(i) * 4 + 3] = 255;
    }
    SpriteRenderer* image = AddSprite("image", {0.2f, 0.1f, 0}, Color::White(), "UI", 1, {2, 1});
    image->Sprite = Sprite::FromTexture(Texture::Create(8, 8, checker, "checker"), 8.0f);
    AddSprite("dimmer", {}, Color(0, 0, 0, 0.4f), "UI", 2, {12, 12});
    SpriteRenderer* mover = AddSprite("mover", {-0.6f, 0.2f, 0}, Color(1, 1, 1), "UI", 3, {0.3f, 0.3f});

    SdlPlatform window;
    ASSERT_TRUE(window.Open(H.GetEngine(), scaled)) << window.LastError();
    EXPECT_TRUE(window.SoftwareRenderer());
    window.PumpEvents();
    H.Step();
    const uint32_t id = window.WindowId();
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(id));
    ASSERT_NE(surface, nullptr);
    // Paint the window so that what the next frame sends shows.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 255));
    mover->GetTransform().SetLocalPosition({0.1f, 0.3f, 0});
    H.Step();
    int w = 0, h = 0;
    std::vector<uint8_t> sent = WindowPixels(id, w, h);
    ASSERT_EQ(w, scaled.Width);
    auto magenta = [&](const std::vector<uint8_t>& p, int x, int y) {
        const uint8_t* q = p.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
        return q[0] == 255 && q[1] == 0 && q[2] == 255;
    };
    EXPECT_TRUE(magenta(sent, 2, h - 3)) << "a corner far from the square was not sent again";
    EXPECT_FALSE(magenta(sent, 79, 26)) << "the square's new place was sent";

    // The whole picture after partial frames, against the same scene drawn whole.
    PushWindowEvent(id, SDL_WINDOWEVENT_EXPOSED);
    window.PumpEvents();
    H.Step();
    const std::vector<uint8_t> partial = WindowPixels(id, w, h);
    window.Close();
    ASSERT_TRUE(window.Open(H.GetEngine(), scaled)) << window.LastError();
    window.PumpEvents();
    H.Step();
    int w2 = 0, h2 = 0;
    const std::vector<uint8_t> whole = WindowPixels(window.WindowId(), w2, h2);
    ASSERT_EQ(w2, w);
    ASSERT_EQ(h2, h);
    EXPECT_LE(Worst(whole, partial), 2) << "partial frames drew what a whole frame draws";

    // Resized to a letterboxed 400 x 300 (bars above and below): a new picture, drawn whole,
    // like a window opened at that size.
    SDL_SetWindowSize(SDL_GetWindowFromID(window.WindowId()), 2 * kWidth, 3 * kHeight);
    window.PumpEvents();
    H.Step();
    const std::vector<uint8_t> resized = WindowPixels(window.WindowId(), w, h);
    ASSERT_EQ(w, 2 * kWidth);
    ASSERT_EQ(h, 3 * kHeight);
    window.Close();
    WindowOptions big = scaled;
    big.Width = 2 * kWidth;
    big.Height = 3 * kHeight;
    ASSERT_TRUE(window.Open(H.GetEngine(), big)) << window.LastError();
    window.PumpEvents();
    H.Step();
    EXPECT_LE(Worst(WindowPixels(window.WindowId(), w2, h2), resized), 2) << "the resized window";
    EXPECT_EQ(resized[0] + resized[1] + resized[2], 0) << "the bar above the picture has the clear colour";
}

// Moves of less than a window pixel (a dragged brick easing towards the pointer) are not drawn
// while they go on: they are drawn once they add up to a pixel or come to rest, and the picture
// is then the frame drawn whole.
TEST_F(WindowTest, MovesOfLessThanAPixelAreDrawnOnceTheyAddUpOrRest) {
    const WindowOptions scaled = ScaledSoftware(); // a window pixel is 4/3 logical pixels, 1/37.5 unit
    BuildQuarters();
    SpriteRenderer* mover = AddSprite("mover", {0.1f, 0.3f, 0}, Color(1, 1, 1), "UI", 3, {0.3f, 0.3f});
    SdlPlatform window;
    ASSERT_TRUE(window.Open(H.GetEngine(), scaled)) << window.LastError();
    window.PumpEvents();
    H.Step();
    const uint32_t id = window.WindowId();
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(id));
    ASSERT_NE(surface, nullptr);
    int w = 0, h = 0;
    // Magenta where nothing was sent since the window was painted over.
    auto sent = [&](float x) {
        mover->GetTransform().SetLocalPosition({x, 0.3f, 0});
        H.Step();
        const std::vector<uint8_t> p = WindowPixels(id, w, h);
        const uint8_t* q = p.data() + (size_t(26) * size_t(w) + size_t(79)) * 4;
        return !(q[0] == 255 && q[1] == 0 && q[2] == 255);
    };
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 255));
    EXPECT_FALSE(sent(0.11f)) << "a third of a pixel";
    EXPECT_FALSE(sent(0.12f)) << "three quarters of a pixel, in two moves";
    EXPECT_TRUE(sent(0.12f)) << "at rest";
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 255));
    EXPECT_FALSE(sent(0.13f)) << "a third of a pixel";
    EXPECT_TRUE(sent(0.15f)) << "the moves add up to more than a pixel";
    EXPECT_TRUE(sent(0.2f)) << "a move of two pixels";
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 255));
    EXPECT_FALSE(sent(0.21f)) << "a third of a pixel";

    EXPECT_LE(WorstAgainstAWholeFrame(window, H, scaled), 2) << "after a held move the whole frame shows";
}

// A small item slid along a row over a magnified image (which a region may not cut, so it was
// drawn whole at every step): what lies under the row is kept, and only the item's places are
// drawn and sent; the picture is still the frame drawn whole.
TEST_F(WindowTest, WhatLiesUnderAnItemSlidAlongARowIsKeptNotDrawnAgain) {
    const WindowOptions scaled = ScaledSoftware();
    AddCamera();
    AddSprite("ground", {}, Color(0.2f, 0.2f, 0.4f), "Default", 0, {4, 2});
    std::vector<uint8_t> checker(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) {
        const bool on = ((i % 8) + (i / 8)) % 2 == 0;
        checker[size_t(i) * 4 + 0] = on ? 250 : 20;
        checker[size_t(i) * 4 + 1] = uint8_t(i * 4);
        checker[size_t(i) * 4 + 2] = on ? 30 : 200;
        checker[size_t(i) * 4 + 3] = 255;
    }
    // Logical pixels 75..175 wide, 12.5..87.5 high: 8 texels over 75 window pixels.
    SpriteRenderer* image = AddSprite("image", {0.5f, 0, 0}, Color::White(), "Default", 1, {2, 1.5f});
    image->Sprite = Sprite::FromTexture(Texture::Create(8, 8, checker, "checker"), 8.0f);
    // On the mover's rows, under it.
    SpriteRenderer* stud = AddSprite("stud", {0.9f, 0, 0}, Color(0, 1, 0), "Default", 2, {0.1f, 0.1f});
    SpriteRenderer* mover = AddSprite("mover", {-0.5f, 0, 0}, Color(1, 0.5f, 0), "UI", 0, {0.2f, 0.2f});

    SdlPlatform window;
    ASSERT_TRUE(window.Open(H.GetEngine(), scaled)) << window.LastError();
    ASSERT_TRUE(window.SoftwareRenderer());
    window.PumpEvents();
    H.Step();
    const uint32_t id = window.WindowId();
    float x = -0.5f;
    for (int frame = 1; frame <= 3; ++frame) {
        mover->GetTransform().SetLocalPosition({x += 0.05f, 0, 0});
        H.Step();
    }
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(id));
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 255));
    mover->GetTransform().SetLocalPosition({x += 0.05f, 0, 0});
    H.Step();
    int w = 0, h = 0;
    const std::vector<uint8_t> sent = WindowPixels(id, w, h);
    auto magenta = [&](int px, int py) {
        const uint8_t* q = sent.data() + (size_t(py) * size_t(w) + size_t(px)) * 4;
        return q[0] == 255 && q[1] == 0 && q[2] == 255;
    };
    EXPECT_FALSE(magenta(69, 37)) << "the mover's new place was sent";
    EXPECT_TRUE(magenta(120, 15)) << "the image far from the mover was neither drawn nor sent again";

    // What lies under the rows changes: what was kept of them is stale from then on.
    stud->Tint = Color(0, 0, 1);
    mover->GetTransform().SetLocalPosition({x += 0.05f, 0, 0});
    H.Step();
    for (int frame = 1; frame <= 3; ++frame) {
        mover->GetTransform().SetLocalPosition({x += 0.05f, 0, 0});
        H.Step();
    }
    EXPECT_LE(WorstAgainstAWholeFrame(window, H, scaled), 2) << "the kept rows gave the whole frame";
}

// The software renderer keeps an image drawn smaller than its texels as a copy at the size drawn,
// chosen again after the first frame. When the copy changes in a frame drawn only where it
// changed, the image must not show the new copy inside those places and the old one outside.
TEST_F(WindowTest, AnImageWhoseCopyChangesSizeShowsNoSeam) {
    const WindowOptions scaled = ScaledSoftware();
    AddCamera();
    AddSprite("ground", {}, Color(0.2f, 0.2f, 0.4f), "Default", 0, {4, 2});
    // Every fourth column white: a rescaled image and an average of its areas differ by far.
    std::vector<uint8_t> stripes(64 * 64 * 4);
    for (size_t i = 0; i < 64 * 64; ++i) {
        const uint8_t v = i % 4 == 0 ? 255 : 0;
        stripes[i * 4 + 0] = v;
        stripes[i * 4 + 1] = v;
        stripes[i * 4 + 2] = uint8_t(255 - v);
        stripes[i * 4 + 3] = 255;
    }
    SpriteRenderer* image = AddSprite("image", {0, 0, 0}, Color::White(), "Default", 1, {1.5f, 1.5f});
    image->Sprite = Sprite::FromTexture(Texture::Create(64, 64, stripes, "stripes"), 64.0f);
    SpriteRenderer* mover = AddSprite("mover", {-0.6f, 0, 0}, Color(1, 0.5f, 0), "UI", 0, {0.2f, 0.2f});

    SdlPlatform window;
    ASSERT_TRUE(window.Open(H.GetEngine(), scaled)) << window.LastError();
    ASSERT_TRUE(window.SoftwareRenderer());
    window.PumpEvents();
    H.Step();
    // The mover crosses the image's left edge frame after frame: only its places change.
    for (int frame = 1; frame <= 4; ++frame) {
        mover->GetTransform().SetLocalPosition({-0.6f + 0.05f * float(frame), 0, 0});
        H.Step();
    }
    int w = 0, h = 0;
    const std::vector<uint8_t> shown = WindowPixels(window.WindowId(), w, h);

    // The same frame drawn whole, as often as it takes for every copy to be chosen.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        SdlDrawer drawer(renderer);
        drawer.SetTargetTransform(0.75f, 0.0f, 0.0f);
        for (int i = 0; i < 3; ++i) {
            drawer.Draw(H.GetEngine().System<RenderSystem>().Frame());
        }
        SDL_RenderFlush(renderer);
    }
    int w2 = 0, h2 = 0;
    const std::vector<uint8_t> whole = SurfacePixels(surface, w2, h2);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    // The drawer's own copies sample an image cut by a redrawn place as the whole image: the
    // places the mover took match too.
    EXPECT_LE(Worst(whole, shown), 2) << "the image shows its new copy everywhere";
}

} // namespace
} // namespace engine::testing
