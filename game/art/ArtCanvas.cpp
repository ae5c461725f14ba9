// Cairo surface ownership and the premultiplied <-> straight alpha conversions.
#include "game/art/ArtCanvas.h"

#include <algorithm>
#include <cstring>

#include <cairo.h>

#include "engine/core/Assert.h"

namespace KeloPuzzle {

namespace {

// Clamping comes first because a float outside the byte range can't be cast reliably. The added
// 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
uint8_t ToByte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Cairo keeps ARGB32 as one native-endian 32-bit word per pixel, colour already multiplied by alpha.
uint32_t PackPremultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // Adding 127 rounds to nearest: 255 at alpha 128 gives 32767 / 255 = 128. No channel ends up
    // above alpha, as premultiplied pixels require.
    auto mul = [a](uint32_t c) { return (c * a + 127u) / 255u; };
    return (a << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

// One row of cairo's premultiplied words as straight R, G, B, A bytes.
void StraightRow(const unsigned char* row, int width, uint8_t* dst) {
    for (int x = 0; x < width; ++x, dst += 4) {
        uint32_t word;
        std::memcpy(&word, row + size_t(x) * 4, 4);
        const uint32_t a = word >> 24;
        // A clear pixel has no colour left to recover, and the division below would be by zero.
        if (a == 0) {
            dst[0] = dst[1] = dst[2] = dst[3] = 0;
            continue;
        }
        // Rounded division undoes the premultiplication; a pixel drawn white at 50% stays white.
        auto un = [a](uint32_t c) { return uint8_t(std::min<uint32_t>(255u, (c * 255u + a / 2u) / a)); };
        // Shifting the word, not indexing its bytes, gives R, G, B order on any byte order. Word
        // 0x80808080 has alpha 128, so each channel is (128 * 255 + 64) / 128 = 255.
        dst[0] = un((word >> 16) & 0xFFu);
        dst[1] = un((word >> 8) & 0xFFu);
        dst[2] = un(word & 0xFFu);
        dst[3] = uint8_t(a);
    }
}

// Null means canvases made on this thread are not counted.
thread_local ArtCanvasBudget* t_Budget = nullptr;
thread_local bool t_SizesOnly = false;
// Canvas bytes this thread holds against its budget.
thread_local size_t t_Held = 0;

} // namespace

// [SECTION] Budget

ArtCanvasBudget::Scope::Scope(ArtCanvasBudget& budget) : m_Previous(t_Budget) {
    // Scopes nest: the destructor puts back the budget that was current before, so they must end
    // in reverse order on the same thread.
    t_Budget = &budget;
}

ArtCanvasBudget::Scope::~Scope() {
    t_Budget = m_Previous;
}

size_t ArtCanvasBudget::PeakBytes() const {
    std::lock_guard lock(m_Mutex);
    return m_Peak;
}

void ArtCanvasBudget::Acquire(size_t bytes, bool holdingOther) {
    std::unique_lock lock(m_Mutex);
    // Waiting while holding a canvas could wait on a thread that waits for this one.
    if (!holdingOther) {
        // A canvas larger than the whole limit still gets in once nothing is held, instead of
        // waiting forever. With a limit of 100 and 60 held, a request for 50 waits until at most
        // 50 is held.
        m_Changed.wait(lock, [&] { return m_Held == 0 || m_Held + bytes <= m_Limit; });
    }
    // A thread that skipped the wait can take the total past the limit, so the peak may exceed it
    // too.
    m_Held += bytes;
    m_Peak = std::max(m_Peak, m_Held);
}

void ArtCanvasBudget::Release(size_t bytes) {
    {
        std::lock_guard lock(m_Mutex);
        m_Held -= bytes;
    }
    // All waiters are woken because they want different sizes: the bytes freed may suit one and
    // not another.
    m_Changed.notify_all();
}

// [SECTION] Canvas

ArtCanvas::SizesOnlyScope::SizesOnlyScope(bool sizesOnly) : m_Previous(t_SizesOnly) {
    t_SizesOnly = sizesOnly;
}

ArtCanvas::SizesOnlyScope::~SizesOnlyScope() {
    t_SizesOnly = m_Previous;
}

// The mode is copied from the thread at construction, so a canvas keeps it after the scope ends.
ArtCanvas::ArtCanvas(int width, int height) : m_Width(width), m_Height(height), m_SizesOnly(t_SizesOnly) {
    TILEWISE_ASSERT(width > 0 && height > 0, "a canvas needs a positive size");
    if (m_SizesOnly) {
        // Everything drawn falls outside the one pixel there is, and cairo skips it.
        m_Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        m_Cr = cairo_create(m_Surface);
        return;
    }
    if (t_Budget) {
        // The canvas remembers its budget, so the destructor pays back the right one even when
        // another scope is current by then. The budget must outlive the canvas.
        m_Budget = t_Budget;
        m_BudgetBytes = size_t(width) * size_t(height) * 4;
        // Whether the thread holds another canvas is read before this one's bytes are added;
        // otherwise no canvas would ever wait.
        m_Budget->Acquire(m_BudgetBytes, t_Held > 0);
        t_Held += m_BudgetBytes;
    }
    m_Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    m_Cr = cairo_create(m_Surface);
}

ArtCanvas::~ArtCanvas() {
    cairo_destroy(m_Cr);
    cairo_surface_destroy(m_Surface);
    if (m_Budget) {
        // The count is per thread, so a budgeted canvas must be destroyed on the thread that made
        // it. The bytes go back only after the surface is freed.
        t_Held -= m_BudgetBytes;
        m_Budget->Release(m_BudgetBytes);
    }
}

uint32_t ArtCanvas::PremultipliedWord(float r, float g, float b, float a) {
    return PackPremultiplied(ToByte(r), ToByte(g), ToByte(b), ToByte(a));
}

// Flushing finishes pending drawing before the words are touched. Rows are wordsPerRow apart,
// which may exceed the width, and a sizes-only canvas has just one pixel here. Call EndDirect
// after writing, so cairo drops what it cached of the surface.
uint32_t* ArtCanvas::BeginDirect(int& wordsPerRow) {
    cairo_surface_flush(m_Surface);
    wordsPerRow = cairo_image_surface_get_stride(m_Surface) / 4;
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(m_Surface));
}

void ArtCanvas::EndDirect() {
    cairo_surface_mark_dirty(m_Surface);
}

std::vector<uint8_t> ArtCanvas::ToStraightRgba() const {
    if (m_SizesOnly) {
        return std::vector<uint8_t>(size_t(m_Width) * size_t(m_Height) * 4, 0);
    }
    cairo_surface_flush(m_Surface);
    const unsigned char* data = cairo_image_surface_get_data(m_Surface);
    const size_t stride = size_t(cairo_image_surface_get_stride(m_Surface));
    const size_t row = size_t(m_Width) * 4;
    std::vector<uint8_t> out(row * size_t(m_Height));
    for (int y = 0; y < m_Height; ++y) {
        StraightRow(data + size_t(y) * stride, m_Width, out.data() + size_t(y) * row);
    }
    return out;
}

engine::TexturePtr ArtCanvas::ToTexture(std::string name) const {
    if (m_SizesOnly) {
        return engine::Texture::CreateSizeOnly(m_Width, m_Height, std::move(name));
    }
    return engine::Texture::Create(m_Width, m_Height, ToStraightRgba(), std::move(name));
}

engine::TexturePtr ArtCanvas::ToPackedTexture(std::string name) const {
    if (m_SizesOnly) {
        return engine::Texture::CreateSizeOnly(m_Width, m_Height, std::move(name));
    }
    cairo_surface_flush(m_Surface);
    const unsigned char* data = cairo_image_surface_get_data(m_Surface);
    const size_t stride = size_t(cairo_image_surface_get_stride(m_Surface));
    // One row buffer serves the whole picture, so no full straight-alpha copy is built here.
    std::vector<uint8_t> row(size_t(m_Width) * 4);
    engine::TexturePacker packer(m_Width, m_Height);
    for (int y = 0; y < m_Height; ++y) {
        StraightRow(data + size_t(y) * stride, m_Width, row.data());
        packer.AddRow(row);
    }
    return packer.Finish(std::move(name));
}

std::vector<uint8_t> ArtCanvas::PremultipliedFromStraight(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out(rgba.size());
    // An incomplete last pixel is not converted and stays zero in the output.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        uint32_t word = PackPremultiplied(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
        std::memcpy(out.data() + i, &word, 4);
    }
    return out;
}

