// The board watch: hooks on the board controller, a recording analytics log, and the board as JSON.
#include "game/sim/BoardWatch.h"

#include <algorithm>
#include <utility>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/board/BoardController.h"
#include "game/board/BoardRules.h"
#include "game/board/BoardState.h"
#include "game/board/GridSystem.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/GameHooks.h"
#include "game/rules/HintSolver.h"
#include "game/spawn/SpawnController.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;
using nlohmann::ordered_json;

/// Records every event with its parameter into the attached watch's list, then hands it on to the
/// log that was registered before. One for the process: the registry keeps no removal, so a log
/// once registered must outlive every watch.
class BoardWatch::RecordingLog final : public IAnalyticsLog {
public:
    // The log each event is passed on to, null when there is none. It must not be this log itself,
    // or LogEvent would call itself without end.
    IAnalyticsLog* next = nullptr;
    // Points at the attached watch's m_Events, not owned; null while no watch records.
    ordered_json* sink = nullptr;

    static RecordingLog& Get() {
        static RecordingLog log;
        return log;
    }

    void LogEvent(const std::string& eventName) override {
        Record(eventName, ordered_json::object());
        if (next != nullptr) {
            next->LogEvent(eventName);
        }
    }
    // The three overloads with a parameter keep the value's type in the record: a string 3 is
    // written as "3", an int 3 as 3.
    void LogEvent(const std::string& eventName, const std::string& paramName, const std::string& value) override {
        Record(eventName, ordered_json{{paramName, value}});
        if (next != nullptr) {
            next->LogEvent(eventName, paramName, value);
        }
    }
    void LogEvent(const std::string& eventName, const std::string& paramName, int value) override {
        Record(eventName, ordered_json{{paramName, value}});
        if (next != nullptr) {
            next->LogEvent(eventName, paramName, value);
        }
    }
    void LogEvent(const std::string& eventName, const std::string& paramName, float value) override {
        Record(eventName, ordered_json{{paramName, value}});
        if (next != nullptr) {
            next->LogEvent(eventName, paramName, value);
        }
    }

private:
    // Without a sink the event is left out of the record, but the callers above still forward it.
    void Record(const std::string& name, ordered_json params) {
        if (sink != nullptr) {
            sink->push_back(ordered_json{{"name", name}, {"params", std::move(params)}});
        }
    }
};

namespace {

// The last return covers a value outside the enum, so the result is never null.
const char* StageName(Rec::GameStage stage) {
    switch (stage) {
    case Rec::GameStage::GAME_INIT:
        return "GAME_INIT";
    case Rec::GameStage::GAME_PLAYING:
        return "GAME_PLAYING";
    case Rec::GameStage::GAME_OVER:
        return "GAME_OVER";
    }
    return "GAME_INIT";
}

/// The store's bricks of the board (preview false) or of the preview row, sorted by row then column.
std::vector<const Rec::Brick*> SortedBricks(bool preview) {
    std::vector<const Rec::Brick*> out;
    ComponentMap<Rec::Brick>& map = Components::MapBrick();
    for (int id : *map.GetArrayObjID()) {
        // The list points at the store's own records, so it is for use at once, before bricks are
        // added or removed.
        const Rec::Brick& b = map.Get(id);
        // Preview bricks are those with a negative row; the comparison keeps one half or the
        // other.
        if ((b.row < 0) == preview) {
            out.push_back(&b);
        }
    }
    // A fixed order makes equal boards give equal lists, whatever order the store holds its ids
    // in; TakeLine relies on this to reuse its text.
    std::sort(out.begin(), out.end(), [](const Rec::Brick* a, const Rec::Brick* b) {
        return a->row != b->row ? a->row < b->row : a->colStart < b->colStart;
    });
    return out;
}

// Copies the fields out, so a BoardView stays valid when the bricks in the store change or go.
std::vector<BoardWatch::BoardView::Piece> Pieces(bool preview) {
    std::vector<BoardWatch::BoardView::Piece> out;
    for (const Rec::Brick* b : SortedBricks(preview)) {
        out.push_back({b->size, b->row, b->colStart, b->color});
    }
    return out;
}

ordered_json PiecesJson(const std::vector<BoardWatch::BoardView::Piece>& pieces) {
    ordered_json list = ordered_json::array();
    for (const BoardWatch::BoardView::Piece& p : pieces) {
        list.push_back(ordered_json{{"size", p.size}, {"row", p.row}, {"colStart", p.colStart}, {"color", p.color}});
    }
    return list;
}

/// The pieces as PiecesJson(pieces).dump() prints them.
void AppendPieces(std::string& out, const std::vector<BoardWatch::BoardView::Piece>& pieces) {
    // Written by hand to spare building a JSON tree for each line. The keys and their order must
    // stay those of PiecesJson; one piece gives [{"size":2,"row":0,"colStart":3,"color":1}].
    out += '[';
    for (size_t i = 0; i < pieces.size(); ++i) {
        const BoardWatch::BoardView::Piece& p = pieces[i];
        out += i == 0 ? "{\"size\":" : ",{\"size\":";
        out += std::to_string(p.size);
        out += ",\"row\":";
        out += std::to_string(p.row);
        out += ",\"colStart\":";
        out += std::to_string(p.colStart);
        out += ",\"color\":";
        out += std::to_string(p.color);
        out += '}';
    }
    out += ']';
}

} // namespace

