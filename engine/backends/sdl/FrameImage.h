// Pictures of frames without a window: a draw list rendered by SDL's software renderer into memory or a PNG.
// Draws exactly as the window backend does (same drawer), so screenshots match what the player sees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

/// Pixels of a rendered frame: Width * Height, bytes R, G, B, A, rows from the top.
struct FrameImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
};

/// Renders the list at its logical size. False (logged) when the size is unusable or SDL fails.
bool RenderFrameImage(const DrawList& frame, FrameImage& out);
/// Renders the list and writes it as a PNG, creating missing parent folders. False (logged) on failure.
bool SaveFramePng(const DrawList& frame, const std::string& path);

} // namespace engine
