// The desktop notifier: the schedule in the store, user timers made and stopped by a worker that
// runs systemd-run and systemctl (argv arrays, never a shell: titles come from remote settings),
// due reminders through notify-send, and the catch-up at start.
#include "game/services/DesktopNotification.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/store/KeyValueStore.h"
#include "game/persistence/JsonRead.h"
#include "game/services/MainLoopQueue.h"
#include "game/services/ServicesTestAccess.h"

extern char** environ;

namespace ToolsExtend {
namespace {

int64_t NowMs() {
    return (engine::Application::UtcNowTicks() - engine::Application::UnixEpochTicks) / 10000;
}

/// The program's full path from the PATH, or empty.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return {};
}

/// Starts argv with its output to /dev/null; the child's pid, or -1.
pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

/// The real runner: waits for the program at most 10 s (a wedged service manager must not keep
/// the worker forever), then stops it.
int RunProgram(const std::vector<std::string>& args) {
    if (args.empty()) {
        return -1;
    }
    const pid_t pid = Spawn(args);
    if (pid < 0) {
        return -1;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

/// notify-send from the PATH; false when it is missing or failed to start.
bool NotifySend(const ScheduledReminder& r) {
    std::vector<std::string> args = {"notify-send", "--app-name=Tilewise", "--", r.title.substr(0, 200),
                                     r.content.substr(0, 1000)};
    const pid_t pid = Spawn(args);
    if (pid < 0) {
        return false;
    }
    // Reaped off the main loop: without a notification daemon notify-send can wait a long time.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

std::mutex s_HooksMutex;
std::function<bool(const ScheduledReminder&)> s_Poster;
DesktopNotification::Runner s_Runner;
bool s_RunnerReplaced = false;
std::optional<bool> s_UserTimers;
std::atomic<bool> s_SaidNoNotifySend{false};

DesktopNotification::Runner CurrentRunner() {
    std::lock_guard guard(s_HooksMutex);
    if (s_RunnerReplaced) {
        return s_Runner ? s_Runner : [](const std::vector<std::string>&) { return -1; };
    }
    return RunProgram;
}

/// Says once a process that reminders cannot be shown.
void SayNoNotifySend() {
    if (!s_SaidNoNotifySend.exchange(true)) {
        engine::Log::Info("notifications: notify-send is missing, so reminders cannot be shown on this desktop "
                          "(install libnotify-bin)");
    }
}

/// A per-user service manager answers on its private socket, and its tools are installed.
bool LookForUserTimers() {
    if (engine::Application::Platform() == engine::RuntimePlatform::Headless) {
        return false; // a run without a window is a tool's or a test's, not a player's
    }
    if (const char* off = std::getenv("TILEWISE_NO_USER_TIMERS"); off != nullptr && *off && std::string(off) != "0") {
        return false; // scripted windowed runs (benchmarks, play-throughs) leave the desktop alone
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
        return false;
    }
    struct stat st {};
    const std::string socket = std::string(runtime) + "/systemd/private";
    if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
        return false;
    }
    return !FindOnPath("systemd-run").empty() && !FindOnPath("systemctl").empty();
}

/// systemd's calendar form of a UTC moment, to the second.
std::string CalendarUtc(int64_t ms) {
    const int64_t seconds = ms / 1000 + (ms % 1000 > 0 ? 1 : 0);
    const int64_t days = seconds / 86400;
    const int64_t rest = seconds - days * 86400;
    int y = 0, m = 0, d = 0;
    engine::Application::CivilFromDays(days, y, m, d);
    char text[160];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02lld:%02lld:%02lld UTC", y, m, d, (long long)(rest / 3600),
                  (long long)(rest / 60 % 60), (long long)(rest % 60));
    return text;
}

} // namespace

// [SECTION] The command worker

/// Timer commands run in order on one worker thread, so the frame never waits for a process; a
/// timer that could not be made is handed back to the main loop, which leaves the reminder to the
/// next start. The worker shares the ownership of what it uses: one let go at quit may outlive
/// the notifier.
struct DesktopNotification::Commands : std::enable_shared_from_this<DesktopNotification::Commands> {
    struct Job {
        std::vector<std::string> argv;
        /// A timer being made: the reminder it is for (id -1 for a stop).
        int id = -1;
        int64_t fireTime = 0;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    bool running = false;
    bool stop = false;
    std::thread worker;

    void Push(Job job) {
        {
            std::lock_guard guard(mutex);
            jobs.push_back(std::move(job));
            if (!worker.joinable()) {
                worker = std::thread([self = shared_from_this()] { self->Loop(); });
            }
        }
        wake.notify_all();
    }

