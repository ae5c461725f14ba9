// The board's view hooks: what the board's playback announces goes to the sound and the HUD, and
// the camera's size and the reduced-motion setting are read here for it. Stateless: it forwards to
// the scene's SoundController and UIController when they are there.
#pragma once

#include "game/core/GameHooks.h"

namespace KeloPuzzle {

class BoardView final : public IBoardView {
public:
    /// The one the scene registers under IBoardView.
    static BoardView& Instance();

    void OnLightning() override;
    void OnContinueClear() override;
    void OnRowsCleared(int combo, bool isCombo) override;
    void OnScored() override;
    void OnGameOverGreyOut() override;
    float CameraWidth() const override;
    float CameraHeight() const override;
    bool IsReducedMotion() const override;
};

} // namespace KeloPuzzle
