// Scene registration.
#include "game/scenes/GameScenes.h"

namespace KeloPuzzle {

// Copies launch once into shared storage that both scene factories hold, so the caller's object
// need not outlive this call.
void RegisterGameScenes(const GameLaunch& launch) {
    auto shared = std::make_shared<const GameLaunch>(launch);
    engine::SceneManager& scenes = engine::SceneManager::Get();
    scenes.Register(kLoadingSceneName, [shared] { return CreateLoadingSceneBuilder(shared); });
    scenes.Register(kMainGameSceneName, [shared] { return CreateMainGameSceneBuilder(shared); });
}

} // namespace KeloPuzzle