BoardWatch::BoardWatch() = default;

// The hooks capture this object and the process-wide log points at its event list, so both must be
// undone before it goes.
BoardWatch::~BoardWatch() {
    Detach();
}

// Hooks the controllers registered now, letting go of earlier ones first, so it can be called
// again for a new scene. Without a board controller it returns false and leaves nothing hooked.
bool BoardWatch::Attach() {
    Detach();
    BoardController* board = Controllers::Get<BoardController>();
    if (board == nullptr) {
        return false;
    }
    m_Board = board;
    board->onRowsCleared = [this](const Rules::Step& step) { m_RowsCleared += step.fullRows.Count(); };
    board->onBoardAtRest = [this](const Rules::Step& step) { OnRest(step); };
    // The spawner is optional: without it the watch works but records no popups.
    m_Spawner = Controllers::Get<SpawnController>();
    if (m_Spawner != nullptr) {
        m_Spawner->onPopup = [this](SpawnController::PopupKind kind, int value) {
            m_Popups.push_back(ordered_json{{"kind", kind == SpawnController::PopupKind::Combo ? "combo" : "points"},
                                            {"value", value}});
        };
    }
    RecordingLog& log = RecordingLog::Get();
    IAnalyticsLog* registered = Controllers::Get<IAnalyticsLog>();
    // Registered again by an earlier watch: what it forwarded to still comes next.
    m_PreviousLog = registered == &log ? log.next : registered;
    log.next = m_PreviousLog;
    log.sink = &m_Events;
    Controllers::Add<IAnalyticsLog>(&log);
    // Comes last so that the record starts empty and the preview row already on the board counts
    // as seen.
    ResetRecord();
    return true;
}

// Puts the recorder back in front when another log has been registered since Attach: that log
// becomes the one forwarded to. Does nothing when the watch is not attached or the recorder is
// still registered, and keeps what has been recorded so far.
void BoardWatch::HookLog() {
    RecordingLog& log = RecordingLog::Get();
    IAnalyticsLog* registered = Controllers::Get<IAnalyticsLog>();
    if (m_Board == nullptr || registered == &log) {
        return;
    }
    m_PreviousLog = registered;
    log.next = registered;
    log.sink = &m_Events;
    Controllers::Add<IAnalyticsLog>(&log);
}

