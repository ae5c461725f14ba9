// The real game killed with SIGKILL while the bot plays headless (drags, clears, saves at every
// rest, best-score writes), again and again on one data folder: after every kill the store opens,
// the best score never fell, the tutorial's done flag never went back, and the saved game is absent
// or a record the next start resumes onto a board at rest that holds every invariant, at most one
// move behind the last move the bot had played (from the log the killed bot kept).
// TILEWISE_KILLS sets the number of kills (10 by default; the long form is 100).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
    int code = -1;
    std::string output;
};

/// The environment every run sees: the tests' calendar, no display or sound, a home of its own.
std::string Env(const fs::path& home) {
    return "env TZ=UTC TILEWISE_NOW=1772625600 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_STATE_HOME='" +
           (home / "state").string() + "' ";
}

Result RunGame(const std::string& args, const fs::path& home) {
    std::string command = Env(home) + "'" + TILEWISE_BINARY + "' " + args + " 2>&1";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return r;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        r.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

/// The text of a secure value (`prefs get --secure KEY` prints "text\t\"VALUE\""), or empty.
std::string Secure(const std::string& key, const fs::path& home, const fs::path& data) {
    const Result r = RunGame("prefs get --secure " + key + " --data-dir '" + data.string() + "'", home);
    const size_t open = r.output.find('"');
    const size_t close = r.output.rfind('"');
    return r.code == 0 && open != std::string::npos && close > open ? r.output.substr(open + 1, close - open - 1)
                                                                    : std::string();
}

/// A board as the bot's log and the state file both write it, cut to what the saved game keeps and
/// a resume shows: the bricks, the preview row and the score.
nlohmann::json Board(const nlohmann::json& line) {
    return {{"bricks", line.at("bricks")}, {"preview", line.at("preview")}, {"score", line.at("score")}};
}

/// What the saved game may be after a kill (null: none), from the one the killed run started from
/// and the log its bot kept: each value the saved game took, in order, and whether a move was let
/// go of after the last. The bot writes each rest in play before the game saves it, and a game's end
/// deletes the saved game, so a kill leaves the last value or the one before it (killed between a
/// rest's line and its save): at most one move is lost. A move let go of may also have ended the
/// game, whose end deletes the saved game before the bot sees it. A last line without its end was
/// being written: its rest has not been saved yet.
struct Logged {
    std::vector<nlohmann::json> values;
    bool inFlight = false;

    Logged(const nlohmann::json& before, const std::string& log) : values{before} {
        std::istringstream lines(log);
        std::string line;
        while (std::getline(lines, line) && !lines.eof()) {
            if (line.starts_with("rest ")) {
                values.push_back(Board(nlohmann::json::parse(line.substr(line.find(' ', 5) + 1))));
                inFlight = false;
            } else if (line.starts_with("over ")) {
                values.push_back(nullptr);
                inFlight = false;
            } else if (line.starts_with("move ")) {
                inFlight = true;
            }
        }
    }

    /// How many values back `saved` is (0: the last), or -1 when it is none of them.
    int Behind(const nlohmann::json& saved) const {
        for (size_t i = values.size(); i-- > 0;) {
            if (values[i] == saved) {
                return int(values.size() - 1 - i);
            }
        }
        return -1;
    }

    bool Allows(const nlohmann::json& saved) const {
        const int behind = Behind(saved);
        return (behind >= 0 && behind <= 1) || (inFlight && saved.is_null());
    }
};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(KillTest, KillsWhileTheBotPlaysNeverDamageTheStoreOrTakeProgressBack) {
    int kills = 10;
    if (const char* n = std::getenv("TILEWISE_KILLS"); n != nullptr && std::atoi(n) > 0) {
        kills = std::atoi(n);
    }
    std::random_device device;
    const fs::path home = fs::temp_directory_path() / ("tilewise-kill-" + std::to_string(device()));
    const fs::path data = home / "data";
    fs::create_directories(home);
    // The moments are drawn from a seed printed on failure; what is checked holds at any moment.
    const unsigned seed = device();
    std::mt19937 moments(seed);
    SCOPED_TRACE("moments seed " + std::to_string(seed));
    long best = 0;
    bool tutorialDone = false;
    int killed = 0;
    int saved = 0;
    int rests = 0;
    // The saved game the next run starts from (null: none), as the last check's run left it.
    nlohmann::json before = nullptr;
    const fs::path botLog = home / "bot.log";
    const fs::path resumedFile = home / "resumed.json";
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round + 1));
        const std::string state = (home / "state").string();
        std::vector<std::string> args = {"env",
                                         "TZ=UTC",
                                         "TILEWISE_NOW=1772625600",
                                         "SDL_VIDEODRIVER=dummy",
                                         "SDL_AUDIODRIVER=dummy",
                                         "XDG_STATE_HOME=" + state,
                                         TILEWISE_BINARY,
                                         "--headless",
                                         "--bot",
                                         "--seconds",
                                         "100000",
                                         "--seed",
                                         std::to_string(round),
                                         "--data-dir",
                                         data.string(),
                                         "--state-file",
                                         (home / "state.json").string(),
                                         "--bot-log",
                                         botLog.string()};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const fs::path stateFile = home / "state.json";
        fs::remove(stateFile);
        fs::remove(botLog);
        int status = 0;
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, "/usr/bin/env", &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The moment counts from the first rest the game reports, so a slow build (the sanitizers')
        // is killed in play as well, not while it loads.
        for (int wait = 0; wait < 6000 && !fs::exists(stateFile) && waitpid(pid, &status, WNOHANG) == 0; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 2000)(moments)));
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ++killed;
        } else {
            ADD_FAILURE() << "the game stopped before the kill, status " << status;
        }

        const Result list = RunGame("prefs list --data-dir '" + data.string() + "'", home);
        ASSERT_EQ(list.code, 0) << "the store opens after the kill: " << list.output;
        const std::string high = Secure("HighScore", home, data);
        const long now = high.empty() ? 0 : std::atol(high.c_str());
        EXPECT_GE(now, best) << "the best score never falls";
        best = std::max(best, now);
        const bool done = Secure("TutorialDone", home, data) == "1";
        EXPECT_TRUE(done || !tutorialDone) << "the tutorial's flag never goes back";
        tutorialDone = tutorialDone || done;

        const bool present = Secure("SaveGame", home, data).starts_with("{");
        saved += present ? 1 : 0;
        // The next start takes the saved game as it is (no refusal) onto a board at rest, and its
        // state file shows the board it resumed.
        fs::remove(resumedFile);
        const Result resumed = RunGame("--headless --check-invariants --seconds 6 --seed 1 --data-dir '" +
                                           data.string() + "' --state-file '" + resumedFile.string() + "'",
                                       home);
        EXPECT_EQ(resumed.code, 0) << resumed.output;
        EXPECT_EQ(resumed.output.find("saved game refused"), std::string::npos) << resumed.output;
        EXPECT_EQ(resumed.output.find("invariant broken"), std::string::npos) << resumed.output;
        const nlohmann::json shown = nlohmann::json::parse(ReadAll(resumedFile), nullptr, false);
        ASSERT_FALSE(shown.is_discarded()) << "the resumed run wrote its board";
        const std::string log = ReadAll(botLog);
        rests += log.starts_with("rest ") || log.find("\nrest ") != std::string::npos ? 1 : 0;
        const nlohmann::json got = present ? Board(shown) : nlohmann::json(nullptr);
        const Logged logged(before, log);
        EXPECT_TRUE(logged.Allows(got))
            << "the saved game is none or the board of the last rest in play the bot saw, or of the one "
               "before it; it is "
            << (got.is_null() ? std::string("none") : got.dump()) << ", " << logged.Behind(got)
            << " values back (-1: none of them); the bot's log ends\n"
            << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        // What the check's run left is where the next run starts.
        before = Secure("SaveGame", home, data).starts_with("{") ? Board(shown) : nlohmann::json(nullptr);
    }
    EXPECT_EQ(killed, kills);
    EXPECT_GT(saved, 0) << "kills in play left a saved game to resume";
    EXPECT_GT(rests, 0) << "the bot logged rests in play";
    EXPECT_GT(best, 0) << "the bot scored between the kills";
    EXPECT_TRUE(tutorialDone);
    std::error_code ec;
    fs::remove_all(home, ec);
}

} // namespace
