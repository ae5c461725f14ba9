// The windowed game on a virtual X display (skipped where Xvfb, xdotool or python3 is missing):
// a window destroyed under the running game (an X error) or the display going away ends it with
// the game saved and exit code 0, through bench/quit-time.sh, which also measures how long
// quitting takes.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

/// bench/quit-time.sh's output for `runs` runs of `how`.
std::string QuitRuns(const char* runs, const char* how, int& status) {
    const fs::path script = fs::path(TILEWISE_SOURCE_ASSETS).parent_path() / "bench" / "quit-time.sh";
    // The script's own waits are real ones: a faked calendar (the calendar runs of the suite) is
    // left out of it, as it means nothing to a quit. The game sees the tests' fixed calendar.
    std::string cmd = "env -u LD_PRELOAD -u FAKETIME TZ=UTC TILEWISE_NOW=1772625600 '" + script.string() + "' '";
    cmd += TILEWISE_BINARY;
    cmd += std::string("' ") + runs + " " + how + " 2>&1";
    std::string out;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    std::array<char, 4096> buf{};
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), pipe)) > 0;) {
        out.append(buf.data(), n);
    }
    status = pclose(pipe);
    return out;
}

TEST(WindowQuit, AWindowDestroyedOrADisplayLostUnderTheGameSavesAndExitsCleanly) {
    for (const char* tool : {"Xvfb", "xdotool", "python3"}) {
        if (!Have(tool)) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
    struct Case {
        const char* how;
        std::vector<const char*> runs;
    };
    for (const Case& c : {Case{"destroy", {"run 1: ", "run 2: "}}, Case{"lost", {"run 1: "}}}) {
        SCOPED_TRACE(c.how);
        int status = 0;
        const std::string out = QuitRuns(c.runs.size() == 2 ? "2" : "1", c.how, status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        // The X error, or the lost connection, led to the quit, which saved the game in play.
        for (const char* run : c.runs) {
            const size_t at = out.find(run);
            ASSERT_NE(at, std::string::npos) << out;
            const std::string line = out.substr(at, out.find('\n', at) - at);
            EXPECT_NE(line.find("(code 0)"), std::string::npos) << line;
            EXPECT_NE(line.find("saved game: yes"), std::string::npos) << line;
        }
    }
}

} // namespace
