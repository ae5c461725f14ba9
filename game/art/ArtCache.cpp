// The art's disk cache. One file per key, laid out as
//   magic "TWARTC01", key (16 hex digits), sprite count (u32),
//   per sprite: texture width, height (u32); pixel rectangle x, y, w, h, pivot x, y, pixels per
//   unit (f32); sprite name, texture name (u32 length + bytes); packed pixels (u64 length + bytes),
//   and last a CRC-32 of everything before it, in the byte order of the machine that wrote it (a
//   file from another byte order fails its checks and is redrawn).
#include "game/art/ArtCache.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <link.h>
#include <span>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <zlib.h>

#include "engine/core/Log.h"
#include "game/art/detail/ArtShapes.h"

namespace KeloPuzzle {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'T', 'W', 'A', 'R', 'T', 'C', '0', '1'};
constexpr const char* kPrefix = "art-";
/// The loading screen's own file: it is read before the game's art, which may be of other settings.
constexpr const char* kLoadingPrefix = "loading-art-";
constexpr const char* kSuffix = ".cache";
/// Bounds a file must keep to be read at all: far above what the art draws.
constexpr uintmax_t kMaxFileBytes = uintmax_t(64) << 20;
constexpr uint32_t kMaxSide = 8192;
constexpr uint32_t kMaxNameBytes = 256;

struct Hash {
    uint64_t Value = 1469598103934665603ULL; // FNV-1a
    void Add(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            Value = (Value ^ p[i]) * 1099511628211ULL;
        }
    }
    void Add(const std::string& text) {
        const uint64_t size = text.size();
        Add(&size, sizeof size);
        Add(text.data(), text.size());
    }
    template <class T> void AddValue(T value) { Add(&value, sizeof value); }
};

/// The GNU build id of the program itself: it changes whenever its code does, the art's included.
std::string ProgramBuildId() {
    std::string id;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* out = static_cast<std::string*>(data);
            for (int i = 0; i < info->dlpi_phnum && out->empty(); ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_NOTE) {
                    continue;
                }
                const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
                const char* end = p + ph.p_memsz;
                while (size_t(end - p) >= sizeof(ElfW(Nhdr))) {
                    ElfW(Nhdr) note;
                    std::memcpy(&note, p, sizeof note);
                    const char* name = p + sizeof note;
                    const size_t nameRoom = (size_t(note.n_namesz) + 3) & ~size_t(3);
                    const size_t descRoom = (size_t(note.n_descsz) + 3) & ~size_t(3);
                    if (size_t(end - name) < nameRoom + note.n_descsz) {
                        break;
                    }
                    const char* desc = name + nameRoom;
                    if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                        out->assign(desc, note.n_descsz);
                        break;
                    }
                    if (size_t(end - desc) < descRoom) {
                        break;
                    }
                    p = desc + descRoom;
                }
            }
            return 1; // the first object is the program; the libraries do not draw the art
        },
        &id);
    if (id.empty()) {
        // Without a build id, the program file's size and time stand for its code.
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            id = exe.string() + ":" + std::to_string(fs::file_size(exe, ec)) + ":" +
                 std::to_string(fs::last_write_time(exe, ec).time_since_epoch().count());
        }
    }
    return id;
}

/// The font file the art's texts come from, as fontconfig picks it for cairo, with its size and time.
std::string FontIdentity() {
    std::string identity;
    const std::string name = std::string(ArtDetail::FONT_FAMILY) + ":bold";
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (pattern == nullptr) {
        return identity;
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
            const fs::path path(reinterpret_cast<const char*>(file));
            std::error_code ec;
            identity = path.string() + ":" + std::to_string(fs::file_size(path, ec)) + ":" +
                       std::to_string(fs::last_write_time(path, ec).time_since_epoch().count());
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return identity;
}

// [SECTION] Bytes

class Writer {
public:
    template <class T> void Put(T value) { Bytes(&value, sizeof value); }
    void Bytes(const void* data, size_t size) {
        if (size == 0) {
            return;
        }
        // Grown then copied into: g++ 12 at -O3 warns falsely about an insert of a short range.
        const size_t at = m_Out.size();
        m_Out.resize(at + size);
        std::memcpy(m_Out.data() + at, data, size);
    }
    void Text(const std::string& text) {
        Put(uint32_t(text.size()));
        Bytes(text.data(), text.size());
    }
    std::vector<char>& Out() { return m_Out; }

private:
    std::vector<char> m_Out;
};

/// Reads within its span only; once a read falls short every later one fails too.
class Reader {
public:
    explicit Reader(std::span<const char> data) : m_Data(data) {}
    template <class T> bool Get(T& value) { return Bytes(&value, sizeof value); }
    bool Bytes(void* out, size_t size) {
        if (!m_Ok || m_Data.size() - m_Pos < size) {
            m_Ok = false;
            return false;
        }
        std::memcpy(out, m_Data.data() + m_Pos, size);
        m_Pos += size;
        return true;
    }
    bool Text(std::string& text) {
        uint32_t size = 0;
        if (!Get(size) || size > kMaxNameBytes) {
            return m_Ok = false;
        }
        text.resize(size);
        return Bytes(text.data(), size);
    }
    size_t Left() const { return m_Data.size() - m_Pos; }

private:
    std::span<const char> m_Data;
    size_t m_Pos = 0;
    bool m_Ok = true;
};

uint32_t Crc(std::span<const char> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t chunk = std::min<size_t>(bytes.size() - done, 1u << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + done), uInt(chunk));
        done += chunk;
    }
    return uint32_t(crc);
}

