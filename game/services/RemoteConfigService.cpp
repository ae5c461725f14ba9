// Remote settings over HTTP: the worker fetches and checks the document, the main loop learns the
// outcome through the hand-off queue.
#include "game/services/RemoteConfigService.h"

#include <atomic>
#include <charconv>
#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/persistence/JsonRead.h"
#include "game/services/HttpClient.h"
#include "game/services/MainLoopQueue.h"

namespace KeloPuzzle {

// Downloads a settings document on a worker thread and keeps its values in two stages, so a
// finished download changes no setting until it is activated. The service and its worker share
// only the state below, held by shared pointer; queued completions hold it too, so it can outlive
// the service. The worker accepts only keys found in the defaults, so SetDefaults has to run
// before an answer is parsed. ActivateFetched then merges the accepted texts into the active ones,
// and the typed reads parse those or fall back to the defaults.
struct RemoteConfigService::Shared {
    // Guards the three maps, HasFetched and Info; the atomics below are read and written without
    // it.
    mutable std::mutex Mutex;
    std::map<std::string, ConfigDefault> Defaults;
    std::map<std::string, std::string> Active;
    std::map<std::string, std::string> Fetched;
    // Kept apart from Fetched being empty: a usable document with no accepted entry still counts
    // as fetched.
    bool HasFetched = false;
    ConfigInfo Info;
    // Claimed by FetchAsync and released before the completion is queued, so onDone can start the
    // next fetch without being refused.
    std::atomic<bool> Running{false};
    /// From the start of a request until its answer has been handed to the main loop's queue.
    std::atomic<bool> InFlight{false};
    /// Cleared when the service goes: a late completion is dropped.
    std::atomic<bool> Alive{true};
    /// Set when the service goes: a request in flight gives up.
    std::atomic<bool> Cancel{false};
};

namespace {

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Accepts a text only if the whole of it is one decimal number in the int64 range: "-12" gives
// -12, while "12a", " 5", "+5", "" and an overflowing number give nothing.
std::optional<int64_t> ParseLong(const std::string& text) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || text.empty()) {
        return std::nullopt;
    }
    return v;
}

} // namespace

RemoteConfigService::RemoteConfigService(std::string url, double timeoutSeconds)
    : m_Url(std::move(url)), m_Timeout(timeoutSeconds), m_Shared(std::make_shared<Shared>()) {}

RemoteConfigService::~RemoteConfigService() {
    // Alive goes first, so a completion still in the queue is dropped. Cancel has to be set before
    // the join, or the join would sit out the request. The join itself is required, because
    // destroying a joinable std::thread ends the program.
    m_Shared->Alive = false;
    m_Shared->Cancel = true;
    if (m_Worker.joinable()) {
        m_Worker.join();
    }
}

void RemoteConfigService::SetDefaults(std::map<std::string, ConfigDefault> defaults) {
    std::lock_guard guard(m_Shared->Mutex);
    m_Shared->Defaults = std::move(defaults);
}

std::string RemoteConfigService::ParseDocument(const std::string& body,
                                               const std::map<std::string, ConfigDefault>& defaults,
                                               std::map<std::string, std::string>& values,
                                               const std::function<void(const std::string&)>& log) {
    std::string why;
    const auto parsed = JsonRead::TryParse<nlohmann::json>(body, &why);
    if (!parsed) {
        return "the answer is not JSON (" + why + ")";
    }
    const nlohmann::json& doc = *parsed;
    // The key must be known to exist before the lookup: operator[] on a const JSON object does not
    // insert a missing key and must not be called for one.
    if (!doc.is_object() || !doc.contains("entries") || !doc["entries"].is_object()) {
        return "the answer has no \"entries\" object";
    }
    for (const auto& [key, value] : doc["entries"].items()) {
        auto known = defaults.find(key);
        if (known == defaults.end()) {
            continue; // a key this version does not know
        }
        if (!value.is_string()) {
            log("remote settings: " + key + " is not a string; keeping the previous value");
            continue;
        }
        const std::string text = value.get<std::string>();
        bool fits = true;
        // The type held by the default picks the check. For a bool, "true" fits and "True" or "1"
        // does not; for an integer, "7" fits and "7.5" does not; a string may have up to 4096
        // bytes.
        if (std::holds_alternative<bool>(known->second)) {
            fits = text == "true" || text == "false";
        } else if (std::holds_alternative<int64_t>(known->second)) {
            fits = ParseLong(text).has_value();
        } else {
            fits = text.size() <= 4096;
        }
        if (!fits) {
            log("remote settings: " + key + " has a value of the wrong shape; keeping the previous value");
            continue;
        }
        // Stored as text even for numbers and booleans; the typed getters parse it again when
        // read.
        values[key] = text;
    }
    return {};
}

