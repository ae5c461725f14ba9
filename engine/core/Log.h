// Plain-text logging to stderr and, once opened, to a log file. Two levels: ordinary and error.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace engine::Log {

void Info(std::string_view message);
void Error(std::string_view message);

/// Also append every line to this file from now on (created with its folders). False when it can't.
bool OpenFile(const std::string& path);
void CloseFile();
/// Keep lines off stderr (tests that expect noise); file output and capture are unaffected.
void SetQuiet(bool quiet);

/// Every line logged while a capture is alive is also kept in it (tests read what was logged).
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
