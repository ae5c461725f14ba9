// The scenario runner on literal scenarios (a single clear, a double clear with combo, an electro
// chain, a game over, moves that change nothing), the scenarios it refuses, and random scenarios
// whose every line must agree with the rules model playing the same moves from the same start, and
// fixed scenarios whose output must stay byte for byte what it was (scenarios/*.jsonl).
#include "game/sim/SimRunner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/backends/sdl/SdlFont.h"
#include "engine/core/Log.h"
#include "game/board/BoardRules.h"
#include "game/core/Controllers.h"
#include "game/core/RandomHelper.h"
#include "game/rules/BoardModel.h"
#include "game/rules/HintSolver.h"
#include "game/scenes/GameScenes.h"
#include "game/sim/Scenario.h"
#include "tests/support/game/GameHarness.h"

namespace KeloPuzzle {
namespace {

using nlohmann::json;

const GameLaunch& Shipped() {
    return testing::ShippedLaunch();
}

int Width() {
    return Shipped().Data.Board.width;
}
int Height() {
    return Shipped().Data.Board.height;
}

struct SimRun {
    int code = -1;
    std::vector<json> lines;
    std::string err;
};

SimRun Sim(const json& scenario) {
    SimRun run;
    std::ostringstream out, err;
    run.code = RunScenario(Shipped(), ParseScenario(scenario.dump(), Width(), Height()), out, err);
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
        run.lines.push_back(json::parse(line));
    }
    run.err = err.str();
    return run;
}

json Brick(int size, int row, int colStart, int color) {
    return {{"size", size}, {"row", row}, {"colStart", colStart}, {"color", color}};
}

json Move(int row, int colStart, int to) {
    return {{"row", row}, {"colStart", colStart}, {"to", to}};
}

/// Every field a line must carry, in the order the runner prints them.
const std::vector<std::string> kFields = {"move",  "legal",    "bricks",    "preview", "score",  "combo", "rowsCleared",
                                          "stage", "gameOver", "generated", "events",  "popups", "hint"};

void ExpectShape(const json& line) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : line.items()) {
        keys.push_back(key);
    }
    std::vector<std::string> want = kFields;
    std::sort(keys.begin(), keys.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(keys, want) << line.dump();
}

// [SECTION] Literal scenarios

struct ClearCase {
    const char* name;
    json board;
    json move;
    json startHint;
    int score;
    int combo;
    int rowsCleared;
    /// The bricks left of the start board, as they stand after the move's pushes.
    json survivors;
    /// What went up over the board, in order.
    json popups;
};

json Popup(const char* kind, int value) {
    return {{"kind", kind}, {"value", value}};
}

