// `tilewise balance --games N --seed S [--assets DIR] [--level L] [--plot FILE.png]`: plays N
// whole games per difficulty level on the rules model with the bot's policy, prints their figures
// as JSON and draws their distributions. It runs instead of the game.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

namespace CLI {
class App;
} // namespace CLI

namespace KeloPuzzle {

/// Exit codes: 0 done, 1 the plot could not be written, 2 a refused option or data folder.
class BalanceCommand {
public:
    /// Adds the `balance` subcommand to `app`.
    explicit BalanceCommand(CLI::App& app);
    BalanceCommand(const BalanceCommand&) = delete;
    BalanceCommand& operator=(const BalanceCommand&) = delete;

    bool Chosen() const;
    /// The subcommand's --assets (empty when not given).
    const std::string& AssetsOption() const { return m_Assets; }
    /// Loads the data files from `assetsDir`, plays the games, prints the report on `out`.
    int Run(const std::filesystem::path& assetsDir, std::ostream& out, std::ostream& err);

private:
    CLI::App* m_Balance = nullptr;
    std::string m_Assets;
    std::string m_Games = "1000";
    std::string m_Seed = "1";
    std::string m_Level;
    std::string m_Plot;
};

std::unique_ptr<BalanceCommand> AddBalanceCommand(CLI::App& app);

} // namespace KeloPuzzle
