// How game code asks for ads: is a rewarded video ready, an interstitial at a placement, a
// rewarded video with its two outcomes. Owns no game state.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Behaviour.h"
#include "game/core/GameHooks.h"
#include "game/core/IController.h"

class ServiceController : public engine::ComponentOf<ServiceController, engine::Behaviour>,
                          public KeloPuzzle::IController,
                          public KeloPuzzle::IAdRequests {
public:
    using Action = std::function<void()>;

    void LocateController() override;
    bool IsActive();

    /// A rewarded video is ready on either network.
    bool IsRewardLoaded() override;
    /// An interstitial at placement `eventName`, if the pacing rules allow.
    void ShowFullAds(bool forceShow, Action closeCallback, const std::string& eventName) override;
    /// A rewarded video: exactly one of the two callbacks runs, on the main loop, after it closes.
    void ShowReward(Action completeCallback, Action skipCallback) override;
    /// The remote switches "enable_continue_ads" and "display_home_ads".
    bool IsContinueAdsEnabled() override;
    bool IsHomeAdsEnabled() override;
    void LogDoneTutoriual();
};