TEST(SimRunner, LiteralClearsScoreAndComboAsTheRulesSay) {
    const std::vector<ClearCase> cases = {
        // Row 0 lacks column 7; the brick above slides there and falls in: 8 cells at 1 point.
        {"single clear",
         {Brick(3, 0, 0, 0), Brick(2, 0, 4, 1), Brick(0, 1, 0, 2), Brick(1, -1, 2, 3)},
         Move(1, 0, 7),
         {{"row", 1}, {"colStart", 0}, {"to", 7}, {"rows", 1}},
         8,
         1,
         1,
         json::array(),
         json::array({Popup("points", 8)})},
        // The moved brick fills row 0; the brick it held falls into row 1's two gaps: both rows
        // go in one pass, every cell at combo 2.
        {"double clear",
         {Brick(3, 0, 0, 0), Brick(2, 0, 4, 1), Brick(3, 1, 0, 2), Brick(1, 1, 4, 3), Brick(0, 1, 6, 4),
          Brick(1, 2, 6, 0), Brick(1, -1, 2, 3)},
         Move(1, 6, 7),
         {{"row", 1}, {"colStart", 6}, {"to", 7}, {"rows", 2}},
         32,
         2,
         2,
         json::array(),
         json::array({Popup("points", 32), Popup("combo", 2)})},
        // The electro brick of the full row takes the electro brick above it, which takes its
        // neighbour and the brick above; the brick over the neighbour falls and survives.
        {"electro chain",
         {Brick(0, 0, 0, 5), Brick(3, 0, 1, 1), Brick(1, 0, 5, 2), Brick(0, 1, 0, 5), Brick(1, 1, 1, 2),
          Brick(0, 1, 3, 1), Brick(0, 2, 0, 3), Brick(0, 2, 2, 4), Brick(1, -1, 2, 4)},
         Move(1, 3, 7),
         {{"row", 1}, {"colStart", 3}, {"to", 7}, {"rows", 1}},
         12,
         1,
         1,
         json::array({Brick(0, 1, 2, 4)}),
         json::array({Popup("points", 12)})},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SimRun run = Sim({{"seed", 7}, {"board", c.board}, {"moves", {c.move}}});
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.lines.size(), 2u);
        const json& start = run.lines[0];
        const json& after = run.lines[1];
        ExpectShape(start);
        ExpectShape(after);
        EXPECT_EQ(start["move"], 0);
        EXPECT_EQ(start["hint"], c.startHint);
        EXPECT_EQ(start["preview"], json::array({c.board.back()}));
        EXPECT_EQ(after["move"], 1);
        EXPECT_EQ(after["legal"], true);
        EXPECT_EQ(after["score"], c.score);
        EXPECT_EQ(after["combo"], c.combo);
        EXPECT_EQ(after["rowsCleared"], c.rowsCleared);
        EXPECT_EQ(start["popups"], json::array());
        EXPECT_EQ(after["popups"], c.popups);
        EXPECT_EQ(after["gameOver"], false);
        EXPECT_EQ(after["stage"], "GAME_PLAYING");
        // The old preview row came in and at least one new one was generated; the last one is the
        // preview row now.
        ASSERT_FALSE(after["generated"].empty());
        json preview = json::array();
        for (json b : after["generated"].back()) {
            preview.push_back(Brick(b["size"].get<int>(), -1, b["colStart"].get<int>(), b["color"].get<int>()));
        }
        EXPECT_EQ(after["preview"], preview);
        // Nothing else is left of the start board: the bricks are the old preview row, the rows
        // generated before the last one (which is the preview row now) and the survivors.
        size_t pushedIn = 1;
        for (size_t i = 0; i + 1 < after["generated"].size(); ++i) {
            pushedIn += after["generated"][i].size();
        }
        EXPECT_EQ(after["bricks"].size(), pushedIn + c.survivors.size()) << after["bricks"].dump();
        for (const json& s : c.survivors) {
            EXPECT_NE(std::find(after["bricks"].begin(), after["bricks"].end(), s), after["bricks"].end())
                << s.dump() << " in " << after["bricks"].dump();
        }
    }
}

TEST(SimRunner, AStackPushedToTheTopRowEndsTheGameAndLaterMovesAreIllegal) {
    // Column 0 holds nine bricks; the preview row holds column 0 up, so the push after the move
    // lifts the stack onto the top row.
    json board = json::array();
    for (int r = 0; r < Height() - 1; ++r) {
        board.push_back(Brick(0, r, 0, r % 5));
    }
    board.push_back(Brick(0, 0, 3, 1));
    board.push_back(Brick(1, -1, 0, 2));
    const SimRun run = Sim({{"seed", 5}, {"board", board}, {"moves", {Move(0, 3, 5), Move(0, 5, 6)}}});
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 3u);
    const json& over = run.lines[1];
    EXPECT_EQ(over["legal"], true);
    EXPECT_EQ(over["gameOver"], true);
    EXPECT_EQ(over["stage"], "GAME_OVER");
    EXPECT_EQ(over["hint"], nullptr);
    EXPECT_EQ(over["generated"].size(), 1u) << "one push, then the rest that ends the game";
    EXPECT_NE(std::find(over["bricks"].begin(), over["bricks"].end(), Brick(0, Height() - 1, 0, (Height() - 2) % 5)),
              over["bricks"].end())
        << over["bricks"].dump();
    const json events = {{{"name", "game_scene_play"}, {"params", {{"number_play", 1}}}},
                         {{"name", "game_scene_time"}, {"params", {{"duration", 1.0}}}},
                         {{"name", "game_over"}, {"params", {{"score", 0}}}}};
    EXPECT_EQ(over["events"], events);
    EXPECT_EQ(over["popups"], json::array()) << "the game-over sequence blows the bricks up without points";
    // After the game over nothing can be moved, and the board stays the one the game ended on.
    const json& late = run.lines[2];
    EXPECT_EQ(late["legal"], false);
    EXPECT_EQ(late["bricks"], over["bricks"]);
    EXPECT_EQ(late["events"], json::array());
}