bool Finite(std::initializer_list<float> values) {
    for (float v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

/// One sprite as the file holds it; null when its fields are out of bounds.
engine::SpritePtr ReadSprite(Reader& in) {
    uint32_t width = 0, height = 0;
    float x = 0, y = 0, w = 0, h = 0, pivotX = 0, pivotY = 0, ppu = 0;
    std::string spriteName, textureName;
    uint64_t packedSize = 0;
    if (!in.Get(width) || !in.Get(height) || !in.Get(x) || !in.Get(y) || !in.Get(w) || !in.Get(h) || !in.Get(pivotX) ||
        !in.Get(pivotY) || !in.Get(ppu) || !in.Text(spriteName) || !in.Text(textureName) || !in.Get(packedSize)) {
        return nullptr;
    }
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        !Finite({x, y, w, h, pivotX, pivotY, ppu}) || ppu <= 0.0f || x < 0.0f || y < 0.0f || w <= 0.0f || h <= 0.0f ||
        x + w > float(width) || y + h > float(height) || packedSize == 0 || packedSize > in.Left()) {
        return nullptr;
    }
    std::vector<uint8_t> packed(static_cast<size_t>(packedSize));
    if (!in.Bytes(packed.data(), packed.size())) {
        return nullptr;
    }
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->Tex = engine::Texture::FromPacked(int(width), int(height), std::move(packed), std::move(textureName));
    sprite->PixelRect = {x, y, w, h};
    sprite->Pivot = {pivotX, pivotY};
    sprite->PixelsPerUnit = ppu;
    sprite->Name = std::move(spriteName);
    return sprite;
}

} // namespace

fs::path DefaultArtCacheDir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME");
        xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "tilewise";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return fs::path(home) / ".cache" / "tilewise";
    }
    return {};
}

namespace {

// The key's parts that do not change while the program runs: the program itself, cairo's version
// and the font file (fontconfig's own configuration, loaded on the first look-up, is the cost).
struct FixedKeyParts {
    std::string Program = ProgramBuildId();
    std::string Cairo = cairo_version_string();
    std::string Font = FontIdentity();
};

const FixedKeyParts& FixedParts() {
    static const FixedKeyParts parts;
    return parts;
}

} // namespace

void PrepareArtCacheKey() {
    FixedParts();
}

std::string ArtCacheKey(const ArtSettings& settings) {
    const FixedKeyParts& fixed = FixedParts();
    Hash hash;
    hash.Add(kMagic, sizeof kMagic);
    hash.Add(fixed.Program);
    hash.AddValue(settings.CellWorldSize);
    hash.AddValue(settings.PixelsPerCell);
    hash.AddValue(settings.BoardWidth);
    hash.AddValue(settings.BoardHeight);
    hash.Add(fixed.Cairo);
    hash.Add(fixed.Font);
    static const char* digits = "0123456789abcdef";
    std::string key(16, '0');
    for (int i = 0; i < 16; ++i) {
        key[size_t(i)] = digits[(hash.Value >> (60 - 4 * i)) & 0xF];
    }
    return key;
}

fs::path ArtCacheFile(const fs::path& dir, const ArtSettings& settings) {
    return dir / (kPrefix + ArtCacheKey(settings) + kSuffix);
}

namespace {

/// Fills `slots` from the file at `path`, made for `key`; false (after a log line when the file
/// exists) when there is none or it is refused.
bool LoadSprites(const fs::path& path, const std::string& key, const std::vector<engine::SpritePtr*>& slots) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        return false;
    }
    auto refuse = [&path](const char* why) {
        engine::Log::Warning(engine::Log::Str("art cache ", path.string(), " refused (", why, "); drawing the art"));
        return false;
    };
    if (size < sizeof kMagic + key.size() + 2 * sizeof(uint32_t) || size > kMaxFileBytes) {
        return refuse("bad size");
    }
    std::vector<char> bytes(static_cast<size_t>(size));
    {
        std::ifstream file(path, std::ios::binary);
        if (!file.read(bytes.data(), std::streamsize(bytes.size())) ||
            file.peek() != std::ifstream::traits_type::eof()) {
            return refuse("unreadable");
        }
    }
    const std::span<const char> body(bytes.data(), bytes.size() - sizeof(uint32_t));
    uint32_t crc = 0;
    std::memcpy(&crc, bytes.data() + body.size(), sizeof crc);
    if (std::memcmp(body.data(), kMagic, sizeof kMagic) != 0) {
        return refuse("not an art cache");
    }
    if (Crc(body) != crc) {
        return refuse("damaged");
    }
    Reader in(body.subspan(sizeof kMagic));
    std::string fileKey(key.size(), '\0');
    uint32_t count = 0;
    if (!in.Bytes(fileKey.data(), fileKey.size()) || fileKey != key || !in.Get(count) || count != slots.size()) {
        return refuse("made for other art");
    }
    for (engine::SpritePtr* slot : slots) {
        *slot = ReadSprite(in);
        if (*slot == nullptr) {
            return refuse("a sprite out of bounds");
        }
    }
    if (in.Left() != 0) {
        return refuse("trailing bytes");
    }
    return true;
}

