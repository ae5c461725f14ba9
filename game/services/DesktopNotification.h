// Reminders on the desktop: the scheduled ones are kept in the store (id, title, text, fire time)
// so they outlive the process, and due ones are shown through the desktop's notification service
// (notify-send) when there is one, else skipped quietly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/services/INotification.h"

namespace ToolsExtend {

struct ScheduledReminder {
    int id = 0;
    std::string title;
    std::string content;
    /// Milliseconds since 1970 UTC.
    int64_t fireTime = 0;
};

class DesktopNotification : public INotification {
public:
    /// The store key holding the schedule (a JSON list).
    static constexpr const char* STORE_KEY = "notifications_scheduled";

    void Init() override;
    void SendNotification(int id, const std::string& title, const std::string& content, const std::string& small_icon,
                          const std::string& big_icon, int64_t delay, bool hasSound, bool hasVibrate) override;
    void CancelNotification(int id) override;
    void CancelAllNotification() override;
    void OnApplicationPause(bool paused) override;

    /// Shows (and drops) the reminders whose time has come; returns how many were due.
    int ShowDue();

    /// The schedule in the process-wide store, ordered by fire time; damaged entries are left out.
    static std::vector<ScheduledReminder> Scheduled();
    /// Replaces the desktop notifier (tests); null restores notify-send.
    static void SetPoster(std::function<bool(const ScheduledReminder&)> poster);

private:
    static void Store(const std::vector<ScheduledReminder>& list);
    bool m_Foreground = true;
};

} // namespace ToolsExtend
