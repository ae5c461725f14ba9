// The notice banner: shows the oldest pending notice of the engine's board (a problem that costs
// the player progress or looks, like a store that can't save) as a card under the header, one at
// a time, until its close button is clicked or a few seconds have passed; then the next one.
// Owns: view state only (the card, its slide). The board (engine::Notices) remembers what was shown.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/render/Sprite.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class UIButton;
class UIImage;
class UIRect;
} // namespace engine

namespace KeloPuzzle {

struct StringData;

class NoticeView : public engine::ComponentOf<NoticeView, engine::Behaviour> {
public:
    /// Seconds of real time a notice stays when its close button is not clicked.
    static constexpr float SHOW_SECONDS = 10.0f;
    /// Seconds of the slide in and of the slide out; the pause before the next notice.
    static constexpr float IN_SECONDS = 0.35f;
    static constexpr float OUT_SECONDS = 0.25f;
    static constexpr float GAP_SECONDS = 0.4f;

    // Set by the scene builder.
    /// The card: its image takes the touches on it, so none reaches the board under it.
    engine::UIImage* m_Card = nullptr;
    engine::UIButton* m_Close = nullptr;
    /// The card's anchored y on show and while hidden (above the screen's top edge).
    float m_ShownY = 0.0f;
    float m_HiddenY = 0.0f;
    /// The notice texts by key.
    const StringData* m_Strings = nullptr;
    /// Draws the card's picture with a text (needs no system font).
    std::function<engine::SpritePtr(std::string_view text)> m_DrawCard;

    void Start() override;
    void Update() override;
    void QuietUntil(engine::QuietHorizon& horizon) const override;

    /// The key of the notice on the screen (sliding in, shown or sliding out), or "" when none.
    const std::string& ShownKey() const { return m_Key; }
    /// Whether the card is fully in and waits for its close button.
    bool IsShown() const { return m_Phase == Phase::Shown; }
    /// Dismisses the notice on show: it slides out and is not shown again in this run.
    void Close();

private:
    enum class Phase { Idle, In, Shown, Out };
    void Place(float t);
    void ShowNext();

    Phase m_Phase = Phase::Idle;
    float m_Clock = 0.0f;
    std::string m_Key;
};

} // namespace KeloPuzzle
