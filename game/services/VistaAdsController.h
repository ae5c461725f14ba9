// Network B: initialised when it wakes with its Android game id, test mode off.
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

class VistaAdsController : public engine::ComponentOf<VistaAdsController, engine::Behaviour> {
public:
    VistaAdsController() = default;
    VistaAdsController(const VistaAdsController& other)
        : engine::ComponentOf<VistaAdsController, engine::Behaviour>(other), ANDROID_GAME_ID(other.ANDROID_GAME_ID),
          IOS_GAME_ID(other.IOS_GAME_ID) {}

    std::string ANDROID_GAME_ID;
    std::string IOS_GAME_ID; ///< not used

    void Awake() override;
};
