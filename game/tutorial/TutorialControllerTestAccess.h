// What tests and harnesses read of the tutorial's view: the target shadow, the hand's tween and the
// line on show. Production code does not include it.
#pragma once

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/ui/UIText.h"
#include "game/tutorial/TutorialController.h"

namespace KeloPuzzle {

struct TutorialControllerTestAccess {
    /// The target shadow on show, or null.
    static engine::GameObject* ShadowTut(const TutorialController& tutorial) { return tutorial.ShadowTut(); }
    static const engine::Tween& HandTween(const TutorialController& tutorial) { return tutorial.m_TweenTut; }
    /// The line on show, or empty when none shows.
    static std::string TipShown(const TutorialController& tutorial) {
        if (tutorial.m_TipText == nullptr || !tutorial.m_TipText->Object().ActiveInHierarchy()) {
            return {};
        }
        return tutorial.m_TipText->Text;
    }
};

} // namespace KeloPuzzle
