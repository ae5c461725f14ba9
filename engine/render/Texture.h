// CPU-side images (RGBA, straight alpha) that back sprites; backends upload them on first use.
// Images that are drawn once and then only read for uploads and pictures are held packed
// (deflated, lossless): a small fraction of their raw size.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct Texture {
    int Width = 0;
    int Height = 0;
    /// Width * Height pixels, bytes in memory order R, G, B, A, alpha not premultiplied, while the
    /// texture holds them raw. Empty while packed: read them through ReadPixels.
    std::vector<uint8_t> Pixels;
    /// Unique per texture; backends key their GPU copies by it.
    uint64_t Id = 0;
    /// Grows when Pixels change, so backends upload again.
    uint64_t Version = 0;
    std::string Name;

    static std::shared_ptr<Texture> Create(int width, int height, std::vector<uint8_t> pixels, std::string name = {});
    /// A texture of that size holding no pixels, for a process that never draws it: its size
    /// still lays out and picks what shows it. Reads give no pixels; backends refuse to upload it.
    static std::shared_ptr<Texture> CreateSizeOnly(int width, int height, std::string name = {});
    /// Made by CreateSizeOnly.
    bool IsSizeOnly() const { return Pixels.empty() && m_Packed.empty(); }
    void MarkChanged() { ++Version; }
    /// A texture held packed from bytes Pack made before (a copy kept on disk, say). The bytes are
    /// not inflated here: reads of a copy that does not inflate to Width * Height * 4 bytes give
    /// no pixels.
    static std::shared_ptr<Texture> FromPacked(int width, int height, std::vector<uint8_t> packed,
                                               std::string name = {});

    /// Deflates Pixels and frees them; reads give the same bytes. A texture whose pixel count does
    /// not match its size stays as it is.
    void Pack();
    /// The pixels are held packed (Pixels is empty). Raw pixels set on a packed texture win.
    bool IsPacked() const { return Pixels.empty() && !m_Packed.empty(); }
    /// The raw pixels: Pixels itself, or the packed ones inflated into `scratch`. Empty when a
    /// packed copy does not inflate to Width * Height * 4 bytes.
    std::span<const uint8_t> ReadPixels(std::vector<uint8_t>& scratch) const;
    /// The raw pixels written into `out`, row after row `pitch` bytes apart (at least Width * 4;
    /// the bytes between rows are left alone): packed ones are inflated straight there, with no
    /// copy in between. False when there are no pixels to give (as ReadPixels' empty answer), and
    /// then `out` may hold part of them.
    bool CopyPixelsTo(uint8_t* out, size_t pitch) const;
    /// The picture shrunk `ratio` (at least 1) times each way, ShrunkSize(Width) x
    /// ShrunkSize(Height) pixels written as CopyPixelsTo writes them. Each pixel stands for the
    /// area of the picture it covers: alpha is the mean over that area, colour the mean weighted
    /// by alpha (an area wholly transparent is transparent black). Packed pixels are inflated a
    /// row at a time. A ratio that shrinks nothing is CopyPixelsTo.
    bool CopyShrunkPixelsTo(float ratio, uint8_t* out, size_t pitch) const;
    /// A side of `size` pixels shrunk `ratio` times: rounded up, at least 1.
    static int ShrunkSize(int size, float ratio);
    /// Bytes the pixels take now, raw or packed.
    size_t HeldBytes() const { return Pixels.empty() ? m_Packed.size() : Pixels.size(); }
    /// The packed bytes (zlib format); empty unless IsPacked().
    std::span<const uint8_t> PackedBytes() const {
        return IsPacked() ? std::span<const uint8_t>(m_Packed) : std::span<const uint8_t>();
    }

private:
    friend class TexturePacker;
    std::vector<uint8_t> m_Packed;
};

using TexturePtr = std::shared_ptr<Texture>;

/// Packs an image row by row as it is made, so its maker never holds a second raw copy.
class TexturePacker {
public:
    /// @warning width and height must be positive.
    TexturePacker(int width, int height);
    ~TexturePacker();
    TexturePacker(const TexturePacker&) = delete;
    TexturePacker& operator=(const TexturePacker&) = delete;

    /// The next row, top first: Width pixels of R, G, B, A (further bytes are ignored).
    void AddRow(std::span<const uint8_t> rgba);
    /// The packed texture. @warning every one of the Height rows must have been added.
    std::shared_ptr<Texture> Finish(std::string name = {});

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace engine
