// The "MainGame" scene, built in slices while the loading screen shows: camera and sorting layers,
// the art, the data records and templates, the interface with the board's rectangles, the board's
// decoration, and the hub with its controllers.
#include "game/scenes/MainGameScene.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "engine/particles/ParticlePresets.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIFactory.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIText.h"
#include "game/art/ArtCache.h"
#include "game/board/BoardController.h"
#include "game/board/BrickController.h"
#include "game/core/Controllers.h"
#include "game/core/DataController.h"
#include "game/core/EventController.h"
#include "game/core/GameHooks.h"
#include "game/flow/GamePlayController.h"
#include "game/flow/KeyCursor.h"
#include "game/flow/LoadAndSave.h"
#include "game/hint/HintController.h"
#include "game/presentation/SoundController.h"
#include "game/presentation/UIController.h"
#include "game/rules/BrickPalette.h"
#include "game/scenes/GameDataHolder.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/GameWiring.h"
#include "game/scenes/HudScene.h"
#include "game/services/ServicesScene.h"
#include "game/spawn/SpawnController.h"
#include "game/tutorial/TutorialController.h"

namespace KeloPuzzle {
namespace {

using namespace MainGameLayout;
using engine::Color;
using engine::GameObject;
using engine::SpritePtr;
using engine::SpriteRenderer;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

constexpr Color kBackdrop = Color::Hex(0x1B1740);
constexpr Color kElectroGlow = Color::Hex(BrickPalette::kElectroGlowRgb);

SpriteRenderer* AddSprite(GameObject* obj, SpritePtr sprite, const char* layer, int order,
                          engine::MaskInteraction mask = engine::MaskInteraction::None) {
    auto* r = obj->AddComponent<SpriteRenderer>();
    r->Sprite = std::move(sprite);
    r->SortingLayerName = layer;
    r->SortingOrder = order;
    r->Mask = mask;
    return r;
}

engine::ParticleSystem* AddParticles(GameObject* obj, const char* layer, int order) {
    auto* ps = obj->AddComponent<engine::ParticleSystem>();
    ps->Renderer.SortingLayerName = layer;
    ps->Renderer.SortingOrder = order;
    return ps;
}

engine::UIRect* RectOf(engine::Component* c) {
    return c->Object().GetComponent<engine::UIRect>();
}

class MainGameSceneBuilder final : public engine::SceneBuilder {
public:
    explicit MainGameSceneBuilder(std::shared_ptr<const GameLaunch> launch) : m_Launch(std::move(launch)) {}

    float Build(engine::Scene& scene) override {
        switch (m_Step++) {
        case 0:
            BuildCameraAndRoots(scene);
            return 0.05f;
        case 1:
            // The art is drawn on a worker thread so the loading bar follows it.
            if (!BuildArt()) {
                --m_Step;
                return 0.05f + 0.55f * m_ArtProgress.load();
            }
            return 0.6f;
        case 2:
            BuildRecordsAndTemplates(scene);
            return 0.75f;
        case 3:
            BuildInterface(scene);
            return 0.9f;
        default:
            BuildHub(scene);
            return 1.0f;
        }
    }

private:
    // [SECTION] Camera, layers, world roots

