// The scenario runner: a headless engine with an in-memory store, the game scene with the
// scenario's board resumed as a saved game, and each move played through the pointer.
#include "game/sim/SimRunner.h"

#include <cmath>
#include <optional>
#include <ostream>

#include "engine/backends/sdl/SdlFont.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/loop/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/Random.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "engine/store/KeyValueStore.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardState.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/RandomHelper.h"
#include "game/core/Singleton.h"
#include "game/persistence/SaveGameData.h"
#include "game/rules/BoardModel.h"
#include "game/services/ServicesManager.h"
#include "game/sim/BoardWatch.h"

namespace KeloPuzzle {

namespace Rec = KeloPuzzle::Component;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
/// Simulated seconds a start or a move may take to come to rest before the run gives up.
constexpr double kRestLimit = 600.0;
/// Simulated seconds the game-over sequence is given to play out after a game over.
constexpr float kGameOverSeconds = 8.0f;
/// Frames of the drag: the pointer slides to the target, then is held while the brick catches up.
constexpr int kDragFrames = 6;
constexpr int kHoldFrames = 30;
/// UTC clock of the run: a fixed day, then the simulated time, so durations are the same every run.
constexpr int64_t kRunEpochTicks = 639'000'000'000'000'000LL;

/// Resets the process-wide game state, so a run starts as a fresh process does.
void FreshGameState() {
    Controllers::Reset();
    Components::Reset();
    ResetAllSingletons();
}

/// Undoes what a run installed in process-wide places, whatever way it ends.
struct RunGuard {
    ~RunGuard() {
        RandomHelper::SetSource(nullptr);
        engine::Application::SetUtcClock(nullptr);
    }
};

class Runner {
public:
    Runner(engine::Engine& engine, std::ostream& out, std::ostream& err, std::ostream* rests)
        : m_Engine(engine), m_Out(out), m_Err(err), m_Rests(rests) {}

    int Run(const Scenario& scenario) {
        if (!m_Watch.Attach()) {
            m_Err << "sim: the game scene has no board\n";
            return 1;
        }
        m_Watch.onRest = [this](const Rules::Step& step) {
            if (step.isGameOver) {
                m_GameOverBoard = BoardWatch::View();
            }
        };
        if (!RunToRest()) {
            m_Err << "sim: the game did not start within " << kRestLimit << " simulated seconds\n";
            return 1;
        }
        if (!scenario.board) {
            // The new game has set them to 0 as it began.
            BoardState::Of().SetScore(scenario.score, scenario.combo);
        }
        // The opening board's rows are the start, not something a move did.
        m_Watch.ResetRecord();
        Print(0, true);
        for (size_t i = 0; i < scenario.moves.size(); ++i) {
            const int number = int(i) + 1;
            const Rules::Move& move = scenario.moves[i];
            if (!IsLegal(move)) {
                Print(number, false);
                continue;
            }
            if (!PlayMove(move, number)) {
                return 1;
            }
            Print(number, true);
        }
        m_Watch.Detach();
        return 0;
    }

private:
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            m_Engine.Step(kFrame);
            m_Watch.HookLog();
        }
    }

    /// `frames` frames as Step(frames) would run them, the quiet ones passed without running.
    void Play(int64_t frames) {
        while (frames > 0) {
            frames -= m_Engine.PassQuietFrames(kFrame, frames - 1);
            Step();
            --frames;
        }
    }

    /// Passes the quiet frames before the next one in which anything happens, at most `limit`.
    void PassQuiet(int64_t limit) { m_Engine.PassQuietFrames(kFrame, limit); }

    static bool IsOver() { return Components::GamePlay().gameStage == Rec::GameStage::GAME_OVER; }

    /// Steps until the board is idle in play or the game is over; then lets a game-over sequence
    /// play out. False when that takes longer than the limit.
    bool RunToRest() {
        const double end = m_Engine.Time().Time + kRestLimit;
        const Rec::GamePlay& play = Components::GamePlay();
        do {
            // Nothing changes in a quiet frame, so the checks below need only the frames that run.
            PassQuiet(int64_t((end - m_Engine.Time().Time) / double(kFrame)) - 1);
            Step();
        } while (!IsOver() &&
                 !(play.gameStage == Rec::GameStage::GAME_PLAYING && play.gamePlayStage == Rec::GamePlayStage::NONE) &&
                 m_Engine.Time().Time < end);
        if (IsOver()) {
            Play(std::lround(kGameOverSeconds / kFrame));
            return true;
        }
        return play.gamePlayStage == Rec::GamePlayStage::NONE;
    }

    /// The rules' own answer: a board brick starts there and `to` lies within its drag limits.
    bool IsLegal(const Rules::Move& move) {
        const Rec::GamePlay& play = Components::GamePlay();
        if (play.gameStage != Rec::GameStage::GAME_PLAYING || play.gamePlayStage != Rec::GamePlayStage::NONE) {
            return false;
        }
        return BoardState::Of().Model().IsLegal(move);
    }

    static Rec::Brick* FindBrick(int row, int colStart) {
        ComponentMap<Rec::Brick>& map = Components::MapBrick();
        for (int id : *map.GetArrayObjID()) {
            Rec::Brick& b = map.Get(id);
            if (b.row == row && b.colStart == colStart) {
                return &b;
            }
        }
        return nullptr;
    }

    static engine::Vec2 ToScreen(engine::Vec2 world) {
        const engine::Camera* cam = engine::Camera::Main();
        return cam != nullptr ? cam->WorldToScreenPoint(engine::Vec3(world)).XY() : world;
    }

    /// Press on the brick, slide the pointer so the brick's first cell comes over column `to`,
    /// hold until it is there, release; then run to rest.
    bool PlayMove(const Rules::Move& move, int number) {
        Rec::Brick* brick = FindBrick(move.row, move.colStart);
        if (brick == nullptr || brick->transform == nullptr || brick->posColStart == nullptr) {
            m_Err << "sim: move " << number << ": the brick at row " << move.row << ", column " << move.colStart
                  << " has no object to press on\n";
            return false;
        }
        const Rec::GamePlay& play = Components::GamePlay();
        const engine::Vec2 from = brick->transform->Position().XY();
        engine::Input::FeedPointerDown(0, ToScreen(from));
        Step();
        if (play.gamePlayStage != Rec::GamePlayStage::DRAGING || play.brickDraging != brick) {
            engine::Input::FeedPointerUp(0, ToScreen(from));
            Step();
            m_Err << "sim: move " << number << ": the press on the brick at row " << move.row << ", column "
                  << move.colStart << " did not pick it\n";
            return false;
        }
        const float targetX = Components::Board().posGrid(move.row, move.to).x;
        const engine::Vec2 to{from.x + (targetX - brick->posColStart->Position().x), from.y};
        for (int i = 1; i <= kDragFrames; ++i) {
            engine::Input::FeedPointerMove(ToScreen(engine::Lerp(from, to, float(i) / float(kDragFrames))));
            Step();
        }
        // The pointer stands still: the frames of the hold pass, one at a time, for the check.
        for (int i = 0; i < kHoldFrames && std::fabs(brick->posColStart->Position().x - targetX) > 1e-3f; ++i) {
            if (m_Engine.PassQuietFrames(kFrame, 1) == 0) {
                Step();
            }
        }
        engine::Input::FeedPointerUp(0, ToScreen(to));
        if (!RunToRest()) {
            m_Err << "sim: move " << number << " did not come to rest within " << kRestLimit << " simulated seconds\n";
            return false;
        }
        return true;
    }

    void Print(int move, bool legal) {
        if (m_Rests != nullptr) {
            const engine::TimeState& time = m_Engine.Time();
            *m_Rests << "line " << move << " at frame " << time.FrameCount << ", " << std::to_string(time.Time)
                     << " s\n";
        }
        // Once the game is over the board is the one it ended on (the game-over sequence then
        // blows its objects away).
        m_Out << m_Watch.TakeLine(move, legal, m_GameOverBoard ? *m_GameOverBoard : BoardWatch::View()) << '\n';
    }

    engine::Engine& m_Engine;
    std::ostream& m_Out;
    std::ostream& m_Err;
    std::ostream* m_Rests;
    BoardWatch m_Watch;
    std::optional<BoardWatch::BoardView> m_GameOverBoard;
};

} // namespace

