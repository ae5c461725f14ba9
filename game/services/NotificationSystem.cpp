// Launch history, usual hour and reminder scheduling.
#include "game/services/NotificationSystem.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Time.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "game/services/DesktopNotification.h"
#include "game/services/FireBaseController.h"
#if defined(__ANDROID__)
#include "game/services/CNotificationAndroid.h"
#endif
#include "game/services/ServicesTestAccess.h"

namespace ToolsExtend {
namespace {

// Learns the hour at which the player usually starts the game and plans reminders around it. Init
// records the launch, derives the usual hour, creates the platform's notifier and, if
// notifications are enabled, replaces the earlier reminders with ones built from notifyItems. Each
// item becomes one or more delays in milliseconds, and SendNotification drops those that are not
// positive. While the game runs, Update lets the desktop notifier show what has fallen due.
std::unique_ptr<INotification> DefaultNotifier() {
#if defined(__ANDROID__)
    return std::make_unique<CNotificationAndroid>();
#else
    return std::make_unique<DesktopNotification>();
#endif
}

// Init creates its notifier through this pointer, so a replacement must be set before Init runs.
std::unique_ptr<INotification> (*s_Factory)() = DefaultNotifier;

constexpr int64_t kTicksPerMs = 10000;
constexpr int64_t kMsPerDay = 86400000;

/// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int y, int m, int d) {
    // Counts years from March, which puts the leap day last: January and February belong to the
    // year before. 1970-01-01 becomes year 1969 with day-of-year 306, and the sum comes to 719468,
    // giving 0 after the subtraction.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 to round down to the
    // right 400-year era.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

/// Local wall-clock milliseconds since 1970 of a local date and time (no zone: both sides of a
/// difference are local, so the zone cancels out).
int64_t LocalMs(const engine::LocalDateTime& t) {
    return DaysFromCivil(t.Year, t.Month, t.Day) * kMsPerDay +
           ((int64_t(t.Hour) * 60 + t.Minute) * 60 + t.Second) * 1000;
}

int64_t NowLocalMs(engine::LocalDateTime* out = nullptr) {
    const int64_t ticks = engine::Application::UtcNowTicks();
    engine::LocalDateTime now = engine::Application::ToLocal(ticks);
    if (out) {
        *out = now;
    }
    // Milliseconds inside the current second come from the tick count.
    return LocalMs(now) + (ticks / kTicksPerMs) % 1000;
}

} // namespace

NotificationSystem::NotificationSystem() {
    // A provisional value until Init works out the usual hour.
    almostHours = engine::Application::LocalNow().Hour;
}
// Copies the settings and the items but not the notifier, so a copy schedules nothing until its
// own Init has run.
NotificationSystem::NotificationSystem(const NotificationSystem& other)
    : engine::ComponentOf<NotificationSystem, engine::Behaviour>(other), almostHours(other.almostHours),
      _enableNotify(other._enableNotify), repeatitionID(other.repeatitionID), notifyItems(other.notifyItems) {}
NotificationSystem::~NotificationSystem() = default;

void NotificationSystemTestAccess::SetNotifierFactory(std::unique_ptr<INotification> (*factory)()) {
    s_Factory = factory ? factory : DefaultNotifier;
}

void NotificationSystemTestAccess::Reset() {
    using NS = NotificationSystem;
    NS::instance = nullptr;
    s_Factory = DefaultNotifier;
}

// Searches the active scene first, then the persistent one, and runs Init on what it finds.
// Returns null without an engine or a component; that result is not remembered, so the next call
// searches again.
NotificationSystem* NotificationSystem::Instance() {
    if (instance == nullptr) {
        engine::Engine* engine = engine::Engine::TryGet();
        if (engine == nullptr) {
            return nullptr;
        }
        NotificationSystem* found = engine->ActiveScene().FindObjectOfType<NotificationSystem>();
        if (found == nullptr) {
            found = engine->PersistentScene().FindObjectOfType<NotificationSystem>();
        }
        if (found != nullptr) {
            instance = found;
            found->Init();
        }
    }
    return instance;
}

void NotificationSystem::Awake() {
    if (instance != nullptr && instance != this) {
        // A second instance removes its whole game object, not just this component.
        Object().GetScene().Destroy(&Object());
        return;
    }
    instance = this;
}

void NotificationSystem::OnDestroy() {
    // A destroyed duplicate must not clear the pointer to the instance in use.
    if (instance == this) {
        instance = nullptr;
    }
}

// Returns the hour that occurs most often, or 20 when none from 1 to 24 occurs. Empty slots hold
// -1 and are never counted. Only a strictly higher count wins, so a tie goes to the earlier hour:
// one launch at 21 and one at 8 give 8.
int NotificationSystem::UsualHour(const std::array<int, HISTORY>& history) {
    int best = 20;
    int bestCount = 0;
    for (int v = 1; v <= 24; ++v) {
        int count = 0;
        for (int h : history) {
            count += h == v ? 1 : 0;
        }
        if (count > bestCount) {
            best = v;
            bestCount = count;
        }
    }
    return best;
}

void NotificationSystem::Init() {
    engine::LocalDateTime now = engine::Application::LocalNow();
    // Rounds to the nearest hour: 19:30 counts as 19 and 19:31 as 20. From 23:31 the result is 24,
    // which UsualHour accepts and DelayToDay turns into the following midnight.
    const int launchHour = now.Hour + (now.Minute > 30 ? 1 : 0);
    engine::KeyValueStore& store = engine::PlayerPrefs::Store();
    auto key = [](int i) { return std::string(HISTORY_PREFIX) + std::to_string(i); };
    std::array<int, HISTORY> old{};
    // All slots are read before any is written, as the shift below overwrites them. The newest
    // launch goes to slot 0 and the oldest drops out: 9, 8 followed by a launch at 20 becomes 20,
    // 9, 8.
    for (int i = 0; i < HISTORY; ++i) {
        old[size_t(i)] = store.GetInt(key(i), -1);
    }
    store.SetInt(key(0), launchHour);
    for (int i = 1; i < HISTORY; ++i) {
        store.SetInt(key(i), old[size_t(i - 1)]);
    }
    for (int i = 0; i < HISTORY; ++i) {
        startup_recently[size_t(i)] = store.GetInt(key(i), -1);
    }
    // Has to be set before the reminders are scheduled, because DelayToDay reads it.
    almostHours = UsualHour(startup_recently);

    notification = s_Factory();
    notification->Init();
    if (_enableNotify) {
        engine::Log::Debug("enable notification");
        // Clears what earlier launches scheduled, so that reminders follow the current hour and
        // items.
        CancelAllNotification();
        SetupNewNotification();
    }
    engine::Log::Debug("Created notification crossplatform android");
}

void NotificationSystem::SendNotification(int id, const std::string& title, const std::string& content,
                                          const std::string& small_icon, const std::string& big_icon, int64_t delay,
                                          bool hasSound, bool hasVibrate) {
    if (!_enableNotify) {
        return;
    }
    // A moment that has already passed is only logged, so the schedulers may pass on zero or
    // negative delays.
    if (delay > 0) {
        if (notification) {
            notification->SendNotification(id, title, content, small_icon, big_icon, delay, hasSound, hasVibrate);
        }
        engine::Log::Debug("Send Notification content : " + content);
    } else {
        engine::Log::Debug("can't start a notification with time <=0");
    }
}

void NotificationSystem::CancelNotification(int id) {
    if (notification) {
        notification->CancelNotification(id);
    } else {
        engine::Log::Debug("Cancel notification");
    }
}

void NotificationSystem::CancelAllNotification() {
    if (notification) {
        notification->CancelAllNotification();
    }
}

void NotificationSystem::SetupNewNotification() {
    if (!notification) {
        return;
    }
    for (const NotificationItem& item : notifyItems) {
        SetupNotify(item);
    }
}

void NotificationSystem::SetupNotify(const NotificationItem& item) {
    if (item.notificationType == NotificationType::Once) {
        ScheduleOnce(item);
    } else {
        ScheduleRepeat(item);
    }
}

// Milliseconds from now to the usual hour, `days` days after today; negative once that moment is
// past. With a usual hour of 20 and minute 30, at 18:00 day 0 gives 9000000 and at 21:00 it gives
// -1800000.
int64_t NotificationSystem::DelayToDay(int days, int minute, int second) const {
    engine::LocalDateTime now;
    const int64_t nowMs = NowLocalMs(&now);
    const int64_t today = DaysFromCivil(now.Year, now.Month, now.Day) * kMsPerDay;
    const int64_t fire =
        today + int64_t(days) * kMsPerDay + ((int64_t(almostHours) * 60 + minute) * 60 + second) * 1000;
    return fire - nowMs;
}

void NotificationSystem::ScheduleOnce(const NotificationItem& item) {
    const std::string& title = FireBaseController::notify_day_title_value;
    const std::string& content = FireBaseController::notify_day_content_value;
    int64_t delay = 0;
    switch (item.notificationTimeType) {
    case NotificationTimeType::DelayTime:
        // Widened before multiplying, since an int would overflow beyond about 24 days.
        delay = int64_t(item.delayTime) * 1000;
        break;
    case NotificationTimeType::DelayDate:
        delay = DelayToDay(item.delayDate, item.exactMinute, item.exactSecond);
        engine::Log::Debug("notification delay " + std::to_string(delay));
        break;
    case NotificationTimeType::DelayDateInWeek: {
        int d = item.dateInWeek - engine::Application::LocalNow().DayOfWeek;
        // A weekday already past this week moves to the next one: Monday (1) seen from Friday (5)
        // gives -4, so 3 days. 0 means today.
        delay = DelayToDay(d < 0 ? d + 7 : d, item.exactMinute, item.exactSecond);
        break;
    }
    case NotificationTimeType::SpecificDate: {
        int day = 0, month = 0, year = 0;
        // The day comes first, so "5/3/2030" is 5 March. Text without three numbers schedules
        // nothing.
        if (std::sscanf(item.exactDate.c_str(), "%d/%d/%d", &day, &month, &year) != 3) {
            engine::Log::Info("notification " + std::to_string(item.id) + ": no date in \"" + item.exactDate + "\"");
            return;
        }
        engine::LocalDateTime now;
        const int64_t nowMs = NowLocalMs(&now);
        const int64_t fire = DaysFromCivil(year, month, day) * kMsPerDay +
                             ((int64_t(almostHours) * 60 + item.exactMinute) * 60 + item.exactSecond) * 1000;
        delay = fire - nowMs;
        break;
    }
    }
    SendNotification(item.id, title, content, item.small_icon, item.big_icon, delay, item.hasSound, false);
}

void NotificationSystem::ScheduleRepeat(const NotificationItem& item) {
    for (int k = 0; k < item.repeatTimes; ++k) {
        // Every repetition needs its own id. With a repeatitionID of 100, item 3 uses 3, 103, 203
        // and so on, so the base ids of other items must not fall on these.
        const int id = item.id + repeatitionID * k;
        int64_t delay = 0;
        bool week = false;
        switch (item.notificationTimeType) {
        case NotificationTimeType::DelayTime:
            // Repetitions are spaced evenly from now: a delayTime of 3600 fires after one, two and
            // three hours. The cast comes first to keep the whole product in 64 bits.
            delay = int64_t(k + 1) * item.delayTime * 1000;
            break;
        case NotificationTimeType::DelayDate:
            delay = DelayToDay(item.delayDate * (k + 1), item.exactMinute, item.exactSecond);
            break;
        case NotificationTimeType::DelayDateInWeek: {
            int d = item.dateInWeek - engine::Application::LocalNow().DayOfWeek;
            // The same weekday in successive weeks; if the first is already past, SendNotification
            // drops it and the later ones still go out.
            delay = DelayToDay((d < 0 ? d + 7 : d) + 7 * k, item.exactMinute, item.exactSecond);
            week = true;
            break;
        }
        case NotificationTimeType::SpecificDate:
            // A fixed date has no repetitions, so such an item schedules nothing here.
            return;
        }
        const std::string& title =
            week ? FireBaseController::notify_week_title_value : FireBaseController::notify_day_title_value;
        const std::string& content =
            week ? FireBaseController::notify_week_content_value : FireBaseController::notify_day_content_value;
        SendNotification(id, title, content, item.small_icon, item.big_icon, delay, item.hasSound, item.hasVibrate);
    }
}

void NotificationSystem::QuietUntil(engine::QuietHorizon& horizon) const {
    // Update compares the clock as a float: wake a float's rounding step early.
    const double due = double(m_NextDueCheck);
    // The margin grows with the clock, as a float's step does: at 100000 seconds the step is about
    // 0.008 and the margin about 0.1. Waking early merely costs an Update that returns at once.
    horizon.AtRealTime(due - std::abs(due) * 1e-6 - 1e-3);
}

void NotificationSystem::Update() {
    // Reminders that fall due while the game runs (in the background, say) show now.
    const float now = float(engine::Time::UnscaledTime());
    if (now < m_NextDueCheck) {
        return;
    }
    // Due reminders are looked for at most every 30 seconds.
    m_NextDueCheck = now + 30.0f;
    // The cast gives null for other notifiers and before Init, and then nothing is done.
    if (auto* desktop = dynamic_cast<DesktopNotification*>(notification.get())) {
        desktop->ShowDue();
    }
}

void NotificationSystem::OnApplicationPause(bool paused) {
    if (notification) {
        notification->OnApplicationPause(paused);
    }
}

} // namespace ToolsExtend
