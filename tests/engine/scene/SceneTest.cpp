// Scene graph: ids, hierarchy and world transforms, activation hooks, components, deep clones.
#include "engine/scene/Scene.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/pool/ObjectPool.h"
#include "engine/scene/ObjRef.h"
#include "tests/support/engine/EngineHarness.h"

using namespace engine;

namespace {

// Points at the running test's event list while a SceneTest fixture is set up, and is null
// otherwise. Probe hooks have no other way to reach the fixture.
std::vector<std::string>* g_Events = nullptr;

// Writes each lifecycle hook down as "label:hook", so a test can compare which hooks ran and in
// what order. The label tells several probes apart, and a clone carries its original's label.
class Probe : public ComponentOf<Probe, Behaviour> {
public:
    explicit Probe(std::string label) : Label(std::move(label)) {}
    std::string Label;
    // A plain pointer to an object this probe doesn't own. A copied probe still points at the
    // original's target until RemapReferences has run.
    GameObject* Link = nullptr;
    void Awake() override { Push("awake"); }
    void OnEnable() override { Push("enable"); }
    void OnDisable() override { Push("disable"); }
    void OnDestroy() override { Push("destroy"); }
    // During a clone, swaps Link for the copy of the object it named, by way of the map from
    // originals to copies. Without it the clone's probe would keep pointing into the template.
    void RemapReferences(const CloneMap& map) override { RemapObject(Link, map); }

private:
    // Does nothing while no list is set, so hooks that run outside a test's body are dropped
    // instead of written through a null pointer.
    void Push(const char* what) {
        if (g_Events) {
            g_Events->push_back(Label + ":" + what);
        }
    }
};

// A component that only carries a value. It doesn't register itself in the typed lists, so
// FindTyped finds none even where GetComponent does.
struct Marker : ComponentOf<Marker> {
    int Value = 0;
};

// Registers under its own type and, like a graphic kind under its base, under Marker's.
struct Tracked : ComponentOf<Tracked> {
    explicit Tracked(int value) : Value(value) {}
    int Value = 0;

protected:
    // Being listed is the component's own choice, made here when it is attached. Copies made by
    // Clone come through here as well, which is how they get entries of their own.
    void OnAttached() override { Object().RegisterTyped(this); }
};

// Gives the values in the order the scene lists them, so comparing the result checks order and
// duplicates as well as membership.
std::vector<int> TrackedIn(const Scene& scene) {
    std::vector<int> out;
    scene.ForEachTyped<Tracked>([&](const Tracked& t) { out.push_back(t.Value); });
    return out;
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { g_Events = &events; }
    // Must be cleared before the members go: events is declared after h and so destroyed before
    // it. A hook run while the harness shuts down would otherwise write into a dead vector.
    void TearDown() override { g_Events = nullptr; }
    engine::testing::EngineHarness h;
    std::vector<std::string> events;
};

} // namespace

TEST_F(SceneTest, WorldTransformsComposeThroughParents) {
    Scene& s = h.ActiveScene();
    GameObject* parent = s.CreateObject("parent");
    GameObject* child = s.CreateObject("child", &parent->GetTransform());
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalScale({2, 2, 1});
    parent->GetTransform().SetLocalEulerAngles({0, 0, 90});
    child->GetTransform().SetLocalPosition({1, 0, 0});

    // Scale comes first, then rotation, then translation: (1,0,0) doubles to (2,0,0), a quarter
    // turn about z makes it (0,2,0), and the parent's position brings it to (10,2,0).
    Vec3 p = child->GetTransform().Position();
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    EXPECT_NEAR(p.y, 2.0f, 1e-4f);
    EXPECT_NEAR(child->GetTransform().LossyScale().x, 2.0f, 1e-5f);

    // The same steps backwards: (10,4,0) less the parent's position is (0,4,0), turned back by 90
    // degrees (4,0,0), halved (2,0,0).
    child->GetTransform().SetPosition({10, 4, 0});
    EXPECT_NEAR(child->GetTransform().LocalPosition().x, 2.0f, 1e-4f);
    EXPECT_NEAR(child->GetTransform().LocalPosition().y, 0.0f, 1e-4f);

    // Re-parenting to the root keeps the world position by default, or the local one when asked.
    child->GetTransform().SetParent(nullptr);
    EXPECT_NEAR(child->GetTransform().Position().y, 4.0f, 1e-4f);
    // At the root the local position equals the world one, (10,4,0). Keeping the local values
    // therefore leaves x at 10, while keeping the world position would bring it back to 2.
    child->GetTransform().SetParent(&parent->GetTransform(), false);
    EXPECT_NEAR(child->GetTransform().LocalPosition().x, 10.0f, 1e-4f);
}

