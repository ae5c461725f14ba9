// Texture construction and the packed (deflated) form of their pixels.
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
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

// A texture's rows top first: raw ones where they lie, packed ones inflated one at a time.
class RowReader {
public:
    RowReader(const Texture& tex, std::span<const uint8_t> raw, std::span<const uint8_t> packed)
        : m_Row(size_t(std::max(tex.Width, 0)) * 4), m_Height(tex.Height), m_Raw(raw), m_Packed(tex.IsPacked()) {
        if (!m_Packed) {
            m_Ok = tex.Width > 0 && tex.Height > 0 && raw.size() == RawSize(tex.Width, tex.Height);
            return;
        }
        m_Ok = packed.size() <= std::numeric_limits<uInt>::max() && m_Row <= std::numeric_limits<uInt>::max() &&
               inflateInit(&m_Stream) == Z_OK;
        m_Open = m_Ok;
        m_Stream.next_in = const_cast<Bytef*>(packed.data()); // zlib never writes through next_in
        m_Stream.avail_in = uInt(packed.size());
    }
    ~RowReader() {
        if (m_Open) {
            inflateEnd(&m_Stream);
        }
    }
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    /// The next row: raw pixels where they are, packed ones inflated into `room` (a row long).
    /// Null when there are no more rows or the pixels are spoilt.
    const uint8_t* Next(uint8_t* room) {
        if (!m_Ok || m_Y >= m_Height) {
            m_Ok = false;
            return nullptr;
        }
        const int y = m_Y++;
        if (!m_Packed) {
            return m_Raw.data() + size_t(y) * m_Row;
        }
        m_Stream.next_out = room;
        m_Stream.avail_out = uInt(m_Row);
        m_Status = inflate(&m_Stream, Z_SYNC_FLUSH);
        // Every row must come out whole; the stream may end only with the last one.
        m_Ok = m_Stream.avail_out == 0 && (m_Status == Z_OK || (m_Status == Z_STREAM_END && y == m_Height - 1));
        return m_Ok ? room : nullptr;
    }
    /// Every row was read, and a packed stream ends there with no further pixels in it.
    bool Finish() {
        if (!m_Ok || m_Y != m_Height) {
            return false;
        }
        if (m_Packed && m_Status != Z_STREAM_END) {
            uint8_t extra = 0;
            m_Stream.next_out = &extra;
            m_Stream.avail_out = 1;
            m_Status = inflate(&m_Stream, Z_FINISH);
            m_Ok = m_Status == Z_STREAM_END && m_Stream.avail_out == 1;
        }
        return m_Ok;
    }

private:
    size_t m_Row;
    int m_Height;
    std::span<const uint8_t> m_Raw;
    bool m_Packed;
    bool m_Ok = false;
    bool m_Open = false;
    int m_Y = 0;
    int m_Status = Z_OK;
    z_stream m_Stream{};
};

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
    RowReader rows(*this, Pixels, m_Packed);
    for (int y = 0; y < Height; ++y) {
        uint8_t* at = out + size_t(y) * pitch;
        const uint8_t* line = rows.Next(at);
        if (!line) {
            return false;
        }
        if (line != at) {
            std::copy_n(line, row, at);
        }
    }
    return rows.Finish();
}

int Texture::ShrunkSize(int size, float ratio) {
    if (!(ratio > 1.0f) || size <= 0) {
        return size;
    }
    // A hair over a whole size (float noise in the ratio) does not make a further pixel.
    return std::clamp(int(std::ceil(double(size) / double(ratio) - 1e-3)), 1, size);
}

namespace {

// Where source pixel i of a side shrunk `ratio` times lands: in cell First with weight W0 and,
// when it straddles a cell edge, partly in First + 1 with weight W1 (the ratio is at least 1, so
// a pixel touches two cells at most).
struct Spread {
    int First = 0;
    float W0 = 1.0f;
    float W1 = 0.0f;
};

std::vector<Spread> SpreadOf(int size, int shrunk) {
    std::vector<Spread> out(size_t(std::max(size, 0)));
    const double ratio = double(size) / double(shrunk);
    for (int i = 0; i < size; ++i) {
        const int cell = std::min(int(double(i) / ratio), shrunk - 1);
        const double edge = double(cell + 1) * ratio; // where the cell ends, in source pixels
        Spread& s = out[size_t(i)];
        s.First = cell;
        if (edge < double(i + 1) && cell + 1 < shrunk) {
            s.W0 = float(edge - double(i));
            s.W1 = 1.0f - s.W0;
        }
    }
    return out;
}

// The source pixels an output column covers: [Full0, Full1) wholly, and Left and Right (-1 for
// none) in part, by WLeft and WRight.
struct Cover {
    int Full0 = 0;
    int Full1 = 0;
    int Left = -1;
    int Right = -1;
    float WLeft = 0.0f;
    float WRight = 0.0f;
};

std::vector<Cover> CoverOf(int size, int shrunk) {
    std::vector<Cover> out(size_t(std::max(shrunk, 0)));
    const double ratio = double(size) / double(shrunk);
    // Edges within a hair of a whole pixel are taken as on it (float noise in the ratio).
    auto snap = [](double e) { return std::fabs(e - std::round(e)) < 1e-6 ? std::round(e) : e; };
    for (int o = 0; o < shrunk; ++o) {
        const double start = snap(double(o) * ratio),
                     end = o + 1 == shrunk ? double(size) : snap(double(o + 1) * ratio);
        Cover& c = out[size_t(o)];
        c.Full0 = int(std::ceil(start));
        c.Full1 = std::max(c.Full0, int(std::floor(end)));
        if (double(c.Full0) > start) {
            c.Left = c.Full0 - 1;
            c.WLeft = float(double(c.Full0) - start);
        }
        if (end > double(c.Full1) && c.Full1 < size) {
            c.Right = c.Full1;
            c.WRight = float(end - double(c.Full1));
        }
    }
    return out;
}

// to[i] += from[i] * w, the two apart (so the loop vectorises).
void AddScaled(float* __restrict to, const float* __restrict from, float w, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        to[i] += from[i] * w;
    }
}

} // namespace

