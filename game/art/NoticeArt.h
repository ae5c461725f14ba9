// The notice banner's card: a warning sign and the notice's text on the game's dark panel, drawn
// with cairo when a notice shows. It needs no font of the system's: cairo falls back to a face of
// its own, so the card reads even when the game's other texts can't be drawn.
#pragma once

#include <string_view>

#include "engine/render/Sprite.h"

namespace KeloPuzzle {

/// The card's size in interface pixels (at UI_PIXELS_PER_UNIT).
constexpr float NOTICE_CARD_WIDTH = 1000.0f;
constexpr float NOTICE_CARD_HEIGHT = 184.0f;
/// The right end of the card is left free for the close button, this wide.
constexpr float NOTICE_CLOSE_ROOM = 150.0f;

/// The card with `text` (UTF-8) wrapped on up to three lines, smaller type for longer texts.
engine::SpritePtr DrawNoticeCard(std::string_view text);

} // namespace KeloPuzzle
