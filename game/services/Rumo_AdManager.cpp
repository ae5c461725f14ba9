// Ad mediation: pacing, banner rules, network fallback and the one-frame outcome decision.
#include "game/services/Rumo_AdManager.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/services/DesktopAdSdk.h"
#include "game/services/FireBaseController.h"
#include "game/services/GoogleAdsManager.h"

// Decides when ads are requested and shown, and turns the networks' notices into the caller's
// closed or skipped action. Awake sets the static pointer through which the static methods reach
// the instance, then starts the first requests. Interstitials pass the pacing checks and show at
// once or, when forced, may wait for a load; their close runs the caller's action, requests the
// next ad and clears the shared justShowInters flag two seconds later. Rewarded videos raise the
// same flag, and their outcome is settled one frame after the callback.
Rumo_AdManager::Rumo_AdManager(const Rumo_AdManager& other)
    : engine::ComponentOf<Rumo_AdManager, engine::Behaviour>(other), googleAdsManager(other.googleAdsManager),
      vistaAdsController(other.vistaAdsController) {}

// Catches everything, including exceptions not derived from std::exception, so a failing network
// call cannot break the game's flow. What follows the throwing statement inside the callable is
// not run.
template <class F> bool Rumo_AdManager::Guard(F&& call) {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        engine::Log::Info(e.what());
    } catch (...) {
        engine::Log::Info("unknown error from the ad network");
    }
    return false;
}

void Rumo_AdManager::Awake() {
    if (ads != nullptr && ads != this) {
        Object().GetScene().Destroy(&Object());
    } else {
        ads = this;
    }
    RequestAds();
}

void Rumo_AdManager::OnDestroy() {
    // Only the registered instance clears the pointer; a duplicate being destroyed must leave it
    // alone.
    if (ads == this) {
        ads = nullptr;
    }
}

// [SECTION] Banner and interstitial

void Rumo_AdManager::RequestAds() {
    if (!adsEnabled) {
        return;
    }
    RequestBanner();
    // A routine of the ad manager, not a tween: the game's new-game reset kills every tween.
    StartRoutine(RequestIntertitialLater());
}

// The switches are checked by RequestIntertitial after the wait, so one turned off in the meantime
// still counts.
engine::Routine Rumo_AdManager::RequestIntertitialLater() {
    co_await engine::RealSeconds{0.1f};
    RequestIntertitial();
}

void Rumo_AdManager::RequestBanner() {
    if (!adsEnabled || !FireBaseController::display_banner_ads_value || googleAdsManager == nullptr) {
        return;
    }
    // A banner already loaded is shown again instead of being requested anew.
    if (GoogleAds::isbannerLoaded) {
        ShowBanner();
        return;
    }
    Guard([this] {
        // The old banner goes before the new one is asked for. Both calls share one guard, so if
        // the first throws, the second is not made.
        googleAdsManager->DestroyBanner();
        googleAdsManager->RequestBanner();
    });
}

void Rumo_AdManager::ShowBanner() {
    if (!adsEnabled || !FireBaseController::display_banner_ads_value || googleAdsManager == nullptr) {
        return;
    }
    Guard([this] { googleAdsManager->ShowBanner(); });
}

// Hides by destroying the banner. It does not look at adsEnabled, so a banner can still be removed
// after ads are switched off.
void Rumo_AdManager::HideAllBanner() {
    if (ads != nullptr && ads->googleAdsManager != nullptr) {
        Guard([] { ads->googleAdsManager->DestroyBanner(); });
    }
}

bool Rumo_AdManager::IsBannerLoaded() {
    return GoogleAds::isbannerLoaded;
}
bool Rumo_AdManager::IsInterstitialLoaded() {
    return GoogleAds::isInterstitialLoaded;
}

void Rumo_AdManager::RequestIntertitial() {
    if (!adsEnabled || !FireBaseController::display_intertitial_ads_value || IsInterstitialLoaded() ||
        googleAdsManager == nullptr) {
        return;
    }
    Guard([this] { googleAdsManager->RequestInterstitial(); });
}

// A call that returns early drops onClosed without running it, so callers must not rely on it to
// continue the game; a forced call that starts waiting passes it on to the routine.
void Rumo_AdManager::ShowIntertitial(bool forceShow, Action onClosed, const std::string& eventName) {
    const float now = float(engine::Time::UnscaledTime());
    if (justShowInters && !forceShow) {
        return;
    }
    // With an interval of 30 and a last stamp of 100, a call at 120 is refused and one at 130
    // passes. The stamp starts at 0, so the first interval counts from the clock's zero.
    if (now - timeStamp < float(FireBaseController::game_play_seconds_each_intertitial_ads_value) && !forceShow) {
        return;
    }
    // Stamped before the switches and the load are checked: a call that passes the interval but
    // shows nothing still restarts it, as does a forced one.
    timeStamp = now;
    if (!adsEnabled || !FireBaseController::display_intertitial_ads_value || googleAdsManager == nullptr) {
        return;
    }
    if (!IsInterstitialLoaded()) {
        // The opening ad is asked for before the network can have loaded one: it waits a little.
        if (forceShow && !m_WaitingForced) {
            StartRoutine(ShowWhenLoaded(std::move(onClosed), eventName));
        }
        return;
    }
    ShowLoadedIntertitial(std::move(onClosed), eventName);
}

void Rumo_AdManager::ShowLoadedIntertitial(Action onClosed, const std::string& eventName) {
    justShowInters = true;
    // Stored before the show call, so the action is in place even if the network reports the close
    // from within that call.
    _onIntertitialClosed = std::move(onClosed);
    Guard([this] { googleAdsManager->ShowInterstitial(); });
    FireBaseController::LogEvent("ShowInterstitials", "placement_name", eventName);
}

