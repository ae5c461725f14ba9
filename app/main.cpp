// Tilewise: the command line, the data folder and the store, the back end (window or headless) and
// the frame loop. Exit codes: 0 ok, 1 runtime failure, 2 bad command line or data files.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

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
#include "engine/platform/Memory.h"
#include "engine/platform/Notices.h"
#include "engine/platform/Random.h"
#include "engine/store/KeyValueStore.h"
#include "game/art/AppIcon.h"
#include "game/art/ArtCache.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/core/RandomHelper.h"
#include "game/persistence/PrefsCommand.h"
#include "game/persistence/SecureStoreCheck.h"
#include "game/scenes/GameScenes.h"
#include "game/services/ServicesCommands.h"
#include "game/sim/BalanceCommand.h"
#include "game/sim/Bot.h"
#include "game/sim/InvariantCheck.h"
#include "game/sim/SimCommand.h"
#include "game/sim/StateFile.h"

namespace fs = std::filesystem;

namespace {

// Where the log goes: $XDG_STATE_HOME/tilewise, else ~/.local/state/tilewise. A relative
// XDG_STATE_HOME is not a base folder (the XDG rules say to ignore it).
fs::path DefaultStateDir() {
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "tilewise";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "state" / "tilewise";
    }
    return fs::path("tilewise-state");
}

// The window's place is kept in the store between runs. Stored values come from outside the
// process: sizes outside what a window can be are ignored (the window opens at its default).
constexpr const char* kWindowX = "WindowX";
constexpr const char* kWindowY = "WindowY";
constexpr const char* kWindowWidth = "WindowWidth";
constexpr const char* kWindowHeight = "WindowHeight";
constexpr const char* kWindowFullscreen = "WindowFullscreen";

void LoadWindowPlace(engine::WindowOptions& window) {
    using engine::PlayerPrefs;
    if (PlayerPrefs::GetInt(kWindowFullscreen, 0) == 1) {
        window.Fullscreen = true;
    }
    const int w = PlayerPrefs::GetInt(kWindowWidth, 0), h = PlayerPrefs::GetInt(kWindowHeight, 0);
    if (w < 100 || h < 100 || w > 16384 || h > 16384 || !PlayerPrefs::HasKey(kWindowX) ||
        !PlayerPrefs::HasKey(kWindowY)) {
        return;
    }
    const int x = PlayerPrefs::GetInt(kWindowX, 0), y = PlayerPrefs::GetInt(kWindowY, 0);
    if (x < -100000 || x > 100000 || y < -100000 || y > 100000) {
        return;
    }
    window.Width = w;
    window.Height = h;
    window.X = x;
    window.Y = y;
}

void SaveWindowPlace(const engine::SdlPlatform& platform) {
    using engine::PlayerPrefs;
    int x = 0, y = 0, w = 0, h = 0;
    if (platform.WindowedGeometry(x, y, w, h)) {
        PlayerPrefs::SetInt(kWindowX, x);
        PlayerPrefs::SetInt(kWindowY, y);
        PlayerPrefs::SetInt(kWindowWidth, w);
        PlayerPrefs::SetInt(kWindowHeight, h);
    }
    PlayerPrefs::SetInt(kWindowFullscreen, platform.IsFullscreen() ? 1 : 0);
    PlayerPrefs::Save();
}

/// A whole decimal number in [low, high]: digits only, no sign, no spaces; none otherwise.
std::optional<uint64_t> WholeNumber(const std::string& text, uint64_t low, uint64_t high) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || at != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

/// A finite number above zero; none otherwise (nan and inf included).
std::optional<double> PositiveSeconds(const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || at != end || !std::isfinite(value) || value <= 0.0) {
        return std::nullopt;
    }
    return value;
}

/// One short line for a refused value, in the form the option parser uses for its own errors.
int Refuse(const std::string& option, const std::string& expected, const std::string& got) {
    std::string shown = got.size() > 40 ? got.substr(0, 40) + "..." : got;
    std::cerr << option << ": expected " << expected << ", got \"" << shown << "\"\n"
              << "Run with --help for more information.\n";
    return 2;
}

