// The component store and the controller registry: snapshots, slot order, pooling, registry keys.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/core/Components.h"
#include "game/core/Controllers.h"
#include "game/core/Singleton.h"
#include "tests/support/engine/EngineHarness.h"

using namespace KeloPuzzle;

namespace {

// Pins down how the component maps, the controller registry and the singletons keep their entries.
// A component map recycles records and slots, and lists its ids in two ways: a snapshot that stays
// as it was taken, and a shared list that is rewritten in place. The registry files a pointer
// under the type named in the call, and a singleton is looked up in the scene before one is
// created. Registry, store and singletons are static state, so their tests reset them around their
// own work.
struct Record {
    int value = 0;
};

std::vector<int> Ids(ComponentMap<Record>& map) {
    return *map.GetArrayObjID();
}

} // namespace

TEST(ComponentMapTest, EmptyMapGivesTheSameEmptySnapshotUntilItChanges) {
    ComponentMap<Record> map;
    ObjIdArray a = map.GetArrayObjID();
    EXPECT_EQ(a->size(), 0u);
    // This compares the handles, not the contents: an unchanged map hands out the same snapshot
    // again instead of building another.
    EXPECT_EQ(map.GetArrayObjID(), a);
    map.AddNew(1);
    EXPECT_NE(map.GetArrayObjID(), a);
}

TEST(ComponentMapTest, RemovingAnAbsentIdKeepsTheCaches) {
    ComponentMap<Record> map;
    map.AddNew(3);
    ObjIdArray a = map.GetArrayObjID();
    // The address is kept because the shared list is meant to stay one object. Removing an unknown
    // id must not disturb either view.
    const std::vector<int>* list = &map.GetListObjID();
    map.Remove(42);
    EXPECT_EQ(map.GetArrayObjID(), a);
    EXPECT_EQ(&map.GetListObjID(), list);
}

TEST(ComponentMapTest, SnapshotTakenBeforeARemoveStillHoldsTheId) {
    ComponentMap<Record> map;
    for (int id : {1, 2, 3}) {
        map.AddNew(id);
    }
    // The loop needs the snapshot, as it stays at three ids while the map shrinks to none. The
    // shared list would change under a walk like this.
    ObjIdArray before = map.GetArrayObjID();
    // Walking a snapshot while removing the visited entry is how the game clears bricks.
    for (int id : *before) {
        map.Remove(id);
    }
    EXPECT_EQ(*before, (std::vector<int>{1, 2, 3}));
    ObjIdArray after = map.GetArrayObjID();
    EXPECT_NE(after, before);
    EXPECT_TRUE(after->empty());
}

TEST(ComponentMapTest, NewEntriesReuseTheLastVacatedSlotFirst) {
    ComponentMap<Record> map;
    for (int id : {3, 5, 7, 9}) {
        map.AddNew(id);
    }
    // Removing 5 vacates the second slot and removing 9 the fourth. The last vacated is filled
    // first, so 11 lands in the fourth and 13 in the second, giving 3, 13, 7, 11.
    map.Remove(5);
    map.Remove(9);
    map.AddNew(11);
    map.AddNew(13);
    EXPECT_EQ(Ids(map), (std::vector<int>{3, 13, 7, 11}));
    // The shared list follows the same order and is rewritten in place.
    const std::vector<int>& list = map.GetListObjID();
    EXPECT_EQ(list, (std::vector<int>{3, 13, 7, 11}));
    map.Remove(3);
    // Asking again refreshes the list at the same address, so the reference taken earlier now
    // shows the ids without 3. Vacated slots are left out of the listing.
    EXPECT_EQ(&map.GetListObjID(), &list);
    EXPECT_EQ(list, (std::vector<int>{13, 7, 11}));
}

TEST(ComponentMapTest, AddNewAfterRemoveHandsBackTheSameRecordWithItsOldValues) {
    ComponentMap<Record> map;
    Record& first = map.AddNew(1);
    first.value = 77;
    map.Remove(1);
    Record& again = map.AddNew(2);
    EXPECT_EQ(&again, &first);
    // Nothing clears a recycled record, so whoever adds an entry must set the fields it relies on.
    EXPECT_EQ(again.value, 77);
}

