// The game binary as a player or packager meets it: help, version, bad options, broken data files
// (message and exit code), a headless run with a screenshot, the prefs command on its store, and
// the store's guards (read-only inspection, unreadable secure entries, a second running copy), the
// scenario runner on a file and on bad input, the state file of a headless run, the notice a run
// without any font shows, the one line without a display, and the log file.
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/store/KeyValueStore.h"
#include "game/persistence/SecurityPlayerPrefs.h"
#include "tests/support/game/LoopbackHttpServer.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int Code = -1;
    std::string Output; // stdout and stderr together
};

/// The calendar every run of the game sees: Wednesday 2026-03-04 12:00 UTC, in the UTC zone. What
/// the game schedules or records then never depends on the day the tests run.
constexpr const char* kFixedCalendar = "TZ=UTC TILEWISE_NOW=1772625600 ";

/// Runs a shell command line (the game binary, or a wrapper in front of it) with its own home.
Result RunCommand(const std::string& command, const fs::path& home) {
    std::string cmd = std::string("env ") + kFixedCalendar + "XDG_STATE_HOME='" + (home / "state").string() +
                      "' XDG_DATA_HOME='" + (home / "data").string() + "' XDG_CACHE_HOME='" +
                      (home / "cache").string() + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + command + " 2>&1";
    Result r;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) {
        return r;
    }
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        r.Output.append(buf.data(), n);
    }
    int status = pclose(pipe);
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

Result RunGame(const std::string& args, const fs::path& home) {
    // Appended piece by piece: g++ 12 at -O3 warns falsely on a literal + std::string.
    std::string command = "'";
    command += TILEWISE_BINARY;
    command += "' ";
    command += args;
    return RunCommand(command, home);
}

class TempHome {
public:
    TempHome() {
        std::random_device rd;
        m_Dir = fs::temp_directory_path() / ("tilewise-e2e-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_Dir);
    }
    ~TempHome() {
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }
    const fs::path& Dir() const { return m_Dir; }

private:
    fs::path m_Dir;
};

} // namespace

TEST(CommandLineTest, HelpVersionAndBadOptions) {
    TempHome home;
    Result help = RunGame("--help", home.Dir());
    EXPECT_EQ(help.Code, 0);
    for (const char* option : {"--headless", "--frames", "--seconds", "--seed", "--data-dir", "--screenshot",
                               "--fullscreen", "--assets", "prefs"}) {
        EXPECT_NE(help.Output.find(option), std::string::npos) << option;
    }
    Result version = RunGame("--version", home.Dir());
    EXPECT_EQ(version.Code, 0);
    EXPECT_NE(version.Output.find("tilewise "), std::string::npos);
    EXPECT_EQ(RunGame("--frames -3", home.Dir()).Code, 2);
    EXPECT_EQ(RunGame("--no-such-option", home.Dir()).Code, 2);
    EXPECT_EQ(RunGame("--frames 5 --seconds 1", home.Dir()).Code, 2);
}

TEST(CommandLineTest, BrokenDataFilesStopStartUpWithTheirMessage) {
    struct Case {
        const char* File;
        const char* Text;
        const char* Expected;
    };
    const Case cases[] = {
        {"board.json", "{\"width\": 8", "board.json: not valid JSON"},
        {"board.json", "{\"width\": \"8\", \"height\": 10}", "board.json: field \"width\": expected an integer"},
        {"gameplay.json", "{}", "gameplay.json: field \"arrScoreDifficultLevel1\": expected the field to be present"},
        {"spawn.json", "{\"dataSpawn\": [[1,1]]}", "at least 20 row patterns"},
        {"strings.json",
         "{\"keyHighScore\":\"a\",\"keySaveGame\":\"a\",\"keyIsMute\":\"b\",\"keyTutorial\":\"c\","
         "\"keyNumberPlay\":\"d\",\"keyDurationTime\":\"e\"}",
         "strings.json: field \"keySaveGame\": a key distinct"},
        {"tutorial.json", "{\"dataTut\": []}", "at least 7 prepared rows"},
        // nlohmann's out_of_range went uncaught: exit 134 and no file named.
        {"effects.json", "{\"EffectType\": \"Wave\", \"FallDuration\": 1e400}",
         "effects.json: not valid JSON (at \"FallDuration\": number overflow"},
        {"services.json", "{\"bundleVersion\": 1}", "services.json: field \"IsNoAds\""},
        {"services.json", "{\"bundleVersion\": 1, \"IsNoAds\": false, \"privacyPolicyUrl\": \"file:///etc/passwd\"}",
         "services.json: field \"privacyPolicyUrl\": expected an https://"},
        {"ads.json", "{\"enabled\": true, \"networkA\": {\"loadSeconds\": 1, \"fillRate\": 2}}",
         "ads.json: field \"fillRate\": expected a number from 0"},
        {"notifications.json",
         "{\"enableNotify\": true, \"repeatitionID\": 10, \"notifyItems\": [{\"id\": 1, \"small_icon\": \"\","
         " \"big_icon\": \"\", \"hasSound\": true, \"hasVibrate\": false, \"notificationType\": \"Twice\"}]}",
         "notifications.json: field \"notifyItems[0].notificationType\": expected \"Once\" or \"Repeat\""},
    };
    for (const Case& c : cases) {
        TempHome home;
        fs::path assets = home.Dir() / "assets";
        fs::create_directories(assets);
        for (const auto& e : fs::directory_iterator(TILEWISE_SOURCE_ASSETS)) {
            if (e.path().extension() == ".json") {
                fs::copy_file(e.path(), assets / e.path().filename());
            }
        }
        std::ofstream(assets / c.File) << c.Text;
        Result r = RunGame("--headless --frames 1 --assets '" + assets.string() + "'", home.Dir());
        EXPECT_EQ(r.Code, 2) << c.File << ": " << r.Output;
        EXPECT_NE(r.Output.find(c.Expected), std::string::npos) << c.File << ": " << r.Output;
    }
}