/// The installed data folder, found from the binary's own location (<prefix>/bin/tilewise reads
/// <prefix>/share/tilewise, the Debian package's <prefix>/games/tilewise <prefix>/share/games/tilewise),
/// so a moved prefix still works; empty when the binary isn't installed.
fs::path InstalledAssetsDir() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) {
        return {};
    }
    const fs::path dir = (self.parent_path() / TILEWISE_DATA_FROM_BIN).lexically_normal();
    return fs::is_regular_file(dir / "board.json", ec) ? dir : fs::path();
}

/// --assets, else $TILEWISE_ASSETS, else the installed folder, else the source tree of the build.
fs::path ChooseAssetsDir(const std::string& given) {
    if (!given.empty()) {
        return given;
    }
    if (const char* env = std::getenv("TILEWISE_ASSETS"); !(env && *env)) {
        if (fs::path installed = InstalledAssetsDir(); !installed.empty()) {
            return installed;
        }
    }
    return KeloPuzzle::DefaultAssetsDir();
}

/// Holds the data folder's instance lock for as long as the game runs. A second copy started on
/// the same folder doesn't get it: it says so and keeps its values in memory, so two copies never
/// overwrite each other's best score or saved game.
class InstanceLock {
public:
    explicit InstanceLock(const fs::path& dataDir) {
        std::error_code ec;
        fs::create_directories(dataDir, ec);
        m_Fd = ::open((dataDir / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // A folder we can't write is the store's to report; only a lock held by another copy counts.
        m_HeldElsewhere = m_Fd >= 0 && ::flock(m_Fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    }
    ~InstanceLock() {
        if (m_Fd >= 0) {
            ::close(m_Fd);
        }
    }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool HeldElsewhere() const { return m_HeldElsewhere; }

private:
    int m_Fd = -1;
    bool m_HeldElsewhere = false;
};

} // namespace

int main(int argc, char** argv) {
    engine::Memory::MapLargeBlocks();
    CLI::App app{"Tilewise: slide bricks, fill rows, keep the stack low.", "tilewise"};
    app.set_version_flag("--version", std::string("tilewise ") + TILEWISE_VERSION);

    bool headless = false;
    std::string framesText;
    std::string secondsText;
    std::string seedText;
    std::string dataDir;
    std::string assetsDir;
    std::string screenshot;
    std::string stateFile;
    bool fullscreen = false;
    std::string renderer = "auto";
    bool bot = false;
    std::string botGamesText;
    std::string botLog;
    bool checkInvariants = false;

    app.add_flag("--headless", headless, "No window and no sound device: a virtual clock steps the frames");
    auto* framesOpt = app.add_option("--frames", framesText, "Exit 0 after this many frames")->type_name("N");
    auto* secondsOpt =
        app.add_option("--seconds", secondsText, "Exit 0 after this many seconds (simulated when headless)")
            ->type_name("S");
    framesOpt->excludes(secondsOpt);
    auto* seedOpt = app.add_option("--seed", seedText, "Seed the random generator: the same seed plays the same game")
                        ->type_name("N");
    app.add_option("--data-dir", dataDir, "Where saves and settings live (default $XDG_DATA_HOME/tilewise)");
    app.add_option("--assets", assetsDir, "Load the data files from this folder instead of the installed one")
        ->check(CLI::ExistingDirectory);
    app.add_option("--screenshot", screenshot, "Write the last frame as a PNG file (also headless)");
    auto* stateOpt = app.add_option("--state-file", stateFile,
                                    "Rewrite this file at every rest: the board as one JSON line of `sim`, plus each "
                                    "brick's rectangle in window pixels")
                         ->type_name("FILE");
    app.add_flag("--bot", bot,
                 "A bot plays through the pointer: the hint's move, else the one that leaves the lowest stack "
                 "(seeded by --seed); it answers the panels and plays game after game");
    auto* botGamesOpt = app.add_option("--bot-games", botGamesText, "With --bot: exit after this many games have ended")
                            ->type_name("N");
    botGamesOpt->needs(app.get_option("--bot"));
    auto* botLogOpt = app.add_option("--bot-log", botLog,
                                     "With --bot: write FILE a line at every rest in play (the board) and at every "
                                     "move let go of and game ended, each flushed at once")
                          ->type_name("FILE");
    botLogOpt->needs(app.get_option("--bot"));
    app.add_flag("--check-invariants", checkInvariants,
                 "Check the board at every rest (on with --bot); a broken invariant is logged and the exit "
                 "code is 1");
    app.add_flag("--fullscreen", fullscreen, "Start fullscreen");
    app.add_option("--renderer", renderer,
                   "Renderer: auto (the GPU, or software where OpenGL would run in software), gpu or software")
        ->check(CLI::IsMember({"auto", "gpu", "software"}));
    std::unique_ptr<KeloPuzzle::PrefsCommand> prefs = KeloPuzzle::AddPrefsCommand(app);
    std::unique_ptr<KeloPuzzle::ServicesCommands> servicesCommands = KeloPuzzle::AddServicesCommands(app);
    std::unique_ptr<KeloPuzzle::SimCommand> sim = KeloPuzzle::AddSimCommand(app);
    std::unique_ptr<KeloPuzzle::BalanceCommand> balance = KeloPuzzle::AddBalanceCommand(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }

    constexpr uint64_t maxFrames = uint64_t(std::numeric_limits<int64_t>::max());
    int64_t frames = 0;
    double seconds = 0.0;
    uint64_t seed = 0;
    if (framesOpt->count() > 0) {
        auto n = WholeNumber(framesText, 1, maxFrames);
        if (!n) {
            return Refuse("--frames", "a whole number from 1 to " + std::to_string(maxFrames), framesText);
        }
        frames = int64_t(*n);
    }
    if (secondsOpt->count() > 0) {
        auto n = PositiveSeconds(secondsText);
        if (!n) {
            return Refuse("--seconds", "a number of seconds above 0", secondsText);
        }
        seconds = *n;
    }
    if (seedOpt->count() > 0) {
        auto n = WholeNumber(seedText, 0, std::numeric_limits<uint64_t>::max());
        if (!n) {
            return Refuse("--seed", "a whole number from 0 to " + std::to_string(std::numeric_limits<uint64_t>::max()),
                          seedText);
        }
        seed = *n;
    }

    int botGames = 0;
    if (botGamesOpt->count() > 0) {
        auto n = WholeNumber(botGamesText, 1, uint64_t(std::numeric_limits<int>::max()));
        if (!n) {
            return Refuse("--bot-games", "a whole number from 1 to " + std::to_string(std::numeric_limits<int>::max()),
                          botGamesText);
        }
        botGames = int(*n);
    }

    if (stateOpt->count() > 0) {
        std::error_code ec;
        const fs::path file(stateFile);
        const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
        if (stateFile.empty() || file.filename().empty() || fs::is_directory(file, ec) ||
            !fs::is_directory(folder, ec)) {
            return Refuse("--state-file", "a file in an existing folder", stateFile);
        }
    }
    if (botLogOpt->count() > 0) {
        std::error_code ec;
        const fs::path file(botLog);
        const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
        // Emptied here: a log that cannot be written is refused before anything runs.
        if (botLog.empty() || file.filename().empty() || fs::is_directory(file, ec) || !fs::is_directory(folder, ec) ||
            !std::ofstream(file, std::ios::trunc)) {
            return Refuse("--bot-log", "a file that can be written in an existing folder", botLog);
        }
    }

    // The game's calendar: from TILEWISE_NOW when set (seconds since 1970-01-01 UTC, a fixed moment
    // for tests and bug reports), and headless from the moment it started; either then runs on with
    // the frame clock (the virtual one when headless), so a headless run is a function of its
    // arguments and that moment, however fast the machine is.
    std::optional<int64_t> clockStart;
    if (const char* now = std::getenv("TILEWISE_NOW"); now && *now) {
        constexpr uint64_t lastSecond = 253402300799ULL; // 9999-12-31 23:59:59
        auto n = WholeNumber(now, 0, lastSecond);
        if (!n) {
            return Refuse("TILEWISE_NOW", "seconds since 1970-01-01 UTC, from 0 to " + std::to_string(lastSecond), now);
        }
        clockStart = engine::Application::UnixEpochTicks + int64_t(*n) * 10000000LL;
    } else if (headless) {
        clockStart = engine::Application::UtcNowTicks();
    }
    if (clockStart) {
        engine::Application::SetUtcClock([start = *clockStart] {
            engine::Engine* e = engine::Engine::TryGet();
            return start + (e ? int64_t(e->Time().UnscaledTime * 1e7) : 0);
        });
    }

    fs::path data = dataDir.empty() ? engine::DefaultDataDirectory() : fs::path(dataDir);
    if (prefs->Chosen()) {
        return prefs->Run(data, std::cout, std::cerr);
    }
    if (servicesCommands->Chosen()) {
        return servicesCommands->Run(data, std::cout, std::cerr);
    }
    if (sim->Chosen()) {
        const std::string& assets = sim->AssetsOption().empty() ? assetsDir : sim->AssetsOption();
        return sim->Run(ChooseAssetsDir(assets), std::cin, std::cout, std::cerr);
    }
    if (balance->Chosen()) {
        const std::string& assets = balance->AssetsOption().empty() ? assetsDir : balance->AssetsOption();
        return balance->Run(ChooseAssetsDir(assets), std::cout, std::cerr);
    }

    fs::path logFile = DefaultStateDir() / "tilewise.log";
    const bool logOpen = engine::Log::OpenFile(logFile.string());
    // A window's loading screen looks its pictures up by a key that needs fontconfig's
    // configuration loaded: that is done on a worker while the display opens.
    std::jthread artKey;
    if (!headless) {
        artKey = std::jthread([] { KeloPuzzle::PrepareArtCacheKey(); });
    }
    // The display comes first: without one the answer is a single line, before any other output.
    engine::SdlVideo video;
    if (!headless && !video.Start(TILEWISE_APP_ID)) {
        engine::Log::Error("no display to open the window on (" + video.Error() +
                           "); tilewise --headless runs without a window");
        return 1;
    }
    if (!logOpen) {
        engine::Log::Warning(engine::Log::Str("log: cannot write ", logFile.string(), "; logging to stderr only"));
    }
    engine::Log::Info(engine::Log::Str("tilewise ", TILEWISE_VERSION, " starting"));

    // Every data file is checked before anything else starts: a bad one is a clear message, not a crash.
    KeloPuzzle::GameLaunch launch;
    launch.AssetsDir = ChooseAssetsDir(assetsDir);
    // A headless run that pictures nothing needs the art's sizes only, and no sound at all.
    launch.Presented = !headless || !screenshot.empty();
    // A window's start after the first loads the art drawn before instead of drawing it again.
    if (!headless) {
        launch.ArtCacheDir = KeloPuzzle::DefaultArtCacheDir();
    }
    engine::Log::Info(engine::Log::Str("data files from ", launch.AssetsDir.string()));
    try {
        launch.Data = KeloPuzzle::LoadGameDataFiles(launch.AssetsDir);
        launch.Services = LoadServicesConfig(launch.AssetsDir / "services.json");
        CheckHintDelayTest(launch.Data.Hint, launch.Services);
        launch.PrivacyPolicyUrl = launch.Services.privacyPolicyUrl;
    } catch (const KeloPuzzle::DataError& e) {
        engine::Log::Error(e.what());
        return 2;
    }

    if (seedOpt->count() > 0) {
        engine::Random::Seed(seed);
    }
    engine::Log::Info(engine::Log::Str("random seed ", engine::Random::CurrentSeed()));
    // The board's draws come from a stream of their own, seeded as `tilewise sim` seeds it: the
    // seed above opens on the same board in the runner, whatever the effects and services draw.
    KeloPuzzle::RandomStream boardRandom(engine::Random::CurrentSeed());
    KeloPuzzle::RandomHelper::SetSource(&boardRandom);
    engine::Application::SetIdentity("org.tilewise.game", TILEWISE_VERSION,
                                     headless ? engine::RuntimePlatform::Headless
                                              : engine::RuntimePlatform::LinuxPlayer);
    InstanceLock instance(data);
    // Checking the store's secure entries derives the store's keys and decrypts every entry, which
    // the loading screen does not need: a window does it on a worker while it opens and shows its
    // first frame, and waits for it before the game goes on (or ends).
    std::jthread secureCheck;
    auto waitForSecureCheck = [&secureCheck] {
        if (secureCheck.joinable()) {
            secureCheck.join();
        }
    };
    if (instance.HeldElsewhere()) {
        engine::Log::Error(engine::Log::Str("another copy of tilewise is running on ", data.string(),
                                            "; this one keeps its values in memory and saves nothing"));
        engine::Notices::Post(engine::NoticeKeys::AnotherCopy);
        engine::PlayerPrefs::OpenInMemory();
    } else {
        engine::PlayerPrefs::OpenDataDir(data);
        if (headless) {
            KeloPuzzle::ReportUnreadableSecureEntries();
        } else {
            secureCheck = std::jthread([] { KeloPuzzle::ReportUnreadableSecureEntries(); });
        }
    }

    int code = 0;
    {
        engine::Engine engine;
        // The texts' font is matched under the configuration the worker above loaded: waited for,
        // it is loaded once instead of twice at the same time.
        if (artKey.joinable()) {
            artKey.join();
        }
        engine::InstallSdlFonts();
        // Without a sound device nothing is heard: the sounds are not synthesised, only timed.
        // A window opens its device after its first frame (which plays nothing), so the loading
        // screen shows without waiting for it; the game's sounds are made once it is known.
        launch.Audible = false;
        auto audible = std::make_shared<std::optional<bool>>();
        // Nor does that first frame need the game's art: it is loaded (or drawn) once it is shown.
        auto shown = std::make_shared<bool>(false);
        if (!headless) {
            launch.AudibleOnceKnown = [audible] { return *audible; };
            launch.FirstFrameShown = [shown] { return *shown; };
        }
        KeloPuzzle::RegisterGameScenes(launch);
        if (!stateFile.empty()) {
            engine.System<KeloPuzzle::StateFile>().Open(stateFile);
        }
        if (bot) {
            auto& player = engine.System<KeloPuzzle::Bot>();
            if (!botLog.empty() && !player.OpenLog(botLog)) {
                engine::Log::Error("--bot-log: cannot write " + botLog + "; the bot plays on without it");
            }
            player.Start(engine::Random::CurrentSeed(), botGames);
        }
        if (bot || checkInvariants) {
            engine.System<KeloPuzzle::InvariantCheck>().Enable();
        }

        engine::RunOptions run;
        run.MaxFrames = frames;
        run.MaxSeconds = seconds;
        run.ScreenshotPath = screenshot;
        run.AfterFirstFrame = [&engine, audible, shown, &waitForSecureCheck] {
            *shown = true;
            waitForSecureCheck();
            auto audio = engine::CreateSdlAudioBackend();
            *audible = audio->Name() != "silent";
            engine.System<engine::AudioSystem>().SetBackend(std::move(audio));
        };
        if (headless) {
            engine::SceneManager::Get().LoadScene(KeloPuzzle::kLoadingSceneName);
            code = engine::RunHeadless(engine, run);
        } else {
            engine::WindowOptions window;
            window.Title = "Tilewise";
            LoadWindowPlace(window);
            window.Fullscreen = window.Fullscreen || fullscreen;
            window.Renderer = renderer == "software" ? engine::RendererChoice::Software
                              : renderer == "gpu"    ? engine::RendererChoice::Gpu
                                                     : engine::RendererChoice::Auto;
            window.AppId = TILEWISE_APP_ID;
            window.IconSize = 64;
            window.IconRgba = KeloPuzzle::DrawAppIcon(window.IconSize);
            engine::SdlPlatform platform;
            if (!platform.Open(engine, window)) {
                code = 1; // Open said why
            } else {
                engine::SceneManager::Get().LoadScene(KeloPuzzle::kLoadingSceneName);
                code = engine::RunWindowed(engine, platform, run);
                waitForSecureCheck();
                SaveWindowPlace(platform);
            }
        }
        waitForSecureCheck();
        if (!engine.QuitRequested()) {
            engine.NotifyQuit();
        }
        if (const auto* check = engine.FindSystem<KeloPuzzle::InvariantCheck>(); check && check->Violations() > 0) {
            engine::Log::Error(engine::Log::Str(check->Violations(), " invariants broken in ", check->Rests(),
                                                " rests; the first: ", check->FirstViolation()));
            code = code == 0 ? 1 : code;
        }
        if (const auto* player = engine.FindSystem<KeloPuzzle::Bot>(); player && bot) {
            engine::Log::Info(
                engine::Log::Str("bot: ", player->Moves(), " moves, ", player->GamesEnded(), " games ended"));
        }
    }
    KeloPuzzle::RandomHelper::SetSource(nullptr);
    engine::PlayerPrefs::Close();
    engine::Log::Flush();
    engine::Log::Info(engine::Log::Str("tilewise stopped (exit ", code, ")"));
    engine::Log::CloseFile();
    return code;
}