// A null m_Board marks a watch that is not attached, so a second call does nothing.
void BoardWatch::Detach() {
    if (m_Board == nullptr) {
        return;
    }
    // The hooked controller is the registered one unless its scene went; only then is it left be.
    if (Controllers::Get<BoardController>() == m_Board) {
        m_Board->onRowsCleared = nullptr;
        m_Board->onBoardAtRest = nullptr;
    }
    // Only the pointers are compared, so a spawner that went with its scene is not touched.
    if (m_Spawner != nullptr && Controllers::Get<SpawnController>() == m_Spawner) {
        m_Spawner->onPopup = nullptr;
    }
    m_Spawner = nullptr;
    RecordingLog& log = RecordingLog::Get();
    // The recorder may stay registered after this, when there was no log before it; with both
    // pointers null it then takes events and drops them.
    log.sink = nullptr;
    log.next = nullptr;
    // The earlier log is put back only while the recorder is still the registered one, so a log
    // registered in the meantime keeps its place.
    if (Controllers::Get<IAnalyticsLog>() == &log && m_PreviousLog != nullptr) {
        Controllers::Add<IAnalyticsLog>(m_PreviousLog);
    }
    m_Board = nullptr;
    m_PreviousLog = nullptr;
}

// The preview is noted before the callback runs, so a line taken inside onRest already includes
// the new row.
void BoardWatch::OnRest(const Rules::Step& step) {
    NotePreview();
    if (onRest) {
        onRest(step);
    }
}

// Tells a new preview row by its object ids: sorted, they are compared with those of the last row
// noted. Ids 12, 9, 15 become 9, 12, 15, and the same set again adds nothing. An empty preview is
// passed over and the last ids are kept.
void BoardWatch::NotePreview() {
    std::vector<int> ids;
    const std::vector<const Rec::Brick*> preview = SortedBricks(true);
    for (const Rec::Brick* b : preview) {
        ids.push_back(b->id);
    }
    std::sort(ids.begin(), ids.end());
    if (ids.empty() || ids == m_PreviewIds) {
        return;
    }
    // A push brings a whole new row: none of its objects is one of the row it replaced.
    m_PreviewIds = std::move(ids);
    // Built from the brick list, not from the sorted ids, so the pieces come out in column order.
    ordered_json row = ordered_json::array();
    for (const Rec::Brick* b : preview) {
        row.push_back(ordered_json{{"size", b->size}, {"colStart", b->colStart}, {"color", b->color}});
    }
    m_Generated.push_back(std::move(row));
}

// Takes a copy of the board as the scene's records hold it now. After the game over and during the
// tutorial no hint is searched, and view.hint keeps its initial value.
BoardWatch::BoardView BoardWatch::View() {
    const Rec::Player& player = Components::Player();
    const Rec::GameStage stage = Components::GamePlay().gameStage;
    BoardView view;
    view.bricks = Pieces(false);
    view.preview = Pieces(true);
    view.score = player.score;
    view.combo = player.combo;
    view.stage = StageName(stage);
    view.gameOver = stage == Rec::GameStage::GAME_OVER;
    const auto* tutorial = Controllers::Get<ITutorialScript>();
    if (stage != Rec::GameStage::GAME_OVER && (tutorial == nullptr || !tutorial->IsTutorial())) {
        // A refused move or a game at rest looks at the same board again: no new search for it.
        thread_local Rules::HintMemo memo;
        view.hint = memo.JsonFor(BoardState::Of().Model());
    }
    return view;
}

// The hint is already JSON text; parsing it nests it as a value instead of a quoted string. Text
// that is not valid JSON makes parse throw.
ordered_json BoardWatch::ToJson(const BoardView& board) {
    return ordered_json{{"bricks", PiecesJson(board.bricks)},
                        {"preview", PiecesJson(board.preview)},
                        {"score", board.score},
                        {"combo", board.combo},
                        {"stage", board.stage},
                        {"gameOver", board.gameOver},
                        {"hint", ordered_json::parse(board.hint)}};
}

