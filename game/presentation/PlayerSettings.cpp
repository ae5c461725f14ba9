// Reduced motion in the plain store.
#include "game/presentation/PlayerSettings.h"

#include "game/services/ServicesManager.h"

namespace KeloPuzzle {

bool PlayerSettings::IsReducedMotion() {
    IDataService* data = ServicesManager::DataNormal();
    return data && data->GetInt(KEY_REDUCED_MOTION, 0) == 1;
}

void PlayerSettings::SetReducedMotion(bool reduced) {
    if (IDataService* data = ServicesManager::DataNormal()) {
        data->SetInt(KEY_REDUCED_MOTION, reduced ? 1 : 0);
    }
}

float PlayerSettings::PanelTime(float seconds) {
    return IsReducedMotion() ? seconds * REDUCED_MOTION_TIME_SCALE : seconds;
}

} // namespace KeloPuzzle
