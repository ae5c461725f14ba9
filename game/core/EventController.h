// The hub of the game scene: registers the controllers under it, starts the services, drives the
// controllers' lifecycle and carries the game's events.
// Owns: no game state; the event subscriptions (for the scene's life) and the fixed-step count.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "game/core/EventInterfaces.h"
#include "game/core/EventObject.h"

namespace KeloPuzzle {

class EventController : public engine::ComponentOf<EventController, engine::Behaviour> {
public:
    /// Wired by the scene: starts the service layer, and hands the main camera to the camera
    /// helper, in that order during the wake.
    std::function<void()> m_InitServices;
    std::function<void()> m_SetMainCam;

    using Handler = std::function<void(EventParam)>;

    /// Configured on the hub's object by the scene builder.
    EventsList* m_EventsList = nullptr;

    /// Calls the handlers of the event in subscription order; handlers added meanwhile run too.
    void RaiseEvent(const EventObject* gameEvent, EventParam param);
    /// No duplicate check, no unsubscription: subscriptions last as long as the hub.
    void ListenEvent(const EventObject* gameEvent, Handler handler);
    void ListenEvent(const std::vector<const EventObject*>& gameEvents, Handler handler);
    void ListenEvent(Handler handler, const std::vector<const EventObject*>& gameEvents);

    /// Fixed steps since the hub woke.
    static int64_t GetUpdateStep() { return UpdateStep; }

    // Engine callbacks: only the hub receives them.
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void QuietUntil(engine::QuietHorizon& horizon) const override;

private:
    void LocateController();
    template <class I> std::vector<I*> Collect();
    template <class F> void WalkTwoLevels(F&& visit);

    std::vector<IEventListener*> m_Listeners;
    std::vector<IEventAwake*> m_AwakeEvents;
    std::vector<IEventStart*> m_StartEvents;
    std::vector<IEventUpdate*> m_UpdateEvents;
    std::vector<IEventFixedUpdate*> m_FixedUpdateEvents;
    std::unordered_map<int, std::vector<Handler>> m_DictEvents;

    static inline int64_t UpdateStep = 0;
    /// The engine's fixed steps when the hub woke: UpdateStep counts from there, passed frames too.
    int64_t m_FixedStepsAtAwake = 0;
};

} // namespace KeloPuzzle
