// The loading routine and the privacy-policy link.
#include "game/presentation/LoadingScreen.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/loop/SceneManager.h"
#include "engine/loop/Time.h"
#include "engine/platform/Application.h"
#include "engine/ui/UIImage.h"

namespace KeloPuzzle {

void LoadingScreen::Start() {
    StartRoutine(LoadAsync());
}

engine::Routine LoadingScreen::LoadAsync() {
    // The minimum is the time the screen stays on view, counted from when it first showed.
    float elapsed = onViewBefore ? std::max(0.0f, float(onViewBefore())) : 0.0f;
    // The operation is kept in a member because activation is switched on only after several
    // waits, at the end of this routine.
    asyncHome = engine::SceneManager::Get().LoadSceneAsync(m_SceneName);
    // No operation means nothing to wait for: the routine ends and the bar stays as it was.
    if (!asyncHome) {
        co_return;
    }
    // Set before the first wait, so the new scene can't take over while the bar still fills or the
    // minimum time runs.
    asyncHome->AllowSceneActivation = false;
    while (asyncHome->Progress() < 0.9f) {
        if (fillImg) {
            fillImg->FillAmount = asyncHome->Progress();
        }
        elapsed += engine::Time::DeltaTime();
        co_await engine::NextFrame{};
    }
    // With 1.0 s on view before and a load of 0.2 s, elapsed is 1.2 and this waits about 0.3 s
    // more.
    while (elapsed < minLoadingTime) {
        elapsed += engine::Time::DeltaTime();
        co_await engine::NextFrame{};
    }
    if (fillImg) {
        fillImg->FillAmount = 1.0f;
    }
    co_await engine::NextFrame{};
    asyncHome->AllowSceneActivation = true;
}

void LoadingScreen::OpenPolicyWeb() {
    if (!engine::Application::OpenURL(m_PolicyUrl)) {
        engine::Log::Info(engine::Log::Str("could not open ", m_PolicyUrl));
    }
}

} // namespace KeloPuzzle
