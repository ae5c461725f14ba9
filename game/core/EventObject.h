// Game events as objects: an event is identified by its instance id, and the list of the game's
// thirteen events, plus the parameter carried by every raise.
#pragma once

#include <string>

namespace engine {
class GameObject;
}

namespace KeloPuzzle {

/// A named event. Two references to the same EventObject are the same event.
class EventObject {
public:
    explicit EventObject(std::string name);
    EventObject(const EventObject&) = delete;
    EventObject& operator=(const EventObject&) = delete;

    int GetInstanceID() const { return m_Id; }
    const std::string& Name() const { return m_Name; }

private:
    int m_Id;
    std::string m_Name;
};

/// The game's events, configured by the scene builder.
struct EventsList {
    EventObject* NONE = nullptr;
    EventObject* GAME_INIT = nullptr;
    EventObject* REPLAY_ON_HEADER = nullptr;
    EventObject* REPLAY_IN_GAMEOVER = nullptr;
    EventObject* REPLAY_IN_HIGHSCORE = nullptr;
    EventObject* SPAWN_NEW_ROW = nullptr;
    EventObject* BUTTON_CONTINUE = nullptr;
    EventObject* BUTTON_NO_CONTINUE = nullptr;
    EventObject* BUTTON_SETTING = nullptr;
    EventObject* BUTTON_SOUND = nullptr;
    EventObject* BUTTON_RANK = nullptr;
    EventObject* BUTTON_RATE = nullptr;
    EventObject* BUTTON_SHARE = nullptr;
};

/// Carried by every raised event. Fields not given are null; no listener reads the payload.
struct EventParam {
    const engine::GameObject* sender = nullptr;
    const void* p0 = nullptr;
    const void* p1 = nullptr;
    const void* p2 = nullptr;
    const void* p3 = nullptr;
    const void* p4 = nullptr;

    explicit EventParam(const engine::GameObject* sender_) : sender(sender_) {}
    EventParam(const engine::GameObject* s, const void* a) : sender(s), p0(a) {}
    EventParam(const engine::GameObject* s, const void* a, const void* b) : sender(s), p0(a), p1(b) {}
    EventParam(const engine::GameObject* s, const void* a, const void* b, const void* c)
        : sender(s), p0(a), p1(b), p2(c) {}
    EventParam(const engine::GameObject* s, const void* a, const void* b, const void* c, const void* d)
        : sender(s), p0(a), p1(b), p2(c), p3(d) {}
    EventParam(const engine::GameObject* s, const void* a, const void* b, const void* c, const void* d, const void* e)
        : sender(s), p0(a), p1(b), p2(c), p3(d), p4(e) {}
};

} // namespace KeloPuzzle
