// The balance simulator: its games are the games the scene plays (the same moves, fed to the
// scenario runner from the same seed, end the same way with the same figures), its figures do not
// depend on the threads that played them, and its summary and command line.
#include "game/sim/Balance.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/board/BoardRules.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/scenes/GameScenes.h"
#include "game/sim/BalanceCommand.h"
#include "game/sim/Scenario.h"
#include "game/sim/SimRunner.h"
#include "tests/support/game/GameHarness.h"

namespace KeloPuzzle {
namespace {

using nlohmann::json;

const GameLaunch& Shipped() {
    return testing::ShippedLaunch();
}

TEST(Balance, ItsGamesAreTheScenesGamesMoveForMoveToTheSameEnd) {
    const Rules::Config config = RulesConfigOf(Shipped().Data);
    struct Case {
        uint64_t seed;
        int level;
    };
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 0}, Case{4, 2}}) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", level " + std::to_string(c.level));
        std::vector<Rules::Move> moves;
        // The simulator plays the game by itself and records its moves through the optional last
        // argument, for the scene to replay.
        const BalanceGame game = PlayBalanceGame(config, c.level, c.seed, &moves);
        // A capped game need not end in a game over, which the check on the last output line
        // requires.
        ASSERT_FALSE(game.capped);
        ASSERT_GT(game.moves, 10);
        Scenario scenario;
        scenario.seed = c.seed;
        scenario.level = c.level;
        scenario.moves = moves;
        std::ostringstream out, err;
        // The same seed and level must deal the scene the same pieces, or the recorded moves would
        // soon stop being legal.
        ASSERT_EQ(RunScenario(Shipped(), scenario, out, err), 0) << err.str();
        std::istringstream in(out.str());
        std::vector<json> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(json::parse(line));
        }
        // The runner prints one JSON object per line, one more than there are moves.
        ASSERT_EQ(int(lines.size()), game.moves + 1);
        int rows = 0;
        int combo = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_TRUE(lines[i]["legal"].get<bool>()) << "move " << i << " of the simulator is legal in the scene";
            // The last line alone may report the end: the scene must finish neither earlier nor
            // later than the simulator.
            ASSERT_EQ(lines[i]["gameOver"].get<bool>(), i + 1 == lines.size()) << "line " << i;
            // Rows and combos are reported line by line, so they are added up and maximised here.
            // The score is a running total, and its last value is enough.
            rows += lines[i]["rowsCleared"].get<int>();
            combo = std::max(combo, lines[i]["combo"].get<int>());
        }
        EXPECT_EQ(lines.back()["score"].get<int>(), game.score);
        EXPECT_EQ(rows, game.rowsCleared);
        EXPECT_EQ(combo, game.largestCombo);
    }
}

TEST(Balance, TheFiguresAreTheSameForAnyNumberOfThreadsAndEachGameIsItsSeeds) {
    const Rules::Config config = RulesConfigOf(Shipped().Data);
    // Seven games for each of levels 0 and 2, with seeds counted from 40, on one thread. The next
    // line repeats this on three.
    const std::vector<BalanceLevel> one = PlayBalance(config, {0, 2}, 7, 40, 1);
    const std::vector<BalanceLevel> three = PlayBalance(config, {0, 2}, 7, 40, 3);
    EXPECT_EQ(BalanceReport(one, 7, 40), BalanceReport(three, 7, 40));
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[1].level, 2);
    // The fifth game has index 4 and so seed 40 + 4 = 44. Played alone it must match the one from
    // the batch. Level 2 is the second level asked for, hence index 1 below.
    const BalanceGame fifth = PlayBalanceGame(config, 2, 44);
    EXPECT_EQ(three[1].games[4].score, fifth.score);
    EXPECT_EQ(three[1].games[4].moves, fifth.moves);
    // Harder levels end sooner: the figures follow the level's tables.
    const json report = BalanceReport(one, 7, 40);
    EXPECT_GT(report["levels"][0]["moves"]["mean"].get<double>(), report["levels"][1]["moves"]["mean"].get<double>());
}

