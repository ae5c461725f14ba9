// Pointer input: the first touch or the mouse, as pressed / held / released this frame.
#pragma once

#include "engine/core/Math.h"

namespace engine::Input {

/// Button 0 is the primary pointer (left mouse button or the first touch).
bool GetMouseButtonDown(int button);
bool GetMouseButton(int button);
bool GetMouseButtonUp(int button);
/// Screen position in logical pixels, origin at the lower-left corner, y up.
Vec2 MousePosition();
/// Touch emulation: 1 while the primary pointer is held, else 0.
int TouchCount();

// Fed by the backends (and tests) between frames; the next BeginFrame makes them visible.
void FeedPointerMove(Vec2 screen);
void FeedPointerDown(int button, Vec2 screen);
void FeedPointerUp(int button, Vec2 screen);
/// The keys the game reads. Window keys (fullscreen) are the backend's own and never arrive here.
enum class Key { Escape, Enter, Space, Tab, Left, Right, Up, Down, M, R, Count };

/// Pressed this frame (key repeat of a held key counts again for the arrow keys only).
bool GetKeyDown(Key key);
/// Held now.
bool GetKey(Key key);
/// A Shift key was held when the key went down this frame (Shift+Tab).
bool ShiftHeldOnDown(Key key);
/// Takes every key pressed this frame: GetKeyDown answers false for them until the next frame
/// (for an overlay that owns the keyboard while it shows, whoever reads the keys after it).
void UseKeys();
void FeedKeyDown(Key key, bool shift = false);
void FeedKeyUp(Key key);

/// Called by the frame loop at the start of a frame: events fed since the last frame become
/// this frame's pressed/released edges. A press and release between two frames both show.
void BeginFrame();
/// Nothing fed since the last frame began and no button or key held: a frame without input.
bool IsIdle();
/// Nothing fed since the last frame began and no key held; a pointer button held since an earlier
/// frame may still be held (a hold in which the pointer does not move).
bool IsHeldStill();
void Reset();

} // namespace engine::Input
