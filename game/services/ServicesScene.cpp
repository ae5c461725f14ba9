// Scene objects of the service layer.
#include "game/services/ServicesScene.h"

#include "engine/platform/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/services/AdOverlay.h"
#include "game/services/AnalyticsService.h"
#include "game/services/DesktopAdSdk.h"
#include "game/services/DesktopNotification.h"
#include "game/services/FireBaseController.h"
#include "game/services/GoogleAdsManager.h"
#include "game/services/MainLoopQueue.h"
#include "game/services/NotificationSystem.h"
#include "game/services/Rumo_AdManager.h"
#include "game/services/ServiceController.h"
#include "game/services/ServicesManager.h"
#include "game/services/VistaAdsController.h"

namespace KeloPuzzle {
namespace {

/// Starts the reminders with the game scene (the scheduler itself waits to be asked).
class NotificationStartup : public engine::ComponentOf<NotificationStartup, engine::Behaviour> {
public:
    void Start() override {
        // Init waits until Start so that BuildServices has already copied the reminder settings
        // into the system.
        if (ToolsExtend::NotificationSystem* n = ToolsExtend::NotificationSystem::Instance()) {
            n->Init();
        }
    }
};

} // namespace

// Creates the service objects and wires them together from one config. Two components keep a
// pointer to `config`, so it must outlive the scene. Static settings are filled in before the
// components that go with them are added.
void BuildServices(engine::Scene& scene, engine::Transform& hub, const ServicesConfig& config) {
    scene.CreateObject("ServicesManager")->AddComponent<ServicesManager>()->m_Config = &config;

    FireBaseController::ResetValues(config.ads);
    scene.CreateObject("FireBaseController")->AddComponent<FireBaseController>()->m_Config = &config;

    // Uses the game's current random seed, so a seed chosen for a run has to be set before the
    // services are built.
    DesktopAds::Sdk::Configure(config.ads, engine::Random::CurrentSeed());
    Rumo_AdManager::adsEnabled = config.ads.enabled;
    AdOverlay::Build(scene);
    engine::GameObject* adObj = scene.CreateObject("AdManager");
    auto* vista = adObj->AddComponent<VistaAdsController>();
    vista->ANDROID_GAME_ID = config.ads.vistaGameId;
    vista->SetEnabled(config.ads.enabled);
    auto* google = adObj->AddComponent<GoogleAdsManager>();
    auto* manager = adObj->AddComponent<Rumo_AdManager>();
    // The manager finds its two networks through these pointers; all three components sit on the
    // same object.
    manager->googleAdsManager = google;
    manager->vistaAdsController = vista;

    engine::GameObject* notifyObj = scene.CreateObject("NotificationSystem");
    auto* notify = notifyObj->AddComponent<ToolsExtend::NotificationSystem>();
    // These fields must be set before NotificationStartup's Start runs, since that is what calls
    // Init.
    notify->_enableNotify = config.notifications.enableNotify;
    notify->repeatitionID = config.notifications.repeatitionID;
    notify->notifyItems = config.notifications.notifyItems;
    notifyObj->AddComponent<NotificationStartup>();

    // The only object here placed under `hub`; the others are created without a parent argument.
    scene.CreateObject("ServiceController", &hub)->AddComponent<ServiceController>();
}

} // namespace KeloPuzzle
