// CPU-side images (RGBA, straight alpha) that back sprites; backends upload them on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Texture {
    int Width = 0;
    int Height = 0;
    /// Width * Height pixels, bytes in memory order R, G, B, A, alpha not premultiplied.
    std::vector<uint8_t> Pixels;
    /// Unique per texture; backends key their GPU copies by it.
    uint64_t Id = 0;
    /// Grows when Pixels change, so backends upload again.
    uint64_t Version = 0;
    std::string Name;

    static std::shared_ptr<Texture> Create(int width, int height, std::vector<uint8_t> pixels, std::string name = {});
    void MarkChanged() { ++Version; }
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace engine
