// The service layer's hooks for tests and harnesses: each service back to the state of a fresh
// process, the storage services replaced before binding, and what the social stand-in counted.
// Only tests, harnesses and the services' own sources that define these hooks include it.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "game/services/AnalyticsService.h"
#include "game/services/DesktopAdSdk.h"
#include "game/services/DesktopNotification.h"
#include "game/services/FireBaseController.h"
#include "game/services/GoogleAdsManager.h"
#include "game/services/MainLoopQueue.h"
#include "game/services/NotificationSystem.h"
#include "game/services/Rumo_AdManager.h"
#include "game/services/ServicesManager.h"
#include "game/services/SocialSdk.h"

struct SocialSdkTestAccess {
    static void Reset() {
        SocialSdk::s_Initialized = false;
        SocialSdk::s_Activations = 0;
    }
    static int Activations() { return SocialSdk::s_Activations; }
};

struct GoogleAdsManagerTestAccess {
    /// The ad units may be set up again.
    static void Reset() { GoogleAdsManager::s_SetUp = false; }
};

struct ServicesManagerTestAccess {
    /// Replaces the storage services the next binding takes (tests observe the save order with
    /// spies).
    static void UseServices(std::shared_ptr<IDataService> normal, std::shared_ptr<IDataService> secure);
};

namespace ToolsExtend {

struct NotificationSystemTestAccess {
    /// Replaces the notifier Init() creates (the desktop one here, the Android one on Android) to
    /// watch the calls; null restores it.
    static void SetNotifierFactory(std::unique_ptr<INotification> (*factory)());
    /// No instance, the default notifier factory.
    static void Reset();
};

struct DesktopNotificationTestAccess {
    /// Replaces the desktop notifier; null restores notify-send.
    static void SetPoster(std::function<bool(const ScheduledReminder&)> poster);
    /// Replaces the program runner of the timer commands (to record the argv); null restores the
    /// real one.
    static void SetRunner(DesktopNotification::Runner runner);
    /// Decides whether user timers are available instead of looking; none looks.
    static void SetUserTimers(std::optional<bool> available);
    /// Blocks until the timer commands `notifier` queued so far have run (the game never waits).
    static void WaitForCommands(DesktopNotification& notifier);
    /// A fresh process: nothing is run (every command fails), no user timers, notify-send's
    /// absence not yet said.
    static void Reset();
};

} // namespace ToolsExtend

namespace KeloPuzzle {

namespace MainLoopQueue {
/// Drops everything queued (harnesses between games).
void Clear();
} // namespace MainLoopQueue

/// Back to a fresh process for the service layer (harnesses between games).
inline void ResetServiceLayer() {
    MainLoopQueue::Clear();
    Rumo_AdManager::ads = nullptr;
    Rumo_AdManager::justShowInters = false;
    Rumo_AdManager::adsEnabled = true;
    GoogleAdsManagerTestAccess::Reset();
    DesktopAds::Sdk::Reset();
    ToolsExtend::NotificationSystemTestAccess::Reset();
    ToolsExtend::DesktopNotificationTestAccess::Reset();
    AnalyticsService::SetEnabled(true);
    AnalyticsService::SetMaxEvents(AnalyticsService::kDefaultMaxEvents);
    FireBaseController::ResetValues(AdSettings{});
}

} // namespace KeloPuzzle