TEST(SimRunner, MovesThatChangeNothing) {
    const json board = {Brick(1, 0, 0, 0), Brick(0, 0, 4, 1), Brick(0, 1, 0, 2), Brick(0, -1, 3, 3)};
    struct Case {
        const char* name;
        json move;
        bool legal;
    };
    const std::vector<Case> cases = {
        {"no brick starts there", Move(0, 6, 7), false},
        {"a cell of a brick that starts further left", Move(0, 1, 2), false},
        {"the preview row", Move(-1, 3, 4), false},
        {"past the neighbour", Move(0, 4, 0), false},
        {"off the board", Move(0, 4, 8), false},
        {"a row above the board", Move(Height(), 0, 1), false},
        // Legal, yet nothing falls and no row comes; the pick still resets the combo.
        {"back on its own column", Move(0, 4, 4), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SimRun run = Sim({{"seed", 2}, {"board", board}, {"combo", 3}, {"moves", {c.move}}});
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.lines.size(), 2u);
        json before = run.lines[0];
        json after = run.lines[1];
        EXPECT_EQ(after["legal"], c.legal);
        EXPECT_EQ(after["combo"], c.legal ? 0 : 3);
        for (json* line : {&before, &after}) {
            line->erase("move");
            line->erase("legal");
            line->erase("combo");
        }
        EXPECT_EQ(after, before);
    }
}

// [SECTION] Refused scenarios

TEST(SimRunner, ScenariosThatCannotBePlayedAreRefusedWithWhatIsWrong) {
    const json floor = Brick(3, 0, 0, 0);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"moves":[)", "malformed JSON"},
        {R"({"seed":1} {"seed":2})", "malformed JSON"},
        {"[]", "one JSON object"},
        {R"({"speed":1})", "unknown field \"speed\""},
        {R"({"seed":-1})", "seed must be a whole number"},
        {R"({"level":3})", "level must be from 0 to 2"},
        {R"({"score":1.5})", "score must be a whole number"},
        {R"({"combo":-1})", "combo must be from 0"},
        {R"({"board":{}})", "board must be a list"},
        {R"({"board":[{"size":0,"row":0,"colStart":0}]})", "board[0]: \"color\" is missing"},
        {R"({"board":[{"size":4,"row":0,"colStart":0,"color":0}]})", "board[0]: size 4 is not 0..3"},
        {R"({"board":[{"size":0,"row":0,"colStart":0,"color":6}]})", "board[0]: colour 6 is not 0..5"},
        {R"({"board":[{"size":0,"row":-2,"colStart":0,"color":0}]})", "board[0]: row -2 is not -1..9"},
        {R"({"board":[{"size":2,"row":0,"colStart":6,"color":0}]})", "board[0]: columns 6..8 leave the board"},
        {R"({"board":[{"size":0,"row":0,"colStart":-1,"color":0}]})", "board[0]: columns -1..-1 leave the board"},
        {R"({"board":[{"size":1,"row":0,"colStart":0,"color":0},{"size":0,"row":0,"colStart":1,"color":1}]})",
         "board[1]: cell [0,1] is taken"},
        {R"({"board":[{"size":0,"row":0,"colStart":0,"color":0},{"size":0,"row":2,"colStart":0,"color":1}]})",
         "board[1]: nothing under it at row 1"},
        {R"({"board":[{"size":3,"row":0,"colStart":0,"color":0},{"size":3,"row":0,"colStart":4,"color":1}]})",
         "row 0 is full"},
        {R"({"board":[{"size":0,"row":9,"colStart":0,"color":0}]})", "board[0]: row 9 is the top row"},
        {R"({"moves":[{"row":0,"colStart":0}]})", "moves[0]: \"to\" is missing"},
        {R"({"moves":[{"row":0,"colStart":0,"to":"1"}]})", "moves[0].to must be a whole number"},
        // The moves are read as the text is parsed; what is wrong is still told in the same order:
        // the text, then the fields before the moves, then the first bad move.
        {R"({"moves":[{"row":0},{"to":1}],"seed":-1})", "seed must be a whole number"},
        {R"({"moves":[{"row":0}],"speed":1})", "unknown field \"speed\""},
        {R"({"moves":[{"row":0}]} x)", "malformed JSON"},
        {R"({"moves":[{"row":0,"colStart":0,"to":1},{"row":0},{"to":1}]})", "moves[1]: \"colStart\" is missing"},
    };
    ASSERT_EQ(Height(), 10) << "the messages above name the shipped board's rows";
    for (const auto& [text, message] : cases) {
        try {
            ParseScenario(text, Width(), Height());
            ADD_FAILURE() << text << " was accepted";
        } catch (const ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << ": " << e.what();
        }
    }
    // A brick held by one cell of the brick below rests; so does a preview row over nothing.
    EXPECT_NO_THROW(
        ParseScenario(json{{"board", {floor, Brick(3, 1, 3, 1), Brick(3, -1, 4, 2)}}}.dump(), Width(), Height()));
}

