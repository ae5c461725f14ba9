// The screen the game draws to, in logical pixels (the backend scales it to the real window).
#pragma once

namespace engine::Screen {

int Width();
int Height();
/// Set by the backend when the drawable size is known or changes.
void SetSize(int width, int height);
float Dpi();
void SetDpi(float dpi);

} // namespace engine::Screen
