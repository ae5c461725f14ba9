// Desktop social SDK stand-in.
#include "game/services/SocialSdk.h"

#include "engine/core/Log.h"

void SocialSdk::Init(const std::function<void()>& onInitialized) {
    s_Initialized = true;
    engine::Log::Info("social: initialised (desktop)");
    if (onInitialized) {
        onInitialized();
    }
}

void SocialSdk::ActivateApp() {
    ++s_Activations;
    engine::Log::Info("social: app activation reported");
}
