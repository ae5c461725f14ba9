// Problems the player should see in the window, not only in the log (nothing can be saved, no font
// for the texts): a process-wide board that any layer posts to by key, from any thread, and the
// game's view shows one at a time. Each key is shown at most once per run.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The problems the platform posts. The game holds a short text for each (a data file).
namespace NoticeKeys {
/// Another copy of the game runs on the same data folder: this one keeps its values in memory.
inline constexpr std::string_view AnotherCopy = "AnotherCopy";
/// The store's folder or file can't be written.
inline constexpr std::string_view StoreReadOnly = "StoreReadOnly";
/// A write to the store failed for want of space.
inline constexpr std::string_view DiskFull = "DiskFull";
/// The store can't be used or written for another reason (a damaged file, an I/O error).
inline constexpr std::string_view StoreUnusable = "StoreUnusable";
/// No font could be found or opened: texts are not drawn.
inline constexpr std::string_view NoFont = "NoFont";
inline constexpr std::array<std::string_view, 5> All = {AnotherCopy, StoreReadOnly, DiskFull, StoreUnusable, NoFont};
} // namespace NoticeKeys

namespace Notices {
/// Posts the notice `key`. A key posted before in this run is ignored: false.
bool Post(std::string_view key);
/// The oldest posted notice not dismissed yet, or none.
std::optional<std::string> Pending();
/// Takes `key` off the board; posting it again in this run is ignored.
void Dismiss(std::string_view key);
/// Whether `key` was posted in this run, dismissed or not.
bool WasPosted(std::string_view key);
/// Forgets every notice, as a new run starts with none (tests).
void Reset();
} // namespace Notices

} // namespace engine
