// Reminder scheduling on a fixed local clock: the launch hour and its history, the usual hour
// with its tie rule, once and repeated items of every time type, refused delays, and the desktop
// notifier's schedule in the store.
#include "game/services/NotificationSystem.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/services/DesktopNotification.h"
#include "game/services/FireBaseController.h"
#include "game/services/ServicesConfig.h"
#include "game/services/ServicesTestAccess.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/game/GameReset.h"

namespace {

using namespace ToolsExtend;

// Runs NotificationSystem on a settable clock with a zero zone offset and checks which reminders
// reach the notifier, with what id, text and delay in milliseconds. The fixture installs a factory
// for Recorder, which appends each send to g_Sent and counts cancel-all calls; one test goes back
// to the desktop notifier and reads its stored schedule. A test sets the time and any launch
// history first, then calls Make and Init. That order matters because Init records the launch
// hour, works out the usual hour from the history and schedules from the current moment.
struct Sent {
    int id;
    std::string title, content;
    int64_t delay;
    bool sound, vibrate;
};
// Global because the factory creates the Recorder and hands it over to the system. Entries stand
// in sending order, which the tests index by; the fixture clears it before each test.
std::vector<Sent> g_Sent;
int g_CancelAll = 0;

// Drops the two unnamed strings of a send and ignores single cancels and pauses, since no test
// here looks at them.
class Recorder : public INotification {
public:
    void Init() override {}
    void SendNotification(int id, const std::string& title, const std::string& content, const std::string&,
                          const std::string&, int64_t delay, bool sound, bool vibrate) override {
        g_Sent.push_back({id, title, content, delay, sound, vibrate});
    }
    void CancelNotification(int) override {}
    void CancelAllNotification() override { ++g_CancelAll; }
    void OnApplicationPause(bool) override {}
};

constexpr int64_t kMsPerHour = 3600000;
constexpr int64_t kMsPerDay = 24 * kMsPerHour;

/// Ticks of a UTC date and time (the tests run with a zero zone offset, so it is also local).
int64_t Ticks(int y, int m, int d, int hh, int mm) {
    // Counts years from March, so a leap day falls at the end of the year; January and February
    // belong to the year before.
    y -= m <= 2;
    // Whole 400-year cycles of 146097 days. Subtracting 399 makes the division round down for
    // negative years too.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // Days since 1 March, from 0: 4 March gives (0 + 2) / 5 + 4 - 1 = 3.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // The constant 719468 moves day 0 from 1 March of year 0 to 1 January 1970. For 2026-03-04: 5
    // * 146097 + 26 * 365 + 6 - 0 + 3 - 719468 = 20516 days.
    int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    // A tick is 100 ns, so a second has 10,000,000 of them.
    return engine::Application::UnixEpochTicks + ((days * 24 + hh) * 60 + mm) * 60 * 10000000LL;
}

struct Reminders : ::testing::Test {
    engine::testing::EngineHarness h;
    // The clock lambda reads this member on every call, so assigning it moves the time at once.
    int64_t now = 0;