/// Writes the sprites of `slots` (every one packed) to `dir`/`prefix``key``kSuffix` through a
/// temporary file renamed into place, and removes that prefix's files of other keys.
bool SaveSprites(const fs::path& dir, const char* prefix, const std::string& key,
                 const std::vector<engine::SpritePtr*>& slots) {
    Writer out;
    out.Bytes(kMagic, sizeof kMagic);
    out.Bytes(key.data(), key.size());
    out.Put(uint32_t(slots.size()));
    // In the drawing order, which the reader fills back.
    for (engine::SpritePtr* slot : slots) {
        const engine::SpritePtr& sprite = *slot;
        if (sprite == nullptr || sprite->Tex == nullptr || !sprite->Tex->IsPacked()) {
            engine::Log::Warning("art cache not written: a sprite is missing or not packed");
            return false;
        }
        const engine::Texture& tex = *sprite->Tex;
        out.Put(uint32_t(tex.Width));
        out.Put(uint32_t(tex.Height));
        for (float v : {sprite->PixelRect.x, sprite->PixelRect.y, sprite->PixelRect.w, sprite->PixelRect.h,
                        sprite->Pivot.x, sprite->Pivot.y, sprite->PixelsPerUnit}) {
            out.Put(v);
        }
        out.Text(sprite->Name.substr(0, kMaxNameBytes));
        out.Text(tex.Name.substr(0, kMaxNameBytes));
        const std::span<const uint8_t> packed = tex.PackedBytes();
        out.Put(uint64_t(packed.size()));
        out.Bytes(packed.data(), packed.size());
    }
    out.Put(Crc(out.Out()));

    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path path = dir / (prefix + key + kSuffix);
    const fs::path temporary = dir / (prefix + key + ".tmp" + std::to_string(::getpid()));
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(out.Out().data(), std::streamsize(out.Out().size()));
        file.close();
        if (!file) {
            fs::remove(temporary, ec);
            engine::Log::Warning(engine::Log::Str("art cache not written to ", dir.string()));
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        engine::Log::Warning(engine::Log::Str("art cache not written to ", path.string(), ": ", ec.message()));
        return false;
    }
    // Files of other keys are from other builds, settings or fonts.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.ends_with(kSuffix) && it->path() != path) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
    return true;
}

std::vector<engine::SpritePtr*> LoadingArtSlots(LoadingArt& art) {
    return {&art.Logo, &art.ProgressFrame, &art.ProgressFill};
}

/// The loading screen's pieces are drawn without ArtSettings: the key of the defaults stands for
/// the program, cairo and the font they come from.
std::string LoadingArtKey() {
    return ArtCacheKey(ArtSettings{});
}

} // namespace

std::optional<GameArt> LoadArtCache(const fs::path& dir, const ArtSettings& settings) {
    if (dir.empty() || !settings.Pixels) {
        return std::nullopt;
    }
    GameArt art;
    if (!LoadSprites(ArtCacheFile(dir, settings), ArtCacheKey(settings), GameArtSlots(art, settings))) {
        return std::nullopt;
    }
    return art;
}

bool SaveArtCache(const fs::path& dir, const ArtSettings& settings, const GameArt& art) {
    if (dir.empty() || !settings.Pixels) {
        return false;
    }
    GameArt copy = art;
    return SaveSprites(dir, kPrefix, ArtCacheKey(settings), GameArtSlots(copy, settings));
}

fs::path LoadingArtCacheFile(const fs::path& dir) {
    return dir / (kLoadingPrefix + LoadingArtKey() + kSuffix);
}

LoadingArt BuildLoadingArtCached(bool pixels, const fs::path& dir) {
    if (dir.empty() || !pixels) {
        return BuildLoadingArt(pixels);
    }
    LoadingArt art;
    const std::string key = LoadingArtKey();
    if (LoadSprites(LoadingArtCacheFile(dir), key, LoadingArtSlots(art))) {
        return art;
    }
    art = BuildLoadingArt(true);
    SaveSprites(dir, kLoadingPrefix, key, LoadingArtSlots(art));
    return art;
}

GameArt BuildGameArtCached(const ArtSettings& settings, const fs::path& dir,
                           const std::function<void(float progress)>& onProgress) {
    if (dir.empty() || !settings.Pixels) {
        return BuildGameArt(settings, onProgress);
    }
    if (std::optional<GameArt> cached = LoadArtCache(dir, settings)) {
        if (onProgress) {
            onProgress(1.0f);
        }
        return std::move(*cached);
    }
    GameArt art = BuildGameArt(settings, onProgress);
    SaveArtCache(dir, settings, art);
    return art;
}

} // namespace KeloPuzzle
