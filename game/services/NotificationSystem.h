// Reminder notifications: learns the hour at which this player usually opens the game from the
// last 20 launches and schedules the configured reminders at that hour, once or repeatedly.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "game/services/INotification.h"
#include "game/services/NotificationItem.h"

namespace ToolsExtend {

class NotificationSystem : public engine::ComponentOf<NotificationSystem, engine::Behaviour> {
public:
    static constexpr int HISTORY = 20;
    static constexpr const char* HISTORY_PREFIX = "startup_ago_session_";

    NotificationSystem();
    NotificationSystem(const NotificationSystem& other);
    ~NotificationSystem() override;

    int almostHours = 0;
    std::array<int, HISTORY> startup_recently{};
    bool _enableNotify = false;
    int repeatitionID = 10;
    std::vector<NotificationItem> notifyItems;

    INotification* CurrentNotification() const { return notification.get(); }
    bool enableNotify() const { return _enableNotify; }
    /// The instance; when none is set, the behaviour found in the scene (and its Init() runs).
    static NotificationSystem* Instance();

    void Init();
    void SendNotification(int id, const std::string& title, const std::string& content, const std::string& small_icon,
                          const std::string& big_icon, int64_t delay, bool hasSound, bool hasVibrate);
    void CancelNotification(int id);
    void CancelAllNotification();
    void SetupNewNotification();
    void SetupNotify(const NotificationItem& item);

    /// The usual hour of a launch history: the most frequent value 1..24, the smaller on ties,
    /// 20 when none counts.
    static int UsualHour(const std::array<int, HISTORY>& history);

    void Awake() override;
    void Update() override;
    void QuietUntil(engine::QuietHorizon& horizon) const override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    friend struct NotificationSystemTestAccess;

    void ScheduleOnce(const NotificationItem& item);
    void ScheduleRepeat(const NotificationItem& item);
    /// Milliseconds from now to Today + days + almostHours h + minute + second (local time).
    int64_t DelayToDay(int days, int minute, int second) const;

    std::unique_ptr<INotification> notification;
    float m_NextDueCheck = 0.0f;
    static inline NotificationSystem* instance = nullptr;
};

} // namespace ToolsExtend