// Builds one JSON object as text, without a line break, and empties the record as it goes: a
// second call for the same board prints 0 rows cleared and empty lists. The board itself comes
// from the caller, so the view should be taken at the same moment as the line.
std::string BoardWatch::TakeLine(int move, bool legal, const BoardView& board) {
    std::string out = "{\"move\":" + std::to_string(move) + (legal ? ",\"legal\":true" : ",\"legal\":false");
    // The text of the pieces is kept from the last line and built again only when bricks or
    // preview differ. Empty text means no line was built yet, since even a bare board writes its
    // two keys.
    if (m_LinePieces.empty() || board.bricks != m_LineBricks || board.preview != m_LinePreview) {
        m_LineBricks = board.bricks;
        m_LinePreview = board.preview;
        m_LinePieces = ",\"bricks\":";
        AppendPieces(m_LinePieces, board.bricks);
        m_LinePieces += ",\"preview\":";
        AppendPieces(m_LinePieces, board.preview);
    }
    out += m_LinePieces;
    out += ",\"score\":" + std::to_string(board.score) + ",\"combo\":" + std::to_string(board.combo);
    // Reads the count and sets it to 0 in one step, so the next line counts only later clears.
    out += ",\"rowsCleared\":" + std::to_string(std::exchange(m_RowsCleared, 0));
    // The stage names are plain capitals: nothing to escape.
    out += ",\"stage\":\"" + std::string(board.stage) +
           (board.gameOver ? "\",\"gameOver\":true" : "\",\"gameOver\":false");
    // Most lines have none of these: their "[]" needs no new array.
    auto take = [&out](const char* key, ordered_json& records) {
        out += key;
        out += records.empty() ? std::string("[]") : std::exchange(records, ordered_json::array()).dump();
    };
    take(",\"generated\":", m_Generated);
    take(",\"events\":", m_Events);
    take(",\"popups\":", m_Popups);
    // Goes in unquoted, because it is JSON text already.
    out += ",\"hint\":" + board.hint + "}";
    return out;
}

// Starts the record afresh. The present preview row is stored as seen but not added to
// m_Generated, so only the row after it is reported as generated.
void BoardWatch::ResetRecord() {
    m_RowsCleared = 0;
    m_Generated = ordered_json::array();
    m_Events = ordered_json::array();
    m_Popups = ordered_json::array();
    m_PreviewIds.clear();
    for (const Rec::Brick* b : SortedBricks(true)) {
        m_PreviewIds.push_back(b->id);
    }
    // NotePreview compares against sorted ids; unsorted ones here would make the standing row look
    // new.
    std::sort(m_PreviewIds.begin(), m_PreviewIds.end());
}

// [SECTION] Reads of the board

bool BoardWatch::IsIdle() {
    // True only when a set-up board is in play and no stage of a move is running, so a caller may
    // poll it before making the next move.
    const BoardController* board = Controllers::Get<BoardController>();
    const Rec::GamePlay& play = Components::GamePlay();
    return board != nullptr && board->IsSetUp() && play.gameStage == Rec::GameStage::GAME_PLAYING &&
           play.gamePlayStage == Rec::GamePlayStage::NONE;
}

bool BoardWatch::IsGameOver() {
    return Components::GamePlay().gameStage == Rec::GameStage::GAME_OVER;
}

// With no tutorial script registered the answer is false.
bool BoardWatch::IsTutorial() {
    const auto* tutorial = Controllers::Get<ITutorialScript>();
    return tutorial != nullptr && tutorial->IsTutorial();
}

// One mask per row with bit c set for a filled cell in column c: columns 0, 1 and 4 filled give 1
// + 2 + 16 = 19. It reads the scene's grid cells, not the rules model, so the two can be compared.
// Empty while there is no set-up board.
std::vector<uint32_t> BoardWatch::SceneCells() {
    std::vector<uint32_t> rows;
    const BoardController* board = Controllers::Get<BoardController>();
    if (board == nullptr || !board->IsSetUp()) {
        return rows;
    }
    const Rec::Board& grid = Components::Board();
    rows.assign(size_t(std::max(grid.boardHeight, 0)), 0u);
    for (int r = 0; r < grid.boardHeight; ++r) {
        // The second bound stops at the rules' widest board, so columns beyond it are left out of
        // the mask.
        for (int c = 0; c < grid.boardWidth && c < Rules::kMaxWidth; ++c) {
            if (!GridSystem::Cell(r, c).isEmpty) {
                rows[size_t(r)] |= 1u << uint32_t(c);
            }
        }
    }
    return rows;
}