    Reminders() {
        KeloPuzzle::testing::ResetGameState(h.DataDir());
        engine::Application::SetUtcOffsetMinutes([](int64_t) { return 0; });
        engine::Application::SetUtcClock([this] { return now; });
        NotificationSystemTestAccess::SetNotifierFactory(
            []() -> std::unique_ptr<INotification> { return std::make_unique<Recorder>(); });
        g_Sent.clear();
        g_CancelAll = 0;
    }
    // The clock lambda holds this fixture's address and must be removed before the fixture is
    // gone.
    ~Reminders() override {
        engine::Application::SetUtcClock(nullptr);
        engine::Application::SetUtcOffsetMinutes(nullptr);
        NotificationSystemTestAccess::Reset();
    }
    // Leaves Init to the caller, so a test can still change fields or start a log capture before
    // anything is scheduled.
    NotificationSystem* Make(std::vector<NotificationItem> items, bool enabled = true) {
        auto* n = h.ActiveScene().CreateObject("Notify")->AddComponent<NotificationSystem>();
        n->_enableNotify = enabled;
        // The id step between repetitions: item 100 repeated three times is sent as 100, 110 and
        // 120.
        n->repeatitionID = 10;
        n->notifyItems = std::move(items);
        return n;
    }
    // Sets no timing field; the caller fills in the one that matches the time type.
    static NotificationItem Item(int id, NotificationType type, NotificationTimeType time, int repeat = 1) {
        NotificationItem i;
        i.id = id;
        i.notificationType = type;
        i.notificationTimeType = time;
        i.repeatTimes = repeat;
        // On for every item, so a reminder that arrives without vibration shows the system's
        // doing, not the item's.
        i.hasVibrate = true;
        return i;
    }
};

TEST_F(Reminders, TheLaunchHourRoundsUpAfterHalfPastAndShiftsTheHistory) {
    struct Case {
        int hh, mm, recorded;
    };
    // Minute 30 still rounds down and 31 rounds up. 23:45 is recorded as 24, not wrapped to 0.
    // Preferences are not cleared between cases, so each one pushes the earlier hours a slot
    // further back.
    for (Case c : {Case{20, 31, 21}, Case{20, 30, 20}, Case{23, 45, 24}, Case{0, 10, 0}}) {
        now = Ticks(2026, 3, 4, c.hh, c.mm);
        Make({})->Init();
        EXPECT_EQ(engine::PlayerPrefs::GetInt("startup_ago_session_0", -1), c.recorded) << c.hh << ":" << c.mm;
    }
    // Newest first: the four launches above, then empty slots.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("startup_ago_session_1"), 24);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("startup_ago_session_3"), 21);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("startup_ago_session_4"), -1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("startup_ago_session_19"), -1);
}

TEST_F(Reminders, TheUsualHourIsTheMostFrequentWithTheSmallerOnTies) {
    std::array<int, 20> h1;
    // -1 marks a slot with no launch.
    h1.fill(-1);
    h1[0] = 21;
    h1[1] = 21;
    h1[2] = 9;
    h1[3] = 9;
    // Both hours occur twice, so the smaller one wins; a third 21 below decides it the other way.
    EXPECT_EQ(NotificationSystem::UsualHour(h1), 9);
    h1[4] = 21;
    EXPECT_EQ(NotificationSystem::UsualHour(h1), 21);
    std::array<int, 20> empty;
    empty.fill(-1);
    empty[0] = 0;
    // Hour 0 is not counted, which leaves nothing to choose from and gives the default of 20.
    EXPECT_EQ(NotificationSystem::UsualHour(empty), 20);
}

TEST_F(Reminders, ARepeatedDayItemSchedulesEveryRepetitionAtTheUsualHour) {
    now = Ticks(2026, 3, 4, 10, 0); // a Wednesday; usual hour 10 after this launch
    auto item = Item(100, NotificationType::Repeat, NotificationTimeType::DelayDate, 3);
    item.delayDate = 1;
    item.exactMinute = 15;
    Make({item})->Init();
    ASSERT_EQ(g_Sent.size(), 3u);
    EXPECT_EQ(g_CancelAll, 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(g_Sent[k].id, 100 + 10 * k);
        // The usual hour equals the current one, so just days and minutes remain: k = 0 gives
        // 86400000 + 900000 = 87300000 ms.
        EXPECT_EQ(g_Sent[k].delay, (k + 1) * kMsPerDay + 15 * 60000);
        EXPECT_EQ(g_Sent[k].title, FireBaseController::notify_day_title_value);
        EXPECT_TRUE(g_Sent[k].vibrate);
    }
}

TEST_F(Reminders, APastFirstWeekdayReminderIsRefusedAndTheNextOnesFallAWeekApart) {
    // Launch history says 9 o'clock; now it is 10:00 on Wednesday (weekday 3).
    for (int i = 0; i < 5; ++i) {
        // Five nines outvote the single 10 that this launch adds.
        engine::PlayerPrefs::SetInt("startup_ago_session_" + std::to_string(i), 9);
    }
    now = Ticks(2026, 3, 4, 10, 0);
    auto item = Item(300, NotificationType::Repeat, NotificationTimeType::DelayDateInWeek, 3);
    item.dateInWeek = 3;
    // Has to be in place before Init, which logs the refusal.
    engine::Log::Capture log;
    NotificationSystem* n = Make({item});
    n->Init();
    EXPECT_EQ(n->almostHours, 9);
    EXPECT_EQ(log.Count("can't start a notification with time <=0"), 1);
    ASSERT_EQ(g_Sent.size(), 2u);
    // A refused repetition still uses up its number: 300 is skipped and the next one stays 310.
    EXPECT_EQ(g_Sent[0].id, 310);
    // From Wednesday 10:00 to 9:00 a week later is 168 - 1 = 167 hours. The first repetition, 9:00
    // today, would have been an hour ago.
    EXPECT_EQ(g_Sent[0].delay, 7 * kMsPerDay - kMsPerHour);
    EXPECT_EQ(g_Sent[1].id, 320);
    EXPECT_EQ(g_Sent[1].delay, 14 * kMsPerDay - kMsPerHour);
    EXPECT_EQ(g_Sent[0].title, FireBaseController::notify_week_title_value);
    EXPECT_EQ(g_Sent[0].content, FireBaseController::notify_week_content_value);
}

TEST_F(Reminders, OnceItemsOfEveryTimeTypeNeverVibrate) {
    now = Ticks(2026, 3, 4, 10, 0); // usual hour 10 after this launch
    auto delay = Item(1, NotificationType::Once, NotificationTimeType::DelayTime);
    delay.delayTime = 90;
    auto date = Item(2, NotificationType::Once, NotificationTimeType::DelayDate);
    date.delayDate = 2;
    auto week = Item(3, NotificationType::Once, NotificationTimeType::DelayDateInWeek);
    week.dateInWeek = 1; // Monday: 5 days on
    auto specific = Item(4, NotificationType::Once, NotificationTimeType::SpecificDate);
    // Read as day/month/year: 6 March, two days after the 4th.
    specific.exactDate = "6/3/2026";
    auto past = Item(5, NotificationType::Once, NotificationTimeType::SpecificDate);
    past.exactDate = "1/1/2020";
    auto repeatSpecific = Item(6, NotificationType::Repeat, NotificationTimeType::SpecificDate, 3);
    Make({delay, date, week, specific, past, repeatSpecific})->Init();
    // The past date and the repeated item with a specific date send nothing, which leaves ids 1 to
    // 4 in list order.
    ASSERT_EQ(g_Sent.size(), 4u);
    const int64_t expected[] = {90000, 2 * kMsPerDay, 5 * kMsPerDay, 2 * kMsPerDay};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g_Sent[i].id, int(i) + 1);
        EXPECT_EQ(g_Sent[i].delay, expected[i]);
        EXPECT_FALSE(g_Sent[i].vibrate);
        // The weekday item, sent once, carries the daily text too; the weekly texts appear with
        // the repeated weekday item tested above.
        EXPECT_EQ(g_Sent[i].content, FireBaseController::notify_day_content_value);
    }
}

