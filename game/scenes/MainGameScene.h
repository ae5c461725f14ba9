// The layout of the game scene, in canvas units of a 1080 x 1920 portrait screen (100 units make
// one world unit), shared by the scene builder and whatever measures the scene.
#pragma once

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
/// Centre of the play area above the screen's centre, canvas units: room for the header above
/// and for the preview row and the footer below.
constexpr float PLAY_AREA_Y = 95.0f;
/// Least free room left and right of the board frame, canvas units (narrower screens shrink the
/// play area).
constexpr float SIDE_MARGIN = 0.0f;

} // namespace KeloPuzzle::MainGameLayout
