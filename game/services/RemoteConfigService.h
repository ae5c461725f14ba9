// The desktop remote-configuration service: defaults, a fetch of the settings document over HTTP
// on a worker thread, activation of what was fetched, and typed reads. The document is
// {"entries": {"KEY": "VALUE", ...}} with every value a string; unknown keys are ignored and a
// value that does not fit its key's type keeps the previous value (and is logged).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

namespace KeloPuzzle {

enum class FetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };
/// How a fetch task ended, as a task library reports it.
enum class FetchTaskState { Completed, Faulted, Canceled };

struct ConfigInfo {
    FetchStatus LastFetchStatus = FetchStatus::Pending;
    FetchFailureReason LastFetchFailureReason = FetchFailureReason::Invalid;
    /// Milliseconds since 1970 UTC until which the server asked not to be asked again.
    int64_t ThrottledEndTime = 0;
    /// Milliseconds since 1970 UTC of the last successful fetch (0: never).
    int64_t FetchTime = 0;
};

/// A default value; its alternative is the key's type.
using ConfigDefault = std::variant<std::string, bool, int64_t>;

class RemoteConfigService {
public:
    RemoteConfigService(std::string url, double timeoutSeconds);
    /// Waits for a fetch still running (at most its time-out); its completion is dropped.
    ~RemoteConfigService();
    RemoteConfigService(const RemoteConfigService&) = delete;
    RemoteConfigService& operator=(const RemoteConfigService&) = delete;

    void SetDefaults(std::map<std::string, ConfigDefault> defaults);
    /// Fetches the document on a worker thread; `onDone` runs on the main loop (MainLoopQueue).
    /// A fetch while one is running is refused (onDone gets Canceled at once). Without an address
    /// the fetch fails at once (Faulted, status Failure for an error), asking no one. The cache
    /// expiration is accepted for the service's shape: every fetch asks the server.
    void FetchAsync(int64_t cacheExpirationSeconds, std::function<void(FetchTaskState)> onDone);
    ConfigInfo Info() const;
    /// A request is on its way: its answer is not in the main loop's queue yet.
    bool InFlight() const;
    /// Makes the last fetched values the active ones; false when nothing new was fetched.
    bool ActivateFetched();

    /// The active value, else the default; for a key without a default: "", false, 0.
    std::string GetString(const std::string& key) const;
    /// "true" (exactly) is true; a boolean default gives its value.
    bool GetBool(const std::string& key) const;
    int64_t GetLong(const std::string& key) const;

    /// Checks one fetched document; fills `values` with the entries that fit. Empty when the
    /// document is usable, else what is wrong with it. `log` receives one line per refused value.
    static std::string ParseDocument(const std::string& body, const std::map<std::string, ConfigDefault>& defaults,
                                     std::map<std::string, std::string>& values,
                                     const std::function<void(const std::string&)>& log);

private:
    struct Shared;
    std::string m_Url;
    double m_Timeout;
    std::shared_ptr<Shared> m_Shared;
    std::thread m_Worker;
};

} // namespace KeloPuzzle
