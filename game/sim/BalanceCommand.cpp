// The `balance` command line: its options checked as whole numbers, the data files loaded and
// checked, the games played on the machine's cores, the report printed and the plot drawn.
#include "game/sim/BalanceCommand.h"

#include <charconv>
#include <limits>
#include <optional>
#include <ostream>
#include <thread>

#include <CLI/CLI.hpp>

#include "game/board/BoardRules.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/sim/Balance.h"

namespace KeloPuzzle {

namespace {

/// Games a run may ask for per level.
constexpr uint64_t kMaxGames = 10'000'000;
/// Worker threads at most: enough for the figures in seconds, not the whole of a shared machine.
constexpr unsigned kMaxThreads = 8;

// The whole text must be digits: for an unsigned value from_chars takes no sign or leading space,
// stops at the x of "12x" so that at != end, and reports an overflow through ec.
std::optional<uint64_t> Whole(const std::string& text, uint64_t low, uint64_t high) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || at != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Quotes at most 40 characters of the refused text and returns the exit code, so Run can return
// the call directly.
int Refuse(std::ostream& err, const std::string& option, const std::string& expected, const std::string& got) {
    err << "balance: " << option << ": expected " << expected << ", got \"" << got.substr(0, 40)
        << (got.size() > 40 ? "..." : "") << "\"\n";
    return 2;
}

} // namespace

// The number options are bound to strings, which leaves their checks and messages to Run. Parsing
// writes into this object's members, so it must stay in place until the parse is done.
BalanceCommand::BalanceCommand(CLI::App& app) {
    m_Balance = app.add_subcommand(
        "balance", "Play whole games on the rules with the bot's policy and print their figures per level (JSON)");
    m_Balance->add_option("--games", m_Games, "Games per level (default 1000)")->type_name("N");
    m_Balance->add_option("--seed", m_Seed, "Game i is played from seed S + i (default 1)")->type_name("S");
    m_Balance->add_option("--assets", m_Assets, "Load the data files from this folder")->check(CLI::ExistingDirectory);
    m_Balance->add_option("--level", m_Level, "Only this difficulty level (0, 1 or 2; default all three)")
        ->type_name("L");
    m_Balance->add_option("--plot", m_Plot, "Draw the score and game-length distributions into this PNG file")
        ->type_name("FILE.png");
}

// Means something only after the app has parsed its command line.
bool BalanceCommand::Chosen() const {
    return m_Balance->parsed();
}

int BalanceCommand::Run(const std::filesystem::path& assetsDir, std::ostream& out, std::ostream& err) {
    const std::optional<uint64_t> games = Whole(m_Games, 1, kMaxGames);
    if (!games) {
        return Refuse(err, "--games", "a whole number from 1 to " + std::to_string(kMaxGames), m_Games);
    }
    // The ceiling depends on the game count so that seed + i cannot wrap round: with 1000 games
    // the last seed used is seed + 999.
    const std::optional<uint64_t> seed = Whole(m_Seed, 0, std::numeric_limits<uint64_t>::max() - *games);
    if (!seed) {
        return Refuse(err, "--seed",
                      "a whole number from 0 to " + std::to_string(std::numeric_limits<uint64_t>::max() - *games),
                      m_Seed);
    }
    std::vector<int> levels = {0, 1, 2};
    if (!m_Level.empty()) {
        const std::optional<uint64_t> level = Whole(m_Level, 0, 2);
        if (!level) {
            return Refuse(err, "--level", "0, 1 or 2", m_Level);
        }
        levels = {int(*level)};
    }
    Rules::Config config;
    try {
        config = RulesConfigOf(LoadGameDataFiles(assetsDir));
    } catch (const DataError& e) {
        err << "balance: " << e.what() << '\n';
        return 2;
    }
    // Check returns the fault as text, empty when there is none; no game is played on a config it
    // refuses.
    if (const std::string fault = config.Check(); !fault.empty()) {
        err << "balance: " << assetsDir.string() << ": " << fault << '\n';
        return 2;
    }
    // hardware_concurrency may return 0 when the count is unknown, which the clamp raises to 1; 16
    // cores give 8.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    const std::vector<BalanceLevel> played = PlayBalance(config, levels, int(*games), *seed, int(threads));
    // The report goes out before the plot is drawn, so a failed plot gives exit code 1 but does
    // not lose the figures.
    out << BalanceReport(played, int(*games), *seed).dump(2) << '\n';
    if (!m_Plot.empty()) {
        std::string error;
        if (!DrawBalancePlot(played, m_Plot, error)) {
            err << "balance: cannot write " << m_Plot << ": " << error << '\n';
            return 1;
        }
    }
    return 0;
}

// The caller must keep the result alive through parsing and Run, since the options write into it.
std::unique_ptr<BalanceCommand> AddBalanceCommand(CLI::App& app) {
    return std::make_unique<BalanceCommand>(app);
}

} // namespace KeloPuzzle
