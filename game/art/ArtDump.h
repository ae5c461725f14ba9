// Saves the game's art as PNG files, one per sprite, plus a contact sheet of all of them, so the
// pictures can be looked at outside the game.
#pragma once

#include <filesystem>

#include "game/art/GameArt.h"

namespace KeloPuzzle {

/// Writes <dir>/<sprite name>.png for every sprite; creates dir. Returns the number written.
int DumpGameArt(const GameArt& art, const std::filesystem::path& dir);

/// Writes one PNG with every sprite laid out in a grid on the game's backdrop, names underneath.
bool WriteArtContactSheet(const GameArt& art, const std::filesystem::path& file);

/// Writes a mock-up of a game in progress built from the sprites at their world sizes: header,
/// framed board with bricks, the target highlight, a hint and the preview row. For judging how the
/// pieces fit together; the layout is illustrative, not the game's.
bool WriteArtBoardPreview(const GameArt& art, const ArtSettings& settings, const std::filesystem::path& file);

} // namespace KeloPuzzle
