// Object pools: prepared clones, reuse keeping ids, recycling, destroy-all.
#include "engine/pool/ObjectPool.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "tests/support/engine/EngineHarness.h"

using namespace engine;

// Takes one template through prepare, spawn, recycle and destroy-all, then recycles an object that
// no pool made. The harness comes first in each test because it supplies the scene the objects
// live in.
TEST(ObjectPoolTest, SpawnReusesIdleClonesAndKeepsTheirIds) {
    engine::testing::EngineHarness h;
    Scene& s = h.ActiveScene();
    GameObject* tmpl = s.CreateObject("brick");
    ObjectPool& pool = ObjectPool::Get();
    pool.Prepare(*tmpl, 2);
    EXPECT_EQ(pool.IdleCount(*tmpl), 2);

    GameObject* a = pool.Spawn(*tmpl);
    GameObject* b = pool.Spawn(*tmpl);
    GameObject* c = pool.Spawn(*tmpl); // pool empty: a new clone
    EXPECT_TRUE(a->ActiveSelf() && b->ActiveSelf() && c->ActiveSelf());
    EXPECT_EQ(pool.IdleCount(*tmpl), 0);
    EXPECT_EQ(pool.SpawnedCount(*tmpl), 3);

    // Noted before recycling because the same object comes back: its id must survive, while its
    // incarnation must grow so that one use can be told from the next.
    int idB = b->InstanceId();
    uint32_t incarnation = b->Incarnation();
    pool.Recycle(b);
    pool.Recycle(b); // twice is harmless
    EXPECT_FALSE(b->ActiveSelf());
    EXPECT_GT(b->Incarnation(), incarnation);
    // a and c are still out, so b is the one idle clone and has to be the object returned.
    GameObject* again = pool.Spawn(*tmpl);
    EXPECT_EQ(again->InstanceId(), idB);
    EXPECT_EQ(again, b);

    pool.DestroyAll(*tmpl);
    EXPECT_TRUE(a->IsDestroyed() && b->IsDestroyed() && c->IsDestroyed());
    EXPECT_FALSE(tmpl->IsDestroyed());
}

TEST(ObjectPoolTest, RecyclingAnUnpooledObjectDestroysIt) {
    engine::testing::EngineHarness h;
    GameObject* loose = h.ActiveScene().CreateObject("loose");
    ObjectPool::Get().Recycle(loose);
    EXPECT_TRUE(loose->IsDestroyed());
}
