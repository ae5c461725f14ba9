// Remote settings against a real HTTP server on a loopback port: defaults from the cache, the
// fetch outcomes and their log lines, publishing and caching, and the rewarded request 3 s later.
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/Data/GameDataFiles.h"
#include "game/services/FireBaseController.h"
#include "game/services/HttpClient.h"
#include "game/services/Rumo_AdManager.h"
#include "tests/game/services/ServicesSceneFixture.h"
#include "tests/support/game/LoopbackHttpServer.h"

namespace {

using KeloPuzzle::testing::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

// Builds the canned answer that a test's server handler returns. A delay longer than the client's
// time-out is how a test makes a fetch time out, so a delay means little without the
// networkTimeoutSeconds in force.
Reply Answer(int status, std::string body, int delayMs = 0,
             std::vector<std::pair<std::string, std::string>> headers = {}) {
    Reply r;
    r.Status = status;
    r.Body = std::move(body);
    r.DelayMs = delayMs;
    r.Headers = std::move(headers);
    return r;
}

struct RemoteSettings : KeloPuzzle::testing::ServicesSceneFixture {
    // Looks the controller up afresh each time, because Launch replaces the whole scene and a
    // pointer kept from an earlier launch would dangle. The result is null while the active scene
    // has no controller.
    FireBaseController* Controller() { return h.ActiveScene().FindObjectOfType<FireBaseController>(); }
    // Steps frames while the answer arrives in real time, for up to StepUntil's default of 5 s. It
    // returns false at that limit, so callers assert on it before reading any published value.
    bool Complete() {
        return StepUntil([this] { return Controller() && Controller()->Completed(); });
    }
};

TEST_F(RemoteSettings, SuccessPublishesCachesAndIgnoresWhatDoesNotFit) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        // Six entries take different paths: a boolean, a number and a text that are accepted, a
        // key nobody knows, a text that is no boolean, and a JSON number where a string is
        // expected.
        return Answer(200,
                      R"({"entries": {"display_banner_ads": "false", "game_play_seconds_each_intertitial_ads": "30",
            "notify_day_title": "Come back", "unknown_key": "x", "enable_continue_ads": "nope",
            "display_home_ads": 5}})");
    });
    config.remoteConfigUrl = server.Url("/settings.json");
    // The capture opens before Launch so that it also holds what is logged while the scene starts.
    engine::Log::Capture log;
    Launch();
    ASSERT_TRUE(Complete());
    EXPECT_TRUE(log.Contains("InitRemoteConfig"));
    EXPECT_TRUE(log.Contains("Fetch completed successfully!"));
    EXPECT_TRUE(log.Contains("Remote data loaded and ready (last fetch time "));
    EXPECT_FALSE(FireBaseController::display_banner_ads_value);
    EXPECT_EQ(FireBaseController::game_play_seconds_each_intertitial_ads_value, 30);
    EXPECT_EQ(FireBaseController::notify_day_title_value, "Come back");
    // A value of the wrong shape keeps the previous one, and says so.
    EXPECT_TRUE(FireBaseController::enable_continue_ads_value);
    // The JSON number 5 is refused for its type, unlike "nope", which is a string but not a
    // boolean. Hence the two different log lines below.
    EXPECT_TRUE(FireBaseController::display_home_ads_value);
    EXPECT_TRUE(log.Contains("enable_continue_ads has a value of the wrong shape"));
    EXPECT_TRUE(log.Contains("display_home_ads is not a string"));
    // Cached copies: booleans as text, the interval as an int.
    EXPECT_EQ(engine::PlayerPrefs::GetString("display_banner_ads"), "false");
    // The refused entry is cached too, with the value it kept: "nope" never reaches the store.
    EXPECT_EQ(engine::PlayerPrefs::GetString("enable_continue_ads"), "true");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("game_play_seconds_each_intertitial_ads"), 30);
    EXPECT_EQ(engine::PlayerPrefs::GetString("notify_day_title"), "Come back");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("unknown_key"));
    // Completion takes a single request. The assertion also guards the index on the next line.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Method, "GET");
    auto events = engine::PlayerPrefs::Store().Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().Name, "app_loading");
}

