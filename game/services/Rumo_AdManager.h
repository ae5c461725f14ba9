// The single entry point for ads: interstitial pacing (remote switches, the minimum interval, the
// guard right after another ad), the banner, and the rewarded video over network A with network B
// as the fallback, turned into one outcome for the caller on the main loop.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "engine/scene/Behaviour.h"

class GoogleAdsManager;
class VistaAdsController;

class Rumo_AdManager : public engine::ComponentOf<Rumo_AdManager, engine::Behaviour> {
public:
    using Action = std::function<void()>;

    Rumo_AdManager() = default;
    Rumo_AdManager(const Rumo_AdManager& other);

    static inline Rumo_AdManager* ads = nullptr;
    /// An ad is showing or closed less than 2 s ago: unforced interstitials are refused.
    static inline bool justShowInters = false;
    /// The ads switch of the settings: off, nothing is requested or shown.
    static inline bool adsEnabled = true;

    GoogleAdsManager* googleAdsManager = nullptr;
    VistaAdsController* vistaAdsController = nullptr;
    /// Set by reward notifications, which may come from any thread.
    std::atomic<bool> isRewardedAdsFinished{false};
    /// Unscaled seconds of the last interstitial request that passed the interval check.
    float timeStamp = 0.0f;

    void RequestAds();
    void RequestBanner();
    void ShowBanner();
    static void HideAllBanner();
    static bool IsBannerLoaded();
    static bool IsInterstitialLoaded();
    void RequestIntertitial();
    /// Shows an interstitial at placement `eventName` if the pacing allows. A forced one (the
    /// opening "start_app") that has not loaded yet is shown when it loads, within
    /// kForcedLoadWaitSeconds of real time, unless the player presses or types anything first.
    void ShowIntertitial(bool forceShow, Action onClosed, const std::string& eventName);
    /// How long a forced interstitial waits for its load: twice the shipped network's load and
    /// more, while the player is still taking in the opening board.
    static constexpr float kForcedLoadWaitSeconds = 3.0f;
    /// A forced interstitial is waiting for its load.
    bool IsWaitingForInterstitial() const { return m_WaitingForced; }
    void OnInterstitialAdClosed();
    static void RequestVideo();
    static bool IsVideoLoaded();
    void ShowVideo(const std::string& eventName, Action onClosed, Action onSkipped);
    void VideoVideoRewardedCallBack(const std::string& network);

    /// justShowInters := false 2 s later (real time).
    static void ClearJustShowIntersLater();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine RewardedOutcome();
    engine::Routine ShowWhenLoaded(Action onClosed, std::string eventName);
    void ShowLoadedIntertitial(Action onClosed, const std::string& eventName);
    engine::Routine RequestIntertitialLater();
    engine::Routine ClearJustShowInters();
    /// Runs a network A call; an exception only logs its message. False when one was thrown.
    template <class F> static bool Guard(F&& call);

    Action _onIntertitialClosed;
    Action _onRewardedClosed;
    Action _onRewardedSkipped;
    bool m_WaitingForced = false;
};
