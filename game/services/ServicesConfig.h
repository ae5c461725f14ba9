// The services settings: the version code and the A/B tests (services.json), the remote settings
// and analytics addresses, the desktop ad networks (ads.json) and the reminders (notifications.json).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/services/ABTestConfig.h"
#include "game/services/NotificationItem.h"

/// How one desktop ad network behaves: every load takes `loadSeconds` of real time and is filled
/// with the probability `fillRate`.
struct AdNetworkSettings {
    float loadSeconds = 1.0f;
    float fillRate = 1.0f;
};

struct AdSettings {
    /// Off: no ad is ever requested or shown (the remote switches can only turn ads off further).
    bool enabled = false;
    AdNetworkSettings networkA;
    AdNetworkSettings networkB;
    /// Network A's default ad-unit ids (the remote settings' defaults) and network B's game id.
    std::string bannerId = "desktop-banner";
    std::string interstitialId = "desktop-interstitial";
    std::string rewardedId = "desktop-rewarded";
    std::string vistaGameId = "desktop-game";
    /// Seconds before an interstitial's close button appears.
    float interstitialCloseSeconds = 3.0f;
    /// Seconds a rewarded video runs before it earns its reward.
    float rewardedSeconds = 15.0f;
};

struct NotificationSettings {
    bool enableNotify = false;
    /// Id step between the repetitions of one item.
    int repeatitionID = 10;
    std::vector<ToolsExtend::NotificationItem> notifyItems;
};

struct ServicesConfig {
    int bundleVersion = 1;
    std::vector<ABTestConfig> abTestConfigs;
    bool IsNoAds = false; ///< not read
    /// The privacy-policy page the loading screen links to (an https or http address).
    std::string privacyPolicyUrl;

    /// The remote-settings document; empty: nothing is fetched, and the game goes on with its
    /// cached and built-in settings as after a failed fetch.
    std::string remoteConfigUrl;
    /// The analytics collector; empty: events are recorded but never sent.
    std::string analyticsUrl;
    /// Off: analytics events are neither recorded nor sent.
    bool analyticsEnabled = true;
    /// Time-out of one request, seconds; quitting waits at most this long for the last upload.
    float networkTimeoutSeconds = 5.0f;
    /// Events per upload.
    int analyticsBatchSize = 100;
    /// Events the log keeps at most while they wait for the collector (the oldest go first).
    int analyticsMaxEvents = 10000;

    AdSettings ads;
    NotificationSettings notifications;
};

/// Reads and checks services.json and, next to it, ads.json and notifications.json; throws
/// KeloPuzzle::DataError naming the file and the field.
ServicesConfig LoadServicesConfig(const std::filesystem::path& file);

namespace KeloPuzzle {
struct HintData;
}
/// The hint's delay experiment against the A/B tests: when hint.json's HintDelayTest is one of
/// services.json's tests, it gives one delay for each of the test's groups. A test that is not
/// configured leaves the delay at HintDelayTime. Throws KeloPuzzle::DataError naming hint.json.
void CheckHintDelayTest(const KeloPuzzle::HintData& hint, const ServicesConfig& services);
