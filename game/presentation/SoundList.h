// The named sound cues; each indexes the clip list of the sound controller.
#pragma once

namespace KeloPuzzle {

enum class SoundList {
    BUTTON_CLICK = 0,
    RESTART = 1,
    LIGHTING = 2,
    GAMEOVER = 3,
    GAMEOVER_HIGH_SCORE = 4,
    NEW_RECORD = 5,
    MOVESUCCESS = 6,
    COUNTING = 7,
    CUP_RING = 8,
    /// Not a cue: how many there are.
    COUNT
};

/// One clip per cue (GameSounds builds them with a switch that names every cue).
inline constexpr int kSoundListCount = int(SoundList::COUNT);

} // namespace KeloPuzzle