TEST(SimRunner, TextThatCrashedOrWasTakenSilentlyIsRefused) {
    const std::string oneBrick = R"({"size":0,"row":0,"colStart":0,"color":0})";
    const std::string preview = R"({"size":0,"row":-1,"colStart":0,"color":1})";
    const std::vector<std::pair<std::string, std::string>> cases = {
        // An uncaught out_of_range aborted the run.
        {R"({"seed":1e400})", "malformed JSON: at \"seed\": number overflow"},
        {R"({"moves":[{"row":0,"colStart":0,"to":-1e309}]})", "at \"moves[0].to\": number overflow"},
        // The second seed was played.
        {R"({"seed":1,"seed":2})", "the key \"seed\" is given twice"},
        // The parse stopped at the NUL as at the end of the text.
        {std::string(R"({"seed":1})") + '\0' + R"({"seed":2})", "a NUL byte at byte 10"},
        // The message about a move that is no object dumped it recursively: the stack overflowed.
        {R"({"moves":)" + std::string(1000000, '[') + std::string(1000000, ']') + "}", "nested deeper than 64"},
        // 2147483647 + 1 overflowed in the bounds check, and the game indexed the board with it.
        {R"({"board":[{"size":1,"row":0,"colStart":2147483647,"color":0},)" + preview + "]}",
         "board[0]: columns 2147483647..2147483648 leave the board"},
        // A saved game without a preview row is no board the game rests on.
        {R"({"board":[)" + oneBrick + "]}", "board: no preview row"},
        {R"({"board":[]})", "board: no bricks at all"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseScenario(text, Width(), Height());
            ADD_FAILURE() << text.substr(0, 80) << " was accepted";
        } catch (const ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text.substr(0, 80) << ": " << e.what();
            EXPECT_LT(std::string(e.what()).size(), 300u);
        }
    }
}

// [SECTION] Agreement with the rules model

/// A random board the game can rest on: rows from the bottom up, each brick over a brick of the row
/// below, a gap in every row, sometimes electro bricks; and a preview row.
json RandomBoard(std::mt19937& rng, int width, int height) {
    json board = json::array();
    std::vector<bool> below(size_t(width), true);
    const int top = std::uniform_int_distribution<int>(-1, height - 2)(rng);
    auto row = [&](int r) {
        std::vector<bool> taken(size_t(width), false);
        int col = std::uniform_int_distribution<int>(0, 1)(rng);
        int cells = 0;
        while (col < width) {
            const int size = std::uniform_int_distribution<int>(0, std::min(3, width - 1 - col))(rng);
            bool held = r < 0;
            for (int c = col; c <= col + size; ++c) {
                held = held || below[size_t(c)];
            }
            if (held && cells + size + 1 < width) {
                const bool electro = std::uniform_int_distribution<int>(0, 7)(rng) == 0;
                board.push_back(Brick(size, r, col, electro ? 5 : std::uniform_int_distribution<int>(0, 4)(rng)));
                for (int c = col; c <= col + size; ++c) {
                    taken[size_t(c)] = true;
                }
                cells += size + 1;
                col += size + 1;
            } else {
                ++col;
                continue;
            }
            col += std::uniform_int_distribution<int>(0, 2)(rng) == 0 ? 1 : 0;
        }
        return taken;
    };
    for (int r = 0; r <= top; ++r) {
        below = row(r);
    }
    row(-1);
    return board;
}

json SortedBricks(const Rules::BoardModel& model, bool preview) {
    std::vector<Rules::Brick> bricks;
    for (const Rules::Brick& b : model.Bricks()) {
        if ((b.row < 0) == preview) {
            bricks.push_back(b);
        }
    }
    std::sort(bricks.begin(), bricks.end(), [](const Rules::Brick& a, const Rules::Brick& b) {
        return a.row != b.row ? a.row < b.row : a.colStart < b.colStart;
    });
    json out = json::array();
    for (const Rules::Brick& b : bricks) {
        out.push_back(Brick(b.size, b.row, b.colStart, b.color));
    }
    return out;
}

