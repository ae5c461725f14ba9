// A/B tests: draws, their storage across launches, version overrides, forced groups, reporting.
#include "game/services/AnalyticABTestModule.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Random.h"
#include "engine/store/KeyValueStore.h"
#include "game/persistence/PlayerPrefsModule.h"

namespace {

// Builds an active test whose events are named after it: MakeTest("a", {5, 0}) has the groups
// "a_0" and "a_1".
ABTestConfig MakeTest(const std::string& name, std::vector<int> ratios = {1, 1}, int groups = 0) {
    ABTestConfig config;
    config.KeyName = name;
    config.IsActive = true;
    config.ListRandomRatio = std::move(ratios);
    // A positive groups sets the count; otherwise there is one group per weight and at least one,
    // so an empty weight list still yields "name_0".
    const size_t count = groups > 0 ? static_cast<size_t>(groups) : std::max<size_t>(config.ListRandomRatio.size(), 1);
    for (size_t i = 0; i < count; ++i) {
        config.ListEventsAB.push_back(name + "_" + std::to_string(i));
    }
    return config;
}

class ABTests : public ::testing::Test {
protected:
    void SetUp() override {
        engine::PlayerPrefs::OpenInMemory();
        // A fixed seed makes the draws repeat from run to run.
        engine::Random::Seed(20240601);
    }
    void TearDown() override { engine::PlayerPrefs::Close(); }

    /// One launch: a fresh module over the same store, as the app starts it.
    AnalyticABTestModule& Launch(const std::vector<ABTestConfig>& configs, int version, bool newInstall) {
        // Replacing the module drops what it held in memory while the store keeps its keys, which
        // is what a restart does. A reference returned by an earlier Launch is dead from here on.
        m_Module = std::make_unique<AnalyticABTestModule>(&m_Data);
        // The tests pass temporary lists and query the module afterwards, so they count on it not
        // using this pointer once SetUpTest has returned.
        m_Module->SetUpTest(&configs, version, [newInstall] { return newInstall; });
        return *m_Module;
    }

    // Returns the events that setting the logger sends out. The callback writes to a local, so it
    // must run before SetLogAnalytic returns.
    std::vector<std::string> Reports() {
        std::vector<std::string> events;
        m_Module->SetLogAnalytic([&](const std::string& e) { events.push_back(e); });
        return events;
    }

    // Declared before m_Module, which is given its address, so it is destroyed after it.
    PlayerPrefsModule m_Data{nullptr};
    std::unique_ptr<AnalyticABTestModule> m_Module;
};

} // namespace

TEST_F(ABTests, NewInstallOnlyTestIsDrawnAtFirstLaunchAndNeverOnAnOlderInstall) {
    // Weights {0, 5} leave group 1 as the only possible draw, so the expected value doesn't depend
    // on the seed.
    ABTestConfig onboarding = MakeTest("onboarding", {0, 5});
    onboarding.IsOnlyNewInstall = true;
    {
        engine::Log::Capture log;
        Launch({onboarding}, 11, true);
        EXPECT_TRUE(log.Contains("AB Test: onboarding\nAB Value: 1\n"));
    }
    // The fallback -9 is no group or version used here, so a missing key can't pass for a stored
    // value.
    EXPECT_EQ(m_Data.GetInt("onboarding", -9), 1);
    EXPECT_EQ(m_Data.GetInt("Veronboarding", -9), 11);
    EXPECT_EQ(Reports(), std::vector<std::string>{"onboarding_1"});

    // An update adds a second new-install-only test; this install is no longer new.
    ABTestConfig later = MakeTest("later", {0, 5});
    later.IsOnlyNewInstall = true;
    engine::Log::Capture log;
    auto& ab = Launch({onboarding, later}, 12, false);
    EXPECT_FALSE(log.Contains("AB Test:"));
    EXPECT_FALSE(m_Data.HasKey("later"));
    EXPECT_EQ(ab.GetValue("onboarding"), 1);
    EXPECT_EQ(ab.GetValue("later"), 0) << "registered, so DefaultValue modulo the groups";
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ABTests, NewerVersionRedrawsOnlyWhenOverrideIsSet) {
    for (bool override : {true, false}) {
        SCOPED_TRACE(override ? "override" : "no override");
        engine::PlayerPrefs::DeleteAll();
        // Group 0 has weight zero below, so a redraw must show up as a change to 1.
        m_Data.SetInt("layout", 0);
        m_Data.SetInt("Verlayout", 11);
        ABTestConfig layout = MakeTest("layout", {0, 5});
        layout.IsOverride = override;
        Launch({layout}, 12, false);
        EXPECT_EQ(m_Data.GetInt("layout", -9), override ? 1 : 0);
        EXPECT_EQ(m_Data.GetInt("Verlayout", -9), override ? 12 : 11);
    }
    // Same or older version: the stored group stays even with the override.
    for (int version : {12, 10}) {
        m_Data.SetInt("layout", 0);
        m_Data.SetInt("Verlayout", 12);
        ABTestConfig layout = MakeTest("layout", {0, 5});
        layout.IsOverride = true;
        // Stored version 12 meets 12 and then 10; neither is newer, so no redraw happens.
        Launch({layout}, version, false);
        EXPECT_EQ(m_Data.GetInt("layout", -9), 0) << version;
    }
}

