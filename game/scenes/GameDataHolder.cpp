// The game's events.
#include "game/scenes/GameDataHolder.h"

namespace KeloPuzzle {

// Makes the thirteen EventObjects, which this holder owns, and points each field of Events at one
// of them, so whoever is handed Events shares the same objects. The pointers are good only while
// the holder lives.
GameDataHolder::GameDataHolder() {
    EventObject** fields[] = {&Events.NONE,
                              &Events.GAME_INIT,
                              &Events.REPLAY_ON_HEADER,
                              &Events.REPLAY_IN_GAMEOVER,
                              &Events.REPLAY_IN_HIGHSCORE,
                              &Events.SPAWN_NEW_ROW,
                              &Events.BUTTON_CONTINUE,
                              &Events.BUTTON_NO_CONTINUE,
                              &Events.BUTTON_SETTING,
                              &Events.BUTTON_SOUND,
                              &Events.BUTTON_RANK,
                              &Events.BUTTON_RATE,
                              &Events.BUTTON_SHARE};
    // Parallel to fields: one index walks both lists, so a new event needs an entry at the same
    // place in each, and a larger EventObjects.
    const char* names[] = {
        "NONE",          "GAME_INIT",       "REPLAY_ON_HEADER",   "REPLAY_IN_GAMEOVER", "REPLAY_IN_HIGHSCORE",
        "SPAWN_NEW_ROW", "BUTTON_CONTINUE", "BUTTON_NO_CONTINUE", "BUTTON_SETTING",     "BUTTON_SOUND",
        "BUTTON_RANK",   "BUTTON_RATE",     "BUTTON_SHARE"};
    for (size_t i = 0; i < EventObjects.size(); ++i) {
        EventObjects[i] = std::make_unique<EventObject>(names[i]);
        *fields[i] = EventObjects[i].get();
    }
}

} // namespace KeloPuzzle
