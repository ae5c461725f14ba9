// The lifecycle interfaces the hub drives, instead of the engine calling controllers directly.
#pragma once

#include "engine/core/QuietHorizon.h"

namespace KeloPuzzle {

class EventController;
struct EventsList;

class IEventBehaviour {
public:
    virtual ~IEventBehaviour() = default;
    /// Whether the implementer's own scene object is active (its own flag, not its parents').
    virtual bool IsActive() = 0;
};

class IEventAwake : public virtual IEventBehaviour {
public:
    virtual void BehaviourAwake() = 0;
};

class IEventStart : public virtual IEventBehaviour {
public:
    virtual void BehaviourStart() = 0;
};

class IEventUpdate : public virtual IEventBehaviour {
public:
    /// deltaTime: the frame time in seconds.
    virtual void BehaviourUpdate(float deltaTime) = 0;
    /// The hub's answer to engine::Behaviour::QuietUntil, for the work of BehaviourUpdate.
    virtual void BehaviourQuietUntil(engine::QuietHorizon&) const {}
};

class IEventFixedUpdate : public virtual IEventBehaviour {
public:
    /// deltaTime: the fixed-step time in seconds.
    virtual void BehaviourFixedUpdate(float deltaTime) = 0;
};

class IEventListener : public virtual IEventBehaviour {
public:
    virtual void SetListenEvents(EventController* controller, EventsList* events) = 0;
};

} // namespace KeloPuzzle