    void Loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !jobs.empty(); });
            if (jobs.empty()) {
                return; // stopped with nothing left
            }
            Job job = std::move(jobs.front());
            jobs.pop_front();
            running = true;
            lock.unlock();
            const int code = CurrentRunner()(job.argv);
            lock.lock();
            running = false;
            if (job.id >= 0 && code != 0) {
                const int id = job.id;
                const int64_t fireTime = job.fireTime;
                engine::Log::Info(engine::Log::Str("notifications: no user timer for reminder ", id, " (", job.argv[0],
                                                   " answered ", code, "); the game shows it instead"));
                KeloPuzzle::MainLoopQueue::Post([id, fireTime] { LeaveToNextStart(id, fireTime); });
            }
            if (jobs.empty()) {
                idle.notify_all();
            }
        }
    }

    void WaitIdle() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return jobs.empty() && !running; });
    }

    /// Lets queued commands finish for a short while (quitting must not wait on a service
    /// manager), then lets the worker go on its own.
    void Finish() {
        {
            std::unique_lock lock(mutex);
            stop = true;
            wake.notify_all();
            idle.wait_for(lock, std::chrono::milliseconds(100), [this] { return jobs.empty() && !running; });
        }
        if (worker.joinable()) {
            std::unique_lock lock(mutex);
            if (jobs.empty() && !running) {
                lock.unlock();
                worker.join();
            } else {
                jobs.clear(); // what is left is not run
                lock.unlock();
                worker.detach();
            }
        }
    }
};

// [SECTION] Hooks and the store

void DesktopNotificationTestAccess::SetPoster(std::function<bool(const ScheduledReminder&)> poster) {
    std::lock_guard guard(s_HooksMutex);
    s_Poster = std::move(poster);
}

void DesktopNotificationTestAccess::SetRunner(DesktopNotification::Runner runner) {
    std::lock_guard guard(s_HooksMutex);
    s_Runner = std::move(runner);
    s_RunnerReplaced = static_cast<bool>(s_Runner);
}

void DesktopNotificationTestAccess::SetUserTimers(std::optional<bool> available) {
    std::lock_guard guard(s_HooksMutex);
    s_UserTimers = available;
}

void DesktopNotificationTestAccess::Reset() {
    std::lock_guard guard(s_HooksMutex);
    s_Poster = nullptr;
    s_Runner = nullptr;
    s_RunnerReplaced = true;
    s_UserTimers = false;
    s_SaidNoNotifySend = false;
}

const char* DesktopNotification::DeliveryName(ReminderDelivery delivery) {
    return delivery == ReminderDelivery::Timer ? "timer" : "at next start";
}

std::string DesktopNotification::UnitName(int id) {
    return "tilewise-reminder-" + std::to_string(id);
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
        // Entries written before timers existed have no delivery: the game shows them.
        const bool timer = e.contains("delivery") && e["delivery"] == DeliveryName(ReminderDelivery::Timer);
        list.push_back({int(id), e["title"].get<std::string>(), e["content"].get<std::string>(),
                        e["fireTime"].get<int64_t>(), timer ? ReminderDelivery::Timer : ReminderDelivery::NextStart});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const ScheduledReminder& a, const ScheduledReminder& b) { return a.fireTime < b.fireTime; });
    return list;
}

void DesktopNotification::LeaveToNextStart(int id, int64_t fireTime) {
    std::vector<ScheduledReminder> list = Scheduled();
    bool changed = false;
    for (ScheduledReminder& r : list) {
        if (r.id == id && r.fireTime == fireTime && r.delivery == ReminderDelivery::Timer) {
            r.delivery = ReminderDelivery::NextStart;
            changed = true;
        }
    }
    if (changed) {
        Store(list);
    }
}

