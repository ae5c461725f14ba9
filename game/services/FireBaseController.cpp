// Remote settings (defaults from the cache, fetch, completion, publishing) and analytics logging.
#include "game/services/FireBaseController.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/QuietHorizon.h"
#include "engine/platform/Application.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/Controllers.h"
#include "game/core/GameHooks.h"
#include "game/services/HttpClient.h"
#include "game/services/Rumo_AdManager.h"

namespace {

using KeloPuzzle::ConfigDefault;

// The type picks how InitRemoteConfig reads a key from the store and how CompleteFetch publishes
// it and writes it back.
enum class KeyType { String, Bool, Long };
struct KeyInfo {
    const char* Key;
    KeyType Type;
};

/// The key table, in its order (publishing and caching follow it).
constexpr KeyInfo kKeys[] = {
    {FireBaseController::admob_banner_ad_id, KeyType::String},
    {FireBaseController::admob_intertitial_ad_id, KeyType::String},
    {FireBaseController::admob_rewarded_ad_id, KeyType::String},
    {FireBaseController::display_home_ads, KeyType::Bool},
    {FireBaseController::display_banner_ads, KeyType::Bool},
    {FireBaseController::display_intertitial_ads, KeyType::Bool},
    {FireBaseController::enable_continue_ads, KeyType::Bool},
    {FireBaseController::game_play_seconds_each_intertitial_ads, KeyType::Long},
    {FireBaseController::notify_day_title, KeyType::String},
    {FireBaseController::notify_day_content, KeyType::String},
    {FireBaseController::notify_week_title, KeyType::String},
    {FireBaseController::notify_week_content, KeyType::String},
};

// Finds the published static behind a String key, comparing the text and not the pointer. Null
// means the key is not a String one: ResetValues relies on that to try BoolValue next.
// CompleteFetch dereferences the result unchecked, so a String entry added to kKeys needs a branch
// here too.
std::string* StringValue(const std::string& key) {
    if (key == FireBaseController::admob_banner_ad_id)
        return &FireBaseController::admob_banner_ad_id_value;
    if (key == FireBaseController::admob_intertitial_ad_id)
        return &FireBaseController::admob_intertitial_ad_id_value;
    if (key == FireBaseController::admob_rewarded_ad_id)
        return &FireBaseController::admob_rewarded_ad_id_value;
    if (key == FireBaseController::notify_day_title)
        return &FireBaseController::notify_day_title_value;
    if (key == FireBaseController::notify_day_content)
        return &FireBaseController::notify_day_content_value;
    if (key == FireBaseController::notify_week_title)
        return &FireBaseController::notify_week_title_value;
    if (key == FireBaseController::notify_week_content)
        return &FireBaseController::notify_week_content_value;
    return nullptr;
}

// The same lookup for Bool keys, with the same duty to cover each Bool entry of kKeys. The Long
// key is in neither lookup; it is handled by name where it is written.
bool* BoolValue(const std::string& key) {
    if (key == FireBaseController::display_home_ads)
        return &FireBaseController::display_home_ads_value;
    if (key == FireBaseController::display_banner_ads)
        return &FireBaseController::display_banner_ads_value;
    if (key == FireBaseController::display_intertitial_ads)
        return &FireBaseController::display_intertitial_ads_value;
    if (key == FireBaseController::enable_continue_ads)
        return &FireBaseController::enable_continue_ads_value;
    return nullptr;
}

/// The built-in defaults, kept apart from the published values (which the fetch changes).
struct Defaults {
    std::string banner = "desktop-banner", interstitial = "desktop-interstitial", rewarded = "desktop-rewarded";
};
// A function-local static is built on first use, so it is ready whatever the order of static
// initialisation. The reference lets ResetValues replace the ids in place.
Defaults& BuiltIn() {
    static Defaults d;
    return d;
}

// Ad unit ids come from BuiltIn(), so they follow the last ResetValues call; the notification
// texts are fixed. A key without a text default gives an empty string.
std::string DefaultString(const std::string& key) {
    if (key == FireBaseController::admob_banner_ad_id)
        return BuiltIn().banner;
    if (key == FireBaseController::admob_intertitial_ad_id)
        return BuiltIn().interstitial;
    if (key == FireBaseController::admob_rewarded_ad_id)
        return BuiltIn().rewarded;
    if (key == FireBaseController::notify_day_title || key == FireBaseController::notify_week_title)
        return "Tilewise";
    if (key == FireBaseController::notify_day_content)
        return "We miss you! Tap here to continue your Adventure";
    if (key == FireBaseController::notify_week_content)
        return "Holiday comes! Tap here to relax";
    return {};
}

// Matches the initial value in the header. It is the fallback both for ResetValues and for a store
// that has no interval yet.
constexpr int64_t kDefaultInterval = 16;

// Turns Unix milliseconds into local time for the log. A tick is 100 ns, hence 10000 to the
// millisecond: 1500 ms is 15,000,000 ticks after the epoch.
std::string TimeText(int64_t ms) {
    int64_t ticks = engine::Application::UnixEpochTicks + ms * 10000;
    engine::LocalDateTime t = engine::Application::ToLocal(ticks);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                  t.Second);
    return text;
}

} // namespace

