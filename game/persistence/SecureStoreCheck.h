// Whether this build can read the secure entries of the open store. Entries written under another
// secure-store configuration (another release's pass phrases) or damaged ones can't be read, and
// what they held (best score, tutorial progress) starts over: the player is told, not left guessing.
#pragma once

#include <string>

namespace engine {
struct StoreEntry;
}

namespace KeloPuzzle {

/// An entry shaped like a secure one: 32 lower-case hex digits naming a string value.
bool LooksLikeSecureEntry(const engine::StoreEntry& entry);

/// How many secure-looking entries of the open store don't read under this build's configuration.
int CountUnreadableSecureEntries();

/// The sentence that says so ("2 secure entries of this store can't be read ..."); empty for 0.
std::string UnreadableSecureEntriesNote(int count);

/// Logs the note once per process when the open store holds unreadable secure entries.
void ReportUnreadableSecureEntries();

} // namespace KeloPuzzle
