// Recording into the store's event log and the batch uploader.
#include "game/services/AnalyticsService.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/store/KeyValueStore.h"
#include "game/persistence/JsonRead.h"
#include "game/services/HttpClient.h"

namespace KeloPuzzle {
namespace {

// Appends analytics events to the persistent log and sends them to a collector in JSON batches
// from a worker thread. Record can be called without a running uploader, as events simply wait in
// the store. Start launches the worker, which uploads on a timer or on request and backs off after
// failures; Stop joins it and may make a final upload itself. The mutex guards the stop, request
// and back-off flags shared between the worker and its callers.
std::atomic<bool> s_Enabled{true};
std::atomic<int> s_MaxEvents{AnalyticsService::kDefaultMaxEvents};
std::atomic<AnalyticsService*> s_Running{nullptr};

int64_t NowMs() {
    // One millisecond is 10000 ticks, so 25000 ticks past the epoch give 2.
    return (engine::Application::UtcNowTicks() - engine::Application::UnixEpochTicks) / 10000;
}

} // namespace

void AnalyticsService::SetEnabled(bool enabled) {
    s_Enabled = enabled;
}
bool AnalyticsService::Enabled() {
    return s_Enabled;
}
void AnalyticsService::SetMaxEvents(int maxEvents) {
    // At least one event is kept, even for a zero or negative limit.
    s_MaxEvents = std::max(1, maxEvents);
}
int AnalyticsService::MaxEvents() {
    return s_MaxEvents;
}
AnalyticsService* AnalyticsService::Running() {
    return s_Running;
}

void AnalyticsService::Record(const std::string& name, const nlohmann::json& params) {
    if (!s_Enabled) {
        return;
    }
    // The replace handler swaps invalid UTF-8 for a substitute character, where the default
    // handler would throw.
    engine::PlayerPrefs::Store().AppendEvent(name,
                                             params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                                             NowMs(), size_t(s_MaxEvents.load()));
    // The event is appended before the wake-up, so the requested upload can already include it.
    if (name == "game_over") {
        if (AnalyticsService* up = s_Running) {
            up->RequestUpload();
        }
    }
}

// Sends batch after batch until the log is empty, and returns false at the first answer that is
// not 2xx. A batch leaves the store only after it was accepted, so a failed one is sent again
// later.
bool AnalyticsService::SendPending(engine::KeyValueStore& store, const UploadSettings& settings,
                                   const std::atomic<bool>* cancel) {
    for (;;) {
        // Read before the batch: events dropped while it is on its way go with the next one.
        const int64_t dropped = store.DroppedEvents();
        std::vector<engine::StoredEvent> events = store.Events(size_t(std::max(1, settings.BatchSize)));
        if (events.empty()) {
            return true;
        }
        nlohmann::json list = nlohmann::json::array();
        for (const auto& e : events) {
            nlohmann::json params =
                JsonRead::TryParse<nlohmann::json>(e.Params).value_or(nlohmann::json::value_t::discarded);
            if (params.is_discarded() || !params.is_object()) {
                params = nlohmann::json::object(); // a damaged row still goes, without parameters
            }
            list.push_back({{"name", e.Name}, {"params", params}, {"time", e.TimeMs}});
        }
        nlohmann::json body = {
            {"app", "tilewise"}, {"version", settings.Version}, {"dropped", dropped}, {"events", list}};
        std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        HttpResponse r = HttpRequest(settings.Url, &text, settings.TimeoutSeconds, 64 * 1024, cancel);
        if (!r.Is2xx()) {
            engine::Log::Info(r.Status == 0 ? "analytics: upload failed (" + r.Error + ")"
                                            : "analytics: the collector answered " + std::to_string(r.Status));
            return false;
        }
        store.DeleteEventsThrough(events.back().Id);
        store.ForgetDroppedEvents(dropped);
    }
}

void AnalyticsService::Start(engine::KeyValueStore& store, UploadSettings settings) {
    // The old worker must be joined first: assigning to a thread that is still joinable ends the
    // program, and the flags below are reset without the lock.
    Stop(false);
    if (settings.Url.empty()) {
        return;
    }
    m_Store = &store;
    m_Settings = std::move(settings);
    m_Stop = false;
    m_Cancel = false;
    m_Requested = false;
    m_BackingOff = false;
    s_Running = this;
    m_Worker = std::thread([this] { Loop(); });
}

void AnalyticsService::RequestUpload() {
    {
        std::lock_guard guard(m_Mutex);
        m_Requested = true;
    }
    // Notified after the lock is released, so the woken worker does not block on it at once.
    m_Wake.notify_all();
}

void AnalyticsService::Loop() {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    };
    Clock::time_point next = Clock::now() + seconds(m_Settings.FirstDelaySeconds);
    // Earliest time a request is honoured; it moves forward only after a failure, so requests
    // cannot cut a back-off short.
    Clock::time_point notBefore = Clock::now();
    double retry = 0.0;
    std::unique_lock lock(m_Mutex);
    for (;;) {
        m_Wake.wait_until(lock, std::max(next, notBefore),
                          [&] { return m_Stop || (m_Requested && Clock::now() >= notBefore); });
        if (m_Stop) {
            return;
        }
        // Goes back to waiting if neither a request nor the deadline ended the wait.
        if (!m_Requested && Clock::now() < std::max(next, notBefore)) {
            continue;
        }
        // Cleared before the upload, so a request arriving during it stays set and causes another
        // pass.
        m_Requested = false;
        // Released during the network call, so RequestUpload and Stop never wait for the
        // collector.
        lock.unlock();
        bool ok = SendPending(*m_Store, m_Settings, &m_Cancel);
        lock.lock();
        if (ok) {
            retry = 0.0;
            m_BackingOff = false;
            next = Clock::now() + seconds(m_Settings.IntervalSeconds);
        } else {
            // Doubles the wait up to the cap: a retry of 10 with a cap of 60 gives 10, 20, 40, 60
            // seconds.
            retry = retry == 0.0 ? m_Settings.RetrySeconds : std::min(retry * 2.0, m_Settings.RetryCapSeconds);
            m_BackingOff = true;
            notBefore = Clock::now() + seconds(retry);
            next = notBefore;
        }
    }
}

