// Counting the secure entries the open store holds that this build can't read.
#include "game/persistence/SecureStoreCheck.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "game/persistence/SecurityPlayerPrefs.h"

namespace KeloPuzzle {

// Finds secure entries in the open store that the current key material can't open and turns their
// number into one log message. Entries are picked by shape alone, since their names are hashes
// that don't lead back to a key, and each candidate is then unsealed by SecurityPlayerPrefs.
// Nothing in the store is changed.
bool LooksLikeSecureEntry(const engine::StoreEntry& entry) {
    if (entry.Key.size() != 32 || entry.Type() != engine::StoreValueType::String) {
        return false;
    }
    return std::all_of(entry.Key.begin(), entry.Key.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

int CountUnreadableSecureEntries() {
    int count = 0;
    for (const auto& entry : engine::PlayerPrefs::Store().Entries()) {
        // The shape test must come first: it makes sure the value holds a string, without which
        // std::get would throw.
        if (LooksLikeSecureEntry(entry) && !SecurityPlayerPrefs::ReadEntry(std::get<std::string>(entry.Value))) {
            ++count;
        }
    }
    return count;
}

std::string UnreadableSecureEntriesNote(int count) {
    if (count <= 0) {
        return {};
    }
    return engine::Log::Str(count, count == 1 ? " secure entry" : " secure entries",
                            " of this store can't be read by this build (written under another secure-store "
                            "configuration, or damaged): the best score and tutorial progress they hold start "
                            "over; the entries are kept");
}

void ReportUnreadableSecureEntries() {
    static bool reported = false;
    if (reported) {
        return;
    }
    if (const std::string note = UnreadableSecureEntriesNote(CountUnreadableSecureEntries()); !note.empty()) {
        // Set only once a note was logged, so a run that finds nothing leaves later calls free to
        // count again.
        reported = true;
        engine::Log::Error("secure prefs: " + note);
    }
}

} // namespace KeloPuzzle
