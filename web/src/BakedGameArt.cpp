// The browser build's art: read from the file the desktop build drew (tilewise_art_bake) instead of
// drawn with cairo. The same sprites, pixel for pixel; the calls are those of game/art.
#include <mutex>

#include "engine/core/Log.h"
#include "game/art/ArtCache.h"
#include "game/art/BakedArt.h"
#include "game/art/NoticeArt.h"

namespace KeloPuzzle {
namespace {

// Where the site's data puts the file.
constexpr const char* kArtFile = "/art/art.bin";

const BakedArt& Baked() {
    static std::once_flag once;
    static BakedArt art;
    std::call_once(once, [] {
        std::string error;
        if (std::optional<BakedArt> read = ReadBakedArt(kArtFile, error)) {
            art = std::move(*read);
        } else {
            engine::Log::Error("art: " + error);
        }
    });
    return art;
}

} // namespace

GameArt BuildGameArt(const ArtSettings&, const std::function<void(float progress)>& onProgress) {
    GameArt art = Baked().Game;
    if (onProgress) {
        onProgress(1.0f);
    }
    return art;
}

// The baked file is the browser's cache already.
GameArt BuildGameArtCached(const ArtSettings& settings, const std::filesystem::path&,
                           const std::function<void(float progress)>& onProgress) {
    return BuildGameArt(settings, onProgress);
}

LoadingArt BuildLoadingArt(bool) {
    return Baked().Loading;
}

int GameArtSpriteCount() {
    return 1;
}

engine::SpritePtr DrawNoticeCard(std::string_view text) {
    const auto& cards = Baked().NoticeCards;
    if (auto it = cards.find(std::string(text)); it != cards.end()) {
        return it->second;
    }
    engine::Log::Warning(engine::Log::Str("art: no card for the notice \"", std::string(text), "\""));
    return cards.empty() ? nullptr : cards.begin()->second;
}

} // namespace KeloPuzzle
