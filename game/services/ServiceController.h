// How game code asks for ads: is a rewarded video ready, an interstitial at a placement, a
// rewarded video with its two outcomes. Owns no game state.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Behaviour.h"
#include "game/core/IController.h"

class ServiceController : public engine::ComponentOf<ServiceController, engine::Behaviour>,
                          public KeloPuzzle::IController {
public:
    using Action = std::function<void()>;

    void LocateController() override;
    bool IsActive();

    /// A rewarded video is ready on either network.
    bool IsRewardLoaded();
    /// An interstitial at placement `eventName`, if the pacing rules allow.
    void ShowFullAds(bool forceShow, Action closeCallback, const std::string& eventName);
    /// A rewarded video: exactly one of the two callbacks runs, on the main loop, after it closes.
    void ShowReward(Action completeCallback, Action skipCallback);
    void LogDoneTutoriual();
};