TEST_F(RemoteSettings, EveryFailureKeepsTheCachedValuesAndLogsItsReason) {
    struct Case {
        const char* name;
        Reply reply;
        // Expected log texts: `task` is the line for the outcome of the fetch, `status` the one
        // for its reason. Only the 429 answer has a reason of its own; the other cases share one.
        const char* task;
        const char* status;
    };
    // The time-out case sends a valid body after 1500 ms, while the fixture allows 0.5 s, so only
    // the delay can make it fail.
    const Case cases[] = {
        {"throttled", Answer(429, "", 0, {{"Retry-After", "120"}}), "Fetch encountered an error.",
         "Fetch throttled until "},
        {"server error", Answer(500, "oops"), "Fetch encountered an error.", "Fetch failed for unknown reason"},
        {"time-out", Answer(200, R"({"entries": {}})", 1500), "Fetch encountered an error.",
         "Fetch failed for unknown reason"},
        {"malformed", Answer(200, R"({"entries": {"display_banner_ads": )"), "Fetch encountered an error.",
         "Fetch failed for unknown reason"},
        {"no entries", Answer(200, R"(["display_banner_ads"])"), "Fetch encountered an error.",
         "Fetch failed for unknown reason"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler holds a reference to the table's case, which outlives the server: the server
        // ends with each pass, the table with the test.
        LoopbackHttpServer server([&c](const LoopbackHttpServer::Request&) { return c.reply; });
        config.remoteConfigUrl = server.Url("/settings.json");
        // The last good launch cached these (a "False" is not "true" either).
        engine::PlayerPrefs::SetString("display_banner_ads", "False");
        // The cache is filled again on each pass because the launch before it wrote its own values
        // back to the same store.
        engine::PlayerPrefs::SetString("notify_week_title", "Cached");
        engine::PlayerPrefs::SetInt("game_play_seconds_each_intertitial_ads", 40);
        // One capture per pass, so that a line logged for an earlier case cannot satisfy this one.
        engine::Log::Capture log;
        Launch();
        ASSERT_TRUE(Complete());
        EXPECT_TRUE(log.Contains(c.task));
        EXPECT_TRUE(log.Contains(c.status));
        EXPECT_FALSE(log.Contains("Remote data loaded"));
        EXPECT_FALSE(FireBaseController::display_banner_ads_value);
        EXPECT_EQ(FireBaseController::notify_week_title_value, "Cached");
        EXPECT_EQ(FireBaseController::game_play_seconds_each_intertitial_ads_value, 40);
        // "False" went in and "false" comes out: the values are written back in their own spelling
        // even when the fetch fails.
        EXPECT_EQ(engine::PlayerPrefs::GetString("display_banner_ads"), "false");
        // The count of settings with a default. It has to change together with that list.
        EXPECT_EQ(Controller()->defaultConfig.size(), 12u);
    }
}

TEST_F(RemoteSettings, FirstLaunchWithoutNetworkKeepsTheDefaultsAndCachesThem) {
    // A port nothing listens on: the connection is refused at once.
    std::string url;
    {
        // The server lives just long enough to be given a port. It must be gone before Launch,
        // which is why it sits in its own block and the address is copied out.
        LoopbackHttpServer gone([](const LoopbackHttpServer::Request&) { return Reply{}; });
        url = gone.Url("/settings.json");
    }
    config.remoteConfigUrl = url;
    // The default for this setting comes from the services configuration and not from a built-in
    // constant, so it must be set before Launch builds the services.
    config.ads.bannerId = "banner-from-settings";
    Launch();
    ASSERT_TRUE(Complete());
    EXPECT_EQ(FireBaseController::admob_banner_ad_id_value, "banner-from-settings");
    EXPECT_TRUE(FireBaseController::display_intertitial_ads_value);
    EXPECT_EQ(FireBaseController::game_play_seconds_each_intertitial_ads_value, 16);
    EXPECT_EQ(FireBaseController::notify_day_content_value, "We miss you! Tap here to continue your Adventure");
    // Defaults are cached although no answer ever came, so the store is filled from the first
    // launch on.
    EXPECT_EQ(engine::PlayerPrefs::GetString("admob_banner_ad_id"), "banner-from-settings");
    EXPECT_EQ(engine::PlayerPrefs::GetString("display_intertitial_ads"), "true");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("game_play_seconds_each_intertitial_ads"), 16);
}

TEST_F(RemoteSettings, AnIntervalAboveIntMaxIsCachedAsItsLow32Bits) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        return Answer(200, R"({"entries": {"game_play_seconds_each_intertitial_ads": "4294967336"}})");
    });
    config.remoteConfigUrl = server.Url("/");
    Launch();
    ASSERT_TRUE(Complete());
    // The published value is wider than an int and keeps the whole number for this launch.
    EXPECT_EQ(FireBaseController::game_play_seconds_each_intertitial_ads_value, 4294967336LL);
    // The store holds an int, so 4294967336 - 4294967296 = 40 is what remains. A later launch that
    // falls back on the cache starts from 40.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("game_play_seconds_each_intertitial_ads"), 40); // 2^32 + 40
}

TEST_F(RemoteSettings, TheRewardedVideoIsRequested3SecondsAfterTheCompletion) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return Answer(200, R"({"entries": {}})"); });
    config.remoteConfigUrl = server.Url("/");
    config.ads.enabled = true;
    engine::Log::Capture log;
    Launch();
    ASSERT_TRUE(Complete());
    const double done = engine::Time::UnscaledTime();
    // StepSeconds moves the engine's clock. 2.9 s stays short of the 3 s delay, and the further
    // 0.2 s makes 3.1 s and passes it.
    h.StepSeconds(2.9f);
    EXPECT_FALSE(log.Contains("RequestVideoReward"));
    h.StepSeconds(0.2f);
    EXPECT_TRUE(log.Contains("RequestVideoReward"));
    EXPECT_GE(engine::Time::UnscaledTime() - done, 3.0);
}

