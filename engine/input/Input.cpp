// Pointer state: events queued by the backend become per-frame edges at BeginFrame.
#include "engine/input/Input.h"

#include <array>

namespace engine::Input {
namespace {
// Double-buffers pointer and key state so that a frame sees one steady picture of the input. The
// Feed functions write only the pending half, BeginFrame copies it into the half the getters read,
// and the pending edges are then cleared while the pending held flags carry on. IsIdle and
// IsHeldStill compare both halves to tell the engine whether frames may pass without being run.
constexpr int kButtons = 3;
struct State {
    std::array<bool, kButtons> Held{};
    std::array<bool, kButtons> Down{};
    std::array<bool, kButtons> Up{};
    // Pending since the last frame.
    std::array<bool, kButtons> PendingDown{};
    std::array<bool, kButtons> PendingUp{};
    std::array<bool, kButtons> PendingHeld{};
    Vec2 Position;
    Vec2 PendingPosition;
    // Count closes the enum, so its value is the number of keys before it.
    static constexpr size_t kKeys = size_t(Key::Count);
    std::array<bool, kKeys> KeyHeld{};
    std::array<bool, kKeys> KeyDown{};
    std::array<bool, kKeys> KeyShift{};
    std::array<bool, kKeys> PendingKeyDown{};
    std::array<bool, kKeys> PendingKeyHeld{};
    std::array<bool, kKeys> PendingKeyShift{};
};
// Shared by every function here without a lock, so feeding and reading belong on one thread.
State g_State;
bool Valid(int b) {
    return b >= 0 && b < kButtons;
}
bool ValidKey(Key k) {
    // A negative value becomes huge as size_t, so one comparison rejects both ends, and Count too.
    return size_t(k) < State::kKeys;
}
} // namespace

bool GetMouseButtonDown(int b) {
    return Valid(b) && g_State.Down[size_t(b)];
}
bool GetMouseButton(int b) {
    return Valid(b) && g_State.Held[size_t(b)];
}
bool GetMouseButtonUp(int b) {
    return Valid(b) && g_State.Up[size_t(b)];
}
Vec2 MousePosition() {
    return g_State.Position;
}
int TouchCount() {
    return g_State.Held[0] ? 1 : 0;
}

bool GetKeyDown(Key k) {
    return ValidKey(k) && g_State.KeyDown[size_t(k)];
}
bool GetKey(Key k) {
    return ValidKey(k) && g_State.KeyHeld[size_t(k)];
}
bool ShiftHeldOnDown(Key k) {
    // KeyDown is checked as well because UseKeys clears it but leaves KeyShift set.
    return ValidKey(k) && g_State.KeyDown[size_t(k)] && g_State.KeyShift[size_t(k)];
}

void UseKeys() {
    // Held keys stay visible to GetKey, and presses already fed for the next frame still arrive.
    g_State.KeyDown.fill(false);
}

void FeedKeyDown(Key k, bool shift) {
    if (ValidKey(k)) {
        g_State.PendingKeyDown[size_t(k)] = true;
        g_State.PendingKeyHeld[size_t(k)] = true;
        g_State.PendingKeyShift[size_t(k)] = shift;
    }
}

void FeedKeyUp(Key k) {
    if (ValidKey(k)) {
        // The pending press stays set, so a tap that ends before the next frame is not lost.
        g_State.PendingKeyHeld[size_t(k)] = false;
    }
}

void FeedPointerMove(Vec2 screen) {
    g_State.PendingPosition = screen;
}

void FeedPointerDown(int b, Vec2 screen) {
    // The position is taken even when the button is out of range and otherwise ignored.
    g_State.PendingPosition = screen;
    if (Valid(b)) {
        g_State.PendingDown[size_t(b)] = true;
        g_State.PendingHeld[size_t(b)] = true;
    }
}

void FeedPointerUp(int b, Vec2 screen) {
    g_State.PendingPosition = screen;
    if (Valid(b)) {
        g_State.PendingUp[size_t(b)] = true;
        g_State.PendingHeld[size_t(b)] = false;
    }
}

void BeginFrame() {
    State& s = g_State;
    s.Position = s.PendingPosition;
    for (size_t i = 0; i < kButtons; ++i) {
        s.Down[i] = s.PendingDown[i];
        s.Up[i] = s.PendingUp[i];
        // A press and release within one frame shows as down and up with the button not held.
        s.Held[i] = s.PendingHeld[i];
        s.PendingDown[i] = s.PendingUp[i] = false;
    }
    for (size_t k = 0; k < State::kKeys; ++k) {
        s.KeyDown[k] = s.PendingKeyDown[k];
        s.KeyShift[k] = s.PendingKeyShift[k];
        // Unlike a button, a key tapped between two frames counts as held for one frame: the
        // pending press is true although the pending hold is already false. The next frame drops
        // it.
        s.KeyHeld[k] = s.PendingKeyHeld[k] || s.PendingKeyDown[k];
        s.PendingKeyDown[k] = s.PendingKeyShift[k] = false;
    }
}

namespace {
bool None(const auto& flags) {
    for (bool f : flags) {
        if (f) {
            return false;
        }
    }
    return true;
}
} // namespace

bool IsIdle() {
    const State& s = g_State;
    // Down and Up are left out: after a release the engine may already pass frames, and its own
    // BeginFrame call ends those edges.
    return s.PendingPosition == s.Position && None(s.Held) && None(s.PendingDown) && None(s.PendingUp) &&
           None(s.PendingHeld) && None(s.KeyHeld) && None(s.PendingKeyDown) && None(s.PendingKeyHeld);
}

bool IsHeldStill() {
    const State& s = g_State;
    // Equal held flags mean no button changed since the frame began; the pending edges also catch
    // a release and new press that would leave them equal.
    return s.PendingPosition == s.Position && s.PendingHeld == s.Held && None(s.PendingDown) && None(s.PendingUp) &&
           None(s.KeyHeld) && None(s.PendingKeyDown) && None(s.PendingKeyHeld);
}

void Reset() {
    // The Engine constructor calls this, so input left from an earlier engine doesn't reach a new
    // one.
    g_State = State{};
}

} // namespace engine::Input
