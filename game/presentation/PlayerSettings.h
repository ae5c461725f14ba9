// The player's display settings kept with the other settings in the plain store: reduced motion
// (no score count-up, shorter panel animations, no shake) and the move hint switched off. The
// board, the flow and the hint read them here.
#pragma once

namespace KeloPuzzle {

class PlayerSettings {
public:
    /// The stored key; 1 means reduced motion, 0 or absent the full animations.
    static constexpr const char* KEY_REDUCED_MOTION = "ReducedMotion";
    /// How much shorter panel animations are with reduced motion on.
    static constexpr float REDUCED_MOTION_TIME_SCALE = 0.35f;

    static bool IsReducedMotion();
    static void SetReducedMotion(bool reduced);
    /// `seconds` as it should play now: shortened with reduced motion on.
    static float PanelTime(float seconds);

    /// The stored key; 1 means no move hint is searched for or shown, 0 or absent the hint is on.
    static constexpr const char* KEY_HINT_OFF = "HintOff";
    static bool IsHintOff();
    static void SetHintOff(bool off);
};

} // namespace KeloPuzzle
