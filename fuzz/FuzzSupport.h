// What every fuzz target shares: a process set up once as the tests set theirs (the fixed calendar,
// a quiet log, a store in memory), and a private copy of the game's data files to damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace KeloPuzzle::fuzz {

/// Once per process: the clock pinned to Wednesday 2026-03-04 12:00 UTC with no zone offset, the
/// log off stderr, the process-wide store opened in memory.
void SetUpProcess();

/// The fuzzer's bytes as text.
inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// A folder of this process holding a copy of every data file of assets/ (made on first use,
/// removed at exit).
const std::filesystem::path& AssetsCopy();

/// Writes `text` as the file `name` of AssetsCopy().
void WriteAsset(const std::string& name, std::string_view text);
/// Puts back the shipped content of the file `name` of AssetsCopy().
void RestoreAsset(const std::string& name);

} // namespace KeloPuzzle::fuzz
