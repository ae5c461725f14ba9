// Network A's set-up and forwarding; the banner's size follows the screen's density.
#include "game/services/GoogleAdsManager.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "game/services/FireBaseController.h"
#include "game/services/Rumo_AdManager.h"

// Sets up one GoogleAds object on first use and passes each ad call on to it. The forwarding
// methods call SetUp first, so callers need no set-up step, and googleAds exists before it is
// used. The unit ids are copied at that moment, so later changes to the remote settings do not
// reach it. A closed interstitial comes back through the stored callback to Rumo_AdManager.
void GoogleAdsManager::SetUp() {
    if (googleAds && s_SetUp) {
        return;
    }
    s_SetUp = true;
    googleAds = std::make_unique<GoogleAds>();
    googleAds->BannerId(FireBaseController::admob_banner_ad_id_value);
    googleAds->InterstitialId(FireBaseController::admob_intertitial_ad_id_value);
    googleAds->VideoRewardId(FireBaseController::admob_rewarded_ad_id_value);
    googleAds->OnInterstitialClosed = [this] { Interstitial_OnAdClosed(); };
    googleAds->OnInterstitialOpening = [] {};
}

void GoogleAdsManager::RequestBanner() {
    SetUp();
    bannerPosition = BannerPosition::Bottom;
    engine::Log::Debug("RequestBanner");
    // Density factor: dots per inch / 160, rounded half to even; a factor of 0 counts as 1.
    float density = std::nearbyint(engine::Screen::Dpi() / 160.0f);
    // The negated test also catches NaN. At 420 dpi the factor is 2.625, rounded to 3, so a
    // 1080-pixel screen gives a width of 360; 400 dpi gives 2.5, which rounds to 2.
    if (!(density >= 1.0f)) {
        density = 1.0f;
    }
    const int width = int(float(engine::Screen::Width()) / density);
    const int height = 50;
    engine::Log::Debug("   xxxxxxxxxxxxxxxxxxxxx  " + std::to_string(height));
    googleAds->RequestBanner(width, height);
}

void GoogleAdsManager::ShowBanner() {
    SetUp();
    googleAds->ShowBanner();
}
void GoogleAdsManager::HideBanner() {
    SetUp();
    googleAds->HideBanner();
}
void GoogleAdsManager::DestroyBanner() {
    SetUp();
    googleAds->DestroyBanner();
}
void GoogleAdsManager::RequestInterstitial() {
    SetUp();
    googleAds->RequestInterstitial();
}
void GoogleAdsManager::ShowInterstitial() {
    SetUp();
    googleAds->ShowInterstitial();
}
void GoogleAdsManager::RequestVideoReward() {
    SetUp();
    googleAds->RequestVideoReward();
}
void GoogleAdsManager::ShowVideoReward() {
    SetUp();
    googleAds->ShowVideoReward();
}
bool GoogleAdsManager::IsVideoRewardLoaded() {
    SetUp();
    return googleAds->isVideoLoaded;
}
void GoogleAdsManager::Interstitial_OnAdClosed() {
    // The close notice is dropped when no ad manager exists.
    if (Rumo_AdManager::ads != nullptr) {
        Rumo_AdManager::ads->OnInterstitialAdClosed();
    }
}
