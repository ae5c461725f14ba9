// Tilewise: the command line, the data folder and the store, the back end (window or headless) and
// the frame loop. Exit codes: 0 ok, 1 runtime failure, 2 bad command line or data files.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/sdl/RunWindowed.h"
#include "engine/backends/sdl/SdlAudio.h"
#include "engine/backends/sdl/SdlFont.h"
#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/Random.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/persistence/PrefsCommand.h"
#include "game/scenes/GameScenes.h"
#include "game/services/ServicesCommands.h"

namespace fs = std::filesystem;

namespace {

fs::path DefaultStateDir() {
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg) {
        return fs::path(xdg) / "tilewise";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "state" / "tilewise";
    }
    return fs::path("tilewise-state");
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Tilewise: slide bricks, fill rows, keep the stack low.", "tilewise"};
    app.set_version_flag("--version", std::string("tilewise ") + TILEWISE_VERSION);

    bool headless = false;
    int64_t frames = 0;
    double seconds = 0.0;
    uint64_t seed = 0;
    std::string dataDir;
    std::string assetsDir;
    std::string screenshot;
    bool fullscreen = false;
    std::string renderer = "auto";

    app.add_flag("--headless", headless, "No window and no sound device: a virtual clock steps the frames");
    auto* framesOpt = app.add_option("--frames", frames, "Exit 0 after this many frames")->check(CLI::PositiveNumber);
    auto* secondsOpt =
        app.add_option("--seconds", seconds, "Exit 0 after this many seconds (simulated when headless)")
            ->check(CLI::PositiveNumber);
    framesOpt->excludes(secondsOpt);
    auto* seedOpt = app.add_option("--seed", seed, "Seed the random generator: the same seed plays the same game");
    app.add_option("--data-dir", dataDir, "Where saves and settings live (default $XDG_DATA_HOME/tilewise)");
    app.add_option("--assets", assetsDir, "Load the data files from this folder instead of the built-in one")
        ->check(CLI::ExistingDirectory);
    app.add_option("--screenshot", screenshot, "Write the last frame as a PNG file (also headless)");
    app.add_flag("--fullscreen", fullscreen, "Start fullscreen");
    app.add_option("--renderer", renderer, "Renderer: auto or software")->check(CLI::IsMember({"auto", "software"}));
    std::unique_ptr<KeloPuzzle::PrefsCommand> prefs = KeloPuzzle::AddPrefsCommand(app);
    std::unique_ptr<KeloPuzzle::ServicesCommands> servicesCommands = KeloPuzzle::AddServicesCommands(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    fs::path data = dataDir.empty() ? engine::DefaultDataDirectory() : fs::path(dataDir);
    if (prefs->Chosen()) {
        return prefs->Run(data, std::cout, std::cerr);
    }
    if (servicesCommands->Chosen()) {
        return servicesCommands->Run(data, std::cout, std::cerr);
    }

    fs::path logFile = DefaultStateDir() / "tilewise.log";
    if (!engine::Log::OpenFile(logFile.string())) {
        engine::Log::Info(engine::Log::Str("log: cannot write ", logFile.string(), "; logging to stderr only"));
    }
    engine::Log::Info(engine::Log::Str("tilewise ", TILEWISE_VERSION, " starting"));

    // Every data file is checked before anything else starts: a bad one is a clear message, not a crash.
    KeloPuzzle::GameLaunch launch;
    launch.AssetsDir = assetsDir.empty() ? KeloPuzzle::DefaultAssetsDir() : fs::path(assetsDir);
    try {
        launch.Data = KeloPuzzle::LoadGameDataFiles(launch.AssetsDir);
        launch.Services = LoadServicesConfig(launch.AssetsDir / "services.json");
        launch.PrivacyPolicyUrl = launch.Services.privacyPolicyUrl;
    } catch (const KeloPuzzle::DataError& e) {
        engine::Log::Error(e.what());
        return 2;
    }

    if (seedOpt->count() > 0) {
        engine::Random::Seed(seed);
    }
    engine::Log::Info(engine::Log::Str("random seed ", engine::Random::CurrentSeed()));
    engine::Application::SetIdentity("org.tilewise.game", TILEWISE_VERSION,
                                     headless ? engine::RuntimePlatform::Headless
                                              : engine::RuntimePlatform::LinuxPlayer);
    engine::PlayerPrefs::OpenDataDir(data);

    int code = 0;
    {
        engine::Engine engine;
        engine::InstallSdlFonts();
        KeloPuzzle::RegisterGameScenes(launch);

        engine::RunOptions run;
        run.MaxFrames = frames;
        run.MaxSeconds = seconds;
        run.ScreenshotPath = screenshot;
        if (headless) {
            engine::SceneManager::Get().LoadScene(KeloPuzzle::kLoadingSceneName);
            code = engine::RunHeadless(engine, run);
        } else {
            engine::Engine::Get().System<engine::AudioSystem>().SetBackend(engine::CreateSdlAudioBackend());
            engine::WindowOptions window;
            window.Title = "Tilewise";
            window.Fullscreen = fullscreen;
            window.ForceSoftware = renderer == "software";
            engine::SdlPlatform platform;
            if (!platform.Open(engine, window)) {
                engine::Log::Error(engine::Log::Str("cannot open the window: ", platform.LastError()));
                code = 1;
            } else {
                engine::SceneManager::Get().LoadScene(KeloPuzzle::kLoadingSceneName);
                code = engine::RunWindowed(engine, platform, run);
            }
        }
        if (!engine.QuitRequested()) {
            engine.NotifyQuit();
        }
    }
    engine::PlayerPrefs::Close();
    engine::Log::Info(engine::Log::Str("tilewise stopped (exit ", code, ")"));
    return code;
}
