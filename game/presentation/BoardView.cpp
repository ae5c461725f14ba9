// The board's announcements played as sounds and HUD updates.
#include "game/presentation/BoardView.h"

#include "game/core/Controllers.h"
#include "game/presentation/CameraHelper.h"
#include "game/presentation/PlayerSettings.h"
#include "game/presentation/SoundController.h"
#include "game/presentation/UIController.h"

namespace KeloPuzzle {

// Turns the board's announcements into sounds and a score refresh, and answers its questions about
// camera size and reduced motion. Controllers are looked up again on each call and nothing is
// kept, so an announcement made while its controller is absent is silently dropped. The single
// instance is created on first use.
BoardView& BoardView::Instance() {
    static BoardView view;
    return view;
}

void BoardView::OnLightning() {
    if (auto* sound = Controllers::Get<SoundController>()) {
        sound->PlaySoundNormal(SoundList::LIGHTING, 1.0f);
    }
}

void BoardView::OnContinueClear() {
    if (auto* sound = Controllers::Get<SoundController>()) {
        sound->PlayClearLine();
    }
}

void BoardView::OnRowsCleared(int combo, bool isCombo) {
    auto* sound = Controllers::Get<SoundController>();
    if (sound == nullptr) {
        return;
    }
    // A combo layers two sounds, the second chosen with the combo count; without one the count is
    // ignored.
    if (isCombo) {
        sound->PlayClearLine2();
        sound->PlaySoundCombo(combo);
    } else {
        sound->PlayClearLine();
    }
}

void BoardView::OnScored() {
    // The header shows the score the clear has just raised (the continue's clear scores too).
    if (auto* ui = Controllers::Get<UIController>()) {
        ui->UpDateScore();
    }
}

void BoardView::OnGameOverGreyOut() {
    if (auto* sound = Controllers::Get<SoundController>()) {
        sound->PlayClearLineGray();
    }
}

// Reads the size stored by CameraHelper::SetMainCam, so it is zero until a camera has been set
// there.
float BoardView::CameraWidth() const {
    return CameraHelper::MainCamWidth();
}

float BoardView::CameraHeight() const {
    return CameraHelper::MainCamHeight();
}

bool BoardView::IsReducedMotion() const {
    return PlayerSettings::IsReducedMotion();
}

} // namespace KeloPuzzle
