// Log sink: stderr, an optional rotated file with times, and the innermost live capture; repeated
// failures are held back and counted.
#include "engine/core/Log.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace engine::Log {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

constexpr size_t kMostHeld = 64;

// A warning or error held back since Start, and how many like it came since.
struct Held {
    Level LineLevel = Level::Error;
    std::string Kind;
    std::string First;
    std::string Last;
    Clock::time_point Start;
    int Count = 0;
    bool Same = true;
    bool Quiet = false; // stderr was kept quiet when the first came
};

struct State {
    std::mutex Mutex;
    std::ofstream File;
    fs::path Path;
    FileOptions Options;
    uint64_t Bytes = 0;
    bool Quiet = false;
    Capture* Innermost = nullptr;
    std::function<Clock::time_point()> Now;
    std::vector<Held> HeldBack;
    bool FlushAtExit = false;
};

// Never destroyed: objects torn down at exit may still log.
State& S() {
    static State* state = new State;
    return *state;
}

std::string_view Prefix(Level level) {
    switch (level) {
    case Level::Debug:
        return "debug: ";
    case Level::Info:
        return "";
    case Level::Warning:
        return "warning: ";
    case Level::Error:
        return "error: ";
    }
    return "";
}

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// What a line says with its details left out: numbers and quoted names ('key', "name") blanked,
// so the same failure for another key is recognised as the same failure.
std::string KindOf(Level level, std::string_view message) {
    std::string kind(1, char('0' + int(level)));
    char quote = 0;
    for (size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        const bool wordBefore = i > 0 && IsWordChar(message[i - 1]);
        const bool wordAfter = i + 1 < message.size() && IsWordChar(message[i + 1]);
        if (quote) {
            // An apostrophe inside a word ("can't") neither opens nor closes a quote.
            if (c == quote && (quote == '"' || !wordAfter)) {
                quote = 0;
                kind += c;
            }
            continue;
        }
        if (c == '"' || (c == '\'' && !wordBefore)) {
            quote = c;
            kind += c;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            if (kind.back() != '#') {
                kind += '#';
            }
        } else {
            kind += c;
        }
    }
    return kind;
}

std::string TimeText(Clock::time_point at) {
    const std::time_t seconds = Clock::to_time_t(at);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + n, sizeof text - n, ".%03d", int(millis < 0 ? millis + 1000 : millis));
    return text;
}

fs::path Numbered(const fs::path& path, int n) {
    // Appended piece by piece: g++ 12 at -O3 warns falsely on a literal + std::string.
    fs::path p = path;
    p += ".";
    p += std::to_string(n);
    return p;
}

// tilewise.log -> tilewise.log.1 -> ... -> tilewise.log.<keep>, the oldest dropped.
void Rotate(const fs::path& path, int keep) {
    std::error_code ec;
    if (keep <= 0) {
        fs::remove(path, ec);
        return;
    }
    fs::remove(Numbered(path, keep), ec);
    for (int i = keep - 1; i >= 1; --i) {
        fs::rename(Numbered(path, i), Numbered(path, i + 1), ec);
    }
    fs::rename(path, Numbered(path, 1), ec);
}

void OpenAppending(State& s) {
    std::error_code ec;
    s.File.close();
    s.File.clear();
    s.File.open(s.Path, std::ios::app);
    const auto size = fs::file_size(s.Path, ec);
    s.Bytes = ec ? 0 : uint64_t(size);
}

// Caller holds the mutex.
void Emit(State& s, Level level, std::string_view text, Clock::time_point at, bool quiet) {
    const std::string_view prefix = Prefix(level);
    if (!quiet && level >= Level::Info) {
        std::fprintf(stderr, "%.*s%.*s\n", int(prefix.size()), prefix.data(), int(text.size()), text.data());
    }
    if (s.File.is_open()) {
        std::string line = TimeText(at);
        line += ' ';
        line += prefix;
        line += text;
        line += '\n';
        s.File << line;
        s.File.flush();
        s.Bytes += line.size();
        if (s.Options.MaxBytes > 0 && s.Bytes >= s.Options.MaxBytes) {
            s.File.close();
            Rotate(s.Path, s.Options.Keep);
            OpenAppending(s);
        }
    }
}