// The ids are replaced first because DefaultString reads them in the loop below. Only the statics
// change: the store is left alone, so cached values still win over these defaults when
// InitRemoteConfig runs.
void FireBaseController::ResetValues(const AdSettings& ads) {
    BuiltIn() = Defaults{ads.bannerId, ads.interstitialId, ads.rewardedId};
    for (const KeyInfo& k : kKeys) {
        if (std::string* s = StringValue(k.Key)) {
            *s = DefaultString(k.Key);
        } else if (bool* b = BoolValue(k.Key)) {
            *b = true;
        }
    }
    // The Long key matched neither lookup in the loop, so it is reset by itself.
    game_play_seconds_each_intertitial_ads_value = kDefaultInterval;
}

// [SECTION] Analytics

void FireBaseController::LogEvent(const std::string& eventName) {
    KeloPuzzle::AnalyticsService::Record(eventName, nlohmann::json::object());
}
void FireBaseController::LogEvent(const std::string& eventName, const std::string& paramName,
                                  const std::string& paramValue) {
    KeloPuzzle::AnalyticsService::Record(eventName, {{paramName, paramValue}});
}
void FireBaseController::LogEvent(const std::string& eventName, const std::string& paramName, int paramValue) {
    KeloPuzzle::AnalyticsService::Record(eventName, {{paramName, int64_t(paramValue)}});
}
void FireBaseController::LogEvent(const std::string& eventName, const std::string& paramName, float paramValue) {
    // The float is widened to double, which is exact but shows the float's rounding: 0.1f is
    // recorded as about 0.100000001.
    KeloPuzzle::AnalyticsService::Record(eventName, {{paramName, double(paramValue)}});
}

namespace {

/// The game's analytics hook: every event goes to the durable event log.
class FireBaseAnalyticsLog final : public KeloPuzzle::IAnalyticsLog {
public:
    // The calls here are qualified on purpose: a bare LogEvent would find this class's own member
    // and recurse without end.
    void LogEvent(const std::string& n) override { FireBaseController::LogEvent(n); }
    void LogEvent(const std::string& n, const std::string& p, const std::string& v) override {
        FireBaseController::LogEvent(n, p, v);
    }
    void LogEvent(const std::string& n, const std::string& p, int v) override { FireBaseController::LogEvent(n, p, v); }
    void LogEvent(const std::string& n, const std::string& p, float v) override {
        FireBaseController::LogEvent(n, p, v);
    }
};

// Start registers the address of this object, so it has static storage and does not depend on the
// life of any FireBaseController.
FireBaseAnalyticsLog s_AnalyticsLog;

} // namespace

// [SECTION] Start-up

FireBaseController::FireBaseController(const FireBaseController& other)
    : engine::ComponentOf<FireBaseController, engine::Behaviour>(other), m_Config(other.m_Config) {}

// Destroying m_Alive along with the other members is what expires the weak pointer held by a fetch
// still on its way.
FireBaseController::~FireBaseController() = default;