TEST_F(RemoteSettings, TheShippedSettingsWithoutAnAddressCompleteAsAfterAFailedFetch) {
    // This replaces the fixture's whole configuration, its short times included, so the waits
    // below are taken from the loaded values.
    config = LoadServicesConfig(KeloPuzzle::DefaultAssetsDir() / "services.json");
    ASSERT_TRUE(config.remoteConfigUrl.empty());
    ASSERT_TRUE(config.ads.enabled);
    config.analyticsUrl.clear();
    engine::PlayerPrefs::SetString("notify_day_title", "Cached");
    engine::Log::Capture log;
    Launch();
    ASSERT_TRUE(Complete());
    EXPECT_TRUE(log.Contains("remote settings: no address is set"));
    EXPECT_TRUE(log.Contains("Fetch encountered an error."));
    EXPECT_TRUE(log.Contains("Fetch failed for unknown reason"));
    // With no address the attempt ends before any host name is looked up, so no lookup error may
    // appear.
    EXPECT_FALSE(log.Contains("Could not resolve"));
    // The cached values stand, the others are the built-in ones, and all of them are cached.
    EXPECT_EQ(FireBaseController::notify_day_title_value, "Cached");
    EXPECT_EQ(engine::PlayerPrefs::GetString("display_banner_ads"), "true");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("game_play_seconds_each_intertitial_ads"), 16);
    auto events = engine::PlayerPrefs::Store().Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().Name, "app_loading");
    // Network A's rewarded video is asked for 3 s later and loads with the shipped network.
    h.StepSeconds(3.1f);
    EXPECT_TRUE(log.Contains("RequestVideoReward"));
    // Loading starts with the request, so the network's own load time is stepped through, with 0.1
    // s to spare.
    h.StepSeconds(config.ads.networkA.loadSeconds + 0.1f);
    EXPECT_TRUE(StepUntil([] { return Rumo_AdManager::IsVideoLoaded(); }, 1.0));
}

TEST_F(RemoteSettings, TheEnvironmentOverridesTheAddressAndPlainHttpIsOnlyForLoopback) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        return Answer(200, R"({"entries": {"notify_day_title": "From env"}})");
    });
    // The .invalid domain is reserved and never resolves, so the title can only arrive through the
    // override.
    config.remoteConfigUrl = "https://config.invalid/settings.json";
    setenv("TILEWISE_REMOTE_CONFIG_URL", server.Url("/env").c_str(), 1);
    Launch();
    bool completed = Complete();
    // The environment belongs to the whole process. The variable is removed before the assertion,
    // because a failed one returns at once and would leave it set for later tests.
    unsetenv("TILEWISE_REMOTE_CONFIG_URL");
    ASSERT_TRUE(completed);
    EXPECT_EQ(FireBaseController::notify_day_title_value, "From env");
    EXPECT_EQ(server.Requests().at(0).Path, "/env");

    struct Case {
        const char* url;
        bool accepted;
    };
    // https is accepted for an outside host, http only when the whole host is a loopback name or
    // address: 127.0.0.1.example.org merely begins like one. Other schemes, a space in the host
    // and an empty address are refused.
    for (const Case& c :
         {Case{"https://example.org/x", true}, Case{"http://127.0.0.1:8080/x", true}, Case{"http://localhost/x", true},
          Case{"http://[::1]:9/x", true}, Case{"http://example.org/x", false},
          Case{"http://127.0.0.1.example.org/x", false}, Case{"ftp://127.0.0.1/x", false},
          Case{"file:///etc/passwd", false}, Case{"https://exa mple.org", false}, Case{"", false}}) {
        // CheckServiceUrl returns a value when it refuses an address and nothing when it accepts,
        // hence the negation.
        EXPECT_EQ(!KeloPuzzle::CheckServiceUrl(c.url).has_value(), c.accepted) << c.url;
    }
}

} // namespace

namespace {

TEST_F(RemoteSettings, LeavingWhileTheServerIsSlowDoesNotWaitForIt) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return Answer(200, "{}", 3000); });
    config.remoteConfigUrl = server.Url("/slow");
    // The time-out is longer than the server's 3 s delay, so it cannot be what ends the request
    // early.
    config.networkTimeoutSeconds = 10.0f;
    Launch();
    // Waits until the request has reached the server, so that the scene is left in the middle of a
    // fetch and not before it.
    ASSERT_TRUE(StepUntil([&] { return !server.Requests().empty(); }));
    const auto start = std::chrono::steady_clock::now();
    // Replacing the scene destroys the controller, and its worker has to end with it. Waiting for
    // the answer would take about 3 s, well over the 1 s allowed.
    h.GetEngine().SetActiveScene(std::make_unique<engine::Scene>("Empty"));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(waited, 1.0);
}

} // namespace