TEST(CommandLineTest, HeadlessRunWritesAScreenshotAndThePrefsCommandReadsItsStore) {
    TempHome home;
    fs::path shot = home.Dir() / "shots" / "out.png";
    fs::path data = home.Dir() / "mydata";
    Result run = RunGame("--headless --seconds 3 --seed 5 --data-dir '" + data.string() + "' --screenshot '" +
                             shot.string() + "'",
                         home.Dir());
    ASSERT_EQ(run.Code, 0) << run.Output;
    ASSERT_TRUE(fs::exists(shot));
    std::ifstream png(shot, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_TRUE(fs::exists(home.Dir() / "state" / "tilewise" / "tilewise.log"));

    // The services mark the first start in the plain store; the maintenance command sees it.
    Result list = RunGame("prefs list --data-dir '" + data.string() + "'", home.Dir());
    EXPECT_EQ(list.Code, 0) << list.Output;
    EXPECT_NE(list.Output.find("ServiceFirstTime"), std::string::npos) << list.Output;
    EXPECT_EQ(RunGame("prefs set --int Answer 42 --data-dir '" + data.string() + "'", home.Dir()).Code, 0);
    Result get = RunGame("prefs get Answer --data-dir '" + data.string() + "'", home.Dir());
    EXPECT_EQ(get.Code, 0);
    EXPECT_NE(get.Output.find("int\t42"), std::string::npos) << get.Output;
    EXPECT_EQ(RunGame("prefs get Missing --data-dir '" + data.string() + "'", home.Dir()).Code, 1);
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CommandLineTest, HeadlessRunsAreTheSameGameHoweverBusyTheMachineIs) {
    // Copies started at once load one another's machine: the art is drawn on worker threads, yet
    // every copy must reach the same frame at the same simulated moment and store the same values.
    constexpr int kCopies = 8;
    TempHome home;
    std::string all;
    for (int i = 0; i < kCopies; ++i) {
        const fs::path dir = home.Dir() / std::to_string(i);
        fs::create_directories(dir);
        all += std::string("env ") + kFixedCalendar + "XDG_STATE_HOME='" + (dir / "state").string() +
               "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + TILEWISE_BINARY +
               "' --headless --seconds 3 --seed 5 --data-dir '" + (dir / "data").string() + "' --screenshot '" +
               (dir / "shot.png").string() + "' > /dev/null 2>&1 & ";
    }
    all += "wait";
    // And busy threads on every core beside them, for as long as they run.
    std::atomic<bool> running{true};
    std::vector<std::jthread> load;
    for (unsigned i = 0; i < 2 * std::max(1u, std::thread::hardware_concurrency()); ++i) {
        load.emplace_back([&running] {
            volatile uint64_t x = 0;
            while (running.load(std::memory_order_relaxed)) {
                x = x + 1;
            }
        });
    }
    const int code = std::system(all.c_str());
    running = false;
    load.clear();
    ASSERT_EQ(code, 0);
    std::string firstShot, firstStore;
    for (int i = 0; i < kCopies; ++i) {
        SCOPED_TRACE(::testing::Message() << "copy " << i);
        const fs::path dir = home.Dir() / std::to_string(i);
        const std::string shot = ReadBytes(dir / "shot.png");
        Result store = RunGame("prefs list --data-dir '" + (dir / "data").string() + "'", home.Dir());
        ASSERT_EQ(store.Code, 0) << store.Output;
        // The game got past its loading screen: the services started and the reminders are set.
        EXPECT_NE(store.Output.find("ServiceFirstTime"), std::string::npos) << store.Output;
        EXPECT_NE(store.Output.find("notifications_scheduled"), std::string::npos) << store.Output;
        if (i == 0) {
            ASSERT_FALSE(shot.empty());
            firstShot = shot;
            firstStore = store.Output;
            continue;
        }
        EXPECT_TRUE(shot == firstShot) << "the screenshots differ";
        EXPECT_EQ(store.Output, firstStore);
    }
}

TEST(CommandLineTest, OutOfRangeValuesAreRefusedWithAShortMessage) {
    TempHome home;
    const char* refused[] = {"--seconds nan", "--seconds inf", "--seconds -1",
                             "--seconds 0",   "--frames 0",    "--frames 99999999999999999999",
                             "--frames 1.5",  "--seed -1",     "--seed 99999999999999999999",
                             "--seed 12abc"};
    for (const char* args : refused) {
        Result r = RunGame(std::string("--headless ") + args, home.Dir());
        EXPECT_EQ(r.Code, 2) << args << ": " << r.Output;
        const std::string option = std::string(args).substr(0, std::string(args).find(' '));
        EXPECT_NE(r.Output.find(option + ": expected"), std::string::npos) << args << ": " << r.Output;
        EXPECT_LT(r.Output.size(), 200u) << args << ": " << r.Output;
    }
    // The calendar's override is checked like an option.
    for (const char* bad : {"abc", "-5", "1e9", "253402300800"}) {
        Result r = RunCommand(
            std::string("env TILEWISE_NOW=") + bad + " '" + TILEWISE_BINARY + "' --headless --frames 1", home.Dir());
        EXPECT_EQ(r.Code, 2) << bad << ": " << r.Output;
        EXPECT_NE(r.Output.find("TILEWISE_NOW: expected"), std::string::npos) << bad << ": " << r.Output;
    }
    // The largest seed is a seed like any other.
    Result top = RunGame("--headless --frames 2 --seed 18446744073709551615", home.Dir());
    EXPECT_EQ(top.Code, 0) << top.Output;
    EXPECT_NE(top.Output.find("random seed 18446744073709551615"), std::string::npos) << top.Output;
}

TEST(CommandLineTest, TheBotPlaysHeadlessGamesToTheirEndTheSameWayEveryRun) {
    TempHome home;
    std::string first;
    for (const char* folder : {"a", "b"}) {
        // The first run also keeps the bot's log, which changes nothing of the games.
        const fs::path logFile = home.Dir() / "bot.log";
        const std::string log = folder == std::string("a") ? " --bot-log '" + logFile.string() + "'" : "";
        Result r = RunGame(std::string("--headless --bot --bot-games 2 --seconds 100000 --seed 4 --data-dir '") +
                               (home.Dir() / folder).string() + "'" + log,
                           home.Dir());
        EXPECT_EQ(r.Code, 0) << r.Output;
        const size_t at = r.Output.find("bot: ");
        ASSERT_NE(at, std::string::npos) << r.Output;
        const std::string summary = r.Output.substr(at, r.Output.find('\n', r.Output.find("games ended")) - at);
        EXPECT_NE(summary.find("2 games ended"), std::string::npos) << r.Output;
        EXPECT_EQ(r.Output.find("invariant broken"), std::string::npos) << r.Output;
        if (first.empty()) {
            first = summary;
            // A line per move let go of, per game's end, and per rest in play with its board.
            std::ifstream in(logFile);
            int moves = 0, overs = 0, rests = 0;
            for (std::string line; std::getline(in, line);) {
                moves += line.starts_with("move ") ? 1 : 0;
                overs += line.starts_with("over ") ? 1 : 0;
                rests += line.starts_with("rest ") && line.find("\"bricks\"") != std::string::npos ? 1 : 0;
            }
            EXPECT_NE(summary.find("bot: " + std::to_string(moves) + " moves"), std::string::npos) << summary;
            EXPECT_GE(overs, 2);
            EXPECT_GT(rests, moves / 2);
        } else {
            EXPECT_EQ(summary, first) << "the same seed plays the same games";
        }
    }
    const std::pair<const char*, const char*> refused[] = {
        {"--headless --bot --bot-games 0", "--bot-games: expected"},
        {"--headless --bot --bot-games 2x", "--bot-games: expected"},
        {"--headless --bot-games 2", "--bot-games requires --bot"},
        {"--headless --bot --bot-log no/such/folder.log", "--bot-log: expected a file that can be written"},
        {"--headless --bot --bot-log .", "--bot-log: expected a file"},
        {"--headless --bot-log bot.log", "--bot-log requires --bot"},
    };
    for (const auto& [args, message] : refused) {
        Result r = RunGame(args, home.Dir());
        EXPECT_EQ(r.Code, 2) << args << ": " << r.Output;
        EXPECT_NE(r.Output.find(message), std::string::npos) << args << ": " << r.Output;
    }
}

TEST(CommandLineTest, PrefsGetAndListNeedOnlyReadAccess) {
    TempHome home;
    fs::path data = home.Dir() / "data-ro";
    ASSERT_EQ(RunGame("prefs set --int Answer 42 --data-dir '" + data.string() + "'", home.Dir()).Code, 0);
    // Root writes anything it may read, so as root the command runs as nobody on root's files.
    std::string as;
    if (geteuid() == 0) {
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    } else {
        fs::permissions(data / engine::PlayerPrefs::FileName, fs::perms::owner_read);
        fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const std::string dir = " --data-dir '" + data.string() + "'";
    const std::string game = as + "'" + TILEWISE_BINARY + "' ";
    Result get = RunCommand(game + "prefs get Answer" + dir, home.Dir());
    EXPECT_EQ(get.Code, 0) << get.Output;
    EXPECT_NE(get.Output.find("int\t42"), std::string::npos) << get.Output;
    EXPECT_EQ(RunCommand(game + "prefs list" + dir, home.Dir()).Code, 0);
    EXPECT_EQ(RunCommand(game + "prefs set --int Answer 1" + dir, home.Dir()).Code, 3);
    fs::permissions(data, fs::perms::owner_all);
}

TEST(CommandLineTest, SecureEntriesOfAnotherConfigurationAreReportedOnce) {
    TempHome home;
    fs::path data = home.Dir() / "data";
    {
        // What another release (other pass phrases) left in the store.
        const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        ASSERT_TRUE(SecurityPlayerPrefs::Configure(std::string(32, 'k'), std::string(32, 'c'), salt));
        engine::PlayerPrefs::OpenDataDir(data);
        SecurityPlayerPrefs::SetInt("HighScore", 1200);
        SecurityPlayerPrefs::SetInt("Tutorial", 1);
        engine::PlayerPrefs::Close();
        SecurityPlayerPrefs::UseBuildConfiguration();
    }
    Result list = RunGame("prefs list --data-dir '" + data.string() + "'", home.Dir());
    EXPECT_EQ(list.Code, 0) << list.Output;
    EXPECT_NE(list.Output.find("2 secure entries of this store can't be read by this build"), std::string::npos)
        << list.Output;

    // A window checks them while it opens: a run that ends at its first frame reports them too.
    for (const char* how : {"--headless --frames 5", "--frames 1", "--frames 5"}) {
        SCOPED_TRACE(how);
        Result run = RunGame(std::string(how) + " --data-dir '" + data.string() + "'", home.Dir());
        EXPECT_EQ(run.Code, 0) << run.Output;
        const std::string note = "secure entries of this store can't be read";
        const size_t first = run.Output.find(note);
        EXPECT_NE(first, std::string::npos) << run.Output;
        EXPECT_EQ(run.Output.find(note, first + 1), std::string::npos) << run.Output;
    }

    // A store written by this build reads without a note.
    TempHome fresh;
    fs::path own = fresh.Dir() / "data";
    ASSERT_EQ(RunGame("prefs set --secure HighScore 10 --data-dir '" + own.string() + "'", fresh.Dir()).Code, 0);
    Result clean = RunGame("prefs list --data-dir '" + own.string() + "'", fresh.Dir());
    EXPECT_EQ(clean.Output.find("can't be read"), std::string::npos) << clean.Output;
}

TEST(CommandLineTest, ASecondCopyOnTheSameDataFolderSaysSoAndSavesNothing) {
    TempHome home;
    fs::path data = home.Dir() / "data";
    fs::create_directories(data);
    // The first copy holds the folder's instance lock while it runs.
    int fd = ::open((data / "instance.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    Result second = RunGame("--headless --seconds 3 --data-dir '" + data.string() + "'", home.Dir());
    ::close(fd);
    EXPECT_EQ(second.Code, 0) << second.Output;
    EXPECT_NE(second.Output.find("another copy of tilewise is running"), std::string::npos) << second.Output;
    EXPECT_NE(second.Output.find("notice shown: Another copy of Tilewise is running"), std::string::npos)
        << "the window says so too: " << second.Output;
    EXPECT_FALSE(fs::exists(data / engine::PlayerPrefs::FileName));

    Result alone = RunGame("--headless --seconds 3 --data-dir '" + data.string() + "'", home.Dir());
    EXPECT_EQ(alone.Code, 0) << alone.Output;
    EXPECT_EQ(alone.Output.find("another copy"), std::string::npos) << alone.Output;
    EXPECT_EQ(alone.Output.find("notice shown"), std::string::npos) << alone.Output;
    EXPECT_TRUE(fs::exists(data / engine::PlayerPrefs::FileName));
}

TEST(CommandLineTest, ServicesTalkToTheirAddressesAndTheListingsShowWhatWasKept) {
    using KeloPuzzle::testing::LoopbackHttpServer;
    LoopbackHttpServer remote([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply r;
        r.Body = R"({"entries": {"notify_day_title": "Hello", "display_banner_ads": "false"}})";
        return r;
    });
    // The collector is down: the events stay in the log.
    LoopbackHttpServer collector([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply r;
        r.Status = 503;
        return r;
    });
    TempHome home;
    std::string env = "TILEWISE_REMOTE_CONFIG_URL='" + remote.Url("/settings") + "' TILEWISE_ANALYTICS_URL='" +
                      collector.Url("/collect") + "' ";
    // A headless run's clock is virtual: its 90 seconds may pass before the reply, which comes in
    // real time, reaches the game on a loaded machine. Such a run is made again, on a data folder
    // of its own, a few times.
    std::string dir;
    Result title;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const fs::path data = home.Dir() / ("data-dir-" + std::to_string(attempt));
        dir = " --data-dir '" + data.string() + "'";
        // RunGame puts its own variables first; these reach the game through the shell.
        std::string cmd = "env " + env + kFixedCalendar + "XDG_STATE_HOME='" + (home.Dir() / "state").string() +
                          "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + std::string(TILEWISE_BINARY) +
                          "' --headless --seconds 90" + dir + " > /dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_FALSE(remote.Requests().empty());
        EXPECT_EQ(remote.Requests()[0].Path, "/settings");
        title = RunGame("prefs get notify_day_title" + dir, home.Dir());
        if (title.Output.find("string\t\"Hello\"") != std::string::npos) {
            break;
        }
    }
    EXPECT_NE(title.Output.find("string\t\"Hello\""), std::string::npos) << title.Output;
    Result banner = RunGame("prefs get display_banner_ads" + dir, home.Dir());
    EXPECT_NE(banner.Output.find("string\t\"false\""), std::string::npos) << banner.Output;

    // The quit tried the collector with what was recorded, and kept it when refused.
    ASSERT_FALSE(collector.Requests().empty());
    auto body = nlohmann::json::parse(collector.Requests().back().Body);
    EXPECT_EQ(body["app"], "tilewise");
    ASSERT_FALSE(body["events"].empty());
    EXPECT_EQ(body["events"].back()["name"], "app_loading");
    Result events = RunGame("events" + dir, home.Dir());
    EXPECT_EQ(events.Code, 0);
    ASSERT_FALSE(events.Output.empty());
    std::string last = events.Output.substr(events.Output.rfind('\n', events.Output.size() - 2) + 1);
    EXPECT_NE(last.find("\tapp_loading\t{}"), std::string::npos) << events.Output;

    // The shipped reminders: ids 100, 110, 120 (daily) and 200, 210 (weekly), soonest first.
    Result reminders = RunGame("notifications" + dir, home.Dir());
    EXPECT_EQ(reminders.Code, 0);
    for (const char* id : {"100\t", "110\t", "120\t", "200\t", "210\t"}) {
        EXPECT_NE(reminders.Output.find(id), std::string::npos) << reminders.Output;
    }
    EXPECT_NE(reminders.Output.find("\"We miss you! Tap here to continue your Adventure\""), std::string::npos);
    // A headless run makes no user timers: the game itself delivers them.
    EXPECT_NE(reminders.Output.find("\tat next start\t\"Tilewise\""), std::string::npos) << reminders.Output;
    EXPECT_EQ(reminders.Output.find("\ttimer\t"), std::string::npos) << reminders.Output;
    // Nothing recorded yet: the listings print nothing and create no store.
    fs::path empty = home.Dir() / "empty";
    EXPECT_EQ(RunGame("events --data-dir '" + empty.string() + "'", home.Dir()).Output, "");
    EXPECT_FALSE(fs::exists(empty));
}

TEST(CommandLineTest, TheReminderListingSaysHowEachIsDelivered) {
    TempHome home;
    const std::string dir = " --data-dir '" + (home.Dir() / "data-dir").string() + "'";
    // 2026-03-05 12:00 and 12:30 UTC; the first has a user timer, the second is the game's.
    const std::string schedule =
        R"([{"id":100,"title":"Hi","content":"Back?","fireTime":1772712000000,"delivery":"timer"},)"
        R"({"id":110,"title":"Hi","content":"Again","fireTime":1772713800000,"delivery":"at next start"}])";
    ASSERT_EQ(RunGame("prefs set --string notifications_scheduled '" + schedule + "'" + dir, home.Dir()).Code, 0);
    Result list = RunGame("notifications" + dir, home.Dir());
    EXPECT_EQ(list.Code, 0);
    EXPECT_EQ(list.Output, "100\t2026-03-05 12:00:00\ttimer\t\"Hi\"\t\"Back?\"\n"
                           "110\t2026-03-05 12:30:00\tat next start\t\"Hi\"\t\"Again\"\n");
}

namespace {

std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

} // namespace

TEST(CommandLineTest, SimPlaysAScenarioFileTheSameEveryRunAndRefusesABadOneWithOneLine) {
    TempHome home;
    // Row 0 lacks its last column; the brick on row 1 slides over it and falls in.
    const fs::path file = home.Dir() / "clear.json";
    std::ofstream(file) << R"({"seed":7,"board":[{"size":3,"row":0,"colStart":0,"color":0},)"
                        << R"({"size":2,"row":0,"colStart":4,"color":1},{"size":0,"row":1,"colStart":0,"color":2},)"
                        << R"({"size":1,"row":-1,"colStart":2,"color":3}],"moves":[{"row":1,"colStart":0,"to":7}]})";
    Result first = RunGame("sim '" + file.string() + "'", home.Dir());
    ASSERT_EQ(first.Code, 0) << first.Output;
    const std::vector<nlohmann::json> lines = JsonLines(first.Output);
    ASSERT_EQ(lines.size(), 2u) << "only the lines, nothing else: " << first.Output;
    EXPECT_EQ(lines[0]["hint"], nlohmann::json::parse(R"({"row":1,"colStart":0,"to":7,"rows":1})"));
    EXPECT_EQ(lines[1]["rowsCleared"], 1);
    EXPECT_EQ(lines[1]["score"], 8);
    EXPECT_EQ(RunGame("sim '" + file.string() + "'", home.Dir()).Output, first.Output);
    // The board is resumed through the encrypted store: a system OpenSSL configuration that the
    // library cannot load does not touch a run, which makes no connection.
    const fs::path broken = home.Dir() / "openssl.cnf";
    std::ofstream(broken) << "openssl_conf = init\nconfig_diagnostics = 1\n[init]\nproviders = p\n[p]\nnone = n\n"
                          << "[n]\nactivate = 1\n";
    EXPECT_EQ(RunCommand("OPENSSL_CONF='" + broken.string() + "' '" + TILEWISE_BINARY + "' sim '" + file.string() + "'",
                         home.Dir())
                  .Output,
              first.Output);

    struct Bad {
        const char* input;
        const char* message;
    };
    for (const Bad& bad :
         {Bad{R"({"board":[{"size":0,"row":0,"colStart":0,"color":0},{"size":0,"row":0,"colStart":0,"color":1}]})",
              "sim: standard input: board[1]: cell [0,0] is taken by another brick\n"},
          Bad{R"({"moves":[)", "sim: standard input: malformed JSON: "},
          // An uncaught out_of_range aborted the run.
          Bad{R"({"seed":1e400})", "sim: standard input: malformed JSON: at \"seed\": number overflow"}}) {
        Result r =
            RunCommand("printf '%s' '" + std::string(bad.input) + "' | '" + TILEWISE_BINARY + "' sim -", home.Dir());
        EXPECT_EQ(r.Code, 2) << r.Output;
        EXPECT_EQ(r.Output.rfind(bad.message, 0), 0u) << r.Output;
        EXPECT_EQ(std::count(r.Output.begin(), r.Output.end(), '\n'), 1) << r.Output;
    }
    Result missing = RunGame("sim '" + (home.Dir() / "none.json").string() + "'", home.Dir());
    EXPECT_EQ(missing.Code, 2) << missing.Output;
}

TEST(CommandLineTest, AHeadlessRunKeepsTheStateFileWithTheBoardAndItsRectangles) {
    TempHome home;
    const fs::path state = home.Dir() / "state.json";
    Result run = RunGame("--headless --seconds 6 --seed 3 --data-dir '" + (home.Dir() / "data").string() +
                             "' --state-file '" + state.string() + "'",
                         home.Dir());
    ASSERT_EQ(run.Code, 0) << run.Output;
    std::ifstream in(state);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<nlohmann::json> lines = JsonLines(text.str());
    ASSERT_EQ(lines.size(), 1u) << text.str();
    const nlohmann::json& s = lines[0];
    for (const char* key : {"move", "legal", "bricks", "preview", "score", "combo", "rowsCleared", "stage", "gameOver",
                            "generated", "events", "popups", "hint", "rects"}) {
        EXPECT_TRUE(s.contains(key)) << key;
    }
    EXPECT_EQ(s["stage"], "GAME_PLAYING");
    ASSERT_FALSE(s["bricks"].empty());
    ASSERT_EQ(s["rects"].size(), s["bricks"].size());
    // Headless, the window is the 1080 x 1920 picture; a cell is 125 pixels and row 0 is lowest.
    const nlohmann::json& origin = s["rects"][0];
    for (size_t i = 0; i < s["rects"].size(); ++i) {
        const nlohmann::json& b = s["bricks"][i];
        const nlohmann::json& r = s["rects"][i];
        EXPECT_EQ(r["w"], 125 * (b["size"].get<int>() + 1));
        EXPECT_EQ(r["h"], 125);
        EXPECT_EQ(r["x"].get<int>() - origin["x"].get<int>(),
                  125 * (b["colStart"].get<int>() - origin["colStart"].get<int>()));
        EXPECT_EQ(r["y"].get<int>() - origin["y"].get<int>(), -125 * (b["row"].get<int>() - origin["row"].get<int>()));
        EXPECT_GE(r["x"].get<int>(), 0);
        EXPECT_LE(r["x"].get<int>() + r["w"].get<int>(), 1080);
        EXPECT_GE(r["y"].get<int>(), 0);
        EXPECT_LE(r["y"].get<int>() + r["h"].get<int>(), 1920);
    }
    EXPECT_FALSE(fs::exists(state.string() + ".tmp"));

    Result bad =
        RunGame("--headless --frames 1 --state-file '" + (home.Dir() / "no" / "s.json").string() + "'", home.Dir());
    EXPECT_EQ(bad.Code, 2);
    EXPECT_NE(bad.Output.find("--state-file: expected a file in an existing folder"), std::string::npos) << bad.Output;
}

TEST(CommandLineTest, WithoutAnyFontTheNoticeSaysSoInLettersThatNeedNone) {
    TempHome home;
    // A font setup that knows no font at all.
    const fs::path conf = home.Dir() / "fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << (home.Dir() / "fc").string()
                        << "</cachedir></fontconfig>\n";
    const fs::path shot = home.Dir() / "shot.png";
    std::string command = "FONTCONFIG_FILE='" + conf.string() + "' '";
    command += TILEWISE_BINARY;
    command += "' --headless --seconds 3 --seed 5 --data-dir '" + (home.Dir() / "data").string() + "' --screenshot '" +
               shot.string() + "'";
    Result run = RunCommand(command, home.Dir());
    EXPECT_EQ(run.Code, 0) << run.Output;
    EXPECT_NE(run.Output.find("no font found"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("notice shown: No font found"), std::string::npos) << run.Output;

    // The card's text is drawn all the same: light letters on the dark card, right of its sign.
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(picture, nullptr);
    int light = 0;
    for (int y = 230; y < 370; ++y) {
        const auto* row = static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch;
        for (int x = 230; x < 880; ++x) {
            const uint8_t* p = row + x * 4;
            light += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
        }
    }
    SDL_FreeSurface(picture);
    EXPECT_GT(light, 1500) << "the notice's text should show without a font";
}

namespace {

nlohmann::json ReadStateFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<nlohmann::json> lines = JsonLines(text.str());
    return lines.size() == 1 ? lines[0] : nlohmann::json();
}

} // namespace

TEST(CommandLineTest, TheRunnerWithAGamesSeedOpensOnTheBoardThatGameShowed) {
    TempHome home;
    const fs::path scenario = home.Dir() / "seed.json";
    for (const std::string seed : {"18", "3"}) {
        SCOPED_TRACE(seed);
        // A player past the tutorial, as a scenario is.
        const fs::path data = home.Dir() / ("data-" + seed);
        ASSERT_EQ(
            RunGame("prefs --data-dir '" + data.string() + "' set --secure --int TutorialDone 1", home.Dir()).Code, 0);
        const fs::path state = home.Dir() / ("state-" + seed + ".json");
        Result game = RunGame("--headless --seconds 6 --seed " + seed + " --data-dir '" + data.string() +
                                  "' --state-file '" + state.string() + "'",
                              home.Dir());
        ASSERT_EQ(game.Code, 0) << game.Output;
        const nlohmann::json played = ReadStateFile(state);
        ASSERT_TRUE(played.is_object());
        ASSERT_EQ(played["move"], 0);
        std::ofstream(scenario) << "{\"seed\":" << seed << "}";
        Result sim = RunGame("sim '" + scenario.string() + "'", home.Dir());
        ASSERT_EQ(sim.Code, 0) << sim.Output;
        const std::vector<nlohmann::json> lines = JsonLines(sim.Output);
        ASSERT_EQ(lines.size(), 1u);
        for (const char* key : {"bricks", "preview", "score", "combo", "stage", "hint"}) {
            EXPECT_EQ(lines[0][key], played[key]) << key;
        }
    }
}

TEST(CommandLineTest, WithoutADisplayTheGameSaysSoInOneLineAndExits) {
    TempHome home;
    // No display of any kind: no X or Wayland address, no runtime folder where a Wayland socket
    // could be found by its default name.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR ";
    struct Case {
        std::string Driver; // what SDL_VIDEODRIVER says ("" unset)
        std::string Reason;
    };
    const std::vector<Case> cases = {
        {"", "(DISPLAY and WAYLAND_DISPLAY are not set)"},
        {"x11", "(SDL_VIDEODRIVER=x11: "},
    };
    for (const Case& c : cases) {
        const std::string driver = c.Driver.empty() ? "-u SDL_VIDEODRIVER " : "SDL_VIDEODRIVER=" + c.Driver + " ";
        Result r = RunCommand(noDisplay + driver + "'" + TILEWISE_BINARY + "' --frames 1", home.Dir());
        if (c.Driver.empty() && r.Code == 0) {
            // Never on SDL's invisible drivers unless they were asked for.
            EXPECT_EQ(r.Output.find(" on offscreen,"), std::string::npos) << r.Output;
            EXPECT_EQ(r.Output.find(" on dummy,"), std::string::npos) << r.Output;
            ASSERT_NE(r.Output.find("window "), std::string::npos) << r.Output;
            GTEST_SKIP() << "this machine shows windows without X or Wayland (a console display)";
        }
        EXPECT_EQ(r.Code, 1) << c.Driver << ": " << r.Output;
        EXPECT_EQ(std::count(r.Output.begin(), r.Output.end(), '\n'), 1) << c.Driver << ": " << r.Output;
        EXPECT_EQ(r.Output.rfind("error: no display to open the window on " + c.Reason, 0), 0u) << r.Output;
        EXPECT_NE(r.Output.find("tilewise --headless runs without a window\n"), std::string::npos) << r.Output;
    }
}

TEST(CommandLineTest, TheLogHasATimeOnEveryLineAndRelativeBaseFoldersAreIgnored) {
    TempHome home;
    const fs::path cwd = home.Dir() / "cwd";
    fs::create_directories(cwd);
    // Relative XDG base folders are not base folders: the defaults under HOME are used.
    Result run = RunCommand("sh -c \"cd '" + cwd.string() + "' && exec env HOME='" + home.Dir().string() +
                                "' XDG_STATE_HOME=state XDG_DATA_HOME=data '" + TILEWISE_BINARY +
                                "' --headless --seconds 3 --seed 5\"",
                            home.Dir());
    ASSERT_EQ(run.Code, 0) << run.Output;
    EXPECT_TRUE(fs::is_empty(cwd));
    EXPECT_TRUE(fs::exists(home.Dir() / ".local" / "share" / "tilewise" / engine::PlayerPrefs::FileName));
    const fs::path logFile = home.Dir() / ".local" / "state" / "tilewise" / "tilewise.log";
    ASSERT_TRUE(fs::exists(logFile));

    // The shipped settings are no fault, and the developer detail stays in the file.
    EXPECT_EQ(run.Output.find("error:"), std::string::npos) << run.Output;
    EXPECT_EQ(run.Output.find("debug:"), std::string::npos) << run.Output;
    std::ifstream in(logFile);
    std::string line, text;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        text += line + '\n';
        // 2026-03-04 12:00:00.000
        ASSERT_GE(line.size(), 24u) << line;
        for (size_t i = 0; i < 23; ++i) {
            const char want = std::string_view("dddd-dd-dd dd:dd:dd.ddd")[i];
            EXPECT_TRUE(want == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == want) << line;
        }
    }
    EXPECT_GE(lines, 3);
    EXPECT_NE(text.find(" starting\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" debug:    xxxxxxxxxxxxxxxxxxxxx  50\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("error:"), std::string::npos) << text;
}
