// Network A's three slots and how their notifications set the flags.
#include "game/services/GoogleAds.h"

#include "engine/core/Log.h"
#include "game/services/Rumo_AdManager.h"

GoogleAds::GoogleAds() {
    // isInterstitialLoaded is shared by all instances (handlers below set it without capturing
    // this), so constructing another GoogleAds clears it for them all.
    isbannerLoaded = false;
    isInterstitialLoaded = false;
    isShowOnLoaded = false;
}

DesktopAds::AdRequest GoogleAds::Request() {
    return DesktopAds::AdRequest{{"SIMULATOR"}};
}

// The handlers capture this object, so it has to outlive the banner's notifications.
void GoogleAds::RequestBanner(int widthDp, int heightDp) {
    banner = std::make_shared<DesktopAds::BannerView>(_bannerId, widthDp, heightDp, DesktopAds::AdPosition::Bottom);
    banner->LoadAd(Request());
    banner->OnAdLoaded = [this] {
        isbannerLoaded = true;
        // isShowOnLoaded is raised only by ShowBanner, so a banner not yet shown is hidden when it
        // loads; the manager's ShowBanner is then called.
        if (!isShowOnLoaded && banner) {
            banner->Hide();
        }
        if (Rumo_AdManager::ads != nullptr) {
            Rumo_AdManager::ads->ShowBanner();
        }
    };
    // A failed banner is dropped altogether, so ShowBanner does nothing until RequestBanner makes
    // a new one.
    banner->OnAdFailedToLoad = [this](const std::string&) {
        engine::Log::Debug("Banner_OnAdFailedToLoad");
        DestroyBanner();
    };
    banner->OnAdOpening = [] {};
}

void GoogleAds::ShowBanner() {
    if (banner && isbannerLoaded) {
        banner->Show();
        isShowOnLoaded = true;
    }
}

// Leaves both flags alone, so a loaded banner can be shown again without another request.
void GoogleAds::HideBanner() {
    if (banner) {
        banner->Hide();
    }
}

void GoogleAds::DestroyBanner() {
    if (banner) {
        banner->Destroy();
        banner.reset();
    }
    isbannerLoaded = false;
    isShowOnLoaded = false;
}

// Each request makes a new ad object; the previous one is destroyed first.
void GoogleAds::RequestInterstitial() {
    if (interstitial) {
        interstitial->Destroy();
    }
    interstitial = std::make_shared<DesktopAds::InterstitialAd>(_interstitialId);
    interstitial->LoadAd(Request());
    interstitial->OnAdClosed = [this] {
        // Lowered before the callback, so code run by it already sees the slot as empty.
        isInterstitialLoaded = false;
        if (OnInterstitialClosed) {
            OnInterstitialClosed();
        }
    };
    interstitial->OnAdFailedToLoad = [](const std::string&) { isInterstitialLoaded = false; };
    interstitial->OnAdOpening = [this] {
        if (OnInterstitialOpening) {
            OnInterstitialOpening();
        }
    };
    interstitial->OnAdLoaded = [] { isInterstitialLoaded = true; };
}

void GoogleAds::ShowInterstitial() {
    // Asks the ad itself and not the shared flag, which another instance may have changed.
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
        isInterstitialLoaded = false;
    }
}

void GoogleAds::RequestVideoReward() {
    engine::Log::Debug("RequestVideoReward");
    rewardBasedVideo = &DesktopAds::RewardBasedVideoAd::Instance();
    // A video already loaded is kept, so repeated requests cost nothing.
    if (isVideoLoaded) {
        return;
    }
    // The video object is a shared instance, so its handlers are attached once; later requests
    // only load again.
    if (!handleRewardedVideoSet) {
        handleRewardedVideoSet = true;
        rewardBasedVideo->OnAdLoaded = [this] {
            engine::Log::Debug("Rewarded video loaded");
            isVideoLoaded = true;
        };
        rewardBasedVideo->OnAdFailedToLoad = [this](const std::string& message) {
            engine::Log::Debug("Rewarded video failed to load: " + message);
            isVideoLoaded = false;
        };
        rewardBasedVideo->OnAdOpening = [] {};
        rewardBasedVideo->OnAdStarted = [] {};
        // Earning the reward only raises a flag on the manager; the manager's callback waits until
        // the video closes.
        rewardBasedVideo->OnAdRewarded = [] {
            if (Rumo_AdManager::ads != nullptr) {
                Rumo_AdManager::ads->isRewardedAdsFinished = true;
            }
        };
        rewardBasedVideo->OnAdClosed = [this] {
            // Must be cleared first, or RequestVideoReward would return early and no next video
            // would be loaded.
            isVideoLoaded = false;
            RequestVideoReward();
            if (Rumo_AdManager::ads != nullptr) {
                Rumo_AdManager::ads->VideoVideoRewardedCallBack("admob");
            }
            Rumo_AdManager::ClearJustShowIntersLater();
        };
        rewardBasedVideo->OnAdLeavingApplication = [] {};
    }
    rewardBasedVideo->LoadAd(Request(), _videorewardId);
}

void GoogleAds::ShowVideoReward() {
    // The pointer is set by RequestVideoReward, so showing before any request does nothing.
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
        rewardBasedVideo->Show();
    }
}
