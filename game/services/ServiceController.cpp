// The game's ad requests, forwarded to the ad manager.
#include "game/services/ServiceController.h"

#include "engine/scene/GameObject.h"
#include "game/core/Controllers.h"
#include "game/services/FireBaseController.h"
#include "game/services/Rumo_AdManager.h"
#include "game/services/ServicesManager.h"

// Passes the game's ad requests on and keeps no state of its own. LocateController registers this
// one object under two types, so callers of either type reach the same instance. Questions about
// readiness and the remote switches read static members and need no ad manager instance, while
// showing an ad goes through the current Rumo_AdManager::ads.
void ServiceController::LocateController() {
    Controllers::Add<ServiceController>(this);
    // The game's code asks for ads through the hook it knows.
    Controllers::Add<KeloPuzzle::IAdRequests>(this);
}

bool ServiceController::IsActive() {
    return Object().ActiveSelf();
}

bool ServiceController::IsRewardLoaded() {
    return Rumo_AdManager::IsVideoLoaded();
}

void ServiceController::ShowFullAds(bool forceShow, Action closeCallback, const std::string& eventName) {
    // The pointer is tested at each request, so asking for an interstitial without an ad manager
    // does nothing.
    if (Rumo_AdManager::ads != nullptr) {
        Rumo_AdManager::ads->ShowIntertitial(forceShow, std::move(closeCallback), eventName);
    }
}

void ServiceController::ShowReward(Action completeCallback, Action skipCallback) {
    if (Rumo_AdManager::ads != nullptr) {
        Rumo_AdManager::ads->ShowVideo("ShowVideo", std::move(completeCallback), std::move(skipCallback));
    }
}

bool ServiceController::IsContinueAdsEnabled() {
    return FireBaseController::enable_continue_ads_value;
}

bool ServiceController::IsHomeAdsEnabled() {
    return FireBaseController::display_home_ads_value;
}

void ServiceController::LogDoneTutoriual() {
    if (ServicesManager* sm = ServicesManager::Instance()) {
        sm->PushEvent("done_tutorial", 1, nullptr);
    }
}
