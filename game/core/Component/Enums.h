// The game's enumerations, with the integer values they are stored as.
#pragma once

namespace KeloPuzzle::Component {

enum class GameStage { GAME_INIT = 0, GAME_PLAYING = 1, GAME_OVER = 2 };
enum class GamePlayStage { NONE = 0, DRAGING = 1, MOVING = 2, INIT_NEW_GAME = 3, CALCULATOR = 4 };
/// Bricks of 1, 2, 3 and 4 cells.
enum class BrickSize { SMALL = 0, MEDIUM = 1, WIDE = 2, LARGE = 3 };
enum class EffectType { Scale = 0, Wave = 1, Spin = 2 };

} // namespace KeloPuzzle::Component
