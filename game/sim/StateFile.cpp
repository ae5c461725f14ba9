// The state file: rests found from the play stages, drops counted, rectangles mapped from the
// board's cells through the camera and the output, and the atomic rewrite.
#include "game/sim/StateFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "game/board/BoardController.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;
using nlohmann::ordered_json;

void StateFile::Open(std::filesystem::path path) {
    m_Path = std::move(path);
}

namespace {

const engine::RenderBackend* Output() {
    engine::Engine* engine = engine::Engine::TryGet();
    const engine::RenderSystem* render = engine != nullptr ? engine->FindSystem<engine::RenderSystem>() : nullptr;
    return render != nullptr ? render->Backend() : nullptr;
}

} // namespace

std::array<engine::Vec2, 2> StateFile::OutputPlace() {
    const engine::RenderBackend* output = Output();
    if (output == nullptr) {
        return {};
    }
    return {output->ScreenToWindow({0.0f, 0.0f}),
            output->ScreenToWindow({float(output->LogicalWidth()), float(output->LogicalHeight())})};
}

ordered_json StateFile::BrickRects() {
    ordered_json rects = ordered_json::array();
    const BoardController* board = Controllers::Get<BoardController>();
    const engine::Camera* camera = engine::Camera::Main();
    const engine::RenderBackend* output = Output();
    if (board == nullptr || !board->IsSetUp() || camera == nullptr) {
        return rects;
    }
    const Rec::Board& grid = Components::Board();
    // Without a back end the output is the logical picture, as the headless back end has it.
    auto toWindow = [&](engine::Vec2 world) {
        const engine::Vec2 screen = camera->WorldToScreenPoint(engine::Vec3(world)).XY();
        return output != nullptr ? output->ScreenToWindow(screen)
                                 : engine::Vec2{screen.x, float(engine::Screen::Height()) - screen.y};
    };
    std::vector<const Rec::Brick*> bricks;
    ComponentMap<Rec::Brick>& map = Components::MapBrick();
    for (int id : *map.GetArrayObjID()) {
        const Rec::Brick& b = map.Get(id);
        if (b.row >= 0 && b.row < grid.boardHeight && b.colStart >= 0 && b.colStart + b.size < grid.boardWidth) {
            bricks.push_back(&b);
        }
    }
    std::sort(bricks.begin(), bricks.end(), [](const Rec::Brick* a, const Rec::Brick* b) {
        return a->row != b->row ? a->row < b->row : a->colStart < b->colStart;
    });
    for (const Rec::Brick* b : bricks) {
        // The brick's cells: from the lower-left corner of its first to the upper-right of its last.
        const engine::Vec2 first = grid.posGrid(b->row, b->colStart) - grid.halfGridSize;
        const engine::Vec2 last = grid.posGrid(b->row, b->colStart + b->size) + grid.halfGridSize;
        const engine::Vec2 topLeft = toWindow({first.x, last.y});
        const engine::Vec2 bottomRight = toWindow({last.x, first.y});
        rects.push_back(ordered_json{{"row", b->row},
                                     {"colStart", b->colStart},
                                     {"x", int(std::lround(topLeft.x))},
                                     {"y", int(std::lround(topLeft.y))},
                                     {"w", int(std::lround(bottomRight.x - topLeft.x))},
                                     {"h", int(std::lround(bottomRight.y - topLeft.y))}});
    }
    return rects;
}

void StateFile::Animate() {
    if (m_Path.empty()) {
        return;
    }
    BoardController* board = Controllers::Get<BoardController>();
    if (board == nullptr || board == m_Gone) {
        return;
    }
    if (m_Watch.Attached() != board) {
        if (!m_Watch.Attach()) {
            return;
        }
        m_Watch.onRest = [this](const Rules::Step& step) {
            if (step.isGameOver) {
                Write();
            }
        };
        m_WasIdle = false;
    }
    m_Watch.HookLog();

    const Rec::GamePlay& play = Components::GamePlay();
    // A drop the board takes goes from the drag to the board's work; a press and a release in one
    // frame go there from idle. A drop refused (the tutorial's wrong column) goes straight back to
    // idle and is no move.
    const bool dropped =
        m_LastPlayStage == Rec::GamePlayStage::DRAGING && play.gamePlayStage == Rec::GamePlayStage::CALCULATOR;
    const bool quickDrop =
        m_LastPlayStage == Rec::GamePlayStage::NONE && play.gamePlayStage == Rec::GamePlayStage::CALCULATOR &&
        m_LastGameStage == Rec::GameStage::GAME_PLAYING && play.gameStage == Rec::GameStage::GAME_PLAYING;
    if (dropped || quickDrop) {
        ++m_Moves;
    }
    // A new game (a replay from the header or a panel) counts its drops from 0.
    if (play.gameStage == Rec::GameStage::GAME_INIT && m_LastGameStage != Rec::GameStage::GAME_INIT) {
        m_Moves = 0;
    }
    m_LastPlayStage = play.gamePlayStage;
    m_LastGameStage = play.gameStage;

    const bool idle = board->IsSetUp() && play.gameStage == Rec::GameStage::GAME_PLAYING &&
                      play.gamePlayStage == Rec::GamePlayStage::NONE;
    if (idle && (!m_WasIdle || OutputPlace() != m_WrittenPlace)) {
        Write();
    }
    m_WasIdle = idle;
}

void StateFile::OnSceneUnloading(engine::Scene& scene) {
    const BoardController* board = m_Watch.Attached();
    if (board != nullptr && &board->Object().GetScene() == &scene) {
        m_Watch.Detach();
        m_Gone = board;
    }
}

void StateFile::OnEngineShutdown() {
    m_Watch.Detach();
}

void StateFile::Write() {
    // The runner's own line for the board, so the two never disagree, and the rectangles after it.
    ordered_json line = ordered_json::parse(m_Watch.TakeLine(m_Moves, true, BoardWatch::View()));
    line["rects"] = BrickRects();
    m_WrittenPlace = OutputPlace();
    std::filesystem::path temp = m_Path;
    temp += ".tmp";
    std::error_code error;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << line.dump() << '\n';
        out.close();
        if (!out) {
            error = std::make_error_code(std::errc::io_error);
        }
    }
    if (!error) {
        std::filesystem::rename(temp, m_Path, error);
    }
    if (error) {
        // Said once until a write works again: a full disk must not fill the log as well.
        if (!m_Failing) {
            engine::Log::Error("state file: cannot write " + m_Path.string() + ": " + error.message());
        }
        m_Failing = true;
        std::filesystem::remove(temp, error);
        return;
    }
    m_Failing = false;
    ++m_Writes;
}

} // namespace KeloPuzzle
