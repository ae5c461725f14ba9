// The game's sound effects and music loop, synthesised at load time (no sound files).
#pragma once

#include <vector>

#include "engine/audio/AudioClip.h"

namespace KeloPuzzle {

struct GameSounds {
    /// One clip per SoundList value, in value order.
    std::vector<engine::AudioClipPtr> Normal;
    engine::AudioClipPtr ClearLine;
    engine::AudioClipPtr ClearLine2;
    engine::AudioClipPtr ClearLineGray;
    engine::AudioClipPtr NumberCount;
    /// A soft looping pad for the music source.
    engine::AudioClipPtr Music;
};

/// `audible` false: every clip silent, of the length it has when audible, for a process that
/// plays nothing (what the game times by a clip's length stays the same).
GameSounds BuildGameSounds(bool audible = true);

} // namespace KeloPuzzle
