// `tilewise events` (the analytics event log, newest last) and `tilewise notifications` (the
// scheduled reminders, soonest first), read from the store of a data directory.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>

namespace CLI {
class App;
}

namespace KeloPuzzle {

/// `events` prints `TIME<TAB>NAME<TAB>PARAMS` lines (UTC time, parameters as a JSON object);
/// `notifications` prints `ID<TAB>LOCAL TIME<TAB>DELIVERY<TAB>"TITLE"<TAB>"TEXT"` lines, DELIVERY
/// being "timer" (a user timer shows it) or "at next start" (the game does). Exit codes: 0 done,
/// 3 the store can't be used.
class ServicesCommands {
public:
    explicit ServicesCommands(CLI::App& app);
    /// True when the parsed command line asked for one of them.
    bool Chosen() const;
    int Run(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);

private:
    CLI::App* m_Events = nullptr;
    CLI::App* m_Notifications = nullptr;
};

std::unique_ptr<ServicesCommands> AddServicesCommands(CLI::App& app);

} // namespace KeloPuzzle