bool Texture::CopyShrunkPixelsTo(float ratio, uint8_t* out, size_t pitch) const {
    const int outW = ShrunkSize(Width, ratio), outH = ShrunkSize(Height, ratio);
    if (outW == Width && outH == Height) {
        return CopyPixelsTo(out, pitch);
    }
    if (Width <= 0 || Height <= 0 || out == nullptr || pitch < size_t(outW) * 4) {
        return false;
    }
    const std::vector<Cover> columns = CoverOf(Width, outW);
    const std::vector<Spread> down = SpreadOf(Height, outH);
    // How much of the picture each output column and row covers, in source pixels.
    std::vector<float> columnWeight(size_t(outW), 0.0f), rowWeight(size_t(outH), 0.0f);
    for (size_t o = 0; o < columns.size(); ++o) {
        const Cover& c = columns[o];
        columnWeight[o] = float(c.Full1 - c.Full0) + (c.Left >= 0 ? c.WLeft : 0.0f) + (c.Right >= 0 ? c.WRight : 0.0f);
    }
    for (const Spread& d : down) {
        rowWeight[size_t(d.First)] += d.W0;
        if (d.W1 > 0.0f) {
            rowWeight[size_t(d.First) + 1] += d.W1;
        }
    }
    RowReader rows(*this, Pixels, m_Packed);
    std::vector<uint8_t> line(IsPacked() ? size_t(Width) * 4 : 0);
    // Per output pixel: colour weighted by alpha (3), and alpha. One source row is
    // first summed across into `across`, then down into the output row being made and the next
    // (a source row may straddle the two).
    constexpr size_t kSums = 4;
    const size_t rowSize = size_t(outW) * kSums;
    std::vector<float> sums(rowSize * 3, 0.0f);
    float* acrossSums = sums.data();
    float* rowSums[2] = {sums.data() + rowSize, sums.data() + 2 * rowSize};
    auto emit = [&](const float* s, int outY) {
        uint8_t* o = out + size_t(outY) * pitch;
        const float rw = rowWeight[size_t(outY)];
        auto byte = [](float v) { return uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
        for (int x = 0; x < outW; ++x, s += kSums, o += 4) {
            const float w = std::max(columnWeight[size_t(x)] * rw, 1e-6f), a = s[3];
            const float toColour = a > 1e-3f ? 1.0f / a : 0.0f;
            for (int c = 0; c < 3; ++c) {
                o[c] = byte(s[c] * toColour);
            }
            o[3] = byte(a / w);
        }
    };
    int current = 0; // the output row rowSums[0] is for
    for (int y = 0; y < Height; ++y) {
        const uint8_t* px = rows.Next(line.data());
        if (!px) {
            return false;
        }
        float* cell = acrossSums;
        for (const Cover& c : columns) {
            // Whole pixels in integers, the two partial ones weighted.
            uint32_t sum[kSums] = {};
            for (const uint8_t* p = px + size_t(c.Full0) * 4; p < px + size_t(c.Full1) * 4; p += 4) {
                const uint32_t a = p[3];
                sum[0] += p[0] * a;
                sum[1] += p[1] * a;
                sum[2] += p[2] * a;
                sum[3] += a;
            }
            for (size_t k = 0; k < kSums; ++k) {
                cell[k] = float(sum[k]);
            }
            auto part = [cell](const uint8_t* p, float w) {
                const float a = float(p[3]) * w;
                cell[0] += float(p[0]) * a;
                cell[1] += float(p[1]) * a;
                cell[2] += float(p[2]) * a;
                cell[3] += a;
            };
            if (c.Left >= 0) {
                part(px + size_t(c.Left) * 4, c.WLeft);
            }
            if (c.Right >= 0) {
                part(px + size_t(c.Right) * 4, c.WRight);
            }
            cell += kSums;
        }
        const Spread& dy = down[size_t(y)];
        if (dy.First != current) {
            emit(rowSums[0], current);
            std::swap(rowSums[0], rowSums[1]);
            std::fill_n(rowSums[1], rowSize, 0.0f);
            current = dy.First;
        }
        AddScaled(rowSums[0], acrossSums, dy.W0, rowSize);
        if (dy.W1 > 0.0f) {
            AddScaled(rowSums[1], acrossSums, dy.W1, rowSize);
        }
    }
    emit(rowSums[0], current);
    return rows.Finish();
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