TEST_F(Reminders, DisabledStillRecordsTheLaunchButSchedulesNothing) {
    now = Ticks(2026, 3, 4, 8, 0);
    auto item = Item(1, NotificationType::Once, NotificationTimeType::DelayTime);
    item.delayTime = 60;
    NotificationSystem* n = Make({item}, false);
    n->Init();
    EXPECT_NE(n->CurrentNotification(), nullptr);
    EXPECT_TRUE(g_Sent.empty());
    // Disabled, Init does not even cancel what an earlier launch may have scheduled.
    EXPECT_EQ(g_CancelAll, 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("startup_ago_session_0"), 8);
}

TEST_F(Reminders, TheDesktopNotifierKeepsTheScheduleAndShowsDueOnes) {
    // Without a factory the system makes its own notifier, here the DesktopNotification cast to
    // below.
    NotificationSystemTestAccess::SetNotifierFactory(nullptr);
    now = Ticks(2026, 3, 4, 8, 0);
    auto item = Item(100, NotificationType::Repeat, NotificationTimeType::DelayTime, 3);
    item.delayTime = 60;
    NotificationSystem* n = Make({item});
    n->Init();
    auto scheduled = DesktopNotification::Scheduled();
    ASSERT_EQ(scheduled.size(), 3u);
    EXPECT_EQ(scheduled[0].id, 100);
    EXPECT_EQ(scheduled[2].id, 120);
    // Fire times are kept in Unix milliseconds, and a millisecond is 10,000 ticks.
    const int64_t nowMs = (now - engine::Application::UnixEpochTicks) / 10000;
    // A repeated delay is multiplied: 60, 120 and 180 s from now.
    EXPECT_EQ(scheduled[1].fireTime, nowMs + 120000);

    std::vector<int> shown;
    DesktopNotificationTestAccess::SetPoster([&shown](const ScheduledReminder& r) {
        shown.push_back(r.id);
        return true;
    });
    now += 125LL * 10000000; // 125 s later: two are due
    auto* desktop = dynamic_cast<DesktopNotification*>(n->CurrentNotification());
    ASSERT_NE(desktop, nullptr);
    // At 125 s the reminders for 60 and 120 s are due and leave the schedule; the one for 180 s
    // stays.
    EXPECT_EQ(desktop->ShowDue(), 2);
    EXPECT_EQ(shown, (std::vector<int>{100, 110}));
    EXPECT_EQ(DesktopNotification::Scheduled().size(), 1u);
    // The poster refers to the local vector above, so it is taken out before that goes out of
    // scope.
    DesktopNotificationTestAccess::SetPoster(nullptr);

    // A new launch schedules the list anew from its moment; damaged store text reads as empty.
    engine::PlayerPrefs::SetString(DesktopNotification::STORE_KEY, "[{\"id\": \"x\"}, 5]");
    // The text is valid JSON, but neither an object with a string for its id nor a bare number
    // counts as a reminder, and reading them does not throw.
    EXPECT_TRUE(DesktopNotification::Scheduled().empty());
}

} // namespace