    void BuildCameraAndRoots(engine::Scene& scene) {
        engine::SortingLayers::Set({"Default", "Background", "Board", "Brick", "Effect", "UI", "UIEffect"});
        GameObject* camObj = scene.CreateObject("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
        auto* cam = camObj->AddComponent<engine::Camera>();
        cam->OrthographicSize = CAMERA_SIZE;
        cam->Background = kBackdrop;

        // The hub's object holds the configuration from here on; the hub itself comes last.
        m_HubObj = scene.CreateObject("EventController");
        m_Data = m_HubObj->AddComponent<GameDataHolder>();
        const GameDataFiles& files = m_Launch->Data;
        m_Data->Board = files.Board;
        m_Data->Spawn = files.Spawn;
        m_Data->GamePlay = files.GamePlay;
        m_Data->Strings = files.Strings;
        m_Data->Effects = files.Effects;
        m_Data->Hint = files.Hint;
        m_Data->Tutorial = files.Tutorial;

        m_BoardRoot = scene.CreateObject("Board");
        m_BrickRoot = scene.CreateObject("Bricks");
        m_SubBrickRoot = scene.CreateObject("SubBricks");
    }

    /// True once the art is in the data holder and the sounds are made; until then they are drawn
    /// and synthesised in the background, one after the other: the two side by side would make the
    /// game's peak memory.
    bool BuildArt() {
        if (!m_ArtStarted) {
            if (m_Launch->FirstFrameShown && !m_Launch->FirstFrameShown()) {
                WaitForNextFrame();
                return false;
            }
            m_ArtStarted = true;
            ArtSettings settings;
            settings.CellWorldSize = CELL_WORLD;
            settings.BoardWidth = m_Data->Board.width;
            settings.BoardHeight = m_Data->Board.height;
            settings.Pixels = m_Launch->Presented;
            m_ArtJob =
                std::async(std::launch::async, [settings, dir = m_Launch->ArtCacheDir, progress = &m_ArtProgress] {
                    return BuildGameArtCached(settings, dir, [progress](float p) { progress->store(p); });
                });
        }
        if (m_ArtJob.valid()) {
            if (!IsReady(m_ArtJob)) {
                return false;
            }
            m_Data->Art = m_ArtJob.get();
            m_SoundsDue = true;
        }
        if (m_SoundsDue) {
            const std::optional<bool> audible =
                m_Launch->AudibleOnceKnown ? m_Launch->AudibleOnceKnown() : std::optional<bool>(m_Launch->Audible);
            if (!audible) {
                WaitForNextFrame();
                return false; // the sound device is still to be opened
            }
            m_SoundsDue = false;
            m_SoundJob = std::async(std::launch::async,
                                    [audible = m_Launch->Presented && *audible] { return BuildGameSounds(audible); });
        }
        if (m_SoundJob.valid()) {
            if (!IsReady(m_SoundJob)) {
                return false;
            }
            m_Sounds = m_SoundJob.get();
        }
        return true;
    }

    /// Blocks when the load must take the same steps on every machine; otherwise looks once and,
    /// when the work is not done, lets the frame go on (the slice loop neither spins nor holds
    /// the frame, the loading screen's first one included) and looks again in the next.
    template <class T> bool IsReady(std::future<T>& job) {
        if (WaitsForWork()) {
            job.wait();
            return true;
        }
        if (job.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            return true;
        }
        WaitForNextFrame();
        return false;
    }

    // [SECTION] Records and templates

    void BuildRecordsAndTemplates(engine::Scene& scene) {
        const GameArt& art = m_Data->Art;
        BrickData& bricks = m_Data->Brick;
        bricks.spriteBrickSmall = art.Bricks[0];
        bricks.spriteBrickMedium = art.Bricks[1];
        bricks.spriteBrickWide = art.Bricks[2];
        bricks.spriteBrickLarge = art.Bricks[3];
        bricks.spriteWoodSmall = art.Bricks[0].front();
        bricks.spriteWoodMedium = art.Bricks[1].front();
        bricks.spriteWoodWide = art.Bricks[2].front();
        bricks.spriteWoodLarge = art.Bricks[3].front();
        for (int s = 0; s < ART_BRICK_SIZES; ++s) {
            bricks.spriteBrickSub.push_back(art.SubBricks[size_t(s)].front());
            bricks.spriteHighLight.push_back(art.HighLight);
        }
        m_Data->Sprites.spritesCombo = art.ComboBadges;
        m_Data->Hint.HintSprs = art.HintOutlines;
        m_Data->Hint.ArrowSprs = art.HintArrows;

        GameObject* root = scene.CreateObject("Templates");
        root->SetActive(false);
        m_Templates = &root->GetTransform();
        PrefabsData& p = m_Data->Prefabs;

        p.gridPrefab = scene.CreateObject("Cell", m_Templates);
        AddSprite(p.gridPrefab, art.Cell, "Board", 1);

        GameObject** brickFields[] = {&p.brickSmall, &p.brickMedium, &p.brickWide, &p.brickLarge};
        GameObject** subFields[] = {&p.subBrickSmall, &p.subBrickMedium, &p.subBrickWide, &p.subBrickLarge};
        GameObject** debrisFields[] = {&p.brickSmall3D, &p.brickMedium3D, &p.brickWide3D, &p.brickLarge3D};
        for (int s = 0; s < ART_BRICK_SIZES; ++s) {
            *brickFields[s] = MakeBrickTemplate(scene, s);
            *subFields[s] = MakeSubBrickTemplate(scene, s);
            *debrisFields[s] = MakeDebrisTemplate(scene, s);
            GameObject* lightning = scene.CreateObject("Lightning" + std::to_string(s + 1), m_Templates);
            AddSprite(lightning, art.Lightnings[size_t(s)], "Effect", 10);
            p.lightnings.push_back(lightning);
        }
        p.lightning = p.lightnings.front();

        p.fxRainbow = scene.CreateObject("FxRainbow", m_Templates);
        engine::ParticlePresets::Glow(*AddParticles(p.fxRainbow, "Brick", 6), kElectroGlow);

        for (int c = 0; c < BrickPalette::kColors; ++c) {
            GameObject* exp = scene.CreateObject("Explosion" + std::to_string(c), m_Templates);
            engine::ParticlePresets::Explosion(*AddParticles(exp, "Effect", 5),
                                               Color::Hex(BrickPalette::ExplosionRgb(c)));
            p.expBrick.push_back(exp);
        }
        // The last: the grey blow-up of the game over.
        GameObject* overExp = scene.CreateObject("ExplosionGameOver", m_Templates);
        engine::ParticlePresets::Explosion(*AddParticles(overExp, "Effect", 5), Color::Hex(BrickPalette::kGameOverRgb));
        p.expBrick.push_back(overExp);

        p.expLine = scene.CreateObject("LineExplosion", m_Templates);
        engine::ParticleSystem* line = AddParticles(p.expLine, "Effect", 6);
        engine::ParticlePresets::Sparks(*line, Color::Hex(0xFFF3C4));
        line->Shape.Type = engine::ParticleShapeType::Box;
        line->Shape.BoxSize = {float(m_Data->Board.width) * CELL_WORLD, 0.4f, 0.0f};
        line->Main.MaxParticles = 160;
        line->Emission.RateOverTime = 0.0f;
        line->Emission.Bursts = {{0.0f, 90}};
        line->Main.PlayOnAwake = false;

        p.rainbowHit = scene.CreateObject("RainbowHit", m_Templates);
        engine::ParticlePresets::StarBurst(*AddParticles(p.rainbowHit, "Effect", 7), kElectroGlow);

        // The combo badge: its first sprite shows the badge, its second a glow behind it.
        p.spriteCombo = scene.CreateObject("ComboBadge", m_Templates);
        AddSprite(p.spriteCombo, art.ComboBadges.empty() ? nullptr : art.ComboBadges.front(), "Effect", 20);
        GameObject* badgeGlow = scene.CreateObject("Glow", &p.spriteCombo->GetTransform());
        badgeGlow->GetTransform().SetLocalScale({3.0f, 3.0f, 1.0f});
        AddSprite(badgeGlow, art.GlowParticle, "Effect", 19)->Tint = Color{1.0f, 0.9f, 0.6f, 0.8f};

        // The points number and the combo text are labels: the clones are moved under the
        // interface's pop-up layer to draw.
        engine::UIText* points = engine::UI::CreateText(*m_Templates, "TextScoreAdd", {700.0f, 170.0f}, "0", 110.0f);
        points->Bold = true;
        points->Tint = Color::Hex(0xFFE27A);
        points->Outline = true;
        points->OutlineWidth = 5.0f;
        points->OutlineColor = Color::Hex(0x3A1F6B);
        // Its place is the top of the label, so the number rises under the badge of the same
        // clear rather than over it.
        if (auto* rect = points->Object().GetComponent<engine::UIRect>()) {
            rect->SetPivot({0.5f, 1.0f});
        }
        p.textScoreAdd = &points->Object();
        engine::UIText* comboText = engine::UI::CreateText(*m_Templates, "TextCombo", {700.0f, 170.0f}, "", 90.0f);
        comboText->Bold = true;
        p.textCombo = &comboText->Object();
    }

    GameObject* MakeBrickTemplate(engine::Scene& scene, int s) {
        const GameArt& art = m_Data->Art;
        GameObject* obj = scene.CreateObject("Brick" + std::to_string(s + 1), m_Templates);
        obj->SetTag("Brick");
        AddSprite(obj, art.Bricks[size_t(s)].front(), "Brick", 4, engine::MaskInteraction::VisibleInsideMask);
        auto* collider = obj->AddComponent<engine::BoxCollider2D>();
        collider->Size = {float(s + 1) * CELL_WORLD, CELL_WORLD};
        // Child 0 marks the centre of the leftmost cell; child 1 is the game-over overlay.
        GameObject* marker = scene.CreateObject("ColStart", &obj->GetTransform());
        marker->GetTransform().SetLocalPosition({-float(s) * CELL_WORLD * 0.5f, 0.0f, 0.0f});
        GameObject* dead = scene.CreateObject("Dead", &obj->GetTransform());
        AddSprite(dead, art.DeadOverlays[size_t(s)], "Brick", 5, engine::MaskInteraction::VisibleInsideMask);
        dead->SetActive(false);
        return obj;
    }

    GameObject* MakeSubBrickTemplate(engine::Scene& scene, int s) {
        GameObject* obj = scene.CreateObject("SubBrick" + std::to_string(s + 1), m_Templates);
        // One neutral look for every colour: the preview shows widths and gaps.
        SpriteRenderer* r = AddSprite(obj, m_Data->Art.PreviewPieces[size_t(s)], "Brick", 2);
        r->Tint = Color{0.85f, 0.85f, 1.0f, 0.75f};
        return obj;
    }

    GameObject* MakeDebrisTemplate(engine::Scene& scene, int s) {
        GameObject* obj = scene.CreateObject("Debris" + std::to_string(s + 1), m_Templates);
        AddSprite(obj, m_Data->Art.Bricks[size_t(s)].front(), "Effect", 3);
        auto* body = obj->AddComponent<engine::Rigidbody>();
        body->IsKinematic = true;
        return obj;
    }

    // [SECTION] Interface and board decoration

    void BuildInterface(engine::Scene& scene) {
        const GameArt& art = m_Data->Art;
        const float width = float(m_Data->Board.width);
        const float height = float(m_Data->Board.height);
        const Vec2 boardUnits{width * CELL_UNITS, height * CELL_UNITS};

        // Height kept: one canvas unit is 1/100 world unit on every screen, so only the play area's
        // scale decides the board's world size. Narrow screens shrink the play area to fit.
        engine::Canvas* canvas = engine::UI::CreateCanvas(scene, "Canvas", {REFERENCE_WIDTH, REFERENCE_HEIGHT}, 1.0f);
        Transform& ui = canvas->GetTransform();
        const float screenW = float(std::max(1, engine::Screen::Width()));
        const float screenH = float(std::max(1, engine::Screen::Height()));
        const float canvasWidth = REFERENCE_HEIGHT * screenW / screenH;
        const float frameUnits = (width + 0.5f) * CELL_UNITS;
        // Header, board and tray share the screen's height: nothing covers the board at any size.
        const PlayAreaPlace place = PlacePlayArea(m_Data->Board.width, m_Data->Board.height, canvasWidth);
        const float scale = place.Scale;

        // The play area's parent is the whole interface: the board's layout divides by its size.
        engine::UIRect* playArea = engine::UI::CreateRect(ui, "PlayArea", boardUnits);
        playArea->GetTransform().SetLocalScale({scale, scale, scale});
        playArea->SetAnchoredPosition({0.0f, place.CenterY});
        auto* fit = playArea->Object().AddComponent<engine::AspectRatioFitter>();
        fit->Mode = engine::AspectMode::WidthControlsHeight;
        fit->AspectRatio = width / height;
        Transform& area = playArea->GetTransform();

        // World sprites that follow the play area: sized in its canvas units.
        GameObject* background = scene.CreateObject("BoardBackground", &area);
        AddSprite(background, art.BoardBackground, "Background", 1)->Size = boardUnits;
        GameObject* frame = scene.CreateObject("BoardFrame", &area);
        AddSprite(frame, art.BoardFrame, "Board", 10)->Size = {frameUnits, (height + 0.5f) * CELL_UNITS};
        GameObject* maskObj = scene.CreateObject("BoardMask", &area);
        maskObj->AddComponent<engine::SpriteMask>()->Size = boardUnits;
        // The highlight's local scale is brickScale x cells (set when shown), on top of the play
        // area's own scale: its size is given per cell and divided by that scale once.
        m_HighLight = scene.CreateObject("HighLight", &area);
        AddSprite(m_HighLight, art.HighLight, "Board", 5)->Size = {CELL_UNITS / scale, boardUnits.y / scale};
        m_HighLight->SetActive(false);

        // Below the board: where hidden preview bricks wait (one row down), and the tray where the
        // sub-bricks show the next row.
        const float belowBoard = place.CenterY - boardUnits.y * 0.5f * scale;
        m_GroupSubBrick =
            MakeColumnGroup(ui, "GroupSubBrick", boardUnits.x, scale, belowBoard - CELL_UNITS * 0.5f * scale);
        const float trayY = belowBoard - TRAY_OFFSET * scale;
        m_GroupSubBrickBot = MakeColumnGroup(ui, "GroupSubBrickBot", boardUnits.x, scale, trayY);

        engine::UIRect* footer = engine::UI::CreateRect(ui, "BgFooter", {frameUnits, 104.0f});
        footer->GetTransform().SetLocalScale({scale, scale, scale});
        footer->SetAnchoredPosition({0.0f, trayY});
        auto* footerFit = footer->Object().AddComponent<engine::AspectRatioFitter>();
        footerFit->Mode = engine::AspectMode::WidthControlsHeight;
        footerFit->AspectRatio = frameUnits / 104.0f;
        GameObject* tray = scene.CreateObject("Tray", &footer->GetTransform());
        // A drawer under the frame, a little narrower than it.
        AddSprite(tray, art.Panel, "Background", 2)->Size = {boardUnits.x + 24.0f, 104.0f};
        m_BgFooter = footer;

        // The red warning blinks over the board (interface, drawn over the bricks; takes no touch).
        m_Warning = engine::UI::CreateImage(area, "Warning", boardUnits, art.Warning, Color{1.0f, 0.0f, 0.0f, 0.0f});
        m_Warning->RaycastTarget = false;
        m_Warning->AmbientRate = 15.0f;
        engine::UI::Stretch(*RectOf(m_Warning));
        m_Warning->Object().SetActive(false);
        m_PlayArea = playArea;

        // Pop-up numbers draw above the board, under the panels.
        m_Popups = engine::UI::CreateRect(ui, "Popups", {REFERENCE_WIDTH, REFERENCE_HEIGHT});
        engine::UI::Stretch(*m_Popups);

        m_Hud = BuildHud(ui, art, m_Data->Events);
        BuildHintAndTutorialParts(scene, area, boardUnits);
        BuildNoticeBanner(scene, art, m_Data->Strings);
    }

    // [SECTION] Hint and tutorial parts

    /// The hint's arrow template, the tutorial's blocking overlay (a world sprite on the "UI" layer:
    /// the lifted brick and the step-2 shadow on "UIEffect" show above it) and its hand pointer.
    void BuildHintAndTutorialParts(engine::Scene& scene, Transform& area, Vec2 boardUnits) {
        const GameArt& art = m_Data->Art;
        m_HintArrow = scene.CreateObject("HintArrow", m_Templates);
        GameObject* arrowSprite = scene.CreateObject("Arrow", &m_HintArrow->GetTransform());
        AddSprite(arrowSprite, art.HintArrows.empty() ? nullptr : art.HintArrows.front(), "Brick", 7);

        m_BlockBrick = scene.CreateObject("BlockBrick");
        SpriteRenderer* block = AddSprite(m_BlockBrick, art.White, "UI", 0);
        block->Size = {4.0f * CAMERA_SIZE, 4.0f * CAMERA_SIZE};
        block->Tint = Color{0.02f, 0.01f, 0.08f, 0.62f};
        m_BlockBrick->SetActive(false);

        // The hand's anchored positions put its fingertip (the top centre) on row 1 at y -530.
        constexpr float kHandY = -530.0f;
        engine::UIImage* hand = engine::UI::CreateImage(area, "TutorialHand", {220.0f, 260.0f}, art.HandPointer);
        hand->RaycastTarget = false;
        engine::UIRect* handRect = RectOf(hand);
        const float anchorY = (1.5f * CELL_UNITS - kHandY) / boardUnits.y;
        handRect->SetAnchors({0.5f, anchorY}, {0.5f, anchorY});
        handRect->SetPivot({0.5f, 1.0f});
        handRect->SetAnchoredPosition({0.0f, kHandY});
        hand->Object().SetActive(false);
        m_Hand = handRect;

        // The tutorial's line: light bold text on a dark plate across the top rows of the board,
        // which stay empty while the script runs.
        engine::UIImage* plate =
            engine::UI::CreateImage(area, "TutorialTip", {boardUnits.x - 2.0f * CELL_UNITS / 3.0f, 150.0f},
                                    art.ScorePlate, Color{1.0f, 1.0f, 1.0f, 0.96f});
        plate->Type = engine::ImageType::Sliced;
        plate->Border = {48.0f, 48.0f, 48.0f, 48.0f};
        plate->RaycastTarget = false;
        engine::UIRect* plateRect = RectOf(plate);
        plateRect->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
        plateRect->SetPivot({0.5f, 1.0f});
        plateRect->SetAnchoredPosition({0.0f, -0.4f * CELL_UNITS});
        engine::UIText* tip = engine::UI::CreateText(plate->GetTransform(), "Text",
                                                     {boardUnits.x - 1.2f * CELL_UNITS, 130.0f}, "", 50.0f);
        tip->Bold = true;
        tip->Wrap = true;
        tip->Tint = Color::Hex(0xFFE27A);
        tip->Outline = true;
        tip->OutlineWidth = 3.5f;
        tip->OutlineColor = Color::Hex(0x3A1F6B);
        plate->Object().SetActive(false);
        m_Tip = &plate->Object();
        m_TipText = tip;
    }

    engine::UIRect* MakeColumnGroup(Transform& ui, const char* name, float boardWidthUnits, float scale, float y) {
        const int columns = m_Data->Board.width;
        engine::UIRect* group = engine::UI::CreateRect(ui, name, {boardWidthUnits, CELL_UNITS});
        group->GetTransform().SetLocalScale({scale, scale, scale});
        group->SetAnchoredPosition({0.0f, y});
        auto* fit = group->Object().AddComponent<engine::AspectRatioFitter>();
        fit->Mode = engine::AspectMode::WidthControlsHeight;
        fit->AspectRatio = float(columns);
        for (int j = 0; j < columns; ++j) {
            engine::UIRect* cell =
                engine::UI::CreateRect(group->GetTransform(), "Col" + std::to_string(j), {CELL_UNITS, CELL_UNITS});
            cell->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
            cell->SetAnchoredPosition({(float(j) + 0.5f) * CELL_UNITS, 0.0f});
        }
        return group;
    }

    // [SECTION] Hub and controllers

    void BuildHub(engine::Scene& scene) {
        // The order under the hub is the order of every callback: the board's deferred set-up must
        // be started (and so resume) before anything that builds on the board.
        Transform& hub = m_HubObj->GetTransform();
        auto* board = scene.CreateObject("BoardController", &hub)->AddComponent<BoardController>();
        board->m_RectPlayArea = m_PlayArea;
        board->m_GroupSubBrick = m_GroupSubBrick;
        board->m_GroupSubBrickBot = m_GroupSubBrickBot;
        board->m_BgFooter = m_BgFooter;
        board->m_BoardParent = &m_BoardRoot->GetTransform();
        board->m_Warning = m_Warning;
        board->m_ObjHighLight = m_HighLight;

        auto* data = scene.CreateObject("DataController", &hub)->AddComponent<DataController>();
        data->m_BoardData = &m_Data->Board;
        data->m_BrickData = &m_Data->Brick;
        data->m_PrefabsData = &m_Data->Prefabs;
        data->m_SpawnData = &m_Data->Spawn;
        data->m_GamePlayData = &m_Data->GamePlay;
        data->m_StringData = &m_Data->Strings;
        data->m_SpriteData = &m_Data->Sprites;
        data->m_EffectData = &m_Data->Effects;
        data->m_TutorialData = &m_Data->Tutorial;
        data->m_HintData = &m_Data->Hint;
        WireDataController(*data);

        auto* spawn = scene.CreateObject("SpawnController", &hub)->AddComponent<SpawnController>();
        spawn->m_BoardBrick = &m_BrickRoot->GetTransform();
        spawn->m_SubBrick = &m_SubBrickRoot->GetTransform();
        spawn->m_PopupParent = &m_Popups->GetTransform();

        scene.CreateObject("BrickController", &hub)->AddComponent<BrickController>();
        auto* flow = scene.CreateObject("GamePlayController", &hub)->AddComponent<GamePlayController>();
        auto* tutorialCtl = scene.CreateObject("TutorialController", &hub)->AddComponent<TutorialController>();
        tutorialCtl->m_ButtonSetting = m_Hud.BtnPauseImg;
        tutorialCtl->m_BlockBrick = m_BlockBrick;
        tutorialCtl->m_ObjHand = m_Hand;
        tutorialCtl->m_Tip = m_Tip;
        tutorialCtl->m_TipText = m_TipText;
        auto* hint = scene.CreateObject("HintController", &hub)->AddComponent<HintController>();
        hint->m_Data = &m_Data->Hint;
        hint->m_Arrow = m_HintArrow;

        // [SECTION] Interface and sound controllers
        auto* ui = scene.CreateObject("UIController", &hub)->AddComponent<UIController>();
        ConfigureUIController(*ui, m_Hud);
        ui->m_ResetTutorial = [tutorialCtl] { tutorialCtl->ResetDoneTut(); };
        ui->m_IsTutorialRunning = [] {
            const auto* tutorial = Controllers::Get<ITutorialScript>();
            return tutorial != nullptr && tutorial->IsTutorial();
        };
        auto* sound = scene.CreateObject("SoundController", &hub)->AddComponent<SoundController>();
        ConfigureSoundController(scene, *sound, m_Sounds, m_Hud);
        ConfigureGamePlayController(*flow, m_Hud);
        // The keyboard cursor: the outline of the brick it is on, above the bricks.
        GameObject* cursor = scene.CreateObject("KeyCursor");
        flow->m_KeyCursor = AddSprite(cursor, nullptr, "Effect", 30);
        flow->m_KeyCursor->Tint = Color::White();
        flow->m_KeyCursorSprites = m_Data->Art.KeyCursors;
        cursor->AddComponent<KeyCursor>();
        cursor->SetActive(false);
        // After the board controller: its set-up at the end of the first frame comes before the
        // game start that GAME_INIT begins.
        scene.CreateObject("LoadAndSave", &hub)->AddComponent<LoadAndSave>();

        // The services wake before the hub, which starts them.
        BuildServices(scene, hub, m_Launch->Services);

        auto* eventHub = m_HubObj->AddComponent<EventController>();
        eventHub->m_EventsList = &m_Data->Events;
        WireHub(*eventHub);
    }

    std::shared_ptr<const GameLaunch> m_Launch;
    // The progress outlives the job: a job still running when the builder goes is waited for first.
    std::atomic<float> m_ArtProgress{0.0f};
    bool m_ArtStarted = false;
    std::future<GameArt> m_ArtJob;
    std::future<GameSounds> m_SoundJob;
    bool m_SoundsDue = false; ///< the art is in; the sounds wait to be started
    GameSounds m_Sounds;
    HudParts m_Hud;
    int m_Step = 0;
    GameObject* m_HubObj = nullptr;
    GameDataHolder* m_Data = nullptr;
    GameObject* m_BoardRoot = nullptr;
    GameObject* m_BrickRoot = nullptr;
    GameObject* m_SubBrickRoot = nullptr;
    Transform* m_Templates = nullptr;
    GameObject* m_HighLight = nullptr;
    engine::UIRect* m_PlayArea = nullptr;
    engine::UIRect* m_GroupSubBrick = nullptr;
    engine::UIRect* m_GroupSubBrickBot = nullptr;
    engine::UIRect* m_BgFooter = nullptr;
    engine::UIImage* m_Warning = nullptr;
    engine::UIRect* m_Popups = nullptr;
    GameObject* m_HintArrow = nullptr;
    GameObject* m_BlockBrick = nullptr;
    GameObject* m_Tip = nullptr;
    engine::UIText* m_TipText = nullptr;
    engine::UIRect* m_Hand = nullptr;
};

} // namespace

std::unique_ptr<engine::SceneBuilder> CreateMainGameSceneBuilder(std::shared_ptr<const GameLaunch> launch) {
    return std::make_unique<MainGameSceneBuilder>(std::move(launch));
}

} // namespace KeloPuzzle
