// The game's enumerations, with the integer values they are stored as.
#pragma once

#include <iterator>
#include <string_view>

namespace KeloPuzzle::Component {

enum class GameStage { GAME_INIT = 0, GAME_PLAYING = 1, GAME_OVER = 2 };
enum class GamePlayStage { NONE = 0, DRAGING = 1, MOVING = 2, INIT_NEW_GAME = 3, CALCULATOR = 4 };
/// Bricks of 1, 2, 3 and 4 cells.
enum class BrickSize { SMALL = 0, MEDIUM = 1, WIDE = 2, LARGE = 3 };
/// How a clearing pass takes the bricks away (effects.json's "EffectType"); Count is no style.
enum class EffectType { Scale = 0, Wave = 1, Spin = 2, Count };
/// The clear styles' names in effects.json, in value order.
inline constexpr std::string_view kEffectTypeNames[] = {"Scale", "Wave", "Spin"};
static_assert(std::size(kEffectTypeNames) == size_t(EffectType::Count), "one name per clear style");

} // namespace KeloPuzzle::Component