// World matrices are kept between changes: after each change, in whatever order the transforms of a
// chain are asked, each gives exactly the product of the local matrices above it.
TEST_F(SceneTest, KeptWorldMatricesFollowEveryChangeAboveThem) {
    Scene& s = h.ActiveScene();
    GameObject* root = s.CreateObject("root");
    GameObject* other = s.CreateObject("other");
    GameObject* mid = s.CreateObject("mid", &root->GetTransform());
    GameObject* leaf = s.CreateObject("leaf", &mid->GetTransform());
    other->GetTransform().SetLocalPosition({-3, 5, 0});
    mid->GetTransform().SetLocalPosition({1, 2, 0});
    leaf->GetTransform().SetLocalPosition({0.5f, 0, 0});
    // Works the matrix out from scratch as a reference: it collects the transforms from t up to
    // its root, then multiplies from the root down, so it depends on no kept matrix.
    auto composed = [](const Transform& t) {
        std::vector<const Transform*> chain;
        for (const Transform* p = &t; p; p = p->Parent()) {
            chain.push_back(p);
        }
        Mat4 m = Mat4::TRS(chain.back()->LocalPosition(), chain.back()->LocalRotation(), chain.back()->LocalScale());
        // The index is tested before it is lowered, so the body starts at size - 2, just below the
        // root already in m. A chain of three runs 1, 0; a lone root runs no step.
        for (size_t i = chain.size() - 1; i-- > 0;) {
            m = m * Mat4::TRS(chain[i]->LocalPosition(), chain[i]->LocalRotation(), chain[i]->LocalScale());
        }
        return m;
    };
    // Asks for the kept matrix before composing the fresh one, and compares all 16 elements
    // exactly. A kept matrix that is merely close, from a different order of multiplication,
    // fails.
    auto expectFresh = [&](GameObject* o) {
        const Mat4 kept = o->GetTransform().LocalToWorld();
        const Mat4 fresh = composed(o->GetTransform());
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(kept.m[i], fresh.m[i]) << o->Name() << " element " << i;
        }
    };
    struct Case {
        const char* What;
        std::function<void()> Apply;
        std::vector<GameObject*> Asked; ///< in this order: a part of the chain may stay unasked
    };
    // The cases build on each other and run in this order. An object left out of Asked isn't read
    // in that case, so a stale matrix can pass from one case into the next, where it must still be
    // noticed.
    const Case cases[] = {
        {"nothing yet", [] {}, {leaf, mid, root}},
        {"the root moves",
         [&] {
             root->GetTransform().SetLocalPosition({10, 0, 0});
         },
         {mid}},
        {"the leaf moves, its parent kept",
         [&] {
             // The leaf wasn't asked after the root moved. It now has to take up that earlier move
             // along with its own, although its parent's matrix is already up to date.
             leaf->GetTransform().SetLocalPosition({0, 1, 0});
         },
         {leaf}},
        {"the root turns",
         [&] {
             root->GetTransform().SetLocalEulerAngles({0, 0, 90});
         },
         {leaf, mid}},
        {"the middle scales",
         [&] {
             mid->GetTransform().SetLocalScale({2, 3, 1});
         },
         {root, leaf}},
        {"a world position set",
         [&] {
             leaf->GetTransform().SetPosition({4, 4, 0});
         },
         {leaf, mid}},
        {"a new parent, locals kept", [&] { mid->GetTransform().SetParent(&other->GetTransform(), false); }, {leaf}},
        {"the new parent moves",
         [&] {
             // Only the leaf was asked after the change of parent, so this also checks that a move
             // of the new parent reaches mid and everything below it.
             other->GetTransform().SetLocalPosition({7, 7, 0});
         },
         {mid, leaf}},
        {"back to the first, world kept", [&] { mid->GetTransform().SetParent(&root->GetTransform()); }, {leaf}},
        {"the middle destroyed", [&] { s.Destroy(mid); }, {leaf, mid}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        c.Apply();
        // In the last case mid and leaf are read after Destroy. That works because destroyed
        // objects are freed only at the end of the frame, and no frame is stepped here.
        for (GameObject* o : c.Asked) {
            expectFresh(o);
        }
    }
}

