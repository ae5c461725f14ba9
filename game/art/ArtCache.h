// A copy of the drawn game art on disk, so that a start after the first loads the packed pictures
// instead of drawing them again. The file is named by a hash of everything the pictures are drawn
// from; a file that is damaged, foreign or made from other inputs is refused and the art redrawn.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "game/art/GameArt.h"

namespace KeloPuzzle {

/// The cache folder: $XDG_CACHE_HOME/tilewise (an absolute XDG_CACHE_HOME only, as the XDG rules
/// say), else ~/.cache/tilewise; empty when neither is known.
std::filesystem::path DefaultArtCacheDir();

/// 16 hex digits hashing what the art is drawn from: this build of the program (the art's code),
/// the settings, cairo's version and the font file its texts are set in.
std::string ArtCacheKey(const ArtSettings& settings);

/// Works out the key's parts that stay the same while the program runs (the font file's look-up
/// loads fontconfig's configuration), once. Any thread may call it, the first caller doing the
/// work and the others waiting for it: a window starts it on a worker while the display opens.
void PrepareArtCacheKey();

/// The file in `dir` that holds the art drawn for `settings`.
std::filesystem::path ArtCacheFile(const std::filesystem::path& dir, const ArtSettings& settings);

/// The art read from its file in `dir`; nullopt when there is none or it is refused: a file that
/// does not have this key, the sprite count and layout, sizes within bounds and a matching
/// checksum. Never throws.
std::optional<GameArt> LoadArtCache(const std::filesystem::path& dir, const ArtSettings& settings);

/// Writes `art` (every sprite packed) to its file in `dir`, through a temporary file renamed into
/// place, and removes the cache's files of other keys. False, after a log line, when it cannot.
bool SaveArtCache(const std::filesystem::path& dir, const ArtSettings& settings, const GameArt& art);

/// The loading screen's file in `dir`.
std::filesystem::path LoadingArtCacheFile(const std::filesystem::path& dir);

/// The loading screen's pieces from their own file in `dir`, else drawn by BuildLoadingArt and
/// saved there, so the first frame of a start after the first draws nothing. An empty `dir`, or
/// `pixels` false: BuildLoadingArt alone.
LoadingArt BuildLoadingArtCached(bool pixels, const std::filesystem::path& dir);

/// The art from the cache in `dir`, else drawn by BuildGameArt and saved there. An empty `dir`,
/// or settings without pixels: BuildGameArt alone.
GameArt BuildGameArtCached(const ArtSettings& settings, const std::filesystem::path& dir,
                           const std::function<void(float progress)>& onProgress = {});

} // namespace KeloPuzzle
