// The hub: which controllers are registered and driven, dispatch order, events and the step count.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/Controllers.h"
#include "game/core/EventController.h"
#include "game/core/IController.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/game/GameReset.h"

using namespace KeloPuzzle;

namespace {

// Drives the event hub with probe controllers that append their name and the call to this shared
// log, so a test can compare the exact order of calls. The fixture builds a scene with a hub
// object, tests hang probes below it, and GoLive then adds the hub and makes the scene active,
// which wakes it. Stepping the engine afterwards produces the start, fixed and frame updates. The
// event tests skip the probes and raise events on the hub directly.
std::vector<std::string> g_Calls;

/// A controller that records every lifecycle call it receives.
class ProbeController : public engine::ComponentOf<ProbeController, engine::Behaviour>,
                        public IController,
                        public IEventAwake,
                        public IEventStart,
                        public IEventUpdate,
                        public IEventFixedUpdate,
                        public IEventListener {
public:
    explicit ProbeController(std::string name) : Name(std::move(name)) {}
    std::string Name;
    void LocateController() override { g_Calls.push_back(Name + ".Locate"); }
    void BehaviourAwake() override { g_Calls.push_back(Name + ".Awake"); }
    void BehaviourStart() override { g_Calls.push_back(Name + ".Start"); }
    void BehaviourUpdate(float) override { g_Calls.push_back(Name + ".Update"); }
    void BehaviourFixedUpdate(float) override { g_Calls.push_back(Name + ".Fixed"); }
    void SetListenEvents(EventController*, EventsList*) override { g_Calls.push_back(Name + ".Listen"); }
    // The hub asks this before updating a controller, so switching the object off pauses its
    // updates without unregistering it.
    bool IsActive() override { return Object().ActiveSelf(); }
};

struct HubFixture : ::testing::Test {
    engine::testing::EngineHarness h;
    EventObject gameInit{"GAME_INIT"};
    EventObject replay{"REPLAY_ON_HEADER"};
    EventsList events;
    // The fixture owns the scene only until GoLive moves it into the engine, so probes have to be
    // added before that. The raw object pointers stay usable, as the scene itself lives on.
    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>("MainGame");
    engine::GameObject* hubObj = scene->CreateObject("EventController");
    EventController* hub = nullptr;

    HubFixture() {
        // The registry and other static game state outlive a test, so they are reset before the
        // hub registers anything.
        KeloPuzzle::testing::ResetGameState(h.DataDir());
        g_Calls.clear();
        events.GAME_INIT = &gameInit;
        events.REPLAY_ON_HEADER = &replay;
    }

    engine::GameObject* Add(const std::string& name, engine::GameObject* parent, bool active = true) {
        engine::GameObject* obj = scene->CreateObject(name, &parent->GetTransform());
        obj->AddComponent<ProbeController>(name);
        obj->SetActive(active);
        return obj;
    }

    void GoLive() {
        hub = hubObj->AddComponent<EventController>();
        // The event list is set while the scene is not yet active, because the hub registers it
        // and passes it to the controllers as it wakes.
        hub->m_EventsList = &events;
        h.GetEngine().SetActiveScene(std::move(scene));
    }

    // Names are matched whole, so counting A.Update leaves out A1.Update.
    int Count(const std::string& call) const { return int(std::count(g_Calls.begin(), g_Calls.end(), call)); }
};

} // namespace

TEST_F(HubFixture, WakeRegistersAndDrivesTwoLevelsInObjectOrder) {
    engine::GameObject* a = Add("A", hubObj);
    Add("A1", a);
    engine::GameObject* a1 = &a->GetTransform().GetChild(0)->Object();
    Add("Deep", a1); // third level: ignored
    Add("Off", hubObj, false);
    Add("B", hubObj);
    GoLive();

    // Waking runs in three full passes, locate, listen, then awake, so a controller can find the
    // others by the time it subscribes. Within a pass a parent comes before its child and siblings
    // keep their order.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"A.Locate", "A1.Locate", "B.Locate", "A.Listen", "A1.Listen",
                                                 "B.Listen", "A.Awake", "A1.Awake", "B.Awake"}));
    EXPECT_EQ(Controllers::Get<EventController>(), hub);
    EXPECT_EQ(Controllers::Get<EventsList>(), &events);

    g_Calls.clear();
    // A frame of 0.02 holds exactly one fixed step, so each phase shows up once: start, fixed
    // update, then frame update.
    h.Step(1, 0.02f);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"A.Start", "A1.Start", "B.Start", "A.Fixed", "A1.Fixed", "B.Fixed",
                                                 "A.Update", "A1.Update", "B.Update"}));
}

TEST_F(HubFixture, InactiveAtWakeIsNeverDrivenEvenWhenActivatedLater) {
    engine::GameObject* off = Add("Off", hubObj, false);
    GoLive();
    // The hub picks its controllers once, at wake, and skips inactive objects; activating one
    // later does not add it.
    off->SetActive(true);
    h.Step(3);
    EXPECT_EQ(Count("Off.Locate") + Count("Off.Awake") + Count("Off.Start") + Count("Off.Update"), 0);
}

TEST_F(HubFixture, DeactivatedControllerSkipsUpdatesUntilReactivated) {
    engine::GameObject* a = Add("A", hubObj);
    GoLive();
    h.Step(2);
    a->SetActive(false);
    h.Step(2);
    // Two steps ran while active and two while inactive, so the count stays at 2, and the step
    // after reactivation makes it 3.
    EXPECT_EQ(Count("A.Update"), 2);
    a->SetActive(true);
    h.Step(1);
    EXPECT_EQ(Count("A.Update"), 3);
}

TEST_F(HubFixture, UpdateStepCountsFixedSteps) {
    GoLive();
    h.Step(7, 0.02f);
    EXPECT_EQ(EventController::GetUpdateStep(), 7);
}

TEST_F(HubFixture, EventsRunHandlersInOrderWithDuplicatesAndLateSubscriptions) {
    GoLive();
    std::vector<std::string> log;
    auto handler = [&log](EventParam) { log.push_back("h"); };
    hub->ListenEvent(&gameInit, handler);
    hub->ListenEvent(&gameInit, handler); // no duplicate check
    hub->ListenEvent(&gameInit, [&](EventParam) {
        log.push_back("adds");
        // This subscribes while the same event is being dispatched. The new handler already runs
        // in the current raise, so dispatch has to cope with a handler list that grows during the
        // loop.
        hub->ListenEvent(&gameInit, [&log](EventParam) { log.push_back("late"); });
    });
    hub->RaiseEvent(&gameInit, EventParam(hubObj));
    EXPECT_EQ(log, (std::vector<std::string>{"h", "h", "adds", "late"}));

    log.clear();
    hub->RaiseEvent(&replay, EventParam(hubObj)); // nobody listens
    EXPECT_TRUE(log.empty());
}

TEST_F(HubFixture, OneHandlerForAnArrayOfEventsIsSharedAndRunsOncePerRaise) {
    GoLive();
    int calls = 0;
    auto counter = std::make_shared<int>(0);
    hub->ListenEvent(
        [&calls, counter](EventParam) mutable {
            ++calls;
            ++*counter;
        },
        {&gameInit, &replay});
    hub->RaiseEvent(&replay, EventParam(hubObj));
    hub->RaiseEvent(&gameInit, EventParam(hubObj));
    // Two events were raised once each, so the total is 2. A handler run for both of its events on
    // every raise would give 4.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(*counter, 2);
}