bool ArtCanvas::WritePng(const std::filesystem::path& path) const {
    if (m_SizesOnly) {
        return false;
    }
    cairo_surface_flush(m_Surface);
    return cairo_surface_write_to_png(m_Surface, path.string().c_str()) == CAIRO_STATUS_SUCCESS;
}

void ArtCanvas::PaintTexture(const engine::Texture& tex, double x, double y, double scale) {
    if (m_SizesOnly || tex.Width <= 0 || tex.Height <= 0) {
        return;
    }
    // Rows of the texture are tightly packed; cairo wants its own stride, so copy row by row.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, tex.Width);
    std::vector<uint8_t> unpacked;
    const std::span<const uint8_t> pixels = tex.ReadPixels(unpacked);
    // Any other length would make the row copies below read out of bounds, so nothing is drawn.
    if (pixels.size() != size_t(tex.Width) * size_t(tex.Height) * 4) {
        return;
    }
    std::vector<uint8_t> premul = PremultipliedFromStraight({pixels.begin(), pixels.end()});
    std::vector<unsigned char> buffer(size_t(stride) * size_t(tex.Height));
    for (int row = 0; row < tex.Height; ++row) {
        std::memcpy(buffer.data() + size_t(row) * size_t(stride), premul.data() + size_t(row) * size_t(tex.Width) * 4,
                    size_t(tex.Width) * 4);
    }
    // Cairo borrows the buffer without copying it, so the buffer must live until the surface is
    // destroyed below.
    cairo_surface_t* src =
        cairo_image_surface_create_for_data(buffer.data(), CAIRO_FORMAT_ARGB32, tex.Width, tex.Height, stride);
    cairo_save(m_Cr);
    // Translating before scaling keeps x and y in the caller's units: at x 5 and scale 2, texture
    // column 10 lands at 25.
    cairo_translate(m_Cr, x, y);
    cairo_scale(m_Cr, scale, scale);
    cairo_set_source_surface(m_Cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(m_Cr), CAIRO_FILTER_GOOD);
    cairo_paint(m_Cr);
    cairo_restore(m_Cr);
    cairo_surface_destroy(src);
}

} // namespace KeloPuzzle
