// Texture construction and the packed (deflated) form of their pixels.
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include <zlib.h>

#include "engine/core/Assert.h"

namespace engine {
namespace {

// The fastest level: the art's smooth pictures still shrink about twenty times, and a frame that
// uploads a large one inflates it in a millisecond or two.
constexpr int kPackLevel = Z_BEST_SPEED;

uint64_t NextId() {
    static std::atomic<uint64_t> s_NextId{1};
    return s_NextId.fetch_add(1);
}

size_t RawSize(int width, int height) {
    return size_t(width) * size_t(height) * 4;
}

} // namespace

std::shared_ptr<Texture> Texture::Create(int width, int height, std::vector<uint8_t> pixels, std::string name) {
    TILEWISE_ASSERT(width > 0 && height > 0 && pixels.size() == RawSize(width, height),
                    "sprite pixels must be width x height RGBA");
    auto tex = std::make_shared<Texture>();
    tex->Width = width;
    tex->Height = height;
    tex->Pixels = std::move(pixels);
    tex->Id = NextId();
    tex->Name = std::move(name);
    return tex;
}

std::shared_ptr<Texture> Texture::CreateSizeOnly(int width, int height, std::string name) {
    TILEWISE_ASSERT(width > 0 && height > 0, "a texture needs a positive size");
    auto tex = std::make_shared<Texture>();
    tex->Width = width;
    tex->Height = height;
    tex->Id = NextId();
    tex->Name = std::move(name);
    return tex;
}

std::shared_ptr<Texture> Texture::FromPacked(int width, int height, std::vector<uint8_t> packed, std::string name) {
    TILEWISE_ASSERT(width > 0 && height > 0 && !packed.empty(), "a packed texture needs a size and bytes");
    auto tex = CreateSizeOnly(width, height, std::move(name));
    tex->m_Packed = std::move(packed);
    return tex;
}

void Texture::Pack() {
    if (Width <= 0 || Height <= 0 || Pixels.size() != RawSize(Width, Height) ||
        Pixels.size() > std::numeric_limits<uLong>::max()) {
        return;
    }
    uLongf packedSize = compressBound(uLong(Pixels.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, Pixels.data(), uLong(Pixels.size()), kPackLevel) != Z_OK) {
        return;
    }
    packed.resize(packedSize);
    packed.shrink_to_fit();
    m_Packed = std::move(packed);
    std::vector<uint8_t>().swap(Pixels);
}

std::span<const uint8_t> Texture::ReadPixels(std::vector<uint8_t>& scratch) const {
    if (!IsPacked()) {
        return Pixels;
    }
    const size_t expected = RawSize(Width, Height);
    if (Width <= 0 || Height <= 0 || expected > std::numeric_limits<uLong>::max()) {
        return {};
    }
    scratch.resize(expected);
    uLongf size = uLongf(expected);
    if (uncompress(scratch.data(), &size, m_Packed.data(), uLong(m_Packed.size())) != Z_OK || size != expected) {
        return {};
    }
    return scratch;
}

bool Texture::CopyPixelsTo(uint8_t* out, size_t pitch) const {
    const size_t row = size_t(std::max(Width, 0)) * 4;
    if (Width <= 0 || Height <= 0 || out == nullptr || pitch < row) {
        return false;
    }
    if (!IsPacked()) {
        if (Pixels.size() != RawSize(Width, Height)) {
            return false;
        }
        for (int y = 0; y < Height; ++y) {
            std::copy_n(Pixels.data() + size_t(y) * row, row, out + size_t(y) * pitch);
        }
        return true;
    }
    if (m_Packed.size() > std::numeric_limits<uInt>::max() || row > std::numeric_limits<uInt>::max()) {
        return false;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    stream.next_in = const_cast<Bytef*>(m_Packed.data());
    stream.avail_in = uInt(m_Packed.size());
    bool ok = true;
    int status = Z_OK;
    for (int y = 0; y < Height && ok; ++y) {
        stream.next_out = out + size_t(y) * pitch;
        stream.avail_out = uInt(row);
        status = inflate(&stream, Z_SYNC_FLUSH);
        // Every row must come out whole; the stream may end only with the last one.
        ok = stream.avail_out == 0 && (status == Z_OK || (status == Z_STREAM_END && y == Height - 1));
    }
    if (ok && status != Z_STREAM_END) {
        // All rows are out: the stream must end here, with no further pixels in it.
        uint8_t extra = 0;
        stream.next_out = &extra;
        stream.avail_out = 1;
        status = inflate(&stream, Z_FINISH);
        ok = status == Z_STREAM_END && stream.avail_out == 1;
    }
    inflateEnd(&stream);
    return ok;
}

// [SECTION] Packing row by row

struct TexturePacker::Impl {
    z_stream Stream{};
    bool Open = false; ///< deflateInit succeeded and deflateEnd is due
    bool Ok = false;
    int Width = 0;
    int Height = 0;
    int Rows = 0;
    std::vector<uint8_t> Out;

    // Room for deflate to write into, growing Out (next_out sits at its end whenever it is full).
    void MakeRoom() {
        if (Stream.avail_out == 0) {
            const size_t used = Out.size();
            Out.resize(used + std::max<size_t>(used / 2, 64 * 1024));
            Stream.next_out = Out.data() + used;
            Stream.avail_out = uInt(Out.size() - used);
        }
    }

    bool Deflate() {
        while (Stream.avail_in > 0) {
            MakeRoom();
            const int r = deflate(&Stream, Z_NO_FLUSH);
            if (r != Z_OK && r != Z_BUF_ERROR) {
                return false;
            }
        }
        return true;
    }

    bool Finish() {
        for (;;) {
            MakeRoom();
            const int r = deflate(&Stream, Z_FINISH);
            if (r == Z_STREAM_END) {
                return true;
            }
            if (r != Z_OK && !(r == Z_BUF_ERROR && Stream.avail_out == 0)) {
                return false;
            }
        }
    }

    void Close() {
        if (Open) {
            deflateEnd(&Stream);
            Open = false;
        }
    }
};

TexturePacker::TexturePacker(int width, int height) : m(std::make_unique<Impl>()) {
    TILEWISE_ASSERT(width > 0 && height > 0, "a packed texture needs a positive size");
    m->Width = width;
    m->Height = height;
    m->Open = m->Ok = deflateInit(&m->Stream, kPackLevel) == Z_OK;
    if (m->Ok) {
        // A first guess: the art packs to about a twentieth of its raw size.
        m->Out.resize(std::max<size_t>(RawSize(width, height) / 16, 4096));
        m->Stream.next_out = m->Out.data();
        m->Stream.avail_out = uInt(m->Out.size());
    }
}

TexturePacker::~TexturePacker() {
    m->Close();
}

void TexturePacker::AddRow(std::span<const uint8_t> rgba) {
    const size_t row = size_t(m->Width) * 4;
    // A row that is short, or one too many, spoils the texture (it is made without pixels).
    const bool fits = m->Rows < m->Height && rgba.size() >= row && row <= std::numeric_limits<uInt>::max();
    m->Rows = std::min(m->Rows + 1, m->Height);
    if (!m->Ok || !fits) {
        m->Ok = false;
        return;
    }
    // zlib reads through next_in and never writes it.
    m->Stream.next_in = const_cast<Bytef*>(rgba.data());
    m->Stream.avail_in = uInt(row);
    m->Ok = m->Deflate();
}

std::shared_ptr<Texture> TexturePacker::Finish(std::string name) {
    TILEWISE_ASSERT(m->Rows == m->Height, "a packed texture needs all its rows");
    auto tex = std::make_shared<Texture>();
    tex->Width = m->Width;
    tex->Height = m->Height;
    tex->Id = NextId();
    tex->Name = std::move(name);
    m->Stream.avail_in = 0;
    if (m->Ok && m->Finish()) {
        m->Out.resize(size_t(m->Stream.total_out));
        m->Out.shrink_to_fit();
        tex->m_Packed = std::move(m->Out);
    }
    // A texture whose packing failed has no pixels: uploads refuse it with a message.
    m->Ok = false;
    m->Close();
    return tex;
}

} // namespace engine
