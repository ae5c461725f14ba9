// The loading screen: loads "MainGame" in the background, fills the bar with the load's progress,
// stays at least minLoadingTime, shows the full bar for a frame, then lets the game scene replace it.
// Owns: view state only (the bar).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class SceneLoadOperation;
class UIImage;
} // namespace engine

namespace KeloPuzzle {

class LoadingScreen : public engine::ComponentOf<LoadingScreen, engine::Behaviour> {
public:
    /// The progress bar (a filled image), configured by the scene builder.
    engine::UIImage* fillImg = nullptr;
    std::shared_ptr<engine::SceneLoadOperation> asyncHome;
    float minLoadingTime = 1.5f;
    /// Seconds the screen was on view before its first frame (a picture of it shown by the page
    /// the game runs in): they count towards minLoadingTime. None: 0.
    std::function<double()> onViewBefore;
    /// The privacy-policy address (operator setting).
    std::string m_PolicyUrl;
    /// The scene to load; "MainGame" in the game.
    std::string m_SceneName = "MainGame";

    void Start() override;
    /// Opens the privacy-policy page in the system browser.
    void OpenPolicyWeb();

private:
    engine::Routine LoadAsync();
};

} // namespace KeloPuzzle
