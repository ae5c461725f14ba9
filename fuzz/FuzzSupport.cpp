// The fuzz targets' process set-up and their copy of the data files.
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/store/KeyValueStore.h"

namespace KeloPuzzle::fuzz {

namespace {

/// Wednesday 2026-03-04 12:00 UTC in 100 ns ticks since 0001-01-01.
constexpr int64_t kFixedNowTicks = engine::Application::UnixEpochTicks + 1772625600LL * 10000000LL;

// Binary mode keeps the bytes as they are on disk. An empty file gives an empty string; one that
// cannot be opened throws.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("fuzz: cannot read " + path.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Owns the temporary folder. `shipped` keeps each file's original content by file name, so a
// damaged file can be put back without reading the assets again.
struct Copy {
    std::filesystem::path dir;
    std::map<std::string, std::string> shipped;

    Copy() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tilewise-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, so `pattern` must be writable and afterwards holds
        // the real folder name.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("fuzz: cannot make a temporary folder");
        }
        dir = pattern;
        // Takes only .json files directly in the folder; subfolders are not entered.
        for (const auto& entry : std::filesystem::directory_iterator(TILEWISE_FUZZ_ASSETS)) {
            if (entry.path().extension() == ".json") {
                const std::string name = entry.path().filename().string();
                shipped[name] = ReadFile(entry.path());
                WriteTo(name, shipped[name]);
            }
        }
    }
    ~Copy() {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    void WriteTo(const std::string& name, std::string_view text) const {
        // Truncation matters when the new text is shorter: 10 bytes written over 500 leave a file
        // of 10.
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
        if (!out) {
            throw std::runtime_error("fuzz: cannot write " + (dir / name).string());
        }
    }
};

Copy& TheCopy() {
    // Built on the first call from any of the functions below and destroyed at normal exit.
    static Copy copy;
    return copy;
}

} // namespace

void SetUpProcess() {
    // Each fuzz input calls this, but the static's initialiser runs once, so later calls change
    // nothing.
    static const bool done = [] {
        engine::Application::SetUtcClock([] { return kFixedNowTicks; });
        engine::Application::SetUtcOffsetMinutes([](int64_t) { return 0; });
        engine::Log::SetQuiet(true);
        engine::PlayerPrefs::OpenInMemory();
        return true;
    }();
    (void)done;
}

const std::filesystem::path& AssetsCopy() {
    return TheCopy().dir;
}

void WriteAsset(const std::string& name, std::string_view text) {
    // Leaves `shipped` untouched, which is what lets RestoreAsset undo the write.
    TheCopy().WriteTo(name, text);
}

void RestoreAsset(const std::string& name) {
    Copy& copy = TheCopy();
    // at() throws for a name that was not shipped, where operator[] would add an empty entry and
    // write an empty file.
    copy.WriteTo(name, copy.shipped.at(name));
}

} // namespace KeloPuzzle::fuzz