namespace {
/// The configured address, or the environment's override; a refused one is logged and dropped.
std::string ResolveUrl(const std::string& configured, const char* envName) {
    std::string url = configured;
    // A variable that is set but empty also overrides the settings: the address becomes empty and
    // the service gets none.
    if (const char* env = std::getenv(envName); env != nullptr) {
        url = env;
    }
    if (url.empty()) {
        return url;
    }
    // A returned value describes the form that was expected. The message gives that and the
    // variable's name, but not the refused address.
    if (auto problem = KeloPuzzle::CheckServiceUrl(url)) {
        engine::Log::Error(std::string(envName) + " / services.json: the address is refused (expected " + *problem +
                           "); the service stays off");
        return {};
    }
    return url;
}
} // namespace

std::string FireBaseController::CheckDependencies() const {
    // The desktop service is built in: nothing can be missing. An address that is empty (or was
    // refused) is a setting, and its fetch fails like one that found no network.
    return "available";
}

// Registers the analytics hook, applies the analytics settings, then starts the remote settings.
// InitRemoteConfig reads m_RemoteUrl, so the address has to be resolved before it is called.
void FireBaseController::Start() {
    Controllers::Add<KeloPuzzle::IAnalyticsLog>(&s_AnalyticsLog);
    const ServicesConfig fallback;
    // Without m_Config this refers to the local fallback, so nothing may hold on to it after Start
    // returns.
    const ServicesConfig& config = m_Config ? *m_Config : fallback;
    KeloPuzzle::AnalyticsService::SetEnabled(config.analyticsEnabled);
    KeloPuzzle::AnalyticsService::SetMaxEvents(config.analyticsMaxEvents);
    m_RemoteUrl = ResolveUrl(config.remoteConfigUrl, "TILEWISE_REMOTE_CONFIG_URL");
    // With analytics disabled the uploader is not started and its address is not even resolved, so
    // a bad one goes unreported.
    if (config.analyticsEnabled) {
        KeloPuzzle::AnalyticsService::UploadSettings up;
        up.Url = ResolveUrl(config.analyticsUrl, "TILEWISE_ANALYTICS_URL");
        up.TimeoutSeconds = config.networkTimeoutSeconds;
        up.BatchSize = config.analyticsBatchSize;
        up.Version = engine::Application::Version();
        m_Analytics.Start(engine::PlayerPrefs::Store(), up);
    }

    dependencyStatus = CheckDependencies();
    if (dependencyStatus == "available") {
        InitRemoteConfig();
        return;
    }
    // The desktop "fix" is looking again.
    dependencyStatus = CheckDependencies();
    if (dependencyStatus == "available") {
        InitRemoteConfig();
    } else {
        // No address is the shipped setting, not a fault: the built-in values are the settings.
        engine::Log::Info("remote settings: " + dependencyStatus + "; the built-in values stay in force");
    }
}

// Builds the defaults from the store, creates the service and starts the first fetch. The
// published statics keep their values until CompleteFetch runs.
void FireBaseController::InitRemoteConfig() {
    engine::Log::Debug("InitRemoteConfig");
    engine::KeyValueStore& store = engine::PlayerPrefs::Store();
    defaultConfig.clear();
    for (const KeyInfo& k : kKeys) {
        switch (k.Type) {
        case KeyType::String:
            // The store holds what the last completion published, so a launch without a network
            // starts from the previous settings and not from the built-in ones.
            defaultConfig[k.Key] = store.GetString(k.Key, DefaultString(k.Key));
            break;
        case KeyType::Bool:
            // Only the exact text "true" counts as true; a missing entry defaults to it, while
            // other text reads as false.
            defaultConfig[k.Key] = store.GetString(k.Key, "true") == "true";
            break;
        case KeyType::Long:
            defaultConfig[k.Key] = int64_t(store.GetInt(k.Key, int(uint32_t(uint64_t(kDefaultInterval)))));
            break;
        }
    }
    const double timeout = m_Config ? m_Config->networkTimeoutSeconds : 5.0;
    m_Remote = std::make_unique<KeloPuzzle::RemoteConfigService>(m_RemoteUrl, timeout);
    // The defaults go in before the fetch, because CompleteFetch reads every key even when the
    // fetch fails.
    m_Remote->SetDefaults(defaultConfig);
    FetchData();
}

