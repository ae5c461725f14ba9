// The secure store's entries. The bytes are read twice: as a raw platform entry (Base64, then the
// cipher, then the integrity check), and as a value text sealed into the process's store and read
// back through every reader the game uses (int, long, float, text, JSON record). A sealed value
// must come back as it was written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/store/KeyValueStore.h"
#include "fuzz/FuzzSupport.h"
#include "game/persistence/SecurePlayerPrefsModule.h"
#include "game/persistence/SecurityPlayerPrefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeloPuzzle::fuzz::SetUpProcess();
    const std::string text(KeloPuzzle::fuzz::Text(data, size));

    if (const std::optional<std::string> value = SecurityPlayerPrefs::ReadEntry(text)) {
        // Only a sealed entry decodes: its text then goes through the value readers below as well.
        (void)value;
    }

    const std::string key = "fuzz";
    SecurePlayerPrefsModule store(nullptr);
    store.SetString(key, text);
    const std::string stored = engine::PlayerPrefs::GetString(SecurityPlayerPrefs::EntryKey(key), "");
    if (SecurityPlayerPrefs::ReadEntry(stored) != text || store.GetString(key, "") != text ||
        store.HasKey(key) != !text.empty()) {
        std::fprintf(stderr, "secure entry: a sealed value did not come back as written\n");
        std::abort();
    }
    (void)store.GetInt(key, 0);
    (void)store.GetBool(key, false);
    (void)store.GetFloat(key, 0.0f);
    (void)SecurityPlayerPrefs::GetLong(key, 0);
    (void)store.GetObjectJson(key);
    SecurityPlayerPrefs::DeleteKey(key);
    return 0;
}