void RemoteConfigService::FetchAsync(int64_t /*cacheExpirationSeconds*/, std::function<void(FetchTaskState)> onDone) {
    // The exchange tests and claims in one step, so of two simultaneous callers just one goes on.
    if (m_Shared->Running.exchange(true)) {
        MainLoopQueue::Post([onDone] { onDone(FetchTaskState::Canceled); });
        return;
    }
    // The previous worker may still be in its last steps after clearing Running. Joining it here
    // lets its final InFlight = false land before this fetch sets the flag to true, and a
    // std::thread must not be assigned over while joinable.
    if (m_Worker.joinable()) {
        m_Worker.join();
    }
    if (m_Url.empty()) {
        // No server is a setting, not a fault: the fetch fails at once and the game goes on with
        // what it has, as after any failed fetch.
        {
            std::lock_guard guard(m_Shared->Mutex);
            m_Shared->Info.LastFetchStatus = FetchStatus::Failure;
            m_Shared->Info.LastFetchFailureReason = FetchFailureReason::Error;
        }
        // No worker will release the claim on this path; left set, it would cancel every later
        // fetch.
        m_Shared->Running = false;
        engine::Log::Info("remote settings: no address is set; keeping the cached and built-in settings");
        MainLoopQueue::Post([shared = m_Shared, onDone = std::move(onDone)] {
            if (shared->Alive) {
                onDone(FetchTaskState::Faulted);
            }
        });
        return;
    }
    {
        std::lock_guard guard(m_Shared->Mutex);
        m_Shared->Info.LastFetchStatus = FetchStatus::Pending;
    }
    m_Shared->InFlight = true;
    // The worker captures copies and the shared state, never the service itself.
    m_Worker = std::thread([shared = m_Shared, url = m_Url, timeout = m_Timeout, onDone = std::move(onDone)] {
        // The service going away cancels the request (quitting does not wait for the network).
        HttpResponse r = HttpRequest(url, nullptr, timeout, 1 << 20, &shared->Cancel);
        // Copied after the answer has arrived, so parsing runs without the lock and uses the
        // defaults set by then.
        std::map<std::string, ConfigDefault> defaults;
        {
            std::lock_guard guard(shared->Mutex);
            defaults = shared->Defaults;
        }
        FetchTaskState state = FetchTaskState::Faulted;
        ConfigInfo info;
        {
            std::lock_guard guard(shared->Mutex);
            info = shared->Info;
        }
        // Starts from failure; only a usable document turns it into success. FetchTime keeps its
        // earlier value when the fetch fails.
        info.LastFetchStatus = FetchStatus::Failure;
        info.LastFetchFailureReason = FetchFailureReason::Error;
        std::map<std::string, std::string> values;
        if (r.Status == 429) {
            info.LastFetchFailureReason = FetchFailureReason::Throttled;
            // Retry-After in seconds; a date form or a missing value means a minute.
            int64_t wait = ParseLong(r.RetryAfter).value_or(60);
            // "120" gives 120000 ms from now, "-5" gives no wait, and "999999" is cut to 86400 s,
            // one day.
            wait = std::clamp<int64_t>(wait, 0, 86400);
            info.ThrottledEndTime = NowMs() + wait * 1000;
        } else if (r.Is2xx()) {
            std::vector<std::string> lines;
            std::string problem =
                ParseDocument(r.Body, defaults, values, [&lines](const std::string& l) { lines.push_back(l); });
            for (const auto& l : lines) {
                engine::Log::Info(l);
            }
            if (problem.empty()) {
                state = FetchTaskState::Completed;
                info.LastFetchStatus = FetchStatus::Success;
                info.FetchTime = NowMs();
            } else {
                engine::Log::Info("remote settings: " + problem);
            }
        } else {
            engine::Log::Info(r.Status == 0 ? "remote settings: no answer (" + r.Error + ")"
                                            : "remote settings: the server answered " + std::to_string(r.Status));
        }
        {
            std::lock_guard guard(shared->Mutex);
            shared->Info = info;
            if (state == FetchTaskState::Completed) {
                // Replaces an earlier fetch that was never activated; the two are not merged.
                shared->Fetched = std::move(values);
                shared->HasFetched = true;
            }
        }
        shared->Running = false;
        // Checked here and again when the queue runs the completion, since the service can go away
        // between the two.
        if (shared->Alive) {
            MainLoopQueue::Post([shared, onDone, state] {
                if (shared->Alive) {
                    onDone(state);
                }
            });
        }
        // Only now: the answer waits in the queue, which keeps the main loop stepping too.
        shared->InFlight = false;
    });
}

bool RemoteConfigService::InFlight() const {
    return m_Shared->InFlight;
}

ConfigInfo RemoteConfigService::Info() const {
    std::lock_guard guard(m_Shared->Mutex);
    return m_Shared->Info;
}

bool RemoteConfigService::ActivateFetched() {
    std::lock_guard guard(m_Shared->Mutex);
    if (!m_Shared->HasFetched) {
        return false;
    }
    // Keys the fetch did not mention keep their active value.
    for (auto& [k, v] : m_Shared->Fetched) {
        m_Shared->Active[k] = v;
    }
    m_Shared->Fetched.clear();
    m_Shared->HasFetched = false;
    return true;
}

// Looks in the active values first, then turns the default into the same text form a fetched value
// has: a default of 5 becomes "5", which GetLong parses back to 5. The result is a copy, because
// the maps may change once the lock is released.
std::string RemoteConfigService::GetString(const std::string& key) const {
    std::lock_guard guard(m_Shared->Mutex);
    if (auto it = m_Shared->Active.find(key); it != m_Shared->Active.end()) {
        return it->second;
    }
    auto d = m_Shared->Defaults.find(key);
    if (d == m_Shared->Defaults.end()) {
        return {};
    }
    if (const auto* s = std::get_if<std::string>(&d->second)) {
        return *s;
    }
    if (const auto* b = std::get_if<bool>(&d->second)) {
        return *b ? "true" : "false";
    }
    return std::to_string(std::get<int64_t>(d->second));
}

bool RemoteConfigService::GetBool(const std::string& key) const {
    return GetString(key) == "true";
}

// Takes no lock itself: GetString locks the mutex, which is not recursive. Text that is not a
// number, such as "true", reads as 0.
int64_t RemoteConfigService::GetLong(const std::string& key) const {
    return ParseLong(GetString(key)).value_or(0);
}

} // namespace KeloPuzzle
