// Tilewise in a browser: what app/main.cpp does for the desktop, for a page. The page (web/site)
// mounts the data folder on the browser's storage before this runs, passes the few options in
// the arguments (from the page's address), and calls the exported functions below when it is
// hidden or shown. Everything lives on until the page goes away: main returns to the browser,
// which then calls each frame back.
#include <charconv>
#include <cstdlib>
#include <emscripten.h>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "engine/audio/AudioSystem.h"
#include "engine/backends/sdl/SdlFont.h"
#include "engine/backends/sdl/SdlPlatform.h"
#include "engine/backends/web/RunBrowser.h"
#include "engine/backends/web/WebAudio.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/Notices.h"
#include "engine/platform/Random.h"
#include "engine/render/RenderSystem.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/core/RandomHelper.h"
#include "game/persistence/SecureStoreCheck.h"
#include "game/persistence/SecurityPlayerPrefs.h"
#include "game/scenes/GameScenes.h"
#include "game/services/ServicesCommands.h"
#include "game/sim/StateFile.h"
#include "web/src/BakedGameArt.h"

namespace fs = std::filesystem;

namespace {

// The page mounts the browser's storage here (IndexedDB through emscripten's IDBFS).
const fs::path kDataDir = "/data/tilewise";
// The board as `--state-file` writes it, for the page's window.tilewise.state().
constexpr const char* kStateFile = "/tmp/tilewise-state.json";

std::optional<uint64_t> WholeNumber(const std::string& text, uint64_t high) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || at != end || value > high) {
        return std::nullopt;
    }
    return value;
}

struct Game {
    engine::Engine Engine;
    engine::SdlPlatform Platform;
    KeloPuzzle::RandomStream BoardRandom{0};
    KeloPuzzle::GameLaunch Launch;
    bool Persistent = false;
    // The store's files as last synced, to sync again only after a write.
    std::string StoreStamp;
};

Game* g_Game = nullptr;

// Size and change time of the store's files: a write batch changes one of them.
std::string StoreStamp() {
    std::string stamp;
    for (const char* suffix : {"", "-wal", "-journal"}) {
        struct stat st {};
        const std::string file = (kDataDir / engine::PlayerPrefs::FileName).string() + suffix;
        if (::stat(file.c_str(), &st) == 0) {
            stamp += std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                     std::to_string(st.st_mtim.tv_nsec) + ";";
        }
    }
    return stamp;
}

// Copies the data folder to the browser's storage when the store wrote since the last time.
void SyncStoreIfChanged() {
    if (!g_Game || !g_Game->Persistent) {
        return;
    }
    std::string stamp = StoreStamp();
    if (stamp != g_Game->StoreStamp) {
        g_Game->StoreStamp = std::move(stamp);
        EM_ASM({
            if (Module.tilewiseSync)
                Module.tilewiseSync();
        });
    }
}

// After each step: the page learns of the first frame drawn (its picture of the loading screen
// gives way to the game's own), and the store is synced when it wrote.
void AfterStep() {
    static bool drawn = false;
    if (!drawn && g_Game && g_Game->Engine.System<engine::RenderSystem>().FramesPresented() > 0) {
        drawn = true;
        EM_ASM({
            if (Module.tilewiseFirstFrame)
                Module.tilewiseFirstFrame();
        });
    }
    SyncStoreIfChanged();
}

// main gives up: the page replaces its loading picture with the reason (the log has the details).
int GiveUp(int code, const std::string& why) {
    EM_ASM(
        {
            if (Module.tilewiseFailed)
                Module.tilewiseFailed(UTF8ToString($0));
        },
        why.c_str());
    return code;
}

} // namespace

extern "C" {

/// The page was hidden (true) or shown (false), or is going away (pagehide, true): the game
/// pauses and saves at once, since a hidden page gets no frames and may never come back.
EMSCRIPTEN_KEEPALIVE void tilewise_web_pause(int hidden) {
    if (!g_Game) {
        return;
    }
    g_Game->Engine.NotifyPause(hidden != 0);
    if (hidden != 0) {
        engine::PlayerPrefs::Save();
        SyncStoreIfChanged();
    }
}

/// The player touched, clicked or pressed a key: sound may start.
EMSCRIPTEN_KEEPALIVE void tilewise_web_wake() {
    engine::OpenWebAudioDevice();
}

/// Saves the store and syncs it to the browser's storage now.
EMSCRIPTEN_KEEPALIVE void tilewise_web_flush() {
    if (g_Game) {
        engine::PlayerPrefs::Save();
        SyncStoreIfChanged();
    }
}

/// Engine steps taken and frames skipped while idle, for the page's measurements.
EMSCRIPTEN_KEEPALIVE double tilewise_web_steps() {
    return double(engine::BrowserFrames().Steps);
}
EMSCRIPTEN_KEEPALIVE double tilewise_web_skipped() {
    return double(engine::BrowserFrames().Skipped);
}
/// Of the steps, those that moved something, found the engine busy, or had input.
EMSCRIPTEN_KEEPALIVE double tilewise_web_step_reasons(int which) {
    const engine::BrowserFrameCounts c = engine::BrowserFrames();
    return double(which == 0 ? c.Moved : which == 1 ? c.Busy : c.Input);
}

} // extern "C"

