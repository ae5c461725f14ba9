// `tilewise prefs`: list, read, write and delete stored values (plain or secure) of a data
// directory from the command line. It runs instead of the game, on its own store.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace KeloPuzzle {

/// Values print typed as stored: `int<TAB>5`, `float<TAB>0.5`, `string<TAB>"text"` (strings as JSON
/// string literals); `list` prints `KEY<TAB>TYPE<TAB>VALUE` lines ordered by key. Secure entries
/// are texts (`text<TAB>"1200"`); `list --secure` shows their hashed names, as the caller's keys
/// can't be recovered. `set` takes its type from --int/--float/--string, else from the value the key
/// already holds (an unknown key needs a flag). Exit codes: 0 done, 1 no such value or the write
/// (set, delete) failed and nothing was changed, 2 bad arguments, 3 the store can't be used.
class PrefsCommand {
public:
    /// Adds the `prefs` subcommand (with list, get, set, delete) to `app`.
    explicit PrefsCommand(CLI::App& app);
    PrefsCommand(const PrefsCommand&) = delete;
    PrefsCommand& operator=(const PrefsCommand&) = delete;

    /// True when the parsed command line asked for `prefs`.
    bool Chosen() const;
    /// Runs the parsed command on `<dataDir>/prefs.sqlite3`, which becomes the process-wide store
    /// while it runs and is saved and closed after. Returns the exit code.
    int Run(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);

private:
    int List(std::ostream& out, std::ostream& err);
    int Get(std::ostream& out, std::ostream& err);
    int Set(std::ostream& err);
    int Delete(std::ostream& err);

    CLI::App* m_Prefs = nullptr;
    CLI::App* m_List = nullptr;
    CLI::App* m_Get = nullptr;
    CLI::App* m_Set = nullptr;
    CLI::App* m_Delete = nullptr;
    bool m_Secure = false;
    bool m_AsInt = false;
    bool m_AsFloat = false;
    bool m_AsString = false;
    std::string m_Key;
    std::string m_Value;
};

/// Adds `prefs` to the app's command line; check Chosen() after parsing.
std::unique_ptr<PrefsCommand> AddPrefsCommand(CLI::App& app);

} // namespace KeloPuzzle