std::optional<engine::Vec2> BoardWatch::CellOnScreen(int row, int col) {
    const BoardController* board = Controllers::Get<BoardController>();
    const engine::Camera* camera = engine::Camera::Main();
    const Rec::Board& grid = Components::Board();
    // Everything is checked before the grid is asked for a position, so a cell off the board or a
    // missing camera gives no point.
    if (board == nullptr || !board->IsSetUp() || camera == nullptr || row < 0 || row >= grid.boardHeight || col < 0 ||
        col >= grid.boardWidth) {
        return std::nullopt;
    }
    return camera->WorldToScreenPoint(engine::Vec3(grid.posGrid(row, col))).XY();
}

namespace {

/// Empty when every id of the map names a live object.
template <class T> std::string DeadIds(ComponentMap<T>& map, const char* name) {
    for (int id : *map.GetArrayObjID()) {
        const engine::GameObject* obj = engine::GameObject::FindById(id);
        // An object can still be found by id after it was marked destroyed, so both cases count as
        // gone.
        if (obj == nullptr || obj->IsDestroyed()) {
            return std::string(name) + " keeps a record for object " + std::to_string(id) + ", which is gone";
        }
    }
    return {};
}

} // namespace

// Returns the first fault found as a sentence, or empty text. Ask only with the board at rest,
// because a brick still in the clearing map is itself reported. Brick records are checked more
// strictly than the others: the object must also be the one the record points to, and be active
// when the brick is on the board.
std::string BoardWatch::RecordsFault() {
    ComponentMap<Rec::Brick>& bricks = Components::MapBrick();
    for (int id : *bricks.GetArrayObjID()) {
        const Rec::Brick& b = bricks.Get(id);
        const engine::GameObject* obj = engine::GameObject::FindById(id);
        // A preview-row brick's own object stays hidden while its piece below the board shows.
        if (obj == nullptr || obj->IsDestroyed() || b.obj != obj || (b.row >= 0 && !obj->ActiveInHierarchy())) {
            return "the brick record " + std::to_string(id) + " (row " + std::to_string(b.row) + ", column " +
                   std::to_string(b.colStart) + ") has no live object of its own";
        }
    }
    // All three maps are searched before the loop starts; the order here only decides which fault
    // is reported first.
    for (const std::string& fault :
         {DeadIds(Components::MapGrid(), "the cell map"), DeadIds(Components::MapEffect(), "the effect map"),
          DeadIds(Components::MapDestroy3D(), "the debris map")}) {
        if (!fault.empty()) {
            return fault;
        }
    }
    if (const size_t n = Components::MapDestroy().Count(); n != 0) {
        return std::to_string(n) + " bricks are still being cleared";
    }
    return {};
}

// Collects the objects that the brick records, their effects, the grid cells and the spawner's
// sub-brick list point to. Duplicates are not removed, and the pointers are passed on as kept,
// with no check that the objects still live.
std::vector<const engine::GameObject*> BoardWatch::HeldObjects() {
    std::vector<const engine::GameObject*> held;
    ComponentMap<Rec::Brick>& bricks = Components::MapBrick();
    for (int id : *bricks.GetArrayObjID()) {
        const Rec::Brick& b = bricks.Get(id);
        held.push_back(b.obj);
        held.insert(held.end(), b.effects.begin(), b.effects.end());
    }
    ComponentMap<Rec::Grid>& cells = Components::MapGrid();
    for (int id : *cells.GetArrayObjID()) {
        held.push_back(cells.Get(id).objGrid);
    }
    if (const SpawnController* spawner = Controllers::Get<SpawnController>()) {
        held.insert(held.end(), spawner->ListSubBrick().begin(), spawner->ListSubBrick().end());
    }
    // Records may hold null pointers; dropping them once here spares a test at each insert above.
    std::erase(held, nullptr);
    return held;
}

} // namespace KeloPuzzle