/// What a line says, computed by the model itself: the board, the counters and the hint after
/// `out`, the rows its pushes generated, and the pop-ups of its clears (the points when there are
/// any, then the badge when the combo is 2 or more).
json ModelLine(const Rules::BoardModel& model, const Rules::Outcome& out, bool legal) {
    json generated = json::array();
    json popups = json::array();
    for (const Rules::Step& s : out.steps) {
        if (s.kind == Rules::StepKind::Clear) {
            if (s.points > 0) {
                popups.push_back(Popup("points", s.points));
            }
            if (s.combo >= 2) {
                popups.push_back(Popup("combo", s.combo));
            }
        }
        if (s.kind != Rules::StepKind::Push) {
            continue;
        }
        json row = json::array();
        for (int i = s.generated.begin; i < s.generated.end; ++i) {
            const Rules::NewBrick& b = out.generated[size_t(i)];
            row.push_back({{"size", b.size}, {"colStart", b.colStart}, {"color", b.color}});
        }
        generated.push_back(row);
    }
    return {{"legal", legal},
            {"bricks", SortedBricks(model, false)},
            {"preview", SortedBricks(model, true)},
            {"score", model.score},
            {"combo", model.combo},
            {"rowsCleared", out.rowsCleared},
            {"stage", model.isGameOver ? "GAME_OVER" : "GAME_PLAYING"},
            {"gameOver", model.isGameOver},
            {"generated", generated},
            {"popups", popups},
            {"hint", model.isGameOver ? json(nullptr) : json::parse(Rules::HintJsonForBoard(model))}};
}

/// The full rows the hint solver counts for the hint's move on the model's board; -1 when the
/// hint names no brick of it or a column out of its reach.
int HintRows(const Rules::BoardModel& model, const json& hint) {
    const Rules::Move move{hint["row"].get<int>(), hint["colStart"].get<int>(), hint["to"].get<int>()};
    const int index = model.FindAt(move.row, move.colStart);
    if (!model.IsLegal(move) || move.to == move.colStart || index < 0) {
        return -1;
    }
    Rules::HintSolver solver;
    solver.Start(model);
    return solver.TryMove(size_t(index), move.to);
}

/// The rules the game plays with its shipped tables.
Rules::Config ShippedRules() {
    Controllers::Reset();
    GameDataFiles data = Shipped().Data;
    Controllers::Add<BoardData>(&data.Board);
    Controllers::Add<SpawnData>(&data.Spawn);
    Controllers::Add<GamePlayData>(&data.GamePlay);
    Controllers::Add<TutorialData>(&data.Tutorial);
    const Rules::Config config = GameRules();
    Controllers::Reset();
    return config;
}

/// A rules model holding a scenario's board, its bricks numbered from 1 as the runner numbers them.
Rules::BoardModel ModelOf(const Rules::Config& config, const json& board) {
    Rules::BoardModel model(config);
    model.SetIdBase(1, 1);
    for (const json& b : board) {
        model.AddBrick({model.NewId(), b["size"].get<int>(), b["row"].get<int>(), b["colStart"].get<int>(),
                        b["color"].get<int>(), 0, false});
    }
    return model;
}

/// A random move on the model's board: the hint's or a board brick to a column within its limits
/// (its own now and then), sometimes any cell and column at all.
Rules::Move RandomMove(const Rules::BoardModel& model, std::mt19937& rng) {
    // Half the time the hint's move, so that rows fill and combos come.
    if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
        if (const std::optional<Rules::HintStep> hint = Rules::HintSolver::Solve(model)) {
            return {hint->BrickRow, hint->BrickStartCol, hint->EndCol};
        }
    }
    std::vector<const Rules::Brick*> board;
    for (const Rules::Brick& b : model.Bricks()) {
        if (b.row >= 0) {
            board.push_back(&b);
        }
    }
    if (board.empty() || std::uniform_int_distribution<int>(0, 9)(rng) == 0) {
        auto any = std::uniform_int_distribution<int>(-1, model.Width());
        return {std::uniform_int_distribution<int>(-1, model.Height())(rng), any(rng), any(rng)};
    }
    const Rules::Brick& b = *board[size_t(std::uniform_int_distribution<int>(0, int(board.size()) - 1)(rng))];
    const Rules::DragLimits limits = model.GetDragLimits(b);
    return {b.row, b.colStart, std::uniform_int_distribution<int>(limits.colMin, limits.colMax)(rng)};
}