TEST_F(ABTests, ForcedValueIsStoredAndReturnedWhateverTheWeights) {
    // A draw from these weights could only give 0, so a stored 2 must come from the force rule.
    ABTestConfig forced = MakeTest("forced", {5, 0, 0});
    forced.IsForceValue = true;
    forced.ForceValue = 2;
    auto& ab = Launch({forced}, 1, true);
    EXPECT_EQ(m_Data.GetInt("forced", -9), 2);
    EXPECT_EQ(ab.GetValue("forced"), 2);
    m_Data.SetInt("forced", 0);
    EXPECT_EQ(ab.GetValue("forced"), 2) << "GetValue applies the force rule itself";
}

TEST_F(ABTests, GetValueTakesTheStoredGroupModuloTheGroupCount) {
    ABTestConfig three = MakeTest("three", {1, 1, 1});
    three.DefaultValue = 4;
    ABTestConfig inactive = MakeTest("inactive");
    inactive.IsActive = false;
    ABTestConfig empty = MakeTest("empty", {});
    // MakeTest gives even an empty weight list one group, so the groups are removed by hand.
    empty.ListEventsAB.clear();
    auto& ab = Launch({three, inactive, empty}, 1, false);
    // Removes the groups drawn at launch, so that GetValue has to fall back on DefaultValue: 4 % 3
    // = 1.
    engine::PlayerPrefs::DeleteAll();
    EXPECT_EQ(ab.GetValue("three"), 1) << "DefaultValue 4 of three groups";
    struct Case {
        int stored, expected;
    };
    // The C++ remainder keeps the sign of the stored value: 5 % 3 = 2, but -4 % 3 = -1. The last
    // case is the smallest int, written as a subtraction because 2147483648 doesn't fit an int.
    for (auto c : {Case{5, 2}, Case{2, 2}, Case{3, 0}, Case{-4, -1}, Case{-2147483647 - 1, -2}}) {
        m_Data.SetInt("three", c.stored);
        EXPECT_EQ(ab.GetValue("three"), c.expected) << c.stored;
    }
    EXPECT_EQ(ab.GetValue("never registered"), -1);
    EXPECT_EQ(ab.GetConfig("never registered"), nullptr);
    EXPECT_FALSE(ab.IsActive("never registered"));
    EXPECT_FALSE(ab.IsActive("inactive"));
    EXPECT_TRUE(ab.IsActive("three"));
    EXPECT_FALSE(m_Data.HasKey("inactive")) << "inactive tests are not drawn";
    EXPECT_FALSE(m_Data.HasKey("empty")) << "a test without groups is not drawn";
    EXPECT_EQ(ab.GetValue("empty"), -1);
}

TEST_F(ABTests, EachTestIsReportedOncePerInstallInRegistrationOrder) {
    ABTestConfig b = MakeTest("b", {0, 5});
    ABTestConfig off = MakeTest("off");
    off.IsActive = false;
    ABTestConfig a = MakeTest("a", {5, 0});
    ABTestConfig bAgain = MakeTest("b", {5, 0}); // replaces b in b's place
    auto& ab = Launch({b, off, a, bAgain}, 1, true);
    EXPECT_EQ(ab.GetConfig("b")->ListRandomRatio, (std::vector<int>{5, 0}));
    // The second b finds group 1 already stored and keeps it, though its own weights could only
    // draw 0.
    EXPECT_EQ(Reports(), (std::vector<std::string>{"b_1", "a_0"})) << "b was drawn before it was replaced";
    EXPECT_TRUE(Reports().empty());
    Launch({b, off, a}, 1, false);
    EXPECT_TRUE(Reports().empty()) << "reported on an earlier launch";
    EXPECT_TRUE(m_Data.GetBool("Logb", false));
}

