// The game's two scenes, registered by name with the engine's scene manager: the loading scene the
// app opens on, and "MainGame", built in slices while the loading screen shows.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/loop/SceneManager.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/services/ServicesConfig.h"

namespace KeloPuzzle {

constexpr const char* kLoadingSceneName = "Loading";
constexpr const char* kMainGameSceneName = "MainGame";

/// What the app checked before starting: the data files and the settings.
struct GameLaunch {
    std::filesystem::path AssetsDir;
    GameDataFiles Data;
    ServicesConfig Services;
    /// Opened by the privacy-policy button of the loading screen.
    std::string PrivacyPolicyUrl;
    /// Something draws the game and plays its sounds (a window, or a headless run that ends in a
    /// screenshot). False: the art is made with its sizes only and the sounds as silence of their
    /// lengths, since nothing will show or play them; the game plays the same.
    bool Presented = true;
    /// A sound device plays what the game sounds. False (headless, or no device opened): the sounds
    /// are made as silence of their lengths, as when not presented.
    bool Audible = true;
    /// When set, Audible is not known at the start (the window opens its sound device after its
    /// first frame): this says it once known, and the sounds are made only then.
    std::function<std::optional<bool>()> AudibleOnceKnown;
    /// When set, the art is started only once this says the first frame is on screen (a window:
    /// its first frame, the loading screen's, needs no art, and a run that ends with it makes none).
    std::function<bool()> FirstFrameShown;
    /// Where the drawn art is kept between runs (ArtCache); empty: drawn every time.
    std::filesystem::path ArtCacheDir;
    /// Seconds the loading screen has already been on view when its scene starts (a page showing
    /// a picture of its first frame while the game downloads); none: it appears with its scene.
    std::function<double()> LoadingOnViewSeconds;
};

/// Registers "Loading" and "MainGame" with the scene manager of the running engine.
void RegisterGameScenes(const GameLaunch& launch);

std::unique_ptr<engine::SceneBuilder> CreateLoadingSceneBuilder(std::shared_ptr<const GameLaunch> launch);
std::unique_ptr<engine::SceneBuilder> CreateMainGameSceneBuilder(std::shared_ptr<const GameLaunch> launch);

} // namespace KeloPuzzle
