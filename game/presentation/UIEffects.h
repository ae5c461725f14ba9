// Small interface animations of the panels: the star burst of a new record (UI images, so it
// draws over the panel) and the cup's ring animation.
// Owns: view state only.
#pragma once

#include "engine/scene/Behaviour.h"

namespace KeloPuzzle {

/// Plays whenever its object becomes active: every child image flies out from the centre,
/// turning, and fades within Duration.
class UIStarBurst : public engine::ComponentOf<UIStarBurst, engine::Behaviour> {
public:
    float Radius = 260.0f;
    float Duration = 0.85f;
    /// Times it played (for tests and the log).
    int PlayCount() const { return m_Plays; }

    void OnEnable() override;

private:
    int m_Plays = 0;
};

/// The cup's animation: a pop and a short wobble, as if it rang.
class UIRingAnimation : public engine::ComponentOf<UIRingAnimation, engine::Behaviour> {
public:
    void Play();
    bool IsPlaying() const;
    int PlayCount() const { return m_Plays; }

private:
    int m_Plays = 0;
};

} // namespace KeloPuzzle
