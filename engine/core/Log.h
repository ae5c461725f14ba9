// Plain-text logging to stderr and, once opened, to a log file with a time on every line.
// Four levels: debug (developer detail, the file only), ordinary, warning and error.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine::Log {

enum class Level { Debug, Info, Warning, Error };

/// Developer detail (what a service was asked, what it answered): the log file only, not stderr.
void Debug(std::string_view message);
/// What happened, for the record: the game runs as it should.
void Info(std::string_view message);
/// Something is missing or refused and the game goes on without it (no sound device, no log file).
void Warning(std::string_view message);
/// Something that should have worked failed (a write, a damaged value, a missing data file).
void Error(std::string_view message);
void Write(Level level, std::string_view message);

/// How the log file is kept small: when it has reached MaxBytes (when it is opened, or while it is
/// written) it becomes <file>.1, <file>.1 becomes <file>.2 and so on; the oldest beyond Keep goes.
struct FileOptions {
    uint64_t MaxBytes = 1024 * 1024;
    int Keep = 3;
};

/// Also append every line to this file from now on (created with its folders). False when it can't.
bool OpenFile(const std::string& path, FileOptions options = {});
/// Writes what Flush writes, then closes the file.
void CloseFile();
/// Keep lines off stderr (tests that expect noise); file output and capture are unaffected.
void SetQuiet(bool quiet);

/// A failure that comes again and again (a full disk refuses every write) is one line and a count:
/// a warning or error is written at once, and the same one again (or one that differs only in
/// numbers and quoted names) within RepeatWindow of it is held back and counted. The count comes
/// as one line, the last one held back followed by "(repeated N times)", or "(N similar lines)"
/// when they differed, at the first line logged after the window, or at Flush.
constexpr std::chrono::seconds RepeatWindow{60};
/// Writes the counts of lines held back so far.
void Flush();

/// Where the times of the file's lines come from (the system clock when empty).
void SetClock(std::function<std::chrono::system_clock::time_point()> clock);

/// Every line logged while a capture is alive is also kept in it, as it was logged (repeats
/// included, no time), so tests read what was logged.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::string& Text() const { return m_Text; }
    bool Contains(std::string_view needle) const { return m_Text.find(needle) != std::string::npos; }
    int Count(std::string_view needle) const;
    void Append(std::string_view line);

private:
    std::string m_Text;
    Capture* m_Previous = nullptr;
};

/// Builds a message from streamable parts: Log::Info(Log::Str("score ", 12)).
template <class... Args> std::string Str(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

} // namespace engine::Log
