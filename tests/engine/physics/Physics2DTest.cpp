// Touch picking and 2D rays: drawing-order ties, ignored colliders, rotated boxes, nearest hits.
#include "engine/physics/Physics2D.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/engine/EngineHarness.h"

namespace engine {
namespace {

// Checks what a 2D ray hits. A ray with zero direction is a pick at a point, where the box drawn
// on top wins; a ray with a direction returns the nearest box along it, whatever the drawing
// order. Box builds an object with a collider and, if asked, a renderer that supplies layer and
// order, and PickedAt turns a pick into a name. The sorting layers are shared state, so they are
// set before each test and put back after it.
class Physics2DTest : public ::testing::Test {
protected:
    void SetUp() override { SortingLayers::Set({"Default", "Board", "UI"}); }
    void TearDown() override { SortingLayers::Set({"Default"}); }

    struct Layer {
        std::string Name;
        int Order = 0;
    };
    // A unit box at `pos`, drawn on `layer` (no renderer when nullopt).
    GameObject* Box(const std::string& name, std::optional<Layer> layer, Vec3 pos = {}) {
        GameObject* obj = harness.ActiveScene().CreateObject(name);
        obj->GetTransform().SetPosition(pos);
        // The collider keeps its default size, which reaches 0.5 to each side of the object.
        obj->AddComponent<BoxCollider2D>();
        if (layer) {
            auto* r = obj->AddComponent<SpriteRenderer>();
            r->SortingLayerName = layer->Name;
            r->SortingOrder = layer->Order;
        }
        return obj;
    }
    std::string PickedAt(Vec2 p) {
        RaycastHit2D hit = Physics2D::Raycast(p, {0, 0});
        // A miss converts to false and has no object, so the name is read only on a hit; an empty
        // string stands for nothing picked.
        return hit ? hit.Object->Name() : "";
    }

