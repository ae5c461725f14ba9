// The notice board: keys in the order posted, with the ones still pending.
#include "engine/platform/Notices.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace engine::Notices {
namespace {

struct Board {
    std::mutex Mutex;
    std::vector<std::string> Seen;    ///< every key posted in this run
    std::vector<std::string> Pending; ///< posted, not dismissed, oldest first
};

Board& TheBoard() {
    static Board board;
    return board;
}

bool Contains(const std::vector<std::string>& list, std::string_view key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

} // namespace

bool Post(std::string_view key) {
    Board& b = TheBoard();
    std::lock_guard lock(b.Mutex);
    if (key.empty() || Contains(b.Seen, key)) {
        return false;
    }
    b.Seen.emplace_back(key);
    b.Pending.emplace_back(key);
    return true;
}

std::optional<std::string> Pending() {
    Board& b = TheBoard();
    std::lock_guard lock(b.Mutex);
    if (b.Pending.empty()) {
        return std::nullopt;
    }
    return b.Pending.front();
}

void Dismiss(std::string_view key) {
    Board& b = TheBoard();
    std::lock_guard lock(b.Mutex);
    std::erase(b.Pending, key);
}

bool WasPosted(std::string_view key) {
    Board& b = TheBoard();
    std::lock_guard lock(b.Mutex);
    return Contains(b.Seen, key);
}

void Reset() {
    Board& b = TheBoard();
    std::lock_guard lock(b.Mutex);
    b.Seen.clear();
    b.Pending.clear();
}

} // namespace engine::Notices
