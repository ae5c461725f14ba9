// Network A: the banner view, the interstitial and the shared rewarded video, with their flags
// and notifications.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/services/DesktopAdSdk.h"

class GoogleAds {
public:
    GoogleAds();

    void BannerId(std::string id) { _bannerId = std::move(id); }
    void InterstitialId(std::string id) { _interstitialId = std::move(id); }
    void VideoRewardId(std::string id) { _videorewardId = std::move(id); }
    const std::string& BannerId() const { return _bannerId; }
    const std::string& InterstitialId() const { return _interstitialId; }
    const std::string& VideoRewardId() const { return _videorewardId; }

    std::function<void()> OnInterstitialClosed;
    std::function<void()> OnInterstitialOpening;

    static inline bool isbannerLoaded = false;
    static inline bool isShowOnLoaded = false;
    static inline bool isInterstitialLoaded = false;
    bool isVideoLoaded = false;
    bool handleRewardedVideoSet = false;

    /// Creates the bottom banner (width and height in density-independent units) and loads it.
    void RequestBanner(int widthDp, int heightDp);
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void RequestInterstitial();
    void ShowInterstitial();
    void RequestVideoReward();
    void ShowVideoReward();

private:
    static DesktopAds::AdRequest Request();

    std::string _bannerId, _interstitialId, _videorewardId;
    std::shared_ptr<DesktopAds::BannerView> banner;
    std::shared_ptr<DesktopAds::InterstitialAd> interstitial;
    DesktopAds::RewardBasedVideoAd* rewardBasedVideo = nullptr;
};