int RunScenario(const GameLaunch& launch, const Scenario& scenario, std::ostream& out, std::ostream& err,
                std::ostream* rests) {
    const uint64_t seed = scenario.seed.value_or(0);
    RunGuard guard;
    int code = 0;
    {
        engine::Engine engine;
        // Nobody looks at a run's frames: the engine runs them without rendering.
        engine.SetRenderingEnabled(false);
        engine.SetUnwatched(true);
        // Nor are its texts: the fonts are looked up only if one is ever drawn.
        engine::InstallSdlFonts(engine::FontLookup::AtFirstText);
        FreshGameState();
        engine::PlayerPrefs::OpenInMemory();
        engine::Random::Seed(seed);
        // The rules draw from a stream seeded as the game's is (RandomStream): the run opens on
        // the board the game shows with the same seed.
        RandomStream rules(seed);
        RandomHelper::SetSource(&rules);
        engine::Application::SetUtcClock(
            [&engine] { return kRunEpochTicks + int64_t(std::llround(engine.Time().UnscaledTime * 1e7)); });

        // The tutorial is done; a given board is resumed as a saved game with its score and combo.
        IDataService* secure = ServicesManager::DataSecure();
        secure->SetInt(launch.Data.Strings.keyTutorial, 1);
        if (scenario.board) {
            SaveGameData save;
            save.score = scenario.score;
            save.combo = scenario.combo;
            save.brickSaves = *scenario.board;
            secure->SetObject(launch.Data.Strings.keySaveGame, save);
        }
        // A run is the same on every machine: no remote settings or uploads (they could change
        // what the game does, and answer late or not at all), and no ads, so a game over ends the
        // game at once as it does when no rewarded video is ready.
        auto offline = std::make_shared<GameLaunch>(launch);
        offline->Services.remoteConfigUrl.clear();
        offline->Services.analyticsUrl.clear();
        offline->Services.ads.enabled = false;
        // Nothing shows or plays a run: the art is made with its sizes only, the sounds silent.
        offline->Presented = false;
        std::shared_ptr<const GameLaunch> shared = offline;
        engine::SceneManager::Get().Register(kMainGameSceneName,
                                             [shared] { return CreateMainGameSceneBuilder(shared); });
        if (engine::SceneManager::Get().LoadScene(kMainGameSceneName)) {
            // The hub has woken and set its level; the scenario's replaces it before the game starts.
            if (scenario.level) {
                Components::Player().testDifficult = *scenario.level;
            }
            code = Runner(engine, out, err, rests).Run(scenario);
        } else {
            err << "sim: the game scene could not be built\n";
            code = 1;
        }
    }
    FreshGameState();
    return code;
}

} // namespace KeloPuzzle
