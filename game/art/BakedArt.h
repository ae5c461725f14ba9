// The art as a file: every sprite the cairo drawing makes, written once by a build that has cairo
// and read by one that has not (the browser build), pixel for pixel.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/art/GameArt.h"

namespace KeloPuzzle {

struct BakedArt {
    GameArt Game;
    LoadingArt Loading;
    /// The notice cards, by their text.
    std::map<std::string, engine::SpritePtr> NoticeCards;
};

/// Writes `art` to `file`. False with `error` set when the file can't be written.
bool WriteBakedArt(const BakedArt& art, const std::filesystem::path& file, std::string& error);

/// Reads a file WriteBakedArt wrote. None with `error` set when it can't be read, is not such a
/// file, or is damaged or cut short; sizes are checked before anything is allocated.
std::optional<BakedArt> ReadBakedArt(const std::filesystem::path& file, std::string& error);

/// The same from the file's bytes (read elsewhere, e.g. on another thread than the parse); `name`
/// names the file in the error.
std::optional<BakedArt> ParseBakedArt(std::vector<uint8_t> data, const std::string& name, std::string& error);

} // namespace KeloPuzzle
