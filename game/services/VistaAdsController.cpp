// Network B's start.
#include "game/services/VistaAdsController.h"

#include "game/services/DesktopAdSdk.h"

// Starts the ad network on waking, passing only the Android id.
void VistaAdsController::Awake() {
    DesktopAds::Vista::Initialize(ANDROID_GAME_ID, false);
}
