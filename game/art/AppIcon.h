// The game's icon (menu entry, window, software centres): a stack of the game's own bricks on the
// backdrop, drawn with the same routines as the sprites, at any pixel size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace KeloPuzzle {

/// The icon as `size` x `size` straight-alpha RGBA bytes (row by row, 4 bytes a pixel); `size` is
/// clamped to 16..1024.
std::vector<uint8_t> DrawAppIcon(int size);

/// Writes the icon as a `size` x `size` PNG. False when the file can't be written.
bool WriteAppIconPng(int size, const std::filesystem::path& file);

} // namespace KeloPuzzle
