// The browser build's art: read from the file the desktop build drew (tilewise_art_bake) instead of
// drawn with cairo. The same sprites, pixel for pixel; the calls are those of game/art. The file's
// bytes are read on the page's thread (the files live there) and unpacked on a worker.
#include "web/src/BakedGameArt.h"

#include <fstream>
#include <future>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"
#include "game/art/ArtCache.h"
#include "game/art/BakedArt.h"
#include "game/art/NoticeArt.h"

namespace KeloPuzzle {
namespace {

// Where the site's data puts the file.
constexpr const char* kArtFile = "/art/art.bin";

struct Prefetch {
    std::once_flag Started;
    std::shared_future<BakedArt> Art;
};

Prefetch& State() {
    static Prefetch state;
    return state;
}

BakedArt Unpack(std::vector<uint8_t> bytes, const std::string& readError) {
    std::string error = readError;
    if (error.empty()) {
        if (std::optional<BakedArt> art = ParseBakedArt(std::move(bytes), kArtFile, error)) {
            return std::move(*art);
        }
    }
    engine::Log::Error("art: " + error);
    return {};
}

void Start() {
    std::call_once(State().Started, [] {
        std::vector<uint8_t> bytes;
        std::string error;
        std::ifstream in(kArtFile, std::ios::binary | std::ios::ate);
        if (!in) {
            error = std::string("cannot read ") + kArtFile;
        } else {
            bytes.resize(size_t(in.tellg()));
            in.seekg(0);
            if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
                error = std::string("cannot read ") + kArtFile;
            }
        }
        State().Art = std::async(std::launch::async, [bytes = std::move(bytes), error]() mutable {
                          return Unpack(std::move(bytes), error);
                      }).share();
    });
}

const BakedArt& Baked() {
    Start();
    return State().Art.get();
}

} // namespace

void PrefetchBakedArt() {
    Start();
}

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

LoadingArt BuildLoadingArtCached(bool pixels, const std::filesystem::path&) {
    return BuildLoadingArt(pixels);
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
