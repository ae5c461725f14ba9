// The art file: a header, then every sprite slot of the game's art in one fixed order (lists with
// their length first), the loading art, and the notice cards with their texts. A sprite is its
// name, pivot, pixels per unit and size, then its straight RGBA pixels deflated.
#include "game/art/BakedArt.h"

#include <cstring>
#include <fstream>
#include <limits>

#include <zlib.h>

namespace KeloPuzzle {
namespace {

// Saves a BakedArt to one binary file and loads it back into the same slots. VisitSlots walks the
// game's sprites in one order for both directions: a Writer appends each slot and a Reader fills
// it, so the file needs no slot names. Reader keeps its first error and makes later reads do
// nothing, which lets ParseBakedArt finish the walk and look at the error afterwards. A change to
// the order or the fields has to come with a change of this opening mark, by which a file of
// another layout is turned away.
constexpr char kMagic[8] = {'T', 'W', 'A', 'R', 'T', '0', '1', '\n'};
// Far above any sprite the game draws (the board panel is about 1700 x 2100): a bigger size is damage.
constexpr int32_t kMaxSide = 8192;
// Counts and lengths from the file are held against these limits before memory is set aside for
// them. A value equal to the limit still passes.
constexpr uint32_t kMaxList = 4096;
constexpr uint32_t kMaxText = 1 << 16;

// Calls visit.One(SpritePtr&) and visit.List(vector<SpritePtr>&) for every slot, always in this order.
template <class Art, class Visit> void VisitSlots(Art& art, Visit& visit) {
    // Art is deduced as const GameArt for a Writer and as plain GameArt for a Reader, so one walk
    // fits both.
    visit.One(art.BoardBackground);
    visit.One(art.BoardFrame);
    visit.One(art.Cell);
    visit.One(art.HighLight);
    visit.One(art.Warning);
    // The number of size groups is not stored, only each group's length, so writer and reader must
    // be built with the same number of sizes.
    for (auto& bySize : art.Bricks) {
        visit.List(bySize);
    }
    for (auto& bySize : art.SubBricks) {
        visit.List(bySize);
    }
    for (auto* list : {&art.PreviewPieces, &art.DeadOverlays, &art.Lightnings, &art.HintOutlines, &art.KeyCursors,
                       &art.HintArrows, &art.ComboBadges, &art.CountdownDigits}) {
        visit.List(*list);
    }
    for (auto* one : {&art.GlowParticle,
                      &art.SparkParticle,
                      &art.ShardParticle,
                      &art.RingParticle,
                      &art.Button,
                      &art.ButtonPressed,
                      &art.Icons.Settings,
                      &art.Icons.SoundOn,
                      &art.Icons.SoundOff,
                      &art.Icons.Replay,
                      &art.Icons.Rate,
                      &art.Icons.Share,
                      &art.Icons.Rank,
                      &art.Icons.Close,
                      &art.Icons.Play,
                      &art.Icons.Tutorial,
                      &art.Icons.HintOn,
                      &art.Icons.HintOff,
                      &art.Panel,
                      &art.ProgressFrame,
                      &art.ProgressFill,
                      &art.HandPointer,
                      &art.Logo,
                      &art.HeaderBar,
                      &art.Cup,
                      &art.NewRecord,
                      &art.White,
                      &art.HeaderScore,
                      &art.HeaderBest,
                      &art.RibbonGameOver,
                      &art.RibbonHighScore,
                      &art.RibbonContinue,
                      &art.ScorePlate,
                      &art.BurstStar,
                      &art.Rays,
                      &art.Shade}) {
        visit.One(*one);
    }
}

class Writer {
public:
    explicit Writer(std::ofstream& out) : m_Out(out) {}

    // Numbers go out in the machine's own byte order and come back the same way, so the writing
    // and reading machines must agree on it.
    void U32(uint32_t v) { Bytes(&v, sizeof v); }
    void F32(float v) { Bytes(&v, sizeof v); }
    void Text(const std::string& text) {
        U32(uint32_t(text.size()));
        Bytes(text.data(), text.size());
    }
    void Bytes(const void* data, size_t size) { m_Out.write(static_cast<const char*>(data), std::streamsize(size)); }

    void One(const engine::SpritePtr& sprite) {
        // The view in pixels may point into scratch, so scratch has to live as long as it does.
        std::vector<uint8_t> scratch;
        std::span<const uint8_t> pixels;
        if (sprite && sprite->Tex) {
            pixels = sprite->Tex->ReadPixels(scratch);
        }
        if (pixels.empty()) {
            U32(0); // no sprite, or one of sizes only
            return;
        }
        U32(1);
        Text(sprite->Name);
        F32(sprite->Pivot.x);
        F32(sprite->Pivot.y);
        F32(sprite->PixelsPerUnit);
        U32(uint32_t(sprite->Tex->Width));
        U32(uint32_t(sprite->Tex->Height));
        // compressBound gives the worst-case size, so the output can't run out of room. compress2
        // then sets packedSize to the bytes really used, and just those are written.
        uLongf packedSize = compressBound(uLong(pixels.size()));
        std::vector<uint8_t> packed(packedSize);
        if (compress2(packed.data(), &packedSize, pixels.data(), uLong(pixels.size()), 9) != Z_OK) {
            m_Failed = true;
            packedSize = 0;
        }
        U32(uint32_t(packedSize));
        Bytes(packed.data(), packedSize);
    }
    void List(const std::vector<engine::SpritePtr>& list) {
        U32(uint32_t(list.size()));
        for (const auto& sprite : list) {
            One(sprite);
        }
    }
    bool Failed() const { return m_Failed || !m_Out; }

private:
    std::ofstream& m_Out;
    bool m_Failed = false;
};

class Reader {
public:
    explicit Reader(std::vector<uint8_t> data) : m_Data(std::move(data)) {}

