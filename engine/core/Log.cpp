// Log sink: stderr, an optional file, and the innermost live capture.
#include "engine/core/Log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace engine::Log {
namespace {

std::mutex g_Mutex;
std::ofstream g_File;
bool g_Quiet = false;
Capture* g_Capture = nullptr;

void Write(std::string_view prefix, std::string_view message) {
    std::lock_guard lock(g_Mutex);
    if (!g_Quiet) {
        std::fprintf(stderr, "%.*s%.*s\n", int(prefix.size()), prefix.data(), int(message.size()), message.data());
    }
    if (g_File.is_open()) {
        g_File << prefix << message << '\n';
        g_File.flush();
    }
    if (g_Capture) {
        std::string line(prefix);
        line += message;
        g_Capture->Append(line);
    }
}

} // namespace

void Info(std::string_view message) {
    Write("", message);
}
void Error(std::string_view message) {
    Write("error: ", message);
}

bool OpenFile(const std::string& path) {
    std::lock_guard lock(g_Mutex);
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) {
        std::filesystem::create_directories(p.parent_path(), ec);
    }
    g_File.close();
    g_File.open(path, std::ios::app);
    return g_File.is_open();
}

void CloseFile() {
    std::lock_guard lock(g_Mutex);
    g_File.close();
}

void SetQuiet(bool quiet) {
    g_Quiet = quiet;
}

Capture::Capture() {
    std::lock_guard lock(g_Mutex);
    m_Previous = g_Capture;
    g_Capture = this;
}

Capture::~Capture() {
    std::lock_guard lock(g_Mutex);
    g_Capture = m_Previous;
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
