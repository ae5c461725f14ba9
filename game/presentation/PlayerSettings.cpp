// Reduced motion and the hint switch in the plain store.
#include "game/presentation/PlayerSettings.h"

#include "game/services/ServicesManager.h"

namespace KeloPuzzle {

bool PlayerSettings::IsReducedMotion() {
    IDataService* data = ServicesManager::DataNormal();
    // Only a stored 1 counts as on; without a data service the full animations play.
    return data && data->GetInt(KEY_REDUCED_MOTION, 0) == 1;
}

void PlayerSettings::SetReducedMotion(bool reduced) {
    if (IDataService* data = ServicesManager::DataNormal()) {
        data->SetInt(KEY_REDUCED_MOTION, reduced ? 1 : 0);
    }
}

float PlayerSettings::PanelTime(float seconds) {
    // A 0.35 s panel plays in about 0.12 s. The store is read on each call, so a change applies
    // from the next animation started.
    return IsReducedMotion() ? seconds * REDUCED_MOTION_TIME_SCALE : seconds;
}

bool PlayerSettings::IsHintOff() {
    IDataService* data = ServicesManager::DataNormal();
    // Without a data service the hint counts as on.
    return data && data->GetInt(KEY_HINT_OFF, 0) == 1;
}

void PlayerSettings::SetHintOff(bool off) {
    if (IDataService* data = ServicesManager::DataNormal()) {
        data->SetInt(KEY_HINT_OFF, off ? 1 : 0);
    }
}

} // namespace KeloPuzzle
