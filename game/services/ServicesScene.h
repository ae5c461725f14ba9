// The service layer's objects in the game scene: the services manager with its settings, remote
// settings and analytics, the ad networks with their overlay, the reminders, and the game's ad
// requests under the hub.
#pragma once

#include "game/services/ServicesConfig.h"

namespace engine {
class Scene;
class Transform;
} // namespace engine

namespace KeloPuzzle {

/// Builds them in `scene`; `config` must outlive the scene. Call before the hub's own component
/// is added, so the services wake first. `hub` receives the ServiceController.
void BuildServices(engine::Scene& scene, engine::Transform& hub, const ServicesConfig& config);

} // namespace KeloPuzzle