void DesktopNotification::Store(const std::vector<ScheduledReminder>& list) {
    nlohmann::json doc = nlohmann::json::array();
    for (const auto& r : list) {
        doc.push_back({{"id", r.id},
                       {"title", r.title},
                       {"content", r.content},
                       {"fireTime", r.fireTime},
                       {"delivery", DeliveryName(r.delivery)}});
    }
    engine::PlayerPrefs::SetString(STORE_KEY, doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// [SECTION] The notifier

DesktopNotification::DesktopNotification() : m_Commands(std::make_shared<Commands>()) {}

DesktopNotification::~DesktopNotification() {
    m_Commands->Finish();
}

void DesktopNotificationTestAccess::WaitForCommands(DesktopNotification& notifier) {
    notifier.m_Commands->WaitIdle();
}

void DesktopNotification::Init() {
    m_Foreground = true;
    m_NotifySend = FindOnPath("notify-send");
    {
        std::lock_guard guard(s_HooksMutex);
        m_Timers = s_UserTimers.has_value() ? *s_UserTimers : LookForUserTimers();
    }
    if (m_NotifySend.empty()) {
        SayNoNotifySend();
        m_Timers = false; // a timer would have nothing to show with
    }
    // Reminders that fell due while the game was closed: the game's own are shown now (once: they
    // leave the schedule), if recent; a timer's were shown by the timer.
    std::vector<ScheduledReminder> list = Scheduled();
    const int64_t now = NowMs();
    auto due =
        std::stable_partition(list.begin(), list.end(), [now](const ScheduledReminder& r) { return r.fireTime > now; });
    if (due == list.end()) {
        return;
    }
    std::function<bool(const ScheduledReminder&)> poster;
    {
        std::lock_guard guard(s_HooksMutex);
        poster = s_Poster;
    }
    // The due ones are in the order they fell due: the latest CATCH_UP_MAX recent ones are shown.
    int recent = 0;
    for (auto it = due; it != list.end(); ++it) {
        recent += it->delivery != ReminderDelivery::Timer && it->fireTime >= now - CATCH_UP_MS ? 1 : 0;
    }
    for (auto it = due; it != list.end(); ++it) {
        if (it->delivery == ReminderDelivery::Timer) {
            continue;
        }
        if (it->fireTime < now - CATCH_UP_MS) {
            engine::Log::Info(engine::Log::Str("notifications: reminder ", it->id,
                                               " fell due more than a day ago while the game was closed; dropped"));
            continue;
        }
        if (recent-- > CATCH_UP_MAX) {
            engine::Log::Info(engine::Log::Str("notifications: reminder ", it->id,
                                               " fell due while the game was closed, before later ones; dropped"));
            continue;
        }
        engine::Log::Info(
            engine::Log::Str("notifications: reminder ", it->id, " fell due while the game was closed; shown now"));
        if (!(poster ? poster(*it) : NotifySend(*it))) {
            SayNoNotifySend();
        }
    }
    list.erase(due, list.end());
    Store(list);
}

void DesktopNotification::StopTimers(const std::vector<ScheduledReminder>& list, int onlyId) {
    for (const ScheduledReminder& r : list) {
        if (r.delivery == ReminderDelivery::Timer && (onlyId < 0 || r.id == onlyId)) {
            m_Commands->Push({{"systemctl", "--user", "stop", UnitName(r.id) + ".timer"}});
        }
    }
}

void DesktopNotification::SendNotification(int id, const std::string& title, const std::string& content,
                                           const std::string&, const std::string&, int64_t delay, bool, bool) {
    std::vector<ScheduledReminder> list = Scheduled();
    // A new reminder with the id of a pending one replaces it, as on the phone.
    StopTimers(list, id);
    list.erase(std::remove_if(list.begin(), list.end(), [id](const ScheduledReminder& r) { return r.id == id; }),
               list.end());
    ScheduledReminder r{id, title, content, NowMs() + delay,
                        m_Timers ? ReminderDelivery::Timer : ReminderDelivery::NextStart};
    list.push_back(r);
    Store(list);
    if (r.delivery == ReminderDelivery::Timer) {
        m_Commands->Push({{"systemd-run", "--user", "--quiet", "--collect", "--on-calendar=" + CalendarUtc(r.fireTime),
                           "--timer-property=AccuracySec=1min", "--unit=" + UnitName(id), "--", m_NotifySend,
                           "--app-name=Tilewise", "--", title.substr(0, 200), content.substr(0, 1000)},
                          id,
                          r.fireTime});
    }
}

void DesktopNotification::CancelNotification(int id) {
    std::vector<ScheduledReminder> list = Scheduled();
    StopTimers(list, id);
    list.erase(std::remove_if(list.begin(), list.end(), [id](const ScheduledReminder& r) { return r.id == id; }),
               list.end());
    Store(list);
}

void DesktopNotification::CancelAllNotification() {
    StopTimers(Scheduled(), -1);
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
    const int count = int(list.end() - due);
    std::function<bool(const ScheduledReminder&)> poster;
    {
        std::lock_guard guard(s_HooksMutex);
        poster = s_Poster;
    }
    for (auto it = due; it != list.end(); ++it) {
        if (it->delivery == ReminderDelivery::Timer) {
            continue; // its timer shows it
        }
        if (!(poster ? poster(*it) : NotifySend(*it))) {
            SayNoNotifySend();
        }
    }
    list.erase(due, list.end());
    if (count > 0) {
        Store(list);
    }
    return count;
}

} // namespace ToolsExtend