void AnalyticsService::Stop(bool finalUpload) {
    bool backingOff = false;
    if (m_Worker.joinable()) {
        {
            std::lock_guard guard(m_Mutex);
            m_Stop = true;
            m_Cancel = true;
            // Copied before the join, because an upload cut off by this stop can itself end as a
            // failure and set m_BackingOff.
            backingOff = m_BackingOff;
        }
        m_Wake.notify_all();
        m_Worker.join();
        AnalyticsService* self = this;
        // Clears the pointer only if it still names this service, leaving another one that started
        // since in place.
        s_Running.compare_exchange_strong(self, nullptr);
        if (finalUpload && !backingOff && m_Store) {
            // One batch at most, with a short time-out: quitting is not held up by a slow
            // collector, and what does not go stays in the log for the next launch.
            UploadSettings once = m_Settings;
            once.TimeoutSeconds = std::min(once.TimeoutSeconds, kQuitUploadSeconds);
            std::vector<engine::StoredEvent> left = m_Store->Events(1);
            if (!left.empty()) {
                // Raised to the whole log, so 500 waiting events go in one request even with a
                // batch size of 50.
                once.BatchSize = std::max(once.BatchSize, int(m_Store->EventCount()));
                // Called without m_Cancel, which is still set from stopping the worker.
                SendPending(*m_Store, once);
            }
        }
    }
    m_Store = nullptr;
}

AnalyticsService::~AnalyticsService() {
    // Joins the worker, since destroying a joinable thread ends the program; no final upload is
    // made here.
    Stop(false);
}

} // namespace KeloPuzzle
