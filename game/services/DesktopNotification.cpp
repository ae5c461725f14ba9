// The desktop notifier: schedule in the store, due reminders through notify-send (run without a
// shell, arguments passed as they are).
#include "game/services/DesktopNotification.h"

#include <algorithm>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/store/KeyValueStore.h"
#include "game/persistence/JsonRead.h"

extern char** environ;

namespace ToolsExtend {
namespace {

int64_t NowMs() {
    return (engine::Application::UtcNowTicks() - engine::Application::UnixEpochTicks) / 10000;
}

/// notify-send from the PATH; false when it is missing or failed.
bool NotifySend(const ScheduledReminder& r) {
    std::string title = r.title.substr(0, 200);
    std::string body = r.content.substr(0, 1000);
    std::string app = "--app-name=Tilewise";
    char* argv[] = {
        const_cast<char*>("notify-send"), app.data(), const_cast<char*>("--"), title.data(), body.data(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
    int rc = posix_spawnp(&pid, "notify-send", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return false;
    }
    // Reaped off the main loop: without a notification daemon notify-send can wait a long time.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

std::function<bool(const ScheduledReminder&)>& Poster() {
    static std::function<bool(const ScheduledReminder&)> poster;
    return poster;
}

} // namespace

void DesktopNotification::SetPoster(std::function<bool(const ScheduledReminder&)> poster) {
    Poster() = std::move(poster);
}

std::vector<ScheduledReminder> DesktopNotification::Scheduled() {
    std::vector<ScheduledReminder> list;
    nlohmann::json doc = KeloPuzzle::JsonRead::TryParse<nlohmann::json>(engine::PlayerPrefs::GetString(STORE_KEY, "[]"))
                             .value_or(nlohmann::json::value_t::discarded);
    if (!doc.is_array()) {
        return list;
    }
    for (const auto& e : doc) {
        if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer() || !e.contains("fireTime") ||
            !e["fireTime"].is_number_integer() || !e.contains("title") || !e["title"].is_string() ||
            !e.contains("content") || !e["content"].is_string()) {
            continue;
        }
        int64_t id = e["id"].get<int64_t>();
        if (id < 0 || id > 2147483647) {
            continue;
        }
        list.push_back(
            {int(id), e["title"].get<std::string>(), e["content"].get<std::string>(), e["fireTime"].get<int64_t>()});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const ScheduledReminder& a, const ScheduledReminder& b) { return a.fireTime < b.fireTime; });
    return list;
}

void DesktopNotification::Store(const std::vector<ScheduledReminder>& list) {
    nlohmann::json doc = nlohmann::json::array();
    for (const auto& r : list) {
        doc.push_back({{"id", r.id}, {"title", r.title}, {"content", r.content}, {"fireTime", r.fireTime}});
    }
    engine::PlayerPrefs::SetString(STORE_KEY, doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void DesktopNotification::Init() {
    m_Foreground = true;
}

void DesktopNotification::SendNotification(int id, const std::string& title, const std::string& content,
                                           const std::string&, const std::string&, int64_t delay, bool, bool) {
    std::vector<ScheduledReminder> list = Scheduled();
    // A new reminder with the id of a pending one replaces it, as on the phone.
    list.erase(std::remove_if(list.begin(), list.end(), [id](const ScheduledReminder& r) { return r.id == id; }),
               list.end());
    list.push_back({id, title, content, NowMs() + delay});
    Store(list);
}

void DesktopNotification::CancelNotification(int id) {
    std::vector<ScheduledReminder> list = Scheduled();
    list.erase(std::remove_if(list.begin(), list.end(), [id](const ScheduledReminder& r) { return r.id == id; }),
               list.end());
    Store(list);
}

void DesktopNotification::CancelAllNotification() {
    Store({});
}

void DesktopNotification::OnApplicationPause(bool paused) {
    m_Foreground = !paused;
}

int DesktopNotification::ShowDue() {
    std::vector<ScheduledReminder> list = Scheduled();
    const int64_t now = NowMs();
    auto due =
        std::stable_partition(list.begin(), list.end(), [now](const ScheduledReminder& r) { return r.fireTime > now; });
    int count = int(list.end() - due);
    for (auto it = due; it != list.end(); ++it) {
        bool shown = Poster() ? Poster()(*it) : NotifySend(*it);
        if (!shown) {
            engine::Log::Info("notifications: no desktop notification service; reminder " + std::to_string(it->id) +
                              " skipped");
        }
    }
    list.erase(due, list.end());
    if (count > 0) {
        Store(list);
    }
    return count;
}

} // namespace ToolsExtend
