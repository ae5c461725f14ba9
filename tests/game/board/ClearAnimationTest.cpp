// The clear animation and the effect clean-up: the three styles, the explosions, and which
// effects survive a clean-up.
#include <gtest/gtest.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/pool/ObjectPool.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/board/BoardController.h"
#include "game/board/BrickController.h"
#include "game/board/ParticleScale.h"
#include "game/board/Systems.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Data/DataRecords.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/game/GameHarness.h"

using namespace KeloPuzzle;
using KeloPuzzle::testing::BrickSpec;
using KeloPuzzle::testing::GameHarness;

namespace {

GameHarness::Options WithStyle(Component::EffectType style) {
    // The style is captured by value because the harness runs the function after WithStyle has
    // returned, when its parameter no longer exists.
    return GameHarness::Options{6, false, [style](GameDataFiles& d) { d.Effects.EffectType = style; }};
}

/// Active one-cell pieces of the wave and spin styles: small-brick clones that are no brick.
std::vector<engine::GameObject*> Pieces(engine::Scene& scene) {
    const engine::GameObject* tmpl = Controllers::Get<PrefabsData>()->brickSmall;
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* root : scene.Roots()) {
        // Clones carry the name of their template, so real small bricks match as well and are told
        // apart by their id in the brick map. Pieces already back in the pool are inactive and
        // drop out.
        if (root->ActiveSelf() && root->Name() == tmpl->Name() &&
            !Components::MapBrick().IsContain(root->InstanceId())) {
            out.push_back(root);
        }
    }
    // Sorting by x makes index j the j-th column from the left, which the wave test relies on for
    // its start times.
    std::sort(out.begin(), out.end(), [](engine::GameObject* a, engine::GameObject* b) {
        return a->GetTransform().Position().x < b->GetTransform().Position().x;
    });
    return out;
}

// Adds up the clones currently out of the pool over a list of templates, so the total does not
// depend on which variant was chosen for a cell.
int Spawned(const std::vector<engine::GameObject*>& templates) {
    int n = 0;
    for (const engine::GameObject* t : templates) {
        n += engine::ObjectPool::Get().SpawnedCount(*t);
    }
    return n;
}

} // namespace

TEST(ClearAnimation, NothingMarkedCompletesAtOnceAndSpawnsNothing) {
    GameHarness game{WithStyle(Component::EffectType::Scale)};
    ASSERT_TRUE(game.BuildBoard({{1, 0, 0, 0}}));
    bool done = false;
    game.BrickCtl().DestroyBricks([&done] { done = true; });
    // Checked before any frame runs: with nothing to clear, the callback is called inside
    // DestroyBricks itself.
    EXPECT_TRUE(done);
    EXPECT_EQ(Components::MapDestroy().Count(), 0u);
    EXPECT_EQ(game.Bricks().size(), 1u);
}

TEST(ClearAnimation, WavePiecesShrinkColumnByColumn) {
    GameHarness game{WithStyle(Component::EffectType::Wave)};
    const EffectData& fx = *Controllers::Get<EffectData>();
    // A size 3 brick at column 4 covers columns 4 to 7, which gives four pieces.
    ASSERT_TRUE(game.BuildBoard({{3, 4, 0, 2}}));
    game.BrickAt(0, 4)->isDestroy = true;
    bool done = false;
    game.BrickCtl().DestroyBricks([&done] { done = true; });
    std::vector<engine::GameObject*> pieces = Pieces(game.Engine().ActiveScene());
    ASSERT_EQ(pieces.size(), 4u);
    // The full height is read before the first step, while no piece has begun to shrink.
    const float full = pieces[0]->GetTransform().LocalScale().y;
    // Piece j starts at (4 + j) x TimeDelayPerBrick: just after the first start only piece 0 moved.
    game.StepSeconds(4.0f * fx.TimeDelayPerBrick + 0.02f, 0.01f);
    EXPECT_NE(pieces[0]->GetTransform().LocalScale().y, full);
    for (size_t j = 1; j < 4; ++j) {
        EXPECT_FLOAT_EQ(pieces[j]->GetTransform().LocalScale().y, full) << j;
    }
    // One more delay passes the start of piece 1 at 5 x TimeDelayPerBrick, but not that of piece 2
    // at 6 x.
    game.StepSeconds(fx.TimeDelayPerBrick, 0.01f);
    EXPECT_NE(pieces[1]->GetTransform().LocalScale().y, full);
    EXPECT_FLOAT_EQ(pieces[2]->GetTransform().LocalScale().y, full);
    game.StepSeconds(fx.TimeDelayFall, 0.01f);
    EXPECT_TRUE(done) << "the loop goes on at TimeDelayFall whatever the style";
    EXPECT_TRUE(game.Bricks().empty());
    // The last piece starts at (4 + 3) = 7 delays. Waiting 8 delays plus the shrink time is enough
    // for it to finish and return to the pool.
    game.StepSeconds(fx.TimeDestroyPerBrick + 8.0f * fx.TimeDelayPerBrick);
    EXPECT_TRUE(Pieces(game.Engine().ActiveScene()).empty()) << "pieces go back to their pool once shrunk";
}