TEST_F(SceneTest, ActivationFollowsTheHierarchyAndDrivesHooks) {
    Scene& s = h.ActiveScene();
    GameObject* root = s.CreateObject("root");
    GameObject* child = s.CreateObject("child", &root->GetTransform());
    child->AddComponent<Probe>("c");
    // The object is active in a live scene, so both hooks run inside AddComponent, awake before
    // enable.
    EXPECT_EQ(events, (std::vector<std::string>{"c:awake", "c:enable"}));

    root->SetActive(false);
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The child is already inactive through its parent, so only its own flag changes. When the
    // root comes back the child stays off, and the newest event is still the disable from the
    // root's deactivation.
    child->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(events.back(), "c:disable");
    child->SetActive(true);
    EXPECT_EQ(events.back(), "c:enable");
    s.Destroy(root);
    EXPECT_EQ(events.back(), "c:destroy");
    // Destroying the root takes the child along. The lookup by id fails at once, while the child
    // itself can still be asked for its id until the frame ends.
    EXPECT_EQ(GameObject::FindById(child->InstanceId()), nullptr);
}

TEST_F(SceneTest, BehavioursOfAnInactiveObjectWakeOnFirstActivation) {
    Scene& s = h.ActiveScene();
    GameObject* obj = s.CreateObject("obj");
    obj->SetActive(false);
    obj->AddComponent<Probe>("p");
    // Even awake waits for the first activation; adding a component to an inactive object runs
    // neither hook.
    EXPECT_TRUE(events.empty());
    obj->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"p:awake", "p:enable"}));
}

TEST_F(SceneTest, DetachedSceneWakesOnlyWhenItGoesLive) {
    auto scene = std::make_unique<Scene>("Next");
    GameObject* obj = scene->CreateObject("obj");
    obj->AddComponent<Probe>("n");
    // The object is active, but its scene isn't the engine's active one, so the hooks are held
    // back. SetActiveScene takes the scene over and runs them.
    EXPECT_TRUE(events.empty());
    h.GetEngine().SetActiveScene(std::move(scene));
    EXPECT_EQ(events, (std::vector<std::string>{"n:awake", "n:enable"}));
}

