// Remote settings and analytics: the key table with its defaults, the cached copies in the
// platform store, the fetch and its completion step, and the analytics logging operations.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/scene/Behaviour.h"
#include "game/services/AnalyticsService.h"
#include "game/services/RemoteConfigService.h"
#include "game/services/ServicesConfig.h"

class FireBaseController : public engine::ComponentOf<FireBaseController, engine::Behaviour> {
public:
    // [SECTION] Remote keys and their published values
    static constexpr const char* admob_banner_ad_id = "admob_banner_ad_id";
    static constexpr const char* admob_intertitial_ad_id = "admob_intertitial_ad_id";
    static constexpr const char* admob_rewarded_ad_id = "admob_rewarded_ad_id";
    static constexpr const char* display_home_ads = "display_home_ads";
    static constexpr const char* display_banner_ads = "display_banner_ads";
    static constexpr const char* display_intertitial_ads = "display_intertitial_ads";
    static constexpr const char* enable_continue_ads = "enable_continue_ads";
    static constexpr const char* game_play_seconds_each_intertitial_ads = "game_play_seconds_each_intertitial_ads";
    static constexpr const char* notify_day_title = "notify_day_title";
    static constexpr const char* notify_day_content = "notify_day_content";
    static constexpr const char* notify_week_title = "notify_week_title";
    static constexpr const char* notify_week_content = "notify_week_content";

    static inline std::string admob_banner_ad_id_value = "desktop-banner";
    static inline std::string admob_intertitial_ad_id_value = "desktop-interstitial";
    static inline std::string admob_rewarded_ad_id_value = "desktop-rewarded";
    static inline bool display_home_ads_value = true;
    static inline bool display_banner_ads_value = true;
    static inline bool display_intertitial_ads_value = true;
    static inline bool enable_continue_ads_value = true;
    static inline int64_t game_play_seconds_each_intertitial_ads_value = 16;
    static inline std::string notify_day_title_value = "Tilewise";
    static inline std::string notify_day_content_value = "We miss you! Tap here to continue your Adventure";
    static inline std::string notify_week_title_value = "Tilewise";
    static inline std::string notify_week_content_value = "Holiday comes! Tap here to relax";

    /// The published values back to the built-in defaults, with network A's default unit ids
    /// from the ad settings (start-up and harnesses).
    static void ResetValues(const AdSettings& ads);

    // [SECTION] Analytics
    static void LogEvent(const std::string& eventName);
    static void LogEvent(const std::string& eventName, const std::string& paramName, const std::string& paramValue);
    static void LogEvent(const std::string& eventName, const std::string& paramName, int paramValue);
    static void LogEvent(const std::string& eventName, const std::string& paramName, float paramValue);
    /// String-literal values are strings (not the int overload through a pointer conversion).
    static void LogEvent(const std::string& eventName, const std::string& paramName, const char* paramValue) {
        LogEvent(eventName, paramName, std::string(paramValue));
    }

    // [SECTION] Behaviour
    FireBaseController() = default;
    FireBaseController(const FireBaseController& other);
    ~FireBaseController() override;

    /// Set by the scene builder; null: no remote settings, no upload.
    const ServicesConfig* m_Config = nullptr;
    /// key → default (string, bool or 64-bit integer), filled when remote configuration starts.
    std::map<std::string, KeloPuzzle::ConfigDefault> defaultConfig;
    std::string dependencyStatus = "unavailable";

    void Start() override;
    void Update() override;
    /// A request for the remote settings on its way keeps the frames running: its answer comes
    /// in real time, which frames passed without running would race past.
    void QuietUntil(engine::QuietHorizon& horizon) const override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    void FetchData();
    /// Rumo_AdManager::RequestVideo() by a delayed call 3 s later (real time).
    void LoadRequestAds();
    engine::Routine RequestVideoLater();

    /// The remote-settings address in use (the settings, or TILEWISE_REMOTE_CONFIG_URL), empty
    /// when there is none or it was refused.
    const std::string& RemoteUrl() const { return m_RemoteUrl; }
    /// True once the completion step ran in this launch.
    bool Completed() const { return m_Completed; }
    KeloPuzzle::AnalyticsService& Analytics() { return m_Analytics; }

private:
    void InitRemoteConfig();
    void CompleteFetch(KeloPuzzle::FetchTaskState state);
    std::string CheckDependencies() const;

    std::unique_ptr<KeloPuzzle::RemoteConfigService> m_Remote;
    KeloPuzzle::AnalyticsService m_Analytics;
    std::string m_RemoteUrl;
    bool m_Completed = false;
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
};
