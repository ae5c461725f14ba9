// The log as a person reads it: levels and where each goes, a time on every line of the file, a
// repeating failure as one line and a count, and a file that rotates at its size bound.
#include "engine/core/Log.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int CountOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

// A log file in a fresh folder, the clock at Wednesday 2026-03-04 12:00:00 UTC and moved by hand.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        m_Dir = fs::temp_directory_path() / ("tilewise-log-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_Dir);
        const char* tz = std::getenv("TZ");
        m_SavedTz = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC", 1);
        tzset();
        m_Now = std::chrono::system_clock::from_time_t(1772625600);
        engine::Log::SetClock([this] { return m_Now; });
        engine::Log::SetQuiet(true);
    }
    void TearDown() override {
        engine::Log::CloseFile();
        engine::Log::SetClock(nullptr);
        engine::Log::SetQuiet(false);
        if (m_SavedTz) {
            setenv("TZ", m_SavedTz->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        std::error_code ec;
        fs::remove_all(m_Dir, ec);
    }
    fs::path File() const { return m_Dir / "state" / "tilewise.log"; }
    void Advance(std::chrono::milliseconds by) { m_Now += by; }

private:
    fs::path m_Dir;
    std::optional<std::string> m_SavedTz;
    std::chrono::system_clock::time_point m_Now;
};

} // namespace

TEST_F(LogFile, EveryLevelReachesTheFileWithItsTimeAndStderrShowsFromOrdinaryUp) {
    ASSERT_TRUE(engine::Log::OpenFile(File().string()));
    engine::Log::SetQuiet(false);
    ::testing::internal::CaptureStderr();
    engine::Log::Debug("banner requested");
    Advance(1500ms);
    engine::Log::Info("tilewise starting");
    engine::Log::Warning("audio: no sound device");
    engine::Log::Error("prefs: could not write 'HighScore'");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "tilewise starting\nwarning: audio: no sound device\nerror: prefs: could not write 'HighScore'\n");
    EXPECT_EQ(ReadAll(File()), "2026-03-04 12:00:00.000 debug: banner requested\n"
                               "2026-03-04 12:00:01.500 tilewise starting\n"
                               "2026-03-04 12:00:01.500 warning: audio: no sound device\n"
                               "2026-03-04 12:00:01.500 error: prefs: could not write 'HighScore'\n");

    // Quiet keeps stderr empty and the file as it was.
    ::testing::internal::CaptureStderr();
    engine::Log::SetQuiet(true);
    engine::Log::Error("not on stderr");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(ReadAll(File()).find("error: not on stderr"), std::string::npos);
}

