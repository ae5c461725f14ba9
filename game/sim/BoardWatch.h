// Watches the board of the running game scene for the scenario runner and the state file: what
// happened since the last look (full rows cleared, preview rows generated, analytics events) and
// the board as it stands, as the JSON object both print.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "game/rules/BoardModel.h"
#include "game/rules/Outcome.h"

namespace engine {
class GameObject;
}

namespace KeloPuzzle {

class BoardController;
class IAnalyticsLog;
class SpawnController;

class BoardWatch {
public:
    BoardWatch();
    ~BoardWatch();
    BoardWatch(const BoardWatch&) = delete;
    BoardWatch& operator=(const BoardWatch&) = delete;

    /// Hooks the registered board controller and spawner (for the pop-ups), and puts a recording
    /// analytics log in front of the registered one (events still reach it). False when no board
    /// controller is registered.
    bool Attach();
    /// Unhooks and gives the registry its analytics log back.
    void Detach();
    /// Puts the recording log back in front when a log registered since has taken its place (the
    /// services register theirs when they start). A lookup when nothing changed; call it often.
    void HookLog();
    /// The board controller hooked, or null.
    const BoardController* Attached() const { return m_Board; }

    /// Called at every rest point the board reports, after the watch has taken note of it.
    std::function<void(const Rules::Step&)> onRest;

    /// The board as it stands, in plain values: what BoardState() gives as JSON.
    struct BoardView {
        struct Piece {
            int size = 0, row = 0, colStart = 0, color = 0;
            bool operator==(const Piece&) const = default;
        };
        std::vector<Piece> bricks;
        std::vector<Piece> preview;
        int score = 0;
        int combo = 0;
        const char* stage = "GAME_INIT";
        bool gameOver = false;
        /// The hint as compact JSON text ("null" for none).
        std::string hint = "null";
    };
    static BoardView View();

    /// The board as it stands: "bricks" (rows 0 and up) and "preview" (row -1), each sorted by row
    /// then column as {size,row,colStart,color}; "score", "combo", "stage", "gameOver"; "hint", the
    /// move the hint solver finds on this board ({row,colStart,to,rows}), null when no single move
    /// fills a row, the game is over or the tutorial runs.
    static nlohmann::ordered_json BoardState() { return ToJson(View()); }
    static nlohmann::ordered_json ToJson(const BoardView& board);
    /// One line of the runner, as compact JSON: `move`, `legal`, the parts of `board` as ToJson
    /// gives them ("bricks", "preview", "score", "combo"), then what happened since the last call:
    /// "rowsCleared", the board's "stage" and "gameOver", "generated" (each new preview row, in
    /// order, as {size,colStart,color}), "events" ({name,params}), "popups" (each pop-up as it went
    /// up, as {kind: "combo" or "points", value}); last the board's "hint". Written straight out
    /// (the runner prints one a move). Starts the next record.
    std::string TakeLine(int move, bool legal, const BoardView& board);
    /// Forgets what happened so far and takes the preview row on the board as known.
    void ResetRecord();

    // [SECTION] Reads of the board for the bot and the invariant check
    /// The board is set up, a game is playing and nothing moves on it (no drag, fall, clear or push).
    static bool IsIdle();
    static bool IsGameOver();
    /// The tutorial's script runs.
    static bool IsTutorial();
    /// The scene's own occupancy of the board, one bit row per board row (bit c: column c); empty
    /// before the board is set up.
    static std::vector<uint32_t> SceneCells();
    /// The centre of a board cell on the logical screen (origin lower left, y up), through the main
    /// camera; none before the board is set up or outside it.
    static std::optional<engine::Vec2> CellOnScreen(int row, int col);
    /// Empty when every record of the per-object maps names a live object (a brick's record its own
    /// active object) and no brick is being cleared; else the first record that does not.
    static std::string RecordsFault();
    /// The objects the board holds at rest: every brick's object and effects, the cells, and the
    /// pieces that preview the next row.
    static std::vector<const engine::GameObject*> HeldObjects();

private:
    class RecordingLog;
    void OnRest(const Rules::Step& step);
    void NotePreview();

    BoardController* m_Board = nullptr;
    SpawnController* m_Spawner = nullptr;
    nlohmann::ordered_json m_Events = nlohmann::ordered_json::array();
    IAnalyticsLog* m_PreviousLog = nullptr;
    int m_RowsCleared = 0;
    nlohmann::ordered_json m_Generated = nlohmann::ordered_json::array();
    nlohmann::ordered_json m_Popups = nlohmann::ordered_json::array();
    /// Store ids of the preview row's bricks last seen, sorted.
    std::vector<int> m_PreviewIds;
    /// The pieces of the last line and their text: a board that did not change since (a refused
    /// move, a game over) prints them again without writing them out anew.
    std::vector<BoardView::Piece> m_LineBricks, m_LinePreview;
    std::string m_LinePieces;
};

} // namespace KeloPuzzle