TEST_F(SceneTest, CloneIsDeepWithNewIdsAndRemappedReferences) {
    Scene& s = h.ActiveScene();
    GameObject* tmpl = s.CreateObject("brick");
    tmpl->SetTag("Brick");
    GameObject* marker = s.CreateObject("marker", &tmpl->GetTransform());
    marker->GetTransform().SetLocalPosition({-1, 0, 0});
    marker->AddComponent<Marker>()->Value = 7;
    GameObject* dead = s.CreateObject("dead", &tmpl->GetTransform());
    dead->SetActive(false);
    auto* probe = tmpl->AddComponent<Probe>("t");
    probe->Link = marker;
    // Drops the template's own awake and enable, so that whatever is listed after Clone comes from
    // the copy.
    events.clear();

    GameObject* clone = s.Clone(*tmpl);
    EXPECT_NE(clone->InstanceId(), tmpl->InstanceId());
    EXPECT_EQ(clone->Tag(), "Brick");
    ASSERT_EQ(clone->GetTransform().ChildCount(), 2);
    GameObject& cMarker = clone->GetTransform().GetChild(0)->Object();
    EXPECT_NE(cMarker.InstanceId(), marker->InstanceId());
    EXPECT_EQ(cMarker.GetComponent<Marker>()->Value, 7);
    EXPECT_FALSE(clone->GetTransform().GetChild(1)->Object().ActiveSelf());
    // The link must name the copy's own child. Pointing at the template's marker would mean that
    // RemapReferences was skipped.
    EXPECT_EQ(clone->GetComponent<Probe>()->Link, &cMarker);
    EXPECT_EQ(events, (std::vector<std::string>{"t:awake", "t:enable"}));

    EXPECT_EQ(clone->GetComponentInChildren<Marker>(), cMarker.GetComponent<Marker>());
    std::vector<Marker*> all;
    // Finding a single Marker below the first root shows that the copy wasn't hung under the
    // template and gave it no extra child.
    s.Roots()[0]->GetComponentsInChildren<Marker>(all);
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(SceneTest, IdsAreNeverReused) {
    Scene& s = h.ActiveScene();
    GameObject* a = s.CreateObject("a");
    int idA = a->InstanceId();
    s.Destroy(a);
    // Stepping a frame lets the destroyed object be freed, so the next one could take over its
    // memory. Its id must still be higher.
    h.Step();
    GameObject* b = s.CreateObject("b");
    EXPECT_GT(b->InstanceId(), idA);
}

TEST_F(SceneTest, TypedListsFollowTheirComponentsFromAttachToFree) {
    Scene& s = h.ActiveScene();
    GameObject* a = s.CreateObject("a");
    a->AddComponent<Marker>();
    a->AddComponent<Tracked>(1);
    a->AddComponent<Tracked>(2);
    GameObject* b = s.CreateObject("b", &a->GetTransform());
    b->AddComponent<Tracked>(3);
    // The order is that of attaching, across objects: 1 and 2 on a, then 3 on its child b.
    EXPECT_EQ(TrackedIn(s), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a->FindTyped<Tracked>()->Value, 1) << "the first attached";
    EXPECT_EQ(a->FindTyped<Marker>(), nullptr) << "only registered components are listed";
    std::vector<int> onA;
    a->ForEachTyped<Tracked>([&](const Tracked& t) { onA.push_back(t.Value); });
    EXPECT_EQ(onA, (std::vector<int>{1, 2}));

    // Clones register their copies; inactive objects stay listed (users check activity).
    GameObject* copy = s.Clone(*a);
    copy->SetActive(false);
    EXPECT_EQ(TrackedIn(s), (std::vector<int>{1, 2, 3, 1, 2, 3}));

    // A root moved to another scene takes its subtree's entries along.
    auto other = std::make_unique<Scene>("other");
    // The copy is inactive by now and still moves with all its entries, in their old order: the
    // scene drops from six to three and the other scene gains three.
    s.MoveRootTo(copy, *other);
    EXPECT_EQ(TrackedIn(s), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(TrackedIn(*other), (std::vector<int>{1, 2, 3}));

    // Destroyed objects stay listed until they are freed at the end of the frame.
    s.Destroy(b);
    EXPECT_EQ(TrackedIn(s).size(), 3u);
    h.Step();
    EXPECT_EQ(TrackedIn(s), (std::vector<int>{1, 2}));
    // Freeing the other scene frees the moved copy with it. The first scene's list must not
    // change, since it no longer holds those entries.
    other.reset();
    EXPECT_EQ(TrackedIn(s), (std::vector<int>{1, 2}));
}

TEST_F(SceneTest, ChangesCountWhatDecidesWhereObjectsShow) {
    Scene& s = h.ActiveScene();
    GameObject* a = s.CreateObject("a");
    GameObject* b = s.CreateObject("b");
    Transform& t = a->GetTransform();
    // Sets the starting value before the count is read, so that the first case really repeats a
    // position.
    t.SetLocalPosition({1, 2, 3});
    struct Case {
        const char* What;
        std::function<void()> Apply;
        bool Counts;
    };
    // The order matters: "the same parent" and "already inactive" do nothing only because the case
    // before them made the change. By the time b is destroyed a is its child, so cases that use a
    // or t have to come earlier.
    const Case cases[] = {
        {"the same position",
         [&] {
             t.SetLocalPosition({1, 2, 3});
         },
         false},
        {"a new position",
         [&] {
             t.SetLocalPosition({1, 2, 4});
         },
         true},
        {"the same world position", [&] { t.SetPosition(t.Position()); }, false},
        {"a new rotation",
         [&] {
             t.SetLocalEulerAngles({0, 0, 30});
         },
         true},
        {"the same rotation", [&] { t.SetLocalRotation(t.LocalRotation()); }, false},
        {"a new scale",
         [&] {
             t.SetLocalScale({2, 2, 2});
         },
         true},
        {"a new parent", [&] { t.SetParent(&b->GetTransform()); }, true},
        {"the same parent", [&] { t.SetParent(&b->GetTransform()); }, false},
        {"deactivation", [&] { a->SetActive(false); }, true},
        {"already inactive", [&] { a->SetActive(false); }, false},
        {"a component", [&] { a->AddComponent<Marker>(); }, true},
        {"a new object", [&] { s.CreateObject("c"); }, true},
        {"a destroyed one", [&] { s.Destroy(b); }, true},
        {"a noted change", [&] { s.NoteChange(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const uint64_t before = s.Changes();
        c.Apply();
        // Checks only whether the count moved, not by how much, so one call may count several
        // steps.
        EXPECT_EQ(s.Changes() != before, c.Counts);
    }
}

// A transform's own values, an activation and a new component count as a layout change only with a
// layout-shaping object at, above or below; every other change counts as one whatever it touches.
TEST_F(SceneTest, LayoutChangesLeaveOutTransformsFarFromAnyLayout) {
    Scene& s = h.ActiveScene();
    GameObject* holder = s.CreateObject("holder");
    GameObject* canvas = s.CreateObject("canvas", &holder->GetTransform());
    // Only the canvas is marked. The holder sits above it and inside below it, while brick and
    // part form a tree of their own that never meets it.
    canvas->MarkShapesLayout();
    GameObject* inside = s.CreateObject("inside", &canvas->GetTransform());
    GameObject* brick = s.CreateObject("brick");
    GameObject* part = s.CreateObject("part", &brick->GetTransform());
    struct Case {
        const char* What;
        std::function<void()> Apply;
        bool Counts;
    };
    const Case cases[] = {
        {"an object far from any layout moves",
         [&] {
             brick->GetTransform().SetLocalPosition({1, 0, 0});
         },
         false},
        {"a part of it scales",
         [&] {
             part->GetTransform().SetLocalScale({2, 2, 1});
         },
         false},
        {"the layout's own object moves",
         [&] {
             canvas->GetTransform().SetLocalPosition({0, 1, 0});
         },
         true},
        {"an object inside it turns",
         [&] {
             inside->GetTransform().SetLocalEulerAngles({0, 0, 5});
         },
         true},
        {"the object it hangs from moves",
         [&] {
             holder->GetTransform().SetLocalPosition({3, 0, 0});
         },
         true},
        {"the far object is hidden", [&] { brick->SetActive(false); }, false},
        {"it is given a component", [&] { brick->AddComponent<Marker>(); }, false},
        {"an object inside the layout is hidden", [&] { inside->SetActive(false); }, true},
        {"the far object is destroyed", [&] { s.Destroy(brick); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const uint64_t changes = s.Changes();
        const uint64_t layout = s.LayoutChanges();
        c.Apply();
        // Every case must raise the general count, including those that leave the layout count
        // alone. This proves that the change was really made and not skipped as a repeat.
        EXPECT_GT(s.Changes(), changes);
        EXPECT_EQ(s.LayoutChanges() != layout, c.Counts);
    }
}

// A handle held across frames answers null once its object is gone or came back from a pool as
// its next life, for the object and for a component of it alike.
TEST_F(SceneTest, ObjRefLetsGoOfADestroyedOrRecycledObject) {
    Scene& s = h.ActiveScene();
    GameObject* tmpl = s.CreateObject("template");
    tmpl->AddComponent<Marker>()->Value = 7;
    tmpl->SetActive(false);
    ObjectPool& pool = ObjectPool::Get();

    GameObject* first = pool.Spawn(*tmpl);
    ObjRef<GameObject> objRef(first);
    ObjRef<Marker> markerRef(first->GetComponent<Marker>());
    ASSERT_EQ(objRef.Get(), first);
    ASSERT_NE(markerRef.Get(), nullptr);
    EXPECT_EQ(markerRef->Value, 7);

    pool.Recycle(first);
    GameObject* again = pool.Spawn(*tmpl);
    // The same pointer comes back, so comparing addresses couldn't tell the two lives apart.
    ASSERT_EQ(again, first) << "the pool hands the same object back";
    EXPECT_EQ(objRef.Get(), nullptr) << "the object's next life is not the one held";
    EXPECT_EQ(markerRef.Get(), nullptr);
    EXPECT_FALSE(objRef);
    // The handle keeps its id after letting go, and the object has the same id in its new life.
    // Neither address nor id is enough, so the handle must also know which life it was set to.
    EXPECT_EQ(objRef.Id(), first->InstanceId());

    objRef.Set(again);
    EXPECT_EQ(objRef.Get(), again);
    // Unlike the memory, which lasts until the end of the frame, the handle answers null straight
    // after Destroy.
    s.Destroy(again);
    EXPECT_EQ(objRef.Get(), nullptr);

    objRef.Reset();
    EXPECT_EQ(objRef.Get(), nullptr);
    // Only Reset clears the id to 0; a handle whose object is gone still reports the old one.
    EXPECT_EQ(objRef.Id(), 0);
}
