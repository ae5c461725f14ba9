// Puts the game's process-wide state back to that of a fresh process: registry, component store,
// singletons, service stand-ins, and the store opened in a test's data folder.
#pragma once

#include <filesystem>

namespace KeloPuzzle::testing {

/// Call before building a game scene in a test (after the engine exists).
void ResetGameState(const std::filesystem::path& dataDir);

} // namespace KeloPuzzle::testing