TEST(ComponentMapTest, DuplicateAndMissingIdsFailLoudly) {
    ComponentMap<Record> map;
    map.AddNew(1);
    EXPECT_THROW(map.AddNew(1), std::invalid_argument);
    EXPECT_THROW(map.Get(2), std::out_of_range);
    // Find is the lookup for an id that may be absent: it returns null where Get throws.
    EXPECT_EQ(map.Find(2), nullptr);
}

TEST(ComponentsTest, RemoveDropsAnIdFromEveryMapAndIgnoresUnknownIds) {
    Components::Reset();
    Components::MapBrick().AddNew(10);
    // The same id sits in two maps, as one object may own several components, and a single Remove
    // must take it out of both.
    Components::MapEffect().AddNew(10);
    Components::MapGrid().AddNew(11);
    Components::Remove(99);
    EXPECT_EQ(Components::MapBrick().Count() + Components::MapEffect().Count() + Components::MapGrid().Count(), 3u);
    Components::Remove(10);
    EXPECT_FALSE(Components::MapBrick().IsContain(10));
    EXPECT_FALSE(Components::MapEffect().IsContain(10));
    EXPECT_TRUE(Components::MapGrid().IsContain(11));
    Components::Reset();
}

namespace {
struct BaseController {
    virtual ~BaseController() = default;
};
struct DerivedController : BaseController {};
struct OtherController {};
} // namespace

TEST(ControllersTest, KeyIsTheTypeArgumentAndTheLastAddWins) {
    Controllers::Reset();
    DerivedController a, b;
    Controllers::Add<DerivedController>(&a);
    Controllers::Add<DerivedController>(&b);
    EXPECT_EQ(Controllers::Get<DerivedController>(), &b);
    // The lookup does not follow inheritance: a controller added as the derived type is not found
    // under its base until it is also added as the base.
    EXPECT_EQ(Controllers::Get<BaseController>(), nullptr);

    Controllers::Add<BaseController>(&a);
    EXPECT_EQ(Controllers::Get<BaseController>(), static_cast<BaseController*>(&a));
    EXPECT_EQ(Controllers::Get<OtherController>(), nullptr);
    Controllers::Reset();
}

TEST(ControllersTest, NullIsLoggedAndStored) {
    Controllers::Reset();
    OtherController o;
    // A real controller is registered first, so the null read back at the end proves that the
    // entry was overwritten and not merely absent.
    Controllers::Add<OtherController>(&o);
    engine::Log::Capture log;
    Controllers::Add<OtherController>(nullptr);
    EXPECT_TRUE(log.Contains("add null controller"));
    EXPECT_EQ(Controllers::Get<OtherController>(), nullptr);
    Controllers::Reset();
}

namespace {
class TestService : public engine::ComponentOf<TestService, Singleton<TestService>> {};
} // namespace

TEST(SingletonTest, CreatesExactlyOneNamedObjectAndReturnsItAfterwards) {
    engine::testing::EngineHarness h;
    ResetAllSingletons();
    TestService* first = TestService::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TestService::Instance(), first);
    EXPECT_EQ(TestService::instance(), first);
    auto& roots = h.GetEngine().PersistentScene().Roots();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->Name(), "(singleton) " + singleton_detail::FullTypeName<TestService>());
    EXPECT_EQ(h.GetEngine().ActiveScene().Roots().size(), 0u);

    h.GetEngine().PersistentScene().Destroy(roots[0]);
    // Once its object is destroyed, the singleton is not created anew; Instance gives null until
    // the singletons are reset.
    EXPECT_EQ(TestService::Instance(), nullptr);
    ResetAllSingletons();
}

TEST(SingletonTest, FindsAnInstanceAlreadyInTheScene) {
    engine::testing::EngineHarness h;
    ResetAllSingletons();
    auto* obj = h.ActiveScene().CreateObject("Services");
    auto* placed = obj->AddComponent<TestService>();
    EXPECT_EQ(TestService::Instance(), placed);
    // The persistent scene stays empty, which shows that the placed component was adopted and no
    // second object was made.
    EXPECT_EQ(h.GetEngine().PersistentScene().Roots().size(), 0u);
    ResetAllSingletons();
}
