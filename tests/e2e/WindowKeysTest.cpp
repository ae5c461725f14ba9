// The windowed game on a virtual X display (skipped where Xvfb or xdotool is missing): it opens no
// X input method, so Xlib never reads a Compose table, and its keyboard controls still act.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

/// A command run through the shell in the background, its output into a file; stopped (and
/// waited for) when the test ends, however it ends, unless it ended before.
class Child {
public:
    Child(const std::string& command, const fs::path& output) {
        m_Pid = fork();
        if (m_Pid == 0) {
            const std::string line = "exec " + command + " > '" + output.string() + "' 2>&1";
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Child() { Stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Running() {
        int status = 0;
        if (m_Pid > 0 && waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
            m_Pid = -1;
        }
        return m_Pid > 0;
    }
    void Stop() {
        if (Running()) {
            kill(m_Pid, SIGTERM);
            int status = 0;
            waitpid(m_Pid, &status, 0);
            m_Pid = -1;
        }
    }

private:
    pid_t m_Pid = -1;
};

std::string Text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

class Folder {
public:
    Folder() {
        std::random_device rd;
        m_Dir = fs::temp_directory_path() / ("tilewise-keys-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_Dir);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }
    const fs::path& Dir() const { return m_Dir; }

private:
    fs::path m_Dir;
};

TEST(WindowKeys, TheWindowReadsNoComposeTableAndItsKeysStillAct) {
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!Have(tool)) {
            GTEST_SKIP() << tool << " is not installed";
        }
    }
    Folder home;
    const fs::path& dir = home.Dir();
    // Xvfb picks a free display itself and writes its number once it takes connections: no
    // guessed number can be taken by another server meanwhile, and no client comes too early. The
    // calendar the suite may be run under is not the server's.
    const fs::path number = dir / "display";
    Child xvfb("env -u LD_PRELOAD -u FAKETIME Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>'" +
                   number.string() + "'",
               dir / "xvfb.txt");
    std::string display;
    for (int i = 0; i < 1200 && xvfb.Running(); ++i) {
        const std::string written = Text(number);
        if (!written.empty() && written.back() == '\n') {
            display = written.substr(0, written.size() - 1);
            break;
        }
        Pause();
    }
    ASSERT_FALSE(display.empty()) << "Xvfb gave no display: " << Text(dir / "xvfb.txt");
    const std::string name = ":" + display;

    // The Compose table Xlib would read is a pipe: a reader opening it is seen by the writing end
    // opening without blocking (and, given nothing, the reader reads an empty table and goes on).
    const fs::path compose = dir / "Compose";
    ASSERT_EQ(mkfifo(compose.c_str(), 0600), 0);
    const std::string game = std::string("'") + TILEWISE_BINARY + "'";
    const std::string data = (dir / "data").string();
    ASSERT_EQ(
        std::system((game + " prefs --data-dir '" + data + "' set --secure --int TutorialDone 1 > /dev/null").c_str()),
        0);
    const std::string env = "env -u LD_PRELOAD -u FAKETIME -u SDL_VIDEODRIVER TZ=UTC TILEWISE_NOW=1772625600 "
                            "TILEWISE_NO_USER_TIMERS=1 SDL_AUDIODRIVER=dummy DISPLAY=" +
                            name + " HOME='" + dir.string() + "' XDG_STATE_HOME='" + (dir / "state").string() +
                            "' XDG_CACHE_HOME='" + (dir / "cache").string() + "' XCOMPOSEFILE='" + compose.string() +
                            "' ";
    // Bounded: a focus wait that never ends must not hang the suite.
    const std::string xdotool = env + "timeout 10 xdotool ";
    // Seed 8 opens on the board without an advertisement in front of it.
    const fs::path log = dir / "game.txt";
    Child player(env + game + " --seed 8 --seconds 60 --data-dir '" + data + "'", log);

    bool composeRead = false;
    bool focused = false;
    int pressed = 0;
    for (int i = 0; i < 1200 && player.Running(); ++i) {
        if (int fd = open(compose.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) {
            composeRead = true;
            close(fd);
        }
        if (!focused) {
            focused =
                std::system((xdotool + "search --name '^Tilewise$' windowfocus --sync > /dev/null 2>&1").c_str()) == 0;
        }
        // R switches reduced motion: on, then off again. It is pressed until the game says so
        // (the board may still be loading the first times).
        const std::string said = Text(log);
        const bool on = said.find("reduced motion on") != std::string::npos;
        const bool off = said.find("reduced motion off") != std::string::npos;
        if (on && off) {
            break;
        }
        if (focused && i % 6 == 0 && pressed < 60 && std::system((xdotool + "key r > /dev/null 2>&1").c_str()) == 0) {
            ++pressed;
        }
        Pause();
    }
    player.Stop();
    const std::string said = Text(log);
    EXPECT_FALSE(composeRead) << "the game opened an X input method, which read the Compose table";
    EXPECT_NE(said.find("reduced motion on"), std::string::npos) << said;
    EXPECT_NE(said.find("reduced motion off"), std::string::npos) << said;
}

} // namespace
