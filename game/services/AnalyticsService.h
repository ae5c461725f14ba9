// The analytics service: every event is appended to the durable event log of the store (name,
// parameters as a JSON object, time), and an uploader sends the log to the collector in batches
// from a worker thread, deleting a batch only once the collector acknowledged it. The log is
// capped: past its size the oldest events are dropped, and each batch tells the collector how
// many were dropped since the last one it acknowledged ("dropped").
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace engine {
class KeyValueStore;
}

namespace KeloPuzzle {

class AnalyticsService {
public:
    /// Appends the event to the process-wide store's log, unless recording is switched off.
    /// An event named "game_over" also asks the running uploader for an upload.
    static void Record(const std::string& name, const nlohmann::json& params);
    /// The analytics switch of the settings (on in a fresh process).
    static void SetEnabled(bool enabled);
    static bool Enabled();
    /// At most this many events wait in the log (kDefaultMaxEvents in a fresh process): beyond
    /// it the oldest are dropped and counted, and the next upload reports the count.
    static void SetMaxEvents(int maxEvents);
    static int MaxEvents();
    static constexpr int kDefaultMaxEvents = 10000;

    struct UploadSettings {
        std::string Url;
        double TimeoutSeconds = 5.0;
        int BatchSize = 100;
        std::string Version;
        /// The first upload after start-up, and the pause between regular uploads (seconds).
        double FirstDelaySeconds = 3.0;
        double IntervalSeconds = 60.0;
        /// Back-off after a failure: first wait, doubled each time up to the cap (seconds).
        double RetrySeconds = 5.0;
        double RetryCapSeconds = 300.0;
    };

    /// Starts the uploader over `store` (it must outlive Stop()). Nothing happens without a URL.
    void Start(engine::KeyValueStore& store, UploadSettings settings);
    /// Asks for an upload now (the back-off still applies). Any thread.
    void RequestUpload();
    /// Stops the worker; with `finalUpload`, sends what is left once more (one attempt of at most
    /// the time-out and at most 2 s, skipped while backing off from a failure).
    void Stop(bool finalUpload);
    ~AnalyticsService();

    /// The process's running uploader, if any (the one game over asks).
    static AnalyticsService* Running();

    /// Sends batches until the log is empty or one fails (or `*cancel` turns true); true when
    /// nothing failed. A batch is {"app", "version", "dropped", "events": [{"name", "params",
    /// "time"}...]}, where "dropped" counts the events the cap dropped that no acknowledged batch
    /// has reported.
    static bool SendPending(engine::KeyValueStore& store, const UploadSettings& settings,
                            const std::atomic<bool>* cancel = nullptr);

private:
    void Loop();

    engine::KeyValueStore* m_Store = nullptr;
    UploadSettings m_Settings;
    std::thread m_Worker;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop = false;
    /// Set with m_Stop: an upload in flight gives up, so stopping never waits for the network.
    std::atomic<bool> m_Cancel{false};
    bool m_Requested = false;
    bool m_BackingOff = false;
};

} // namespace KeloPuzzle