TEST(SimRunner, RandomScenariosAgreeWithTheRulesModel) {
    // The model reads the tables the game reads.
    const Rules::Config config = ShippedRules();

    std::mt19937 rng(20260418);
    int moves = 0, legal = 0, cleared = 0, combos = 0, gameOvers = 0, hints = 0;
    for (int round = 0; round < 60; ++round) {
        const auto caseSeed = uint32_t(rng());
        std::mt19937 caseRng(caseSeed);
        const uint64_t seed = caseRng();
        const json board = RandomBoard(caseRng, Width(), Height());
        const int score = std::uniform_int_distribution<int>(0, 3000)(caseRng);
        const int level = std::uniform_int_distribution<int>(-1, 2)(caseRng);

        Rules::BoardModel model = ModelOf(config, board);
        model.score = score;
        // Without a level the game's own, 1.
        model.level = level < 0 ? 1 : level;
        RandomStream random(seed);
        model.SetRandom(&random);

        json scenario = {{"seed", seed}, {"board", board}, {"score", score}};
        if (level >= 0) {
            scenario["level"] = level;
        }
        std::vector<json> expected = {ModelLine(model, Rules::Outcome{}, true)};
        std::vector<Rules::BoardModel> models = {model};
        const int count = std::uniform_int_distribution<int>(1, 8)(caseRng);
        for (int m = 0; m < count; ++m) {
            const Rules::Move move = RandomMove(model, caseRng);
            scenario["moves"].push_back(Move(move.row, move.colStart, move.to));
            Rules::Outcome out;
            const bool ok = model.Apply(move, out);
            expected.push_back(ModelLine(model, out, ok));
            models.push_back(model);
            legal += ok ? 1 : 0;
            cleared += out.rowsCleared;
            combos += model.combo >= 2 ? 1 : 0;
            gameOvers += out.isGameOver ? 1 : 0;
            hints += expected.back()["hint"].is_null() ? 0 : 1;
        }
        moves += count;

        const SimRun run = Sim(scenario);
        const std::string where = "seed " + std::to_string(caseSeed) + ": " + scenario.dump();
        ASSERT_EQ(run.code, 0) << where << "\n" << run.err;
        ASSERT_EQ(run.lines.size(), expected.size()) << where;
        for (size_t i = 0; i < expected.size(); ++i) {
            json line = run.lines[i];
            EXPECT_EQ(line["move"], int(i)) << where;
            line.erase("move");
            line.erase("events");
            // The hint's ties go to the brick first in the store's order, which the model's own
            // order need not follow: a hint agrees when it fills as many rows as the model's best.
            if (!line["hint"].is_null() && !expected[i]["hint"].is_null()) {
                const json& hint = line["hint"];
                EXPECT_EQ(hint["rows"], expected[i]["hint"]["rows"]) << where << "\nline " << i;
                EXPECT_EQ(HintRows(models[i], hint), hint["rows"].get<int>()) << where << "\nline " << i;
                line["hint"] = expected[i]["hint"];
            }
            std::string differs;
            for (const auto& [key, value] : expected[i].items()) {
                if (line[key] != value) {
                    differs += "\n" + key + ": sim " + line[key].dump() + "\n" + key + ": model " + value.dump();
                }
            }
            ASSERT_EQ(line, expected[i]) << where << "\nline " << i << differs;
        }
    }
    // The random scenarios reached what the test is about.
    std::printf("%d moves, %d legal, %d rows cleared, %d combos, %d game overs, %d hints\n", moves, legal, cleared,
                combos, gameOvers, hints);
    EXPECT_GT(legal, moves / 2);
    EXPECT_LT(legal, moves);
    EXPECT_GT(cleared, 20);
    EXPECT_GT(combos, 2);
    EXPECT_GT(gameOvers, 0);
    EXPECT_GT(hints, 20);
}

