// The game scene's heads-up display and panels: the header with its strip, the shadow, the
// game-over, high-score and continue panels, the notice banner, and the sound controller's sources
// and clips.
#pragma once

#include <vector>

#include "engine/render/Sprite.h"
#include "game/presentation/GameSounds.h"

namespace engine {
class GameObject;
class Scene;
class Transform;
class UIImage;
class UIRect;
class UIText;
} // namespace engine

namespace KeloPuzzle {

struct GameArt;
struct EventsList;
struct StringData;
class NoticeView;
class UIController;
class GamePlayController;
class SoundController;

/// The objects BuildHud made, for the controllers built after it.
struct HudParts {
    engine::GameObject* Header = nullptr;
    engine::UIRect* PanelScoreHeader = nullptr;
    engine::UIRect* PanelBestScoreHeader = nullptr;
    engine::UIText* TextScoreHeader = nullptr;
    engine::UIText* TextBestScoreHeader = nullptr;
    engine::UIImage* BtnPauseImg = nullptr;
    std::vector<engine::SpritePtr> BtnPauseSprites;
    engine::UIRect* BtnReplay = nullptr;
    engine::UIRect* BtnSound = nullptr;
    engine::UIRect* BtnTutorial = nullptr;
    engine::UIRect* BtnHint = nullptr;
    /// The hint button's face while hints are on, and while they are off.
    std::vector<engine::SpritePtr> HintSprites;
    engine::GameObject* SoundOn = nullptr;
    engine::GameObject* SoundOff = nullptr;
    engine::UIImage* Shadow = nullptr;

    engine::GameObject* PanelGameOver = nullptr;
    std::vector<engine::UIRect*> GameOverAnimObjs;
    std::vector<engine::GameObject*> GameOverIconsScore;
    engine::UIText* TextScoreGO = nullptr;
    engine::UIText* TextBestScoreGO = nullptr;
    engine::UIImage* BlackBG = nullptr;
    engine::Transform* HighScoreEff = nullptr;
    engine::GameObject* StarEffect = nullptr;
    engine::GameObject* Cup = nullptr;

    engine::GameObject* PanelHighScore = nullptr;
    engine::UIText* TextBestScoreHighScore = nullptr;

    engine::GameObject* PanelContinue = nullptr;
    engine::UIRect* PanelContinueContent = nullptr;
    engine::UIText* ScoreContinueText = nullptr;
    engine::UIImage* ImgCountdown = nullptr;
    std::vector<engine::SpritePtr> CountdownSprites;
    engine::UIRect* FocusRing = nullptr;
};

/// Builds the header, the shadow and the panels under the canvas `ui` (in that drawing order,
/// after whatever is there already). Buttons raise their events from `events`.
HudParts BuildHud(engine::Transform& ui, const GameArt& art, const EventsList& events);

/// Builds the notice banner on a canvas of its own, over the game's interface and under the ads:
/// a card under the header with a close button, hidden until a notice is posted.
NoticeView* BuildNoticeBanner(engine::Scene& scene, const GameArt& art, const StringData& strings);

/// Hands the continue panel's parts to the game flow, which runs the offer.
void ConfigureGamePlayController(GamePlayController& flow, const HudParts& parts);

/// Hands the parts to the interface controller.
void ConfigureUIController(UIController& controller, const HudParts& parts);

/// Makes the sound controller's three sources under `parent` (the music one looping the bed on its
/// own) and gives it the clips and the sound button's faces.
void ConfigureSoundController(engine::Scene& scene, SoundController& sound, const GameSounds& sounds,
                              const HudParts& parts);

} // namespace KeloPuzzle
