// Reminders on the desktop: the scheduled ones are kept in the store (id, title, text, fire time,
// how it is delivered) so they outlive the process. Where a per-user service manager runs, each
// one also becomes a transient user timer (systemd-run --user) that shows it through notify-send
// while the game is closed; elsewhere one that fell due while the game was closed (within a day)
// is shown at the next start. Due ones show while the game runs either way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/services/INotification.h"

namespace ToolsExtend {

/// How a scheduled reminder reaches the player.
enum class ReminderDelivery {
    /// A user timer shows it at its time, whether the game runs or not.
    Timer,
    /// The game shows it: while it runs, or at the next start when it fell due while closed.
    NextStart,
};

struct ScheduledReminder {
    int id = 0;
    std::string title;
    std::string content;
    /// Milliseconds since 1970 UTC.
    int64_t fireTime = 0;
    ReminderDelivery delivery = ReminderDelivery::NextStart;
};

class DesktopNotification : public INotification {
public:
    /// The store key holding the schedule (a JSON list).
    static constexpr const char* STORE_KEY = "notifications_scheduled";
    /// A reminder missed while the game was closed is shown at the next start only this long after
    /// its time (milliseconds): an older one is dropped.
    static constexpr int64_t CATCH_UP_MS = 86400000;
    /// At most this many missed reminders are shown at a start (the latest): each is a process of
    /// its own, and the stored schedule is text anyone can edit.
    static constexpr int CATCH_UP_MAX = 3;

    /// Runs a program (argv[0] looked up on the PATH, no shell) and gives its exit code, or a
    /// negative number when it could not be started or was stopped for taking too long.
    using Runner = std::function<int(const std::vector<std::string>& argv)>;

    DesktopNotification();
    ~DesktopNotification() override;
    DesktopNotification(const DesktopNotification&) = delete;
    DesktopNotification& operator=(const DesktopNotification&) = delete;

    /// Shows, once, the reminders left to the next start that fell due while the game was closed
    /// (within CATCH_UP_MS), drops every due one, and finds out whether user timers can be made.
    void Init() override;
    void SendNotification(int id, const std::string& title, const std::string& content, const std::string& small_icon,
                          const std::string& big_icon, int64_t delay, bool hasSound, bool hasVibrate) override;
    void CancelNotification(int id) override;
    void CancelAllNotification() override;
    void OnApplicationPause(bool paused) override;

    /// Shows (and drops) the due reminders the game delivers; due ones a timer delivers are only
    /// dropped. Returns how many were due.
    int ShowDue();
    /// Whether Init() found a per-user service manager to make timers with.
    bool UsesTimers() const { return m_Timers; }

    /// The schedule in the process-wide store, ordered by fire time; damaged entries are left out.
    static std::vector<ScheduledReminder> Scheduled();
    /// "timer" or "at next start", as `tilewise notifications` prints it.
    static const char* DeliveryName(ReminderDelivery delivery);
    /// The transient unit of a reminder's timer, without its suffix.
    static std::string UnitName(int id);

private:
    friend struct DesktopNotificationTestAccess;

    struct Commands;
    static void Store(const std::vector<ScheduledReminder>& list);
    /// A timer for the reminder could not be made: the game shows it (main loop).
    static void LeaveToNextStart(int id, int64_t fireTime);
    /// Queues the stop of the timer of each given reminder that has one.
    void StopTimers(const std::vector<ScheduledReminder>& list, int onlyId);

    bool m_Foreground = true;
    bool m_Timers = false;
    std::string m_NotifySend;
    std::shared_ptr<Commands> m_Commands;
};

} // namespace ToolsExtend
