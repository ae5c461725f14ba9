// The hub's and the data holder's links to the service layer and the camera helper, and the
// board's view hooks.
#include "game/scenes/GameWiring.h"

#include "engine/render/Camera.h"
#include "game/core/Controllers.h"
#include "game/core/DataController.h"
#include "game/core/EventController.h"
#include "game/core/GameHooks.h"
#include "game/presentation/BoardView.h"
#include "game/presentation/CameraHelper.h"
#include "game/services/ServicesManager.h"

namespace KeloPuzzle {

void WireHub(EventController& hub) {
    hub.m_InitServices = [] {
        if (ServicesManager* services = ServicesManager::Instance()) {
            services->InitServices(false, false, false);
        }
    };
    hub.m_SetMainCam = [] { CameraHelper::SetMainCam(engine::Camera::Main()); };
    // The board's announcements go to the sound and the HUD; it reads the camera's size here.
    Controllers::Add<IBoardView>(&BoardView::Instance());
}

void WireDataController(DataController& data) {
    data.m_SecureData = [] { return ServicesManager::DataSecure(); };
}

} // namespace KeloPuzzle