    testing::EngineHarness harness;
};

TEST_F(Physics2DTest, PointPickReturnsTopMostByDrawingOrder) {
    struct Case {
        const char* What;
        // Created in this order, all overlapping at the origin.
        std::vector<std::pair<std::string, std::optional<Layer>>> Boxes;
        std::string Expected;
    };
    // The rules apply in turn: layer first, then order within the layer, then creation. The first
    // two cases hold the same boxes made in opposite order, so creation cannot be what decides
    // them.
    const std::vector<Case> cases = {
        {"a later layer beats a higher order", {{"a", Layer{"Default", 100}}, {"b", Layer{"Board", 0}}}, "b"},
        {"layer order, not creation order", {{"b", Layer{"Board", 0}}, {"a", Layer{"Default", 100}}}, "b"},
        {"same layer: higher order wins", {{"hi", Layer{"Board", 2}}, {"lo", Layer{"Board", 1}}}, "hi"},
        {"same layer and order: later created wins", {{"first", Layer{"UI", 3}}, {"second", Layer{"UI", 3}}}, "second"},
        {"no renderer lies below any renderer", {{"drawn", Layer{"Default", -100}}, {"bare", std::nullopt}}, "drawn"},
        {"unknown layer counts as Default", {{"odd", Layer{"Missing", 1}}, {"plain", Layer{"Default", 0}}}, "odd"},
    };
    for (const Case& c : cases) {
        std::vector<GameObject*> made;
        for (const auto& [name, layer] : c.Boxes) {
            made.push_back(Box(name, layer));
        }
        // The point lies inside each unit box at the origin, so all of them are candidates and
        // only the ranking matters.
        EXPECT_EQ(PickedAt({0.2f, -0.3f}), c.Expected) << c.What;
        for (GameObject* o : made) {
            harness.ActiveScene().Destroy(o);
        }
        // Lets the destroyed boxes go before the next case reuses the same spot.
        harness.Step();
    }
}

TEST_F(Physics2DTest, IgnoresDisabledInactiveAndDestroyedAndReportsMisses) {
    GameObject* bottom = Box("bottom", Layer{"Default", 0});
    bottom->SetTag("Brick");
    // From here on each box lies above the one before it, and all are above the bottom one. Any
    // box that was not ignored would win the pick.
    GameObject* disabled = Box("disabled", Layer{"UI", 0});
    disabled->GetComponent<BoxCollider2D>()->Enabled = false;
    GameObject* inactive = Box("inactive", Layer{"UI", 1});
    inactive->SetActive(false);
    GameObject* parent = harness.ActiveScene().CreateObject("parent");
    GameObject* child = Box("child of inactive", Layer{"UI", 2});
    child->GetTransform().SetParent(&parent->GetTransform());
    // The child itself stays active; it must be ignored because its parent is not.
    parent->SetActive(false);
    GameObject* dying = Box("dying", Layer{"UI", 3});
    // No step follows, so a box marked for destruction has to be ignored within the same frame.
    harness.ActiveScene().Destroy(dying);

    RaycastHit2D hit = Physics2D::Raycast({0.4f, 0.4f}, {0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.Object, bottom);
    EXPECT_EQ(hit.Collider, bottom->GetComponent<BoxCollider2D>());
    EXPECT_EQ(hit.Tag, "Brick");
    EXPECT_EQ(hit.Point, Vec2(0.4f, 0.4f));

    // Re-enabling the collider puts it back on top.
    disabled->GetComponent<BoxCollider2D>()->Enabled = true;
    // It has the lowest order of the UI boxes, so its win also shows that the other three are
    // still ignored.
    EXPECT_EQ(PickedAt({0.4f, 0.4f}), "disabled");

    RaycastHit2D miss = Physics2D::Raycast({0.6f, 0.0f}, {0, 0});
    EXPECT_FALSE(miss);
    EXPECT_EQ(miss.Collider, nullptr);
    EXPECT_EQ(miss.Object, nullptr);
    EXPECT_EQ(miss.Tag, "");
}

TEST_F(Physics2DTest, PersistentSceneObjectsArePickedToo) {
    GameObject* keeper = Box("keeper", Layer{"UI", 0});
    harness.GetEngine().MarkPersistent(keeper);
    // The pick must still find an object after it was made persistent, and not search only what
    // belongs to the active scene.
    EXPECT_EQ(PickedAt({0, 0}), "keeper");
}

TEST_F(Physics2DTest, BoxFollowsItsTransformIncludingRotationScaleAndOffset) {
    struct Case {
        const char* What;
        Vec3 Euler;
        Vec3 Scale;
        Vec2 Size;
        Vec2 Offset;
        Vec2 Point;
        bool Hit;
    };
    // Worked numbers: a unit box turned 45° reaches 0.707 along x, so 0.65 is inside. Scale 2 puts
    // an offset of 1 at x = 2 with half width 1, covering 1 to 3. Mirrored, the box covers -1.5 to
    // -0.5. Tilted 60° about y, a half width of 1 shrinks to cos 60° = 0.5. Seen edge-on or scaled
    // to zero there is no area left to hit.
    const std::vector<Case> cases = {
        {"wide box", {}, {1, 1, 1}, {4, 1}, {}, {1.9f, 0.4f}, true},
        {"wide box, above it", {}, {1, 1, 1}, {4, 1}, {}, {1.9f, 0.6f}, false},
        {"turned a quarter about z: now tall", {0, 0, 90}, {1, 1, 1}, {4, 1}, {}, {0.4f, 1.9f}, true},
        {"turned a quarter about z: no longer wide", {0, 0, 90}, {1, 1, 1}, {4, 1}, {}, {1.9f, 0.4f}, false},
        {"turned 45 about z: corner reaches further", {0, 0, 45}, {1, 1, 1}, {1, 1}, {}, {0.65f, 0.0f}, true},
        {"scaled, offset in local units", {}, {2, 2, 1}, {1, 1}, {1, 0}, {2.9f, 0.0f}, true},
        {"scaled, offset: origin is outside", {}, {2, 2, 1}, {1, 1}, {1, 0}, {0.9f, 0.0f}, false},
        {"mirrored by a negative scale", {}, {-1, 1, 1}, {1, 1}, {1, 0}, {-1.4f, 0.0f}, true},
        {"tilted 60 about y: half as wide seen from the front", {0, 60, 0}, {1, 1, 1}, {2, 2}, {}, {0.45f, 0.9f}, true},
        {"tilted 60 about y: beyond the narrowed edge", {0, 60, 0}, {1, 1, 1}, {2, 2}, {}, {0.6f, 0.0f}, false},
        {"seen edge-on", {0, 90, 0}, {1, 1, 1}, {2, 2}, {}, {0.0f, 0.0f}, false},
        {"scaled to nothing", {}, {0, 1, 1}, {2, 2}, {}, {0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        // Placed at z = 5 to show that depth does not keep a box from being picked.
        GameObject* obj = Box("box", Layer{"Default", 0}, {0, 0, 5});
        obj->GetTransform().SetLocalEulerAngles(c.Euler);
        obj->GetTransform().SetLocalScale(c.Scale);
        auto* col = obj->GetComponent<BoxCollider2D>();
        col->Size = c.Size;
        col->Offset = c.Offset;
        EXPECT_EQ(bool(Physics2D::Raycast(c.Point, {0, 0})), c.Hit) << c.What;
        harness.ActiveScene().Destroy(obj);
        harness.Step();
    }
}

TEST_F(Physics2DTest, DirectedRayHitsTheNearestBoxAlongIt) {
    Box("near", Layer{"Default", 0}, {3, 0, 0});
    // On a higher layer than the near box, so it would win a point pick; along a ray only distance
    // counts.
    Box("far", Layer{"UI", 9}, {6, 0, 0});

    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {2, 0}); // not a unit vector on purpose
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.Object->Name(), "near");
    // The near side of the box is at 3 - 0.5 = 2.5. The distance is in world units and not in
    // multiples of the direction, which would give 1.25.
    EXPECT_FLOAT_EQ(hit.Distance, 2.5f);
    EXPECT_FLOAT_EQ(hit.Point.x, 2.5f);
    EXPECT_FLOAT_EQ(hit.Point.y, 0.0f);

    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {-1, 0})) << "pointing away";
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, 2.0f)) << "too short";
    EXPECT_FALSE(Physics2D::Raycast({0, 0.6f}, {1, 0})) << "passes above";
    // The greatest distance is inclusive: 2.5 just touches the box that 2.0 above does not reach.
    EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}, 2.5f).Object->Name(), "near") << "just reaches";

    // Starts at the centre of the far box and points at the near one. A ray that starts inside a
    // box hits it at distance 0.
    RaycastHit2D inside = Physics2D::Raycast({6, 0}, {-1, 0});
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside.Object->Name(), "far");
    EXPECT_FLOAT_EQ(inside.Distance, 0.0f);

    // A diagonal ray enters the near box through its lower-left corner region.
    RaycastHit2D diagonal = Physics2D::Raycast({2, -1}, {1, 1});
    ASSERT_TRUE(diagonal);
    // From (2, -1) both coordinates grow alike, so after 0.5 on each axis the ray meets the corner
    // at (2.5, -0.5).
    EXPECT_NEAR(diagonal.Point.x, 2.5f, 1e-5f);
    EXPECT_NEAR(diagonal.Point.y, -0.5f, 1e-5f);
}

TEST_F(Physics2DTest, BadNumbersMiss) {
    // The box covers the origin, so with good numbers each of these rays would hit. A miss can
    // then only come from the bad value.
    Box("box", Layer{"Default", 0});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(Physics2D::Raycast({nan, 0}, {0, 0}));
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {nan, 1}));
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {inf, 0}));
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}, -1.0f));
    // An infinite length is a valid limit, unlike an infinite direction, which has no unit vector.
    EXPECT_TRUE(Physics2D::Raycast({0, 0}, {1, 0}, inf));
}

} // namespace
} // namespace engine
