// Network A's manager: its one-time set-up (unit ids from the remote settings) and the
// forwarding of the ad operations.
#pragma once

#include <memory>

#include "engine/scene/Behaviour.h"
#include "game/services/GoogleAds.h"

enum class BannerPosition { Top, Bottom };

class GoogleAdsManager : public engine::ComponentOf<GoogleAdsManager, engine::Behaviour> {
public:
    GoogleAdsManager() = default;
    GoogleAdsManager(const GoogleAdsManager& other) : engine::ComponentOf<GoogleAdsManager, engine::Behaviour>(other) {}

    std::unique_ptr<GoogleAds> googleAds;
    BannerPosition bannerPosition = BannerPosition::Bottom;

    /// Creates googleAds with the remote unit ids as they stand now (once per run).
    void SetUp();
    void RequestBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void RequestInterstitial();
    void ShowInterstitial();
    void RequestVideoReward();
    void ShowVideoReward();
    bool IsVideoRewardLoaded();
    void Interstitial_OnAdClosed();

private:
    friend struct GoogleAdsManagerTestAccess;

    static inline bool s_SetUp = false;
};
