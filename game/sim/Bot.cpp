// The bot: one decision when the game waits for the player, then a gesture of a few frames fed to
// the pointer queue (press, drag, hold, release; or a click on a button).
#include "game/sim/Bot.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UIButton.h"
#include "game/board/BoardRules.h"
#include "game/board/BoardState.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/flow/GamePlayController.h"
#include "game/presentation/UIController.h"
#include "game/services/AdOverlay.h"
#include "game/sim/BoardWatch.h"

namespace KeloPuzzle {

namespace {

/// Frames the pointer takes to slide to the target, then frames it is held there while the brick
/// catches up (the brick follows the pointer with a lag of a few frames).
constexpr int kDragFrames = 6;
constexpr int kHoldFrames = 12;
/// Frames the bot waits once the game is ready for it: after a rest before a move, after a panel
/// or an ad's button appeared before pressing it (its entrance may still slide it in).
constexpr int kThinkFrames = 4;
constexpr int kPanelFrames = 40;

bool Shown(const engine::GameObject* obj) {
    return obj != nullptr && obj->ActiveInHierarchy();
}

/// The descendant of `root` with this name, or null.
const engine::GameObject* Child(const engine::GameObject& root, const std::string& name) {
    const engine::Transform& t = root.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
        const engine::GameObject& c = t.GetChild(i)->Object();
        if (c.Name() == name) {
            return &c;
        }
        if (const engine::GameObject* found = Child(c, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

void Bot::Start(uint64_t seed, int games) {
    m_On = true;
    m_Policy = Rules::BotPolicy(seed);
    m_GameLimit = games;
    m_Phase = Phase::Wait;
    m_Wait = kThinkFrames;
}

bool Bot::OpenLog(const std::string& path) {
    m_Log.reset(std::fopen(path.c_str(), "w"));
    if (m_Log == nullptr) {
        return false;
    }
    // Room for the longest line, so that each line goes to the system in one write.
    std::setvbuf(m_Log.get(), nullptr, _IOFBF, size_t(1) << 16);
    return true;
}

void Bot::WriteLine(const std::string& line) {
    if (m_Log == nullptr) {
        return;
    }
    // Flushed line by line: what the system holds survives the process being killed.
    std::fputs((line + '\n').c_str(), m_Log.get());
    std::fflush(m_Log.get());
}

void Bot::NoteRestsAndEnds() {
    if (m_Log == nullptr) {
        return;
    }
    // A settle's last clear ends in a routine, which runs before this system animates, so a rest's
    // line comes before its save.
    const bool inPlay = InPlayAtRest();
    if (inPlay && !m_WasInPlay) {
        const nlohmann::ordered_json board = BoardWatch::BoardState();
        const nlohmann::ordered_json rest{{"bricks", board.at("bricks")},
                                          {"preview", board.at("preview")},
                                          {"score", board.at("score")},
                                          {"combo", board.at("combo")}};
        WriteLine("rest " + std::to_string(m_Moves) + " " + rest.dump());
    }
    m_WasInPlay = inPlay;
    const bool over = BoardWatch::IsGameOver();
    if (over && !m_WasOver) {
        WriteLine("over " + std::to_string(m_Moves));
    }
    m_WasOver = over;
}

bool Bot::InPlayAtRest() {
    return BoardWatch::IsIdle() && !BoardWatch::IsTutorial();
}

void Bot::Animate() {
    if (!m_On) {
        return;
    }
    ++m_Frame;
    NoteRestsAndEnds();
    switch (m_Phase) {
    case Phase::Wait:
        Decide();
        return;
    case Phase::Click:
        engine::Input::FeedPointerUp(0, m_From);
        m_Phase = Phase::Wait;
        return;
    case Phase::Pick:
        // The press has been seen: a refused pick lets go at once (and is tried again later).
        if (Components::GamePlay().gamePlayStage != Component::GamePlayStage::DRAGING) {
            engine::Input::FeedPointerUp(0, m_From);
            m_Phase = Phase::Wait;
            m_Wait = kThinkFrames;
            return;
        }
        m_Phase = Phase::Drag;
        m_Frame = 0;
        [[fallthrough]];
    case Phase::Drag:
        engine::Input::FeedPointerMove(engine::Lerp(m_From, m_To, float(m_Frame + 1) / float(kDragFrames)));
        if (m_Frame + 1 >= kDragFrames) {
            m_Phase = Phase::Hold;
            m_Frame = 0;
        }
        return;
    case Phase::Hold:
        if (m_Frame >= kHoldFrames) {
            engine::Input::FeedPointerUp(0, m_To);
            ++m_Moves;
            WriteLine("move " + std::to_string(m_Moves));
            m_Phase = Phase::Wait;
            m_Wait = kThinkFrames;
        }
        return;
    }
}

void Bot::QuietUntil(engine::QuietHorizon& horizon) const {
    if (!m_On) {
        return;
    }
    const UIController* ui = Controllers::Get<UIController>();
    const bool finalShown = ui != nullptr && (Shown(ui->panelHighScore) || Shown(ui->panelGameOver));
    // A rest or an end not yet written down is written in the next frame.
    const bool logDue = m_Log != nullptr && (InPlayAtRest() != m_WasInPlay || BoardWatch::IsGameOver() != m_WasOver);
    if (m_Phase != Phase::Wait || Look() != m_Target || finalShown != m_FinalShown || logDue) {
        // A gesture under way, or the game now waits for something else (or a game just ended).
        horizon.Block();
    } else if (m_Target != Target::None) {
        if (m_Wait <= 0) {
            horizon.Block(); // it acts in the next frame
        } else {
            horizon.AtMostFrames(m_Wait); // each of those frames only counts down
        }
    }
}

void Bot::PassFrames(int64_t frames, float, float) {
    if (!m_On || m_Phase != Phase::Wait) {
        return;
    }
    m_Frame += int(frames);
    if (m_Target != Target::None) {
        m_Wait -= int(frames);
    }
}

Bot::Target Bot::Look() const {
    const UIController* ui = Controllers::Get<UIController>();
    const GamePlayController* flow = Controllers::Get<GamePlayController>();
    if (ui == nullptr || flow == nullptr) {
        return Target::None;
    }
    const AdOverlay* ad = AdOverlay::Current();
    if (ad != nullptr && ad->IsShowing()) {
        // A rewarded video taken for a continue is watched to its end.
        const bool closable = ad->CloseButtonShown() && ad->CloseButton() != nullptr;
        return closable && !(ad->IsRewarded() && m_TookContinue) ? Target::AdClose : Target::None;
    }
    if (Shown(ui->panelContinue)) {
        return Target::Continue;
    }
    if (Shown(ui->panelHighScore) || Shown(ui->panelGameOver)) {
        return ui->isTweening ? Target::None : Target::FinalPanel;
    }
    if (BoardWatch::IsIdle() && !flow->IsBoardCovered()) {
        return Target::Board;
    }
    return Target::None;
}

void Bot::Decide() {
    const UIController* ui = Controllers::Get<UIController>();
    const GamePlayController* flow = Controllers::Get<GamePlayController>();
    if (ui == nullptr || flow == nullptr) {
        return;
    }
    // What the game waits for. Whenever that changes the bot waits before it acts, as a player
    // does: a short look at a board at rest, longer for a panel or a button that slides in.
    const AdOverlay* ad = AdOverlay::Current();
    const engine::GameObject* finalPanel = Shown(ui->panelHighScore)  ? ui->panelHighScore
                                           : Shown(ui->panelGameOver) ? ui->panelGameOver
                                                                      : nullptr;
    const Target target = Look();
    if (finalPanel != nullptr && !m_FinalShown) {
        ++m_GamesEnded;
        engine::Log::Info(engine::Log::Str("bot: game ", m_GamesEnded, " ended after ", m_Moves, " moves"));
    }
    m_FinalShown = finalPanel != nullptr;
    if (target != m_Target) {
        m_Target = target;
        m_Wait = target == Target::Board ? kThinkFrames : kPanelFrames;
        if (target == Target::Board) {
            m_Answered = false;
            m_TookContinue = false;
        }
    }
    if (target == Target::None || m_Wait-- > 0) {
        return;
    }
    // A press that did not take (the button had not settled yet) is tried again after a while.
    m_Wait = kPanelFrames;
    switch (target) {
    case Target::AdClose:
        Click(ad->CloseButton()->Object());
        return;
    case Target::Continue:
        if (!m_Answered) {
            m_Answered = true;
            m_TookContinue = m_Policy.TakesContinue();
        }
        if (const engine::GameObject* button =
                Child(*ui->panelContinue, m_TookContinue ? "BtnContinue" : "BtnNoContinue")) {
            Click(*button);
        }
        return;
    case Target::FinalPanel:
        if (m_GameLimit > 0 && m_GamesEnded >= m_GameLimit) {
            m_On = false;
            if (engine::Engine* engine = engine::Engine::TryGet()) {
                engine->RequestQuit();
            }
            return;
        }
        if (const engine::GameObject* replay = Child(*finalPanel, "BtnReplay")) {
            Click(*replay);
        }
        return;
    case Target::Board:
        PlayMove();
        return;
    case Target::None:
        return;
    }
}

bool Bot::PlayMove() {
    Rules::BoardModel model(GameRules());
    std::string fault;
    if (!BoardState::Of().CopyBoard(model, fault)) {
        m_Wait = kPanelFrames;
        return false;
    }
    const std::optional<Rules::Move> move = m_Policy.Choose(model);
    if (!move) {
        m_Wait = kPanelFrames;
        return false;
    }
    const std::optional<engine::Vec2> from = BoardWatch::CellOnScreen(move->row, move->colStart);
    const std::optional<engine::Vec2> to = BoardWatch::CellOnScreen(move->row, move->to);
    if (!from || !to) {
        m_Wait = kPanelFrames;
        return false;
    }
    m_From = *from;
    m_To = *to;
    engine::Input::FeedPointerMove(m_From);
    engine::Input::FeedPointerDown(0, m_From);
    m_Phase = Phase::Pick;
    m_Frame = 0;
    return true;
}

void Bot::Click(const engine::GameObject& target) {
    const engine::Vec3 at = target.GetTransform().Position();
    const engine::Camera* camera = engine::Camera::Main();
    m_From = camera != nullptr ? camera->WorldToScreenPoint(at).XY() : at.XY();
    engine::Input::FeedPointerMove(m_From);
    engine::Input::FeedPointerDown(0, m_From);
    m_Phase = Phase::Click;
}

} // namespace KeloPuzzle
