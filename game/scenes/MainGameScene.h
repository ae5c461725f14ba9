// The layout of the game scene, in canvas units of a 1080 x 1920 portrait screen (100 units make
// one world unit), shared by the scene builder and whatever measures the scene.
#pragma once

#include <algorithm>

namespace KeloPuzzle::MainGameLayout {

/// Half the visible world height: 19.2 world units top to bottom.
constexpr float CAMERA_SIZE = 9.6f;
/// The interface is authored for this screen and scaled to keep its height.
constexpr float REFERENCE_WIDTH = 1080.0f;
constexpr float REFERENCE_HEIGHT = 1920.0f;
/// World size of one board cell: a brick sprite at scale 1 fills exactly its cells.
constexpr float CELL_WORLD = 1.25f;
constexpr float CANVAS_UNITS_PER_WORLD = 100.0f;
constexpr float CELL_UNITS = CELL_WORLD * CANVAS_UNITS_PER_WORLD;
/// Least free room left and right of the board frame, canvas units (narrower screens shrink the
/// play area).
constexpr float SIDE_MARGIN = 0.0f;
/// The header runs across the top of the screen this tall.
constexpr float HEADER_HEIGHT = 200.0f;
/// Free room between the header and the board frame, and kept at the foot of the screen (a
/// banner's height), canvas units.
constexpr float HEADER_GAP = 20.0f;
constexpr float FOOT_ROOM = 160.0f;
/// What the frame adds above the board and the preview tray below it, in play-area units.
constexpr float FRAME_RIM = 0.25f * CELL_UNITS;
constexpr float TRAY_BELOW = 130.0f;
/// Where the tray's centre sits below the board's lower edge, in play-area units.
constexpr float TRAY_OFFSET = 78.0f;

/// The play area's place for a board of width x height cells: its scale (1 is one canvas unit per
/// play-area unit) and the canvas y of its centre. The frame, the board and the tray fit between
/// the header and the foot room, and within the screen's width; spare height goes mostly below.
struct PlayAreaPlace {
    float Scale = 1.0f;
    float CenterY = 0.0f;
};

constexpr PlayAreaPlace PlacePlayArea(int width, int height, float canvasWidth = REFERENCE_WIDTH) {
    const float boardH = float(height) * CELL_UNITS;
    const float frameW = (float(width) + 0.5f) * CELL_UNITS;
    const float stack = FRAME_RIM + boardH + TRAY_BELOW;
    const float top = REFERENCE_HEIGHT * 0.5f - HEADER_HEIGHT - HEADER_GAP;
    const float bottom = -REFERENCE_HEIGHT * 0.5f + FOOT_ROOM;
    const float scale = std::min({1.0f, (canvasWidth - 2.0f * SIDE_MARGIN) / frameW, (top - bottom) / stack});
    const float slack = (top - bottom) - stack * scale;
    const float stackTop = top - slack * 0.35f;
    return {scale, stackTop - (FRAME_RIM + boardH * 0.5f) * scale};
}

} // namespace KeloPuzzle::MainGameLayout