TEST_F(LogFile, ARepeatingFailureIsOneLineAndACount) {
    ASSERT_TRUE(engine::Log::OpenFile(File().string()));
    engine::Log::Capture capture;
    // A full disk: one refused write per key, 32 in 20 s, with ordinary lines between them.
    for (int i = 0; i < 32; ++i) {
        const std::string key = {'K', char('A' + i / 8), char('a' + i % 8)};
        engine::Log::Error("prefs: could not write '" + key + "': database or disk is full");
        engine::Log::Info("Send Notification content : We miss you!");
        Advance(625ms);
    }
    engine::Log::Warning("audio: all 256 channels busy, dropping sounds");
    engine::Log::Warning("audio: all 256 channels busy, dropping sounds");
    engine::Log::Warning("audio: all 256 channels busy, dropping sounds");
    // Another failure is not taken for one of these.
    engine::Log::Error("prefs: saving failed: database or disk is full");
    // Numbers are details too, and an apostrophe in a word is no quote.
    engine::Log::Error("tutorial: no prepared row 3");
    engine::Log::Error("tutorial: no prepared row 14");
    engine::Log::Error("audio: can't convert clip 'tap': no converter");
    engine::Log::Error("audio: can't convert clip 'clear': no converter");
    engine::Log::Flush();

    const std::string file = ReadAll(File());
    EXPECT_EQ(CountOf(file, "database or disk is full"), 3) << file;
    EXPECT_EQ(CountOf(file, "error: prefs: could not write 'KAa': database or disk is full\n"), 1) << file;
    EXPECT_EQ(CountOf(file, "error: prefs: could not write 'KDh': database or disk is full (31 similar lines)\n"), 1)
        << file;
    EXPECT_EQ(CountOf(file, "error: prefs: saving failed"), 1) << file;
    EXPECT_EQ(CountOf(file, "row 3\n"), 1) << file;
    EXPECT_EQ(CountOf(file, "error: tutorial: no prepared row 14 (1 similar line)\n"), 1) << file;
    EXPECT_EQ(CountOf(file, "error: audio: can't convert clip 'clear': no converter (1 similar line)\n"), 1) << file;
    EXPECT_EQ(CountOf(file, "We miss you!"), 32) << "ordinary lines are never held back";
    EXPECT_EQ(CountOf(file, "warning: audio: all 256 channels busy, dropping sounds\n"), 1) << file;
    EXPECT_EQ(CountOf(file, "warning: audio: all 256 channels busy, dropping sounds (repeated 2 times)\n"), 1) << file;
    // Tests still see every line as it was logged.
    EXPECT_EQ(capture.Count("database or disk is full"), 33);

    // After the window a failure is written again, and the count held back comes with the next line.
    engine::Log::Error("prefs: could not write 'A': database or disk is full");
    engine::Log::Error("prefs: could not write 'A': database or disk is full");
    Advance(engine::Log::RepeatWindow);
    engine::Log::Info("tilewise stopped");
    engine::Log::Error("prefs: could not write 'B': database or disk is full");
    const std::string later = ReadAll(File()).substr(file.size());
    EXPECT_EQ(later, "2026-03-04 12:00:20.000 error: prefs: could not write 'A': database or disk is full\n"
                     "2026-03-04 12:01:20.000 error: prefs: could not write 'A': database or disk is full "
                     "(repeated once)\n"
                     "2026-03-04 12:01:20.000 tilewise stopped\n"
                     "2026-03-04 12:01:20.000 error: prefs: could not write 'B': database or disk is full\n");
}

TEST_F(LogFile, TheFileRotatesAtItsBoundAndKeepsAFewOldOnes) {
    const engine::Log::FileOptions small{200, 2};
    fs::create_directories(File().parent_path());
    std::ofstream(File()) << std::string(300, 'a') << '\n';
    std::ofstream(File().string() + ".1") << "b\n";
    std::ofstream(File().string() + ".2") << "oldest\n";

    // Over its bound when opened: it moves aside before this run writes.
    ASSERT_TRUE(engine::Log::OpenFile(File().string(), small));
    engine::Log::Info("run two");
    EXPECT_EQ(ReadAll(File()), "2026-03-04 12:00:00.000 run two\n");
    EXPECT_EQ(ReadAll(File().string() + ".1"), std::string(300, 'a') + "\n");
    EXPECT_EQ(ReadAll(File().string() + ".2"), "b\n");
    EXPECT_FALSE(fs::exists(File().string() + ".3"));

    // Under its bound it is appended to; a run that writes past the bound rotates as it goes.
    engine::Log::CloseFile();
    ASSERT_TRUE(engine::Log::OpenFile(File().string(), small));
    for (int i = 0; i < 20; ++i) {
        engine::Log::Info("line " + std::to_string(i));
    }
    for (const fs::path& p : {File(), fs::path(File().string() + ".1"), fs::path(File().string() + ".2")}) {
        EXPECT_LT(fs::file_size(p), 200u + 40u) << p;
    }
    const std::string newest = ReadAll(File().string() + ".1") + ReadAll(File());
    EXPECT_NE(newest.find("line 18\n2026-03-04 12:00:00.000 line 19\n"), std::string::npos) << newest;
    EXPECT_FALSE(fs::exists(File().string() + ".3"));
}
