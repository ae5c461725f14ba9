// The reminders. An even first byte: the rest is the schedule the store keeps (a JSON list), as a
// previous run or anyone editing the store left it; the desktop notifier starts on it, schedules,
// cancels and shows what is due. An odd first byte: the rest is notifications.json in a private
// copy of the data files; when the services' files load, the reminder system schedules its items
// from it on the desktop notifier. Timers are on or off by the first byte's second bit; every
// command and notice goes to stand-ins.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/KeyValueStore.h"
#include "fuzz/FuzzSupport.h"
#include "game/core/Data/JsonFile.h"
#include "game/services/DesktopNotification.h"
#include "game/services/MainLoopQueue.h"
#include "game/services/NotificationSystem.h"
#include "game/services/ServicesConfig.h"
#include "game/services/ServicesTestAccess.h"

namespace {

using namespace ToolsExtend;

void StandIns(bool timers) {
    DesktopNotificationTestAccess::Reset();
    DesktopNotificationTestAccess::SetPoster([](const ScheduledReminder&) { return true; });
    // A timer command fails now and then, so some reminders go back to the next start.
    DesktopNotificationTestAccess::SetRunner(
        [](const std::vector<std::string>& argv) { return argv.size() % 3 == 0 ? 1 : 0; });
    DesktopNotificationTestAccess::SetUserTimers(timers);
}

void FromStoredSchedule(const std::string& text) {
    engine::PlayerPrefs::SetString(DesktopNotification::STORE_KEY, text);
    DesktopNotification notifier;
    notifier.Init();
    notifier.SendNotification(7, "title", "text", "", "", 3600000, true, false);
    notifier.CancelNotification(3);
    notifier.ShowDue();
    DesktopNotificationTestAccess::WaitForCommands(notifier);
    // The timers that could not be made go back to the next start on the main loop.
    KeloPuzzle::MainLoopQueue::Drain();
    (void)DesktopNotification::Scheduled();
}

void FromSettings(const std::string& text) {
    KeloPuzzle::fuzz::WriteAsset("notifications.json", text);
    try {
        const ServicesConfig services = LoadServicesConfig(KeloPuzzle::fuzz::AssetsCopy() / "services.json");
        NotificationSystemTestAccess::SetNotifierFactory(
            []() -> std::unique_ptr<INotification> { return std::make_unique<DesktopNotification>(); });
        NotificationSystem system;
        system._enableNotify = services.notifications.enableNotify;
        system.repeatitionID = services.notifications.repeatitionID;
        system.notifyItems = services.notifications.notifyItems;
        system.Init();
        if (auto* desktop = dynamic_cast<DesktopNotification*>(system.CurrentNotification())) {
            DesktopNotificationTestAccess::WaitForCommands(*desktop);
        }
        KeloPuzzle::MainLoopQueue::Drain();
    } catch (const KeloPuzzle::DataError&) {
    }
    KeloPuzzle::fuzz::RestoreAsset("notifications.json");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeloPuzzle::fuzz::SetUpProcess();
    if (size == 0) {
        return 0;
    }
    StandIns((data[0] & 2) != 0);
    const std::string text(KeloPuzzle::fuzz::Text(data + 1, size - 1));
    if ((data[0] & 1) == 0) {
        FromStoredSchedule(text);
    } else {
        FromSettings(text);
    }
    engine::PlayerPrefs::DeleteAll();
    return 0;
}