TEST_F(ABTests, ReportingStopsAtTheFirstNewInstallOnlyTestOfAnOldInstall) {
    ABTestConfig first = MakeTest("first", {0, 5});
    ABTestConfig gated = MakeTest("gated", {0, 5});
    gated.IsOnlyNewInstall = true;
    ABTestConfig after = MakeTest("after", {0, 5});
    // All three are drawn, but reporting ends at gated instead of skipping over it, so after is
    // left out as well.
    Launch({first, gated, after}, 1, false);
    EXPECT_EQ(Reports(), std::vector<std::string>{"first_1"});
    EXPECT_TRUE(m_Data.HasKey("after")) << "drawn, just not reported";
}

TEST_F(ABTests, NegativeStoredGroupIsNotReported) {
    Launch({MakeTest("t", {1, 1})}, 1, false);
    // Overwrites the drawn group before anything is reported; no event has the index -1.
    m_Data.SetInt("t", -1);
    engine::Log::Capture log;
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(log.Contains("has no event for its group"));
    // The mark that a test was reported is not set when no event went out.
    EXPECT_FALSE(m_Data.HasKey("Logt"));
}

TEST_F(ABTests, AbsentConfigsDoNothingAndEmptyOnesAskForTheInstallOnce) {
    int asked = 0;
    AnalyticABTestModule ab(&m_Data);
    // The comma expression counts the call and then answers true.
    ab.SetUpTest(nullptr, 1, [&] { return ++asked, true; });
    EXPECT_EQ(asked, 0);
    std::vector<ABTestConfig> none;
    ab.SetUpTest(&none, 1, [&] { return ++asked, true; });
    EXPECT_EQ(asked, 1);
    std::vector<ABTestConfig> two = {MakeTest("x"), MakeTest("y")};
    ab.SetUpTest(&two, 1, [&] { return ++asked, true; });
    // One more call for two tests: the question is asked once per SetUpTest, not once per test.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(m_Data.HasKey("x") && m_Data.HasKey("y"));
}

TEST(ABTestDraw, WeightsDecideTheIndex) {
    struct Case {
        std::vector<int> ratios;
        int groups;
        // Equal bounds of 0 or 4000 pin an index exactly; the others leave room around the
        // expected share, as 3:1 expects 3000 and allows 2800 to 3200.
        std::array<int, 3> minCount, maxCount; // per index, of 4000 draws
    };
    const Case cases[] = {
        {{0, 5}, 2, {0, 4000, 0}, {0, 4000, 0}},
        {{3, 1}, 2, {2800, 800, 0}, {3200, 1200, 0}},
        {{1, 1}, 2, {1800, 1800, 0}, {2200, 2200, 0}},
        {{-3, 2, 2}, 3, {0, 3000, 0}, {0, 4000, 1000}},  // the negative weight shrinks the sum
        {{0, 0}, 2, {1800, 1800, 0}, {2200, 2200, 0}},   // no positive weight: uniform
        {{}, 3, {1150, 1150, 1150}, {1520, 1520, 1520}}, // no weights: uniform
    };
    engine::Random::Seed(7);
    for (const auto& c : cases) {
        std::array<int, 3> counts{};
        for (int i = 0; i < 4000; ++i) {
            int index = AnalyticABTestModule::DrawIndex(c.ratios, c.groups);
            ASSERT_GE(index, 0);
            // The limit is the size of counts, which is indexed next. In the two-group cases an
            // index of 2 is caught by its maximum of 0.
            ASSERT_LT(index, 3);
            ++counts[static_cast<size_t>(index)];
        }
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_GE(counts[i], c.minCount[i]) << "case " << &c - cases << " index " << i;
            EXPECT_LE(counts[i], c.maxCount[i]) << "case " << &c - cases << " index " << i;
        }
    }
}
