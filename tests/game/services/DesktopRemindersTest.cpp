// The desktop delivery of reminders through the scheduler's real start: user timers made with
// systemd-run (the argv recorded, nothing run) and stopped when a reminder is cancelled, a timer
// that could not be made left to the game, the catch-up at the next start of one that fell due
// while the game was closed, and notify-send's absence said once.
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "game/services/DesktopNotification.h"
#include "game/services/FireBaseController.h"
#include "game/services/MainLoopQueue.h"
#include "game/services/NotificationSystem.h"
#include "game/services/ServicesTestAccess.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/game/GameReset.h"

namespace {

using namespace ToolsExtend;
using Argv = std::vector<std::string>;

constexpr int64_t kTicksPerSecond = 10000000LL;
// Wednesday 2026-03-04 10:00 UTC (the zone is UTC in these tests).
constexpr int64_t kStart = 621355968000000000LL + 1772618400LL * kTicksPerSecond;

struct DesktopReminders : ::testing::Test {
    engine::testing::EngineHarness h;
    int64_t now = kStart;
    std::vector<Argv> ran;
    int systemdRunAnswer = 0;
    std::vector<int> shown;
    std::string oldPath;
    std::string fakeNotifySend;

    DesktopReminders() {
        KeloPuzzle::testing::ResetGameState(h.DataDir());
        engine::Application::SetUtcOffsetMinutes([](int64_t) { return 0; });
        engine::Application::SetUtcClock([this] { return now; });
        // A notify-send of our own on the PATH, so the tests do not depend on the machine's.
        const std::filesystem::path bin = h.DataDir() / "bin";
        std::filesystem::create_directories(bin);
        fakeNotifySend = (bin / "notify-send").string();
        std::ofstream(fakeNotifySend) << "#!/bin/sh\nexit 0\n";
        chmod(fakeNotifySend.c_str(), 0755);
        const char* path = std::getenv("PATH");
        oldPath = path != nullptr ? path : "";
        setenv("PATH", bin.c_str(), 1);
        DesktopNotificationTestAccess::SetRunner([this](const Argv& argv) {
            ran.push_back(argv);
            return argv[0] == "systemd-run" ? systemdRunAnswer : 0;
        });
        DesktopNotificationTestAccess::SetPoster([this](const ScheduledReminder& r) {
            shown.push_back(r.id);
            return true;
        });
    }
    ~DesktopReminders() override {
        setenv("PATH", oldPath.c_str(), 1);
        engine::Application::SetUtcClock(nullptr);
        engine::Application::SetUtcOffsetMinutes(nullptr);
        NotificationSystemTestAccess::Reset();
        DesktopNotificationTestAccess::Reset();
    }
    /// One launch of the game: the scheduler starts with these items, and its commands have run.
    DesktopNotification& Launch(std::vector<NotificationItem> items) {
        NotificationSystemTestAccess::Reset();
        auto* n = h.ActiveScene().CreateObject("Notify")->AddComponent<NotificationSystem>();
        n->_enableNotify = true;
        n->repeatitionID = 10;
        n->notifyItems = std::move(items);
        n->Init();
        auto* desktop = dynamic_cast<DesktopNotification*>(n->CurrentNotification());
        EXPECT_NE(desktop, nullptr);
        DesktopNotificationTestAccess::WaitForCommands(*desktop);
        KeloPuzzle::MainLoopQueue::Drain();
        return *desktop;
    }
    static NotificationItem Delay(int id, int seconds, int repeat = 1) {
        NotificationItem i;
        i.id = id;
        i.notificationType = repeat > 1 ? NotificationType::Repeat : NotificationType::Once;
        i.notificationTimeType = NotificationTimeType::DelayTime;
        i.delayTime = seconds;
        i.repeatTimes = repeat;
        return i;
    }
    Argv Timer(int id, const std::string& when, const std::string& title, const std::string& text) const {
        return {"systemd-run",
                "--user",
                "--quiet",
                "--collect",
                "--on-calendar=" + when,
                "--timer-property=AccuracySec=1min",
                "--unit=tilewise-reminder-" + std::to_string(id),
                "--",
                fakeNotifySend,
                "--app-name=Tilewise",
                "--",
                title,
                text};
    }
    static Argv Stop(int id) {
        return {"systemctl", "--user", "stop", "tilewise-reminder-" + std::to_string(id) + ".timer"};
    }
};

TEST_F(DesktopReminders, EachReminderBecomesAUserTimerAndCancellingStopsIt) {
    DesktopNotificationTestAccess::SetUserTimers(true);
    // Remote settings choose the texts: whatever they hold goes to notify-send as one argument.
    const std::string title = "Back \"now\"; $(rm -rf ~) `x` | y";
    FireBaseController::notify_day_title_value = title;
    const std::string& text = FireBaseController::notify_day_content_value;
    DesktopNotification& desktop = Launch({Delay(1, 90), Delay(100, 3600, 2)});
    EXPECT_TRUE(desktop.UsesTimers());
    EXPECT_EQ(ran, (std::vector<Argv>{Timer(1, "2026-03-04 10:01:30 UTC", title, text),
                                      Timer(100, "2026-03-04 11:00:00 UTC", title, text),
                                      Timer(110, "2026-03-04 12:00:00 UTC", title, text)}));
    for (const ScheduledReminder& r : DesktopNotification::Scheduled()) {
        EXPECT_EQ(r.delivery, ReminderDelivery::Timer) << r.id;
    }

    ran.clear();
    NotificationSystem::Instance()->CancelNotification(100);
    DesktopNotificationTestAccess::WaitForCommands(desktop);
    EXPECT_EQ(ran, (std::vector<Argv>{Stop(100)}));
    EXPECT_EQ(DesktopNotification::Scheduled().size(), 2u);

    // The next launch cancels what is pending, timers included, before it schedules anew.
    ran.clear();
    now += 60 * kTicksPerSecond;
    Launch({Delay(1, 90)});
    EXPECT_EQ(ran, (std::vector<Argv>{Stop(1), Stop(110), Timer(1, "2026-03-04 10:02:30 UTC", title, text)}));
    // A timer's reminder that falls due while the game runs is the timer's to show.
    now += 120 * kTicksPerSecond;
    EXPECT_EQ(desktop.ShowDue(), 1);
    EXPECT_TRUE(shown.empty());
}

TEST_F(DesktopReminders, ATimerThatCannotBeMadeIsLeftToTheGame) {
    DesktopNotificationTestAccess::SetUserTimers(true);
    systemdRunAnswer = 1;
    engine::Log::Capture log;
    Launch({Delay(7, 90)});
    ASSERT_EQ(DesktopNotification::Scheduled().size(), 1u);
    EXPECT_EQ(DesktopNotification::Scheduled()[0].delivery, ReminderDelivery::NextStart);
    EXPECT_TRUE(log.Contains("no user timer for reminder 7")) << log.Text();
}

TEST_F(DesktopReminders, WithoutTimersAReminderMissedWhileClosedIsShownOnceAtTheNextStart) {
    // Launch at 10:00: reminders at 10:01:30 and in two days.
    DesktopNotification& first = Launch({Delay(1, 90), Delay(2, 2 * 86400)});
    EXPECT_FALSE(first.UsesTimers());
    EXPECT_TRUE(ran.empty()) << "nothing is run without a user service manager";
    for (const ScheduledReminder& r : DesktopNotification::Scheduled()) {
        EXPECT_EQ(r.delivery, ReminderDelivery::NextStart);
    }
    // Closed; the next start is two hours later: the missed one shows once, before the re-schedule.
    now += 2 * 3600 * kTicksPerSecond;
    Launch({Delay(1, 90)});
    EXPECT_EQ(shown, (std::vector<int>{1}));
    Launch({Delay(1, 90)});
    EXPECT_EQ(shown, (std::vector<int>{1})) << "shown once";

    // One missed by more than a day is dropped unseen; one a timer had is not shown again.
    shown.clear();
    DesktopNotificationTestAccess::SetUserTimers(true);
    Launch({Delay(3, 60)});
    ASSERT_EQ(DesktopNotification::Scheduled()[0].delivery, ReminderDelivery::Timer);
    DesktopNotificationTestAccess::SetUserTimers(false);
    now += 120 * kTicksPerSecond;
    Launch({Delay(4, 60)});
    now += 2 * 86400 * kTicksPerSecond;
    Launch({});
    EXPECT_TRUE(shown.empty());

    // A schedule with many missed ones (the store is text anyone can edit) shows only the latest.
    std::vector<NotificationItem> many;
    for (int id = 10; id < 30; ++id) {
        many.push_back(Delay(id, 60 + id));
    }
    Launch(many);
    now += 3600 * kTicksPerSecond;
    Launch({});
    EXPECT_EQ(shown, (std::vector<int>{27, 28, 29}));
    EXPECT_TRUE(DesktopNotification::Scheduled().empty()) << "the rest leave the schedule unseen";
}

TEST_F(DesktopReminders, AMissingNotifySendIsSaidOnceAndMakesNoTimers) {
    std::filesystem::remove(fakeNotifySend);
    DesktopNotificationTestAccess::SetUserTimers(true);
    engine::Log::Capture log;
    EXPECT_FALSE(Launch({Delay(1, 90)}).UsesTimers());
    Launch({Delay(1, 90)});
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(log.Count("notify-send is missing"), 1);
}

} // namespace
