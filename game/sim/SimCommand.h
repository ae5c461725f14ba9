// `tilewise sim [--assets DIR] FILE`: reads a scenario (FILE `-` is standard input), refuses one
// that cannot be played with one message, and runs it headless. It runs instead of the game.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

namespace CLI {
class App;
} // namespace CLI

namespace KeloPuzzle {

/// Exit codes: 0 done, 1 the scene could not play the scenario, 2 a refused scenario, file or
/// data folder.
class SimCommand {
public:
    /// Adds the `sim` subcommand to `app`.
    explicit SimCommand(CLI::App& app);
    SimCommand(const SimCommand&) = delete;
    SimCommand& operator=(const SimCommand&) = delete;

    bool Chosen() const;
    /// The subcommand's --assets (empty when not given).
    const std::string& AssetsOption() const { return m_Assets; }
    /// Loads the data files from `assetsDir`, reads and checks the scenario (`in` for `-`), runs it.
    int Run(const std::filesystem::path& assetsDir, std::istream& in, std::ostream& out, std::ostream& err);

private:
    CLI::App* m_Sim = nullptr;
    std::string m_Assets;
    std::string m_File;
};

std::unique_ptr<SimCommand> AddSimCommand(CLI::App& app);

} // namespace KeloPuzzle