    bool Bytes(void* out, size_t size) {
        // m_At never passes the size, so the subtraction can't wrap. With 10 bytes held and 8
        // read, a request for 4 fails because 2 < 4, and out stays untouched.
        if (m_Error || m_Data.size() - m_At < size) {
            Fail("the file is cut short");
            return false;
        }
        std::memcpy(out, m_Data.data() + m_At, size);
        m_At += size;
        return true;
    }
    uint32_t U32() {
        // Starts at zero because a failed read leaves it alone: after an error, counts and flags
        // read as 0.
        uint32_t v = 0;
        Bytes(&v, sizeof v);
        return v;
    }
    float F32() {
        float v = 0;
        Bytes(&v, sizeof v);
        return v;
    }
    std::string Text() {
        const uint32_t size = U32();
        if (size > kMaxText) {
            Fail("a name or text is too long");
            return {};
        }
        std::string text(size, '\0');
        Bytes(text.data(), size);
        return text;
    }

    void One(engine::SpritePtr& sprite) {
        sprite.reset();
        const uint32_t present = U32();
        if (m_Error || present == 0) {
            return;
        }
        std::string name = Text();
        // Separate declarators are evaluated left to right, so the fields come off in file order;
        // as arguments of one call their order would not be fixed.
        const float px = F32(), py = F32(), ppu = F32();
        const uint32_t w = U32(), h = U32(), packedSize = U32();
        if (m_Error) {
            return;
        }
        // The negated test refuses a NaN too. With both sides at most 8192, the pixel buffer is at
        // most 8192 * 8192 * 4 bytes, or 256 MiB.
        if (w == 0 || h == 0 || w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide) || !(ppu > 0.0f)) {
            Fail("sprite \"" + name + "\" has an impossible size");
            return;
        }
        // uncompress reads straight from m_Data without going through Bytes, so the length is
        // checked here.
        if (packedSize > m_Data.size() - m_At) {
            Fail("the file is cut short");
            return;
        }
        std::vector<uint8_t> pixels(size_t(w) * h * 4);
        uLongf size = uLongf(pixels.size());
        // size goes in as the room available and comes back as the bytes produced. A stream that
        // inflates to too little still returns Z_OK, hence the second test: a 2 x 2 sprite must
        // give exactly 16.
        if (uncompress(pixels.data(), &size, m_Data.data() + m_At, packedSize) != Z_OK || size != pixels.size()) {
            Fail("the pixels of sprite \"" + name + "\" are damaged");
            return;
        }
        m_At += packedSize;
        auto tex = engine::Texture::Create(int(w), int(h), std::move(pixels), name);
        sprite = engine::Sprite::FromTexture(std::move(tex), ppu, {px, py}, name);
    }
    void List(std::vector<engine::SpritePtr>& list) {
        const uint32_t count = U32();
        if (count > kMaxList) {
            Fail("a list of sprites is too long");
        }
        if (m_Error) {
            return;
        }
        // Empty slots have records too, so each sprite keeps its index in the list.
        list.assign(count, nullptr);
        for (auto& sprite : list) {
            One(sprite);
        }
    }

    void Fail(const std::string& why) {
        if (!m_Error) {
            m_Error = why;
        }
    }
    const std::optional<std::string>& Error() const { return m_Error; }
    bool AtEnd() const { return m_At == m_Data.size(); }

private:
    std::vector<uint8_t> m_Data;
    size_t m_At = 0;
    std::optional<std::string> m_Error;
};

} // namespace

bool WriteBakedArt(const BakedArt& art, const std::filesystem::path& file, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    Writer w(out);
    w.Bytes(kMagic, sizeof kMagic);
    VisitSlots(art.Game, w);
    w.One(art.Loading.Logo);
    w.One(art.Loading.ProgressFrame);
    w.One(art.Loading.ProgressFill);
    w.U32(uint32_t(art.NoticeCards.size()));
    for (const auto& [text, card] : art.NoticeCards) {
        w.Text(text);
        w.One(card);
    }
    // Pushes out buffered bytes first, so that a full disk, for one, shows in the stream state
    // that Failed looks at.
    out.flush();
    if (w.Failed()) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

std::optional<BakedArt> ReadBakedArt(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    // The extra parentheses keep this from being parsed as a function declaration. The iterators
    // take raw bytes and skip no whitespace.
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseBakedArt(std::move(data), file.string(), error);
}

std::optional<BakedArt> ParseBakedArt(std::vector<uint8_t> data, const std::string& name, std::string& error) {
    Reader r(std::move(data));
    char magic[sizeof kMagic] = {};
    if (!r.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        error = name + ": not an art file of this version";
        return std::nullopt;
    }
    BakedArt art;
    VisitSlots(art.Game, r);
    r.One(art.Loading.Logo);
    r.One(art.Loading.ProgressFrame);
    r.One(art.Loading.ProgressFill);
    const uint32_t cards = r.Error() ? 0 : r.U32();
    if (cards > kMaxList) {
        r.Fail("too many notice cards");
    }
    for (uint32_t i = 0; i < cards && !r.Error(); ++i) {
        std::string text = r.Text();
        // One clears the slot first, so if a text came twice the later card would stay. An entry
        // added just before an error is dropped with the whole art.
        r.One(art.NoticeCards[text]);
    }
    // Bytes left over mean that the file and the walk disagree, even if each record read well.
    if (!r.Error() && !r.AtEnd()) {
        r.Fail("it goes on past its end");
    }
    if (r.Error()) {
        error = name + ": " + *r.Error();
        return std::nullopt;
    }
    return art;
}

} // namespace KeloPuzzle