TEST(Balance, SpreadsTakeTheMedianAndNearestRankPercentiles) {
    struct Case {
        std::vector<double> values;
        Spread want;
    };
    // Expected values are mean, median, p10 and p90. For 1 to 4 the median is (2 + 3) / 2 = 2.5,
    // and the ranks 0.4 and 3.6 round up to the 1st and 4th values, 1 and 4. For 0 to 10 the ranks
    // 1.1 and 9.9 round up to the 2nd and 10th, 1 and 9. The inputs are unsorted on purpose of the
    // check, and an empty list gives zeros.
    const std::vector<Case> cases = {
        {{5.0}, {5.0, 5.0, 5.0, 5.0}},
        {{4.0, 1.0, 3.0, 2.0}, {2.5, 2.5, 1.0, 4.0}},
        {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {5.0, 5.0, 1.0, 9.0}},
        {{}, {0.0, 0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        const Spread s = SpreadOf(c.values);
        EXPECT_DOUBLE_EQ(s.mean, c.want.mean);
        EXPECT_DOUBLE_EQ(s.median, c.want.median);
        EXPECT_DOUBLE_EQ(s.p10, c.want.p10);
        EXPECT_DOUBLE_EQ(s.p90, c.want.p90);
    }
}

/// Runs `tilewise balance ARGS` in process: the exit code, standard output and error.
struct Ran {
    // -1 is none of the exit codes checked below (0, 1 and 2), so a run that never happened cannot
    // pass for one.
    int code = -1;
    std::string out;
    std::string err;
};
Ran Balance(std::vector<std::string> args) {
    CLI::App app;
    std::unique_ptr<BalanceCommand> command = AddBalanceCommand(app);
    args.insert(args.begin(), "balance");
    // CLI11 takes a vector of arguments in reverse order and consumes it from the back, so the
    // subcommand's name, put in front above, has to end up last.
    std::reverse(args.begin(), args.end());
    app.parse(args);
    std::ostringstream out, err;
    Ran ran;
    // The command object holds the parsed options, so it must stay alive from the set-up through
    // parsing to this call.
    ran.code = command->Run(DefaultAssetsDir(), out, err);
    ran.out = out.str();
    ran.err = err.str();
    return ran;
}

TEST(BalanceCommand, PrintsEachLevelsFiguresDrawsThePlotAndRefusesBadNumbers) {
    const std::filesystem::path plot = std::filesystem::temp_directory_path() / "tilewise-balance-test.png";
    // A plot left by an earlier run would satisfy the signature check even if this run drew
    // nothing.
    std::filesystem::remove(plot);
    const Ran ran = Balance({"--games", "20", "--seed", "9", "--level", "1", "--plot", plot.string()});
    ASSERT_EQ(ran.code, 0) << ran.err;
    const json report = json::parse(ran.out);
    ASSERT_EQ(report["levels"].size(), 1u);
    const json& level = report["levels"][0];
    EXPECT_EQ(level["level"], 1);
    EXPECT_EQ(level["games"], 20);
    for (const char* figure : {"score", "moves", "rowsCleared", "largestCombo", "electroChains"}) {
        for (const char* stat : {"mean", "median", "p10", "p90"}) {
            EXPECT_TRUE(level[figure][stat].is_number()) << figure << "." << stat;
        }
        EXPECT_LE(level[figure]["p10"].get<double>(), level[figure]["p90"].get<double>()) << figure;
    }
    EXPECT_GT(level["score"]["mean"].get<double>(), 0.0);
    // A PNG file: its signature.
    std::ifstream png(plot, std::ios::binary);
    // If fewer than 8 bytes can be read, the rest stay zero and the comparison fails.
    std::string head(8, '\0');
    png.read(head.data(), 8);
    EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
    std::filesystem::remove(plot);

    // The last list has two numbers that are fine on their own, but seeds from
    // 18446744073709551610 leave room for only 6 games before 64 bits run out, and 10 are asked
    // for.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--games", "0"},
                                                {"--games", "1e3"},
                                                {"--level", "3"},
                                                {"--seed", "-1"},
                                                {"--games", "10", "--seed", "18446744073709551610"}}) {
        const Ran refused = Balance(bad);
        EXPECT_EQ(refused.code, 2) << bad[0] << " " << bad[1];
        // The message must name the last option of the list, which is the second from the end. In
        // the two-option case that is --seed, not --games.
        EXPECT_NE(refused.err.find("balance: " + bad[bad.size() - 2] + ": expected"), std::string::npos) << refused.err;
    }
    const Ran unwritable = Balance({"--games", "2", "--plot", "/nonexistent-folder/plot.png"});
    // Exit code 1 is for a run that fails at its output, as opposed to 2 for refused arguments.
    EXPECT_EQ(unwritable.code, 1);
    EXPECT_NE(unwritable.err.find("cannot write /nonexistent-folder/plot.png"), std::string::npos) << unwritable.err;
}

} // namespace
} // namespace KeloPuzzle
