// The desktop stand-ins for the two ad networks' SDKs, with a mobile SDK's asynchronous shape:
// loads finish later (after a configured time, filled with a configured rate) and notify through
// handlers; shown ads are the game's own full-screen overlays (AdOverlay).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/services/ServicesConfig.h"

namespace DesktopAds {

using Handler = std::function<void()>;
using FailHandler = std::function<void(const std::string&)>;

struct AdRequest {
    std::vector<std::string> TestDevices;
};
enum class AdPosition { Top, Bottom };

/// Settings and the clock shared by both networks.
class Sdk {
public:
    static void Configure(const AdSettings& settings, uint64_t seed);
    static const AdSettings& Settings();
    /// Runs `work` after `seconds` of real time (on the main loop, from Tick).
    static void After(float seconds, std::function<void()> work);
    /// Runs the timers that are due; called once per frame.
    static void Tick();
    /// The real time (engine::Time::UnscaledTime) the earliest timer falls due at; none: infinity.
    static double NextDue();
    /// One fill decision for a load on a network.
    static bool Fill(const AdNetworkSettings& network);
    static void Reset();
};

// [SECTION] Network A

class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    BannerView(std::string unitId, int widthDp, int heightDp, AdPosition position);
    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();
    Handler OnAdLoaded, OnAdOpening;
    FailHandler OnAdFailedToLoad;

private:
    std::string m_UnitId;
    bool m_Loaded = false;
    bool m_Destroyed = false;
};

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
public:
    explicit InterstitialAd(std::string unitId) : m_UnitId(std::move(unitId)) {}
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return m_Loaded; }
    void Show();
    void Destroy();
    Handler OnAdLoaded, OnAdOpening, OnAdClosed;
    FailHandler OnAdFailedToLoad;

private:
    std::string m_UnitId;
    bool m_Loaded = false;
    bool m_Destroyed = false;
};

/// The SDK's one shared rewarded-video object.
class RewardBasedVideoAd {
public:
    static RewardBasedVideoAd& Instance();
    void LoadAd(const AdRequest& request, const std::string& unitId);
    bool IsLoaded() const { return m_Loaded; }
    void Show();
    Handler OnAdLoaded, OnAdOpening, OnAdStarted, OnAdRewarded, OnAdClosed, OnAdLeavingApplication;
    FailHandler OnAdFailedToLoad;
    void Reset();

private:
    bool m_Loaded = false;
    bool m_Loading = false;
    uint64_t m_Generation = 0;
};

// [SECTION] Network B

namespace Vista {
enum class ShowResult { Failed, Skipped, Finished };
void Initialize(const std::string& gameId, bool testMode);
bool IsInitialized();
/// A video is ready on the placement (empty: the default placement).
bool IsReady(const std::string& placement = "");
void Show(const std::string& placement, std::function<void(ShowResult)> onResult);
} // namespace Vista

} // namespace DesktopAds