int main(int argc, char** argv) {
    // The art unpacks on a worker while the rest starts.
    KeloPuzzle::PrefetchBakedArt();
    // Options from the page: --seed N, --in-memory (another tab holds the saved game).
    std::optional<uint64_t> seed;
    bool inMemory = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            seed = WholeNumber(argv[++i], std::numeric_limits<uint64_t>::max());
            if (!seed) {
                engine::Log::Error("--seed: expected a whole number; the game starts unseeded");
            }
        } else if (arg == "--in-memory") {
            inMemory = true;
        }
    }
    if (const char* now = std::getenv("TILEWISE_NOW"); now && *now) {
        if (auto n = WholeNumber(now, 253402300799ULL)) {
            const int64_t start = engine::Application::UnixEpochTicks + int64_t(*n) * 10000000LL;
            engine::Application::SetUtcClock([start] {
                engine::Engine* e = engine::Engine::TryGet();
                return start + (e ? int64_t(e->Time().UnscaledTime * 1e7) : 0);
            });
        } else {
            engine::Log::Error("TILEWISE_NOW: expected seconds since 1970-01-01 UTC; the real clock is used");
        }
    }
    engine::Log::Info(engine::Log::Str("tilewise ", TILEWISE_VERSION, " starting in the browser"));

    g_Game = new Game();
    Game& game = *g_Game;
    game.Launch.AssetsDir = "/assets";
    game.Launch.Presented = true;
    // The page shows a picture of the loading screen's first frame from its first paint on.
    game.Launch.LoadingOnViewSeconds = [] {
        return EM_ASM_DOUBLE({ return Module.tilewiseLoadingOnView ? Module.tilewiseLoadingOnView() : 0; });
    };
    try {
        game.Launch.Data = KeloPuzzle::LoadGameDataFiles(game.Launch.AssetsDir);
        game.Launch.Services = LoadServicesConfig(game.Launch.AssetsDir / "services.json");
        CheckHintDelayTest(game.Launch.Data.Hint, game.Launch.Services);
        game.Launch.PrivacyPolicyUrl = game.Launch.Services.privacyPolicyUrl;
    } catch (const KeloPuzzle::DataError& e) {
        engine::Log::Error(e.what());
        return GiveUp(2, "its data files are damaged");
    }
    if (seed) {
        engine::Random::Seed(*seed);
    }
    engine::Log::Info(engine::Log::Str("random seed ", engine::Random::CurrentSeed()));
    game.BoardRandom = KeloPuzzle::RandomStream(engine::Random::CurrentSeed());
    KeloPuzzle::RandomHelper::SetSource(&game.BoardRandom);
    engine::Application::SetIdentity("org.tilewise.game", TILEWISE_VERSION, engine::RuntimePlatform::LinuxPlayer);

    if (inMemory) {
        // As a second desktop copy on the same data folder: said, and nothing saved.
        engine::Log::Error("another tab of tilewise is open on this site; this one keeps its values in memory "
                           "and saves nothing");
        engine::Notices::Post(engine::NoticeKeys::AnotherCopy);
        engine::PlayerPrefs::OpenInMemory();
    } else {
        std::error_code ec;
        fs::create_directories(kDataDir, ec);
        engine::PlayerPrefs::OpenDataDir(kDataDir);
        KeloPuzzle::ReportUnreadableSecureEntries();
        game.Persistent = true;
        game.StoreStamp = StoreStamp();
    }

    // The secure store's keys (two key derivations, tens of milliseconds here) are made now, while
    // the art unpacks, rather than in the game scene's first frame.
    SecurityPlayerPrefs::EntryKey({});
    engine::InstallSdlFonts();
    KeloPuzzle::RegisterGameScenes(game.Launch);
    game.Engine.System<KeloPuzzle::StateFile>().Open(kStateFile);
    game.Engine.System<engine::AudioSystem>().SetBackend(engine::CreateWebAudioBackend());

    engine::WindowOptions window;
    window.Title = "Tilewise";
    // The canvas fills the page: the window starts at its size in CSS pixels and follows it.
    window.Width = EM_ASM_INT({ return Module.canvas.clientWidth || window.innerWidth; });
    window.Height = EM_ASM_INT({ return Module.canvas.clientHeight || window.innerHeight; });
    window.Renderer = engine::RendererChoice::Gpu;
    window.AppId = TILEWISE_APP_ID;
    if (!game.Platform.Open(game.Engine, window)) {
        return GiveUp(1, game.Platform.LastError()); // Open logged it too
    }
    engine::SceneManager::Get().LoadScene(KeloPuzzle::kLoadingSceneName);
    engine::BrowserLoop loop;
    loop.AfterStep = AfterStep;
    engine::RunBrowser(game.Engine, game.Platform, engine::RunOptions{}, std::move(loop));
    EM_ASM({
        if (Module.tilewiseStarted)
            Module.tilewiseStarted();
    });
    return 0;
}