TEST(SimRunner, TheSameScenarioPrintsTheSameLines) {
    const json scenario = {{"seed", 11}, {"moves", {Move(0, 0, 1), Move(0, 2, 3), Move(1, 0, 2)}}};
    const SimRun first = Sim(scenario);
    const SimRun second = Sim(scenario);
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.lines, second.lines);
    // The opening board is the seed's: another seed opens on another board.
    EXPECT_NE(Sim({{"seed", 12}}).lines[0]["bricks"], first.lines[0]["bricks"]);
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream all;
    all << file.rdbuf();
    return all.str();
}

TEST(SimRunner, FixedScenariosPrintExactlyTheLinesTheyAlwaysPrinted) {
    // Each scenarios/NAME.json with the output the runner gave for it, NAME.jsonl: however the
    // runner gets faster, what it prints stays the same, byte for byte.
    const std::filesystem::path folder = TILEWISE_SIM_SCENARIOS;
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        std::filesystem::path expectedFile = entry.path();
        expectedFile.replace_extension(".jsonl");
        const std::string expected = ReadAll(expectedFile);
        ASSERT_FALSE(expected.empty()) << expectedFile;
        std::ostringstream out, err;
        ASSERT_EQ(RunScenario(Shipped(), ParseScenario(ReadAll(entry.path()), Width(), Height()), out, err), 0)
            << err.str();
        const std::string got = out.str();
        if (got != expected) {
            // The first line that differs says more than two long texts.
            std::istringstream a(got), b(expected);
            std::string la, lb;
            int line = 0;
            while (std::getline(a, la) && std::getline(b, lb) && la == lb) {
                ++line;
            }
            ADD_FAILURE() << "line " << line << " differs:\n got  " << la << "\n want " << lb;
        }
        ++checked;
    }
    EXPECT_GE(checked, 5);
}

TEST(SimRunner, ARunDrawsNoTextAndSoLooksNoFontUp) {
    // Asking fontconfig costs a 0-move run most of its time; nothing of a run is drawn.
    engine::Fonts::SetRasterizer(nullptr);
    const SimRun run = Sim({{"seed", 3}, {"moves", {Move(0, 0, 1)}}});
    ASSERT_EQ(run.code, 0) << run.err;
    auto* fonts = dynamic_cast<engine::SdlFontRasterizer*>(engine::Fonts::Rasterizer());
    ASSERT_NE(fonts, nullptr);
    EXPECT_FALSE(fonts->LookedUp());
    engine::Fonts::SetRasterizer(nullptr);
}

/// The runner's output and the frame and clock each line came to rest at, with every frame run
/// (TILEWISE_STEP_FRAMES=1) or with the quiet ones passed.
std::string RunText(const std::string& scenario, bool stepEveryFrame) {
    if (stepEveryFrame) {
        ::setenv("TILEWISE_STEP_FRAMES", "1", 1);
    }
    std::ostringstream out, err, rests;
    const int code = RunScenario(Shipped(), ParseScenario(scenario, Width(), Height()), out, err, &rests);
    ::unsetenv("TILEWISE_STEP_FRAMES");
    return std::to_string(code) + "\n" + out.str() + err.str() + rests.str();
}

TEST(SimRunner, PassingTheQuietFramesPrintsWhatSteppingEveryFramePrints) {
    // The fixed scenarios, and random boards (electro chains, combos, game overs) played with
    // random moves, legal or not.
    std::vector<std::string> scenarios;
    for (const auto& entry : std::filesystem::directory_iterator(TILEWISE_SIM_SCENARIOS)) {
        if (entry.path().extension() == ".json") {
            scenarios.push_back(ReadAll(entry.path()));
        }
    }
    const Rules::Config config = ShippedRules();
    std::mt19937 rng(20261226);
    for (int i = 0; i < 8; ++i) {
        const json board = RandomBoard(rng, Width(), Height());
        json scenario = {{"seed", rng()}, {"board", board}, {"level", int(rng() % 3)}};
        Rules::BoardModel model = ModelOf(config, board);
        for (int m = 0; m < 6; ++m) {
            const Rules::Move move = RandomMove(model, rng);
            scenario["moves"].push_back(Move(move.row, move.colStart, move.to));
            Rules::Outcome ignored;
            model.Apply(move, ignored);
        }
        scenarios.push_back(scenario.dump());
    }
    for (const std::string& scenario : scenarios) {
        SCOPED_TRACE(scenario.substr(0, 200));
        const std::string stepped = RunText(scenario, true);
        ASSERT_EQ(RunText(scenario, false), stepped);
    }
}

} // namespace
} // namespace KeloPuzzle
