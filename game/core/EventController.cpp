// The hub's wake sequence, lifecycle dispatch and event bus.
#include "game/core/EventController.h"

#include <memory>

#include "engine/loop/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/IController.h"

namespace KeloPuzzle {

namespace {
// The dynamic_cast goes across from the component to an interface it may also implement. Component
// order decides, so a second implementer of the same interface on one object is not reached.
template <class I> I* FirstImplementer(engine::GameObject& obj) {
    for (const auto& c : obj.Components()) {
        if (auto* i = dynamic_cast<I*>(c.get())) {
            return i;
        }
    }
    return nullptr;
}
} // namespace

// [SECTION] Wake and dispatch

template <class F> void EventController::WalkTwoLevels(F&& visit) {
    // Children in order, each followed by its own children; nothing deeper.
    engine::Transform& hub = GetTransform();
    // The hub's own object is not visited. Active flags are ignored here, so the children of an
    // inactive child are still visited, and each visitor decides what to skip.
    for (int i = 0; i < hub.ChildCount(); ++i) {
        engine::Transform* child = hub.GetChild(i);
        visit(child->Object());
        for (int j = 0; j < child->ChildCount(); ++j) {
            visit(child->GetChild(j)->Object());
        }
    }
}

// The hub and its event list are registered first, so they are already in the registry when the
// controllers below run their own LocateController.
void EventController::LocateController() {
    Controllers::Add<EventController>(this);
    Controllers::Add<EventsList>(m_EventsList);
    WalkTwoLevels([](engine::GameObject& obj) {
        if (!obj.ActiveSelf()) {
            return;
        }
        if (IController* controller = FirstImplementer<IController>(obj)) {
            controller->LocateController();
        }
    });
}

template <class I> std::vector<I*> EventController::Collect() {
    std::vector<I*> out;
    WalkTwoLevels([&out](engine::GameObject& obj) {
        I* found = FirstImplementer<I>(obj);
        // An object that is inactive now is left out of the list for good, since only Awake
        // collects. Switching it on later does not bring it into the dispatch.
        if (found != nullptr && found->IsActive()) {
            out.push_back(found);
        }
    });
    return out;
}

// The order matters: controllers register before the services start, and every listener subscribes
// before the first BehaviourAwake, so an event raised during that pass finds its handlers.
void EventController::Awake() {
    LocateController();
    if (m_InitServices) {
        m_InitServices();
    }
    Components::Player().testDifficult = 1;
    if (m_SetMainCam) {
        m_SetMainCam();
    }
    UpdateStep = 0;
    m_FixedStepsAtAwake = engine::Time::FixedSteps();
    m_Listeners = Collect<IEventListener>();
    m_AwakeEvents = Collect<IEventAwake>();
    m_StartEvents = Collect<IEventStart>();
    m_UpdateEvents = Collect<IEventUpdate>();
    m_FixedUpdateEvents = Collect<IEventFixedUpdate>();
    engine::Time::SetTargetFrameRate(60);
    for (IEventListener* listener : m_Listeners) {
        // Asked again although Collect has just checked, because an earlier listener in this loop
        // may have switched the object off.
        if (listener->IsActive()) {
            listener->SetListenEvents(this, m_EventsList);
        }
    }
    for (IEventAwake* awake : m_AwakeEvents) {
        if (awake->IsActive()) {
            awake->BehaviourAwake();
        }
    }
}

void EventController::Start() {
    for (IEventStart* start : m_StartEvents) {
        if (start->IsActive()) {
            start->BehaviourStart();
        }
    }
}

void EventController::Update() {
    float deltaTime = engine::Time::DeltaTime();
    for (IEventUpdate* update : m_UpdateEvents) {
        if (update->IsActive()) {
            update->BehaviourUpdate(deltaTime);
        }
    }
}

// UpdateStep is derived from the engine's counter rather than incremented. If the hub woke at 100
// fixed steps, the first call still reads 100 and gives 100 - 100 + 1 = 1.
void EventController::FixedUpdate() {
    // This step is not counted by the engine yet.
    UpdateStep = engine::Time::FixedSteps() - m_FixedStepsAtAwake + 1;
    float deltaTime = engine::Time::FixedDeltaTime();
    for (IEventFixedUpdate* fixed : m_FixedUpdateEvents) {
        if (fixed->IsActive()) {
            fixed->BehaviourFixedUpdate(deltaTime);
        }
    }
}

// One active fixed-step controller blocks the horizon outright, and the updaters are then not
// asked. Otherwise each active updater applies its own limit, and one that keeps the empty default
// adds none. The const_cast is needed because IsActive is not a const method.
void EventController::QuietUntil(engine::QuietHorizon& horizon) const {
    for (const IEventFixedUpdate* fixed : m_FixedUpdateEvents) {
        if (const_cast<IEventFixedUpdate*>(fixed)->IsActive()) {
            horizon.Block(); // fixed-step work has no answer of its own
            return;
        }
    }
    for (const IEventUpdate* update : m_UpdateEvents) {
        if (const_cast<IEventUpdate*>(update)->IsActive()) {
            update->BehaviourQuietUntil(horizon);
        }
    }
}

// [SECTION] Events

void EventController::RaiseEvent(const EventObject* gameEvent, EventParam param) {
    if (gameEvent == nullptr) {
        return;
    }
    auto it = m_DictEvents.find(gameEvent->GetInstanceID());
    // An event nobody has subscribed to has no entry, and raising it does nothing.
    if (it == m_DictEvents.end()) {
        return;
    }
    // By index against the current count: a handler subscribed during the raise runs too. The
    // handler is copied first because a subscription may grow (and move) the list.
    for (size_t i = 0; i < it->second.size(); ++i) {
        Handler handler = it->second[i];
        handler(param);
    }
}

void EventController::ListenEvent(const EventObject* gameEvent, Handler handler) {
    if (gameEvent == nullptr) {
        return;
    }
    // The first subscription creates the event's list. Appending keeps subscription order, which
    // is the order RaiseEvent calls in.
    m_DictEvents[gameEvent->GetInstanceID()].push_back(std::move(handler));
}

void EventController::ListenEvent(const std::vector<const EventObject*>& gameEvents, Handler handler) {
    // One handler object shared by every event of the array.
    auto shared = std::make_shared<Handler>(std::move(handler));
    // Each event gets a small wrapper around the same handler, so state the handler keeps is
    // common to all of them, and the copy RaiseEvent makes duplicates only the pointer. An event
    // listed twice runs the handler twice per raise.
    for (const EventObject* e : gameEvents) {
        ListenEvent(e, [shared](EventParam param) { (*shared)(param); });
    }
}

void EventController::ListenEvent(Handler handler, const std::vector<const EventObject*>& gameEvents) {
    ListenEvent(gameEvents, std::move(handler));
}

} // namespace KeloPuzzle