void EmitCount(State& s, const Held& h, Clock::time_point at) {
    std::string text = h.Last;
    if (h.Same) {
        text += h.Count == 1 ? " (repeated once)" : " (repeated " + std::to_string(h.Count) + " times)";
    } else {
        text += " (" + std::to_string(h.Count) + (h.Count == 1 ? " similar line)" : " similar lines)");
    }
    Emit(s, h.LineLevel, text, at, h.Quiet);
}

// Writes and forgets what was held back longer than the window (everything when `all`).
void Release(State& s, Clock::time_point now, bool all) {
    for (size_t i = 0; i < s.HeldBack.size();) {
        Held& h = s.HeldBack[i];
        if (all || now - h.Start >= RepeatWindow) {
            if (h.Count > 0) {
                EmitCount(s, h, now);
            }
            s.HeldBack.erase(s.HeldBack.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

} // namespace

void Write(Level level, std::string_view message) {
    State& s = S();
    std::lock_guard lock(s.Mutex);
    if (s.Innermost) {
        std::string line(Prefix(level));
        line += message;
        s.Innermost->Append(line);
    }
    const Clock::time_point now = s.Now ? s.Now() : Clock::now();
    Release(s, now, false);
    if (level >= Level::Warning) {
        std::string kind = KindOf(level, message);
        for (Held& h : s.HeldBack) {
            if (h.Kind == kind) {
                ++h.Count;
                h.Same = h.Same && message == h.First;
                h.Last = std::string(message);
                return;
            }
        }
        // Bounded: past this many different failures in a window, new ones are simply written.
        if (s.HeldBack.size() < kMostHeld) {
            s.HeldBack.push_back(
                Held{level, std::move(kind), std::string(message), std::string(message), now, 0, true, s.Quiet});
        }
        if (!s.FlushAtExit) {
            // A count still held when the program ends is written then.
            s.FlushAtExit = std::atexit(Flush) == 0;
        }
    }
    Emit(s, level, message, now, s.Quiet);
}

void Debug(std::string_view message) {
    Write(Level::Debug, message);
}
void Info(std::string_view message) {
    Write(Level::Info, message);
}
void Warning(std::string_view message) {
    Write(Level::Warning, message);
}
void Error(std::string_view message) {
    Write(Level::Error, message);
}

bool OpenFile(const std::string& path, FileOptions options) {
    State& s = S();
    std::lock_guard lock(s.Mutex);
    std::error_code ec;
    s.File.close();
    s.Path = path;
    s.Options = options;
    if (s.Path.has_parent_path()) {
        fs::create_directories(s.Path.parent_path(), ec);
    }
    const auto size = fs::file_size(s.Path, ec);
    if (!ec && options.MaxBytes > 0 && uint64_t(size) >= options.MaxBytes) {
        Rotate(s.Path, options.Keep);
    }
    OpenAppending(s);
    return s.File.is_open();
}

void CloseFile() {
    State& s = S();
    std::lock_guard lock(s.Mutex);
    Release(s, s.Now ? s.Now() : Clock::now(), true);
    s.File.close();
}

void Flush() {
    State& s = S();
    std::lock_guard lock(s.Mutex);
    Release(s, s.Now ? s.Now() : Clock::now(), true);
}

void SetQuiet(bool quiet) {
    State& s = S();
    std::lock_guard lock(s.Mutex);
    s.Quiet = quiet;
}

void SetClock(std::function<Clock::time_point()> clock) {
    State& s = S();
    std::lock_guard lock(s.Mutex);
    s.Now = std::move(clock);
}

Capture::Capture() {
    State& s = S();
    std::lock_guard lock(s.Mutex);
    m_Previous = s.Innermost;
    s.Innermost = this;
}

Capture::~Capture() {
    State& s = S();
    std::lock_guard lock(s.Mutex);
    s.Innermost = m_Previous;
}

void Capture::Append(std::string_view line) {
    m_Text.append(line);
    m_Text.push_back('\n');
}

int Capture::Count(std::string_view needle) const {
    int n = 0;
    for (size_t pos = m_Text.find(needle); pos != std::string::npos; pos = m_Text.find(needle, pos + needle.size())) {
        ++n;
    }
    return n;
}

} // namespace engine::Log