TEST(ClearAnimation, ScaleStyleCopiesExplosionsAndTheirCleanUp) {
    GameHarness game{WithStyle(Component::EffectType::Scale)};
    const EffectData& fx = *Controllers::Get<EffectData>();
    const PrefabsData& prefabs = *Controllers::Get<PrefabsData>();
    // Row 0 is full with 3 + 4 + 1 = 8 cells in three bricks. The small brick on row 1 lies
    // outside the clear, so it adds no copy, explosion or point.
    ASSERT_TRUE(game.BuildBoard({{2, 0, 0, 0}, {3, 3, 0, 1}, {0, 7, 0, 2}, {0, 3, 1, 3}}));
    game.Settle(true);
    game.Step(2);
    // The row is found full and marked; after the pause the copies fade.
    game.StepSeconds(BoardController::kPauseBeforeClear);
    EXPECT_EQ(Components::MapDestroy().Count(), 3u);
    // The copies appear first and the explosions only after TimeExplose, so at this moment there
    // are three copies and no explosion.
    EXPECT_EQ(Spawned(prefabs.expBrick), 0);
    game.StepSeconds(fx.TimeExplose);
    EXPECT_EQ(Spawned(prefabs.expBrick), 8) << "one explosion per covered cell";
    EXPECT_EQ(engine::ObjectPool::Get().SpawnedCount(*prefabs.expLine), 1);
    EXPECT_EQ(Components::MapEffect().Count(), 1u) << "the row explosion is an effect record";
    ASSERT_TRUE(game.RunUntilRest());
    EXPECT_EQ(Components::MapDestroy().Count(), 0u);
    EXPECT_EQ(engine::ObjectPool::Get().SpawnedCount(*prefabs.expLine), 0);
    EXPECT_EQ(Spawned(prefabs.expBrick), 0) << "recycled 3 s after they appeared";
    EXPECT_EQ(Components::Player().score, 8);
}

TEST(ClearAnimation, EffectsOfALivingElectroBrickSurviveTheCleanUp) {
    GameHarness game{WithStyle(Component::EffectType::Scale)};
    // Both bricks have the electro colour 5 and carry one effect per covered cell: two for the
    // living brick, one for the other.
    ASSERT_TRUE(game.BuildBoard({{1, 0, 0, 5}, {0, 4, 0, 5}}));
    Component::Brick* living = game.BrickAt(0, 0);
    Component::Brick* doomed = game.BrickAt(0, 4);
    doomed->isDestroy = true;
    game.BrickCtl().AddHighligh(*doomed); // one lightning, belonging to no brick
    // Two effects of the living brick, one of the marked brick and the lightning just added.
    ASSERT_EQ(Components::MapEffect().Count(), 2u + 1u + 1u);
    // ClearEffect keeps only effects that belong to an unmarked brick. Those of the marked brick
    // go even though the brick is still on the board, and the lightning goes because no brick owns
    // it.
    game.BrickCtl().ClearEffect();
    EXPECT_EQ(Components::MapEffect().Count(), 2u) << "the living brick's two effects";
    for (engine::GameObject* o : living->effects) {
        EXPECT_TRUE(o->ActiveSelf());
        EXPECT_TRUE(Components::MapEffect().IsContain(o->InstanceId()));
    }
    for (engine::GameObject* o : doomed->effects) {
        EXPECT_FALSE(o->ActiveSelf());
    }
    // Unlike ClearEffect this makes no exception, so the living brick loses its effects too.
    game.BrickCtl().ClearAllEffect();
    EXPECT_EQ(Components::MapEffect().Count(), 0u);
}

TEST(ParticleScaleTest, MultipliesEveryStartSizeOnceForEachNewScale) {
    engine::testing::EngineHarness h;
    auto scene = std::make_unique<engine::Scene>("Fx");
    engine::GameObject* root = scene->CreateObject("Fx");
    engine::GameObject* child = scene->CreateObject("Sparks", &root->GetTransform());
    // Switched off before scaling, to show that the search for particle systems also reaches
    // inactive children.
    child->SetActive(false);
    auto* a = root->AddComponent<engine::ParticleSystem>();
    auto* b = child->AddComponent<engine::ParticleSystem>();
    auto* scale = root->AddComponent<ParticleScale>();
    scale->SetScale(2.0f);
    EXPECT_FLOAT_EQ(a->Main.StartSizeMultiplier, 2.0f);
    EXPECT_FLOAT_EQ(b->Main.StartSizeMultiplier, 2.0f) << "inactive children too";
    scale->SetScale(2.0f);
    EXPECT_FLOAT_EQ(a->Main.StartSizeMultiplier, 2.0f) << "the same scale again changes nothing";
    // A new scale multiplies the present size and does not start again from the original one: 2.0
    // x 0.5 gives 1.0, not 0.5. The last scale is kept so that a repeated call can be recognised
    // and ignored.
    scale->SetScale(0.5f);
    EXPECT_FLOAT_EQ(a->Main.StartSizeMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(scale->m_CurrentScale, 0.5f);
}