namespace {
/// The player pressed the pointer or a key this frame: they have begun, and an ad now would
/// land in the middle of what they are doing.
bool PlayerActed() {
    if (engine::Input::GetMouseButtonDown(0)) {
        return true;
    }
    for (int k = 0; k < int(engine::Input::Key::Count); ++k) {
        if (engine::Input::GetKeyDown(engine::Input::Key(k))) {
            return true;
        }
    }
    return false;
}
} // namespace

// Takes its arguments by value because the routine outlives the call that starts it; a reference
// to the caller's string could dangle after the first wait.
engine::Routine Rumo_AdManager::ShowWhenLoaded(Action onClosed, std::string eventName) {
    m_WaitingForced = true;
    const double until = engine::Time::UnscaledTime() + double(kForcedLoadWaitSeconds);
    for (;;) {
        // Tested before the load, so a press in the very frame the ad becomes ready still prevents
        // it.
        if (PlayerActed()) {
            engine::Log::Info(eventName + ": the player began before the interstitial loaded; not shown");
            break;
        }
        // Another ad went on show meanwhile (a rewarded video): this one is not stacked on it.
        if (justShowInters || !adsEnabled || !FireBaseController::display_intertitial_ads_value) {
            break;
        }
        if (IsInterstitialLoaded()) {
            ShowLoadedIntertitial(std::move(onClosed), eventName);
            break;
        }
        // Tested after the load, so an ad found ready in the frame the deadline passes is still
        // shown.
        if (engine::Time::UnscaledTime() >= until) {
            engine::Log::Info(eventName + ": no interstitial loaded within " +
                              std::to_string(int(kForcedLoadWaitSeconds)) + " s; not shown");
            break;
        }
        co_await engine::NextFrame{};
    }
    // Each break leads here, which lets a later forced call wait again.
    m_WaitingForced = false;
}

void Rumo_AdManager::OnInterstitialAdClosed() {
    if (_onIntertitialClosed) {
        _onIntertitialClosed();
    }
    RequestIntertitial();
    ClearJustShowIntersLater();
}

// The delay needs an instance to run its routine on; with none, the flag is cleared at once so
// that it does not stay set and block unforced interstitials.
void Rumo_AdManager::ClearJustShowIntersLater() {
    if (ads != nullptr) {
        ads->StartRoutine(ads->ClearJustShowInters());
    } else {
        justShowInters = false;
    }
}

engine::Routine Rumo_AdManager::ClearJustShowInters() {
    co_await engine::RealSeconds{2.0f};
    justShowInters = false;
}

// [SECTION] Rewarded video

void Rumo_AdManager::RequestVideo() {
    // Requests a video from the Google side only; for Vista this class just asks whether one is
    // ready.
    if (!adsEnabled || !FireBaseController::enable_continue_ads_value || ads == nullptr ||
        ads->googleAdsManager == nullptr) {
        return;
    }
    Guard([] { ads->googleAdsManager->RequestVideoReward(); });
}

bool Rumo_AdManager::IsVideoLoaded() {
    if (!adsEnabled || ads == nullptr) {
        return false;
    }
    bool loaded = false;
    // A throw counts as not loaded, and Vista's readiness then decides the answer.
    if (ads->googleAdsManager != nullptr &&
        !Guard([&loaded] { loaded = ads->googleAdsManager->IsVideoRewardLoaded(); })) {
        loaded = false;
    }
    return loaded || DesktopAds::Vista::IsReady();
}

void Rumo_AdManager::ShowVideo(const std::string& /*eventName*/, Action onClosed, Action onSkipped) {
    _onRewardedClosed = std::move(onClosed);
    _onRewardedSkipped = std::move(onSkipped);
    // Reset before the show, so a reward left from an earlier video cannot count for this one.
    isRewardedAdsFinished = false;
    justShowInters = true;
    bool networkA = false;
    if (adsEnabled && googleAdsManager != nullptr) {
        // If this throws, networkA stays false and the Vista branch gets its turn.
        Guard([&] { networkA = googleAdsManager->IsVideoRewardLoaded(); });
    }
    if (networkA) {
        Guard([this] { googleAdsManager->ShowVideoReward(); });
    } else if (adsEnabled && DesktopAds::Vista::IsReady()) {
        // The callback captures nothing and goes through the static pointer, checking it each
        // time, because the manager may be gone when the ad ends.
        DesktopAds::Vista::Show("", [](DesktopAds::Vista::ShowResult result) {
            using DesktopAds::Vista::ShowResult;
            // Only a video watched to its end earns the reward; a skipped or failed one leaves the
            // flag false, which leads to the skipped action.
            if (result == ShowResult::Finished) {
                if (ads != nullptr) {
                    ads->isRewardedAdsFinished = true;
                }
            } else if (result == ShowResult::Skipped) {
                engine::Log::Debug("Ad skipped. Son, I am dissapointed in you");
            } else {
                engine::Log::Debug("I swear this has never happened to me before");
            }
            ClearJustShowIntersLater();
            if (ads != nullptr) {
                ads->VideoVideoRewardedCallBack("vista");
            }
        });
    }
}

// The network's name does not affect the outcome; the reward flag alone does, and it is read a
// frame later.
void Rumo_AdManager::VideoVideoRewardedCallBack(const std::string& /*network*/) {
    StartRoutine(RewardedOutcome());
}

engine::Routine Rumo_AdManager::RewardedOutcome() {
    // One frame later: a reward notification in the same frame as the close still counts.
    co_await engine::NextFrame{};
    if (isRewardedAdsFinished && _onRewardedClosed) {
        _onRewardedClosed();
    }
    if (!isRewardedAdsFinished && _onRewardedSkipped) {
        _onRewardedSkipped();
    }
    isRewardedAdsFinished = false;
}
