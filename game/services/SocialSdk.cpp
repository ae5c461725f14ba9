// Desktop social SDK stand-in.
#include "game/services/SocialSdk.h"

#include "engine/core/Log.h"

// Marks the SDK as initialised before running the callback, which may be empty, and counts and
// logs each activation report.
void SocialSdk::Init(const std::function<void()>& onInitialized) {
    s_Initialized = true;
    engine::Log::Debug("social: initialised (desktop)");
    if (onInitialized) {
        onInitialized();
    }
}

void SocialSdk::ActivateApp() {
    ++s_Activations;
    engine::Log::Debug("social: app activation reported");
}
