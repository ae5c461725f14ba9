// The desktop stand-in for the social SDK started with the services: it initialises at once and
// writes the app activation it is told about to the log.
#pragma once

#include <functional>

class SocialSdk {
public:
    static bool IsInitialized() { return s_Initialized; }
    /// Initialises and then calls `onInitialized` (at once on the desktop).
    static void Init(const std::function<void()>& onInitialized);
    static void ActivateApp();

private:
    friend struct SocialSdkTestAccess;

    static inline bool s_Initialized = false;
    static inline int s_Activations = 0;
};