TEST_F(Reminders, TheShippedRemindersAtEveryWeekdayAndTheHoursThatMatter) {
    // The shipped list: daily ids 100, 110, 120 and the Saturday ids 200, 210. On a first launch the
    // usual hour is the launch hour, so on a Saturday between hh:00 and hh:30 the first Saturday
    // reminder (hh:00 today) has passed; from hh:31 the launch counts as the next hour. Before
    // 00:31 the hour is 0, which counts nothing, and the usual hour is 20.
    const ServicesConfig shipped = LoadServicesConfig(KeloPuzzle::DefaultAssetsDir() / "services.json");
    struct Case {
        int day; // 2026-03-01 is a Sunday: day d is weekday d
        int hh, mm;
        bool firstSaturday;
    };
    // Saturday samples: at 1:12 the usual hour is 1 and 01:00 has passed; at 1:31 it is 2, still
    // 29 minutes off. 12:00 sharp leaves a delay of 0, which is refused. 19:45 aims at 20:00 and
    // 23:45 at hour 24, both a quarter of an hour ahead.
    const Case cases[] = {
        {0, 1, 12, true},  {1, 12, 0, true},  {2, 23, 45, true}, {3, 1, 12, true},  {4, 6, 30, true},
        {5, 23, 59, true}, {6, 0, 10, true},  {6, 1, 12, false}, {6, 1, 30, false}, {6, 1, 31, true},
        {6, 12, 0, false}, {6, 19, 45, true}, {6, 23, 45, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "weekday " << c.day << " at " << c.hh << ":" << c.mm);
        engine::PlayerPrefs::DeleteAll(); // a first launch each time: no launch history
        // Starts each case with a fresh system; the recording factory is then installed again.
        NotificationSystemTestAccess::Reset();
        NotificationSystemTestAccess::SetNotifierFactory(
            []() -> std::unique_ptr<INotification> { return std::make_unique<Recorder>(); });
        g_Sent.clear();
        now = Ticks(2026, 3, 1 + c.day, c.hh, c.mm);
        // Guards the table itself: a wrong weekday would make the expectations below meaningless.
        ASSERT_EQ(engine::Application::LocalNow().DayOfWeek, c.day);
        NotificationSystem* n = Make(shipped.notifications.notifyItems, shipped.notifications.enableNotify);
        // Replaces the step of 10 set by Make with the shipped one, which the expected ids depend
        // on.
        n->repeatitionID = shipped.notifications.repeatitionID;
        n->Init();
        std::vector<int> ids;
        for (const Sent& s : g_Sent) {
            ids.push_back(s.id);
            EXPECT_GT(s.delay, 0);
        }
        std::vector<int> expected = {100, 110, 120};
        if (c.firstSaturday) {
            expected.push_back(200);
        }
        // The second Saturday is a week further on, so it is expected whether or not the first has
        // passed.
        expected.push_back(210);
        EXPECT_EQ(ids, expected);
    }
}