// Does nothing before InitRemoteConfig has created the service or after OnDestroy has dropped it.
void FireBaseController::FetchData() {
    if (!m_Remote) {
        return;
    }
    // The completion runs on the main loop; this object may be gone by then.
    auto alive = std::weak_ptr<int>(m_Alive);
    m_Remote->FetchAsync(0, [this, alive](KeloPuzzle::FetchTaskState state) {
        if (!alive.expired()) {
            CompleteFetch(state);
        }
    });
}

// The state argument is only logged; the status from Info() decides whether fetched values are
// activated. Publishing, the later ad request and the app_loading event follow in every case, so a
// failed fetch still completes the start-up.
void FireBaseController::CompleteFetch(KeloPuzzle::FetchTaskState state) {
    using KeloPuzzle::FetchStatus;
    using KeloPuzzle::FetchTaskState;
    if (state == FetchTaskState::Canceled) {
        engine::Log::Info("Fetch canceled.");
    } else if (state == FetchTaskState::Faulted) {
        engine::Log::Info("Fetch encountered an error.");
    } else {
        engine::Log::Info("Fetch completed successfully!");
    }
    KeloPuzzle::ConfigInfo info = m_Remote->Info();
    switch (info.LastFetchStatus) {
    case FetchStatus::Pending:
        engine::Log::Info("Latest Fetch call still pending.");
        break;
    case FetchStatus::Failure:
        if (info.LastFetchFailureReason == KeloPuzzle::FetchFailureReason::Throttled) {
            engine::Log::Info("Fetch throttled until " + TimeText(info.ThrottledEndTime));
        } else {
            engine::Log::Info("Fetch failed for unknown reason");
        }
        break;
    case FetchStatus::Success:
        // Activation has to come before the reads below, so that this same completion publishes
        // the new values.
        m_Remote->ActivateFetched();
        engine::Log::Info("Remote data loaded and ready (last fetch time " + TimeText(info.FetchTime) + ").");
        break;
    }
    engine::KeyValueStore& store = engine::PlayerPrefs::Store();
    // Each value goes both to its static, for this launch, and to the store, where
    // InitRemoteConfig picks it up as the default in the next one.
    for (const KeyInfo& k : kKeys) {
        switch (k.Type) {
        case KeyType::String: {
            std::string v = m_Remote->GetString(k.Key);
            *StringValue(k.Key) = v;
            store.SetString(k.Key, v);
            break;
        }
        case KeyType::Bool: {
            bool v = m_Remote->GetBool(k.Key);
            *BoolValue(k.Key) = v;
            // Written as text because InitRemoteConfig compares it with "true".
            store.SetString(k.Key, v ? "true" : "false");
            break;
        }
        case KeyType::Long: {
            int64_t v = m_Remote->GetLong(k.Key);
            game_play_seconds_each_intertitial_ads_value = v;
            // The static above keeps all 64 bits, the store only 32: 4294967312 (2^32 + 16) would
            // be read back as 16 at the next start.
            store.SetInt(k.Key, int(uint32_t(uint64_t(v)))); // the low 32 bits
            break;
        }
        }
    }
    // Set after the loop, so Completed() means that the values are published, not that the fetch
    // succeeded.
    m_Completed = true;
    LoadRequestAds();
    LogEvent("app_loading");
}

void FireBaseController::LoadRequestAds() {
    // A routine, not a tween: a new game started meanwhile kills every tween.
    StartRoutine(RequestVideoLater());
}

engine::Routine FireBaseController::RequestVideoLater() {
    co_await engine::RealSeconds{3.0f};
    // A static call: after the wait the routine uses no member of this object.
    Rumo_AdManager::RequestVideo();
}

void FireBaseController::Update() {}

void FireBaseController::QuietUntil(engine::QuietHorizon& horizon) const {
    // Without a service there is no request to wait for, so the horizon is left as it is.
    if (m_Remote && m_Remote->InFlight()) {
        horizon.Block();
    }
}

void FireBaseController::OnApplicationPause(bool paused) {
    // Asks for an upload on the way into the pause; resuming does nothing.
    if (paused) {
        m_Analytics.RequestUpload();
    }
}

void FireBaseController::OnApplicationQuit() {
    m_Analytics.Stop(true);
}

void FireBaseController::OnDestroy() {
    m_Analytics.Stop(false);
    // From here on FetchData returns at once and QuietUntil no longer blocks.
    m_Remote.reset();
}
