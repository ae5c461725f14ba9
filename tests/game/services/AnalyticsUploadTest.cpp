// The analytics event log and its upload against a real collector on a loopback port: the four
// logging forms, batches acknowledged and deleted, failures keeping the events, and a restart
// after a kill sending what was never acknowledged.
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "game/services/AnalyticsService.h"
#include "game/services/FireBaseController.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/game/GameReset.h"
#include "tests/support/game/LoopbackHttpServer.h"

namespace {

using KeloPuzzle::AnalyticsService;
using KeloPuzzle::testing::LoopbackHttpServer;

// Feeds events through FireBaseController into the PlayerPrefs store, then uploads them to a
// loopback server whose handler picks the HTTP status. Uploads run in one of two ways: SendPending
// is called directly and answers with its result, or a started AnalyticsService works in the
// background while the test polls the store's event count. Results are read from both ends, as
// what is left in the store and what the server recorded. Where a test has a server, it is
// declared before the service, so it outlives the uploader that talks to it.
LoopbackHttpServer::Reply Status(int status) {
    LoopbackHttpServer::Reply r;
    r.Status = status;
    return r;
}

struct Analytics : ::testing::Test {
    engine::testing::EngineHarness h;
    Analytics() { KeloPuzzle::testing::ResetGameState(h.DataDir()); }

    // Delays are fractions of a second so that retries fit well inside WaitFor's five seconds, and
    // a batch size of 3 makes even a short log take several requests.
    static AnalyticsService::UploadSettings Settings(const std::string& url) {
        AnalyticsService::UploadSettings s;
        s.Url = url;
        s.TimeoutSeconds = 0.5;
        s.BatchSize = 3;
        s.Version = "9.9";
        s.FirstDelaySeconds = 0.0;
        s.IntervalSeconds = 0.05;
        s.RetrySeconds = 0.05;
        s.RetryCapSeconds = 0.2;
        return s;
    }
    // Polls every 5 ms and tests the condition before the deadline, so a condition that already
    // holds returns at once. The steady clock keeps the limit independent of changes to the system
    // time.
    static bool WaitFor(const std::function<bool()>& done, double seconds = 5.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(Analytics, TheFourFormsAreRecordedInOrderWithTypedParameters) {
    FireBaseController::LogEvent("app_loading");
    FireBaseController::LogEvent("ShowInterstitials", "placement_name", "game_over");
    FireBaseController::LogEvent("game_scene_play", "number_play", 7);
    FireBaseController::LogEvent("game_scene_time", "duration", 2.0f);
    auto events = engine::PlayerPrefs::Store().Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].Name, "app_loading");
    EXPECT_EQ(events[0].Params, "{}");
    EXPECT_EQ(events[1].Params, R"({"placement_name":"game_over"})");
    EXPECT_EQ(events[2].Params, R"({"number_play":7})");
    // The float form keeps its decimal point, which tells it apart from the integer form above.
    EXPECT_EQ(events[3].Params, R"({"duration":2.0})");
    // Two events can share a millisecond, so equal times are allowed.
    EXPECT_LE(events[0].TimeMs, events[3].TimeMs);
    EXPECT_GT(events[0].TimeMs, 1700000000000LL); // milliseconds since 1970

    AnalyticsService::SetEnabled(false); // the settings' switch
    FireBaseController::LogEvent("game_over", "score", 5);
    // The event logged while disabled is not stored, and the four earlier ones stay.
    EXPECT_EQ(engine::PlayerPrefs::Store().EventCount(), 4);
}

TEST_F(Analytics, AnAcknowledgedBatchIsDeletedAndAFailedOneKept) {
    // The handler captures this by reference, so assigning it between uploads changes the next
    // answer.
    int status = 500;
    LoopbackHttpServer server([&status](const LoopbackHttpServer::Request&) { return Status(status); });
    for (int i = 0; i < 7; ++i) {
        FireBaseController::LogEvent("game_over", "score", i);
    }
    engine::KeyValueStore& store = engine::PlayerPrefs::Store();
    auto settings = Settings(server.Url("/collect"));

    engine::Log::Capture log;
    // The first refusal ends the call: one request goes out, the later batches are not tried, and
    // all seven events stay.
    EXPECT_FALSE(AnalyticsService::SendPending(store, settings));
    EXPECT_EQ(store.EventCount(), 7);
    EXPECT_TRUE(log.Contains("the collector answered 500"));

    status = 204; // any 2xx acknowledges
    EXPECT_TRUE(AnalyticsService::SendPending(store, settings));
    EXPECT_EQ(store.EventCount(), 0);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u); // the failed one, then batches of 3, 3, 1
    std::vector<int64_t> scores;
    // Starts at 1 because request 0 is the refused one; its events 0, 1, 2 come again in request 1
    // and would be counted twice.
    for (size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].Method, "POST");
        EXPECT_EQ(requests[i].Path, "/collect");
        auto body = nlohmann::json::parse(requests[i].Body);
        EXPECT_EQ(body["app"], "tilewise");
        EXPECT_EQ(body["version"], "9.9");
        for (const auto& e : body["events"]) {
            EXPECT_EQ(e["name"], "game_over");
            EXPECT_TRUE(e["time"].is_number_integer());
            scores.push_back(e["params"]["score"].get<int64_t>());
        }
    }
    // Logging order holds across batch borders, with nothing lost or repeated.
    EXPECT_EQ(scores, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(Analytics, WithoutACollectorTheLogKeepsItsCapAndTheNextUploadSaysHowManyWentMissing) {
    // Ten events against a cap of 4 drop scores 0 to 5 and keep 6 to 9.
    AnalyticsService::SetMaxEvents(4);
    for (int i = 0; i < 10; ++i) {
        FireBaseController::LogEvent("game_over", "score", i);
    }
    engine::KeyValueStore& store = engine::PlayerPrefs::Store();
    // The oldest went first; the count survives a restart of the store.
    EXPECT_EQ(store.EventCount(), 4);
    // Reopening makes the count below come from disk. The lines after it fetch Store() again
    // instead of using the reference taken before.
    engine::PlayerPrefs::OpenDataDir(h.DataDir());
    EXPECT_EQ(engine::PlayerPrefs::Store().DroppedEvents(), 6);

    int status = 500;
    LoopbackHttpServer server([&status](const LoopbackHttpServer::Request&) { return Status(status); });
    auto settings = Settings(server.Url("/collect"));
    EXPECT_FALSE(AnalyticsService::SendPending(engine::PlayerPrefs::Store(), settings));
    EXPECT_EQ(engine::PlayerPrefs::Store().DroppedEvents(), 6) << "a refused batch reports nothing";
    status = 200;
    EXPECT_TRUE(AnalyticsService::SendPending(engine::PlayerPrefs::Store(), settings));
    FireBaseController::LogEvent("app_loading");
    EXPECT_TRUE(AnalyticsService::SendPending(engine::PlayerPrefs::Store(), settings));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u); // refused; 3 + 1 kept events; the new one
    std::vector<int64_t> dropped, scores;
    for (const auto& r : requests) {
        auto body = nlohmann::json::parse(r.Body);
        dropped.push_back(body["dropped"].get<int64_t>());
        for (const auto& e : body["events"]) {
            // The app_loading event carries no score, so it is left out of the list.
            if (e["name"] == "game_over") {
                scores.push_back(e["params"]["score"].get<int64_t>());
            }
        }
    }
    // The refused request and its repeat both report 6. The repeat's acknowledgement clears the
    // count, so the last kept event and the new one report 0.
    EXPECT_EQ(dropped, (std::vector<int64_t>{6, 6, 0, 0}));
    EXPECT_EQ(scores, (std::vector<int64_t>{6, 7, 8, 6, 7, 8, 9})); // batches of 3
    EXPECT_EQ(engine::PlayerPrefs::Store().DroppedEvents(), 0);
}

TEST_F(Analytics, TheUploaderRetriesAfterAFailureAndGameOverAsksForAnUpload) {
    // Atomic because the handler may run on a server thread. The post-decrement answers 503 while
    // the value is 2 and 1, then 200 from 0 downwards.
    std::atomic<int> failuresLeft{2};
    LoopbackHttpServer server(
        [&failuresLeft](const LoopbackHttpServer::Request&) { return Status(failuresLeft-- > 0 ? 503 : 200); });
    engine::KeyValueStore& store = engine::PlayerPrefs::Store();
    FireBaseController::LogEvent("app_loading");
    AnalyticsService up;
    auto settings = Settings(server.Url("/"));
    settings.IntervalSeconds = 3600.0; // only the retries and the game over send
    up.Start(store, settings);
    ASSERT_TRUE(WaitFor([&] { return store.EventCount() == 0; }));
    EXPECT_EQ(server.Requests().size(), 3u); // two failures, then the acknowledged one

    // With the interval at an hour, the log can empty within the wait only if this event itself
    // prompts an upload.
    FireBaseController::LogEvent("game_over", "score", 12);
    ASSERT_TRUE(WaitFor([&] { return store.EventCount() == 0; }));
    EXPECT_EQ(server.Requests().size(), 4u);
    up.Stop(true);
}

TEST_F(Analytics, WithoutAnAddressNothingIsSentAndQuittingDoesNotWait) {
    FireBaseController::LogEvent("app_loading");
    AnalyticsService up;
    up.Start(engine::PlayerPrefs::Store(), Settings(""));
    // Start left no running service, so the event below is still stored after Stop.
    EXPECT_EQ(AnalyticsService::Running(), nullptr);
    up.Stop(true);
    EXPECT_EQ(engine::PlayerPrefs::Store().EventCount(), 1);
}

TEST_F(Analytics, ARestartAfterAKillSendsWhatWasNotAcknowledged) {
    // A database file of its own, opened by the child first and by the parent after the child's
    // death.
    const auto file = h.DataDir() / "events-kill.sqlite3";
    // The child writes one byte once its events are stored; the parent blocks on it, so the kill
    // cannot come too early.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The collector is down for this run: events pile up, are retried, and the process dies.
        close(fds[0]);
        engine::Log::SetQuiet(true);
        auto store = engine::KeyValueStore::Open(file);
        AnalyticsService up;
        up.Start(*store, Settings("http://127.0.0.1:9/down"));
        for (int i = 0; i < 40; ++i) {
            // Score and time both follow i, so the parent can check each event's content and
            // place.
            store->AppendEvent("game_over", "{\"score\":" + std::to_string(i) + "}", 1000 + i);
        }
        char ack = 1;
        if (write(fds[1], &ack, 1) != 1) {
            // Leaves without running the destructors or exit handlers copied from the parent test
            // process.
            _exit(1);
        }
        // pause returns after a handled signal, hence the loop. The child stays here, uploader
        // still running, until it is killed.
        for (;;) {
            pause();
        }
    }
    // With the parent's write end closed, a child that dies early makes the read return 0 and fail
    // the test instead of blocking forever.
    close(fds[1]);
    char ack = 0;
    ASSERT_EQ(read(fds[0], &ack, 1), 1);
    close(fds[0]);
    // SIGKILL cannot be caught, so no Stop or destructor runs in the child and just what it had
    // already stored remains.
    kill(child, SIGKILL);
    // Waits until the child is really gone before its database is opened here.
    waitpid(child, nullptr, 0);

    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return Status(200); });
    auto store = engine::KeyValueStore::Open(file);
    ASSERT_EQ(store->EventCount(), 40);
    AnalyticsService up;
    up.Start(*store, Settings(server.Url("/")));
    ASSERT_TRUE(WaitFor([&] { return store->EventCount() == 0; }));
    up.Stop(false);
    // Doubles as the next expected score, so a gap, a repeat or a swap fails at the event where it
    // happens.
    int sent = 0;
    for (const auto& r : server.Requests()) {
        const nlohmann::json body = nlohmann::json::parse(r.Body);
        for (const auto& e : body["events"]) {
            EXPECT_EQ(e["params"]["score"].get<int>(), sent);
            EXPECT_EQ(e["time"].get<int>(), 1000 + sent);
            ++sent;
        }
    }
    EXPECT_EQ(sent, 40);
}

} // namespace

namespace {

TEST_F(Analytics, StoppingDuringASlowUploadDoesNotWaitForIt) {
    LoopbackHttpServer server([](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply r;
        // Longer than the one second allowed for Stop below, so waiting for the reply would fail
        // the test.
        r.DelayMs = 3000;
        return r;
    });
    FireBaseController::LogEvent("app_loading");
    AnalyticsService up;
    auto settings = Settings(server.Url("/"));
    // The usual 0.5 s timeout would end the request by itself within the allowed second; 10 s
    // leaves Stop as the thing that cuts it short.
    settings.TimeoutSeconds = 10.0;
    up.Start(engine::PlayerPrefs::Store(), settings);
    // Waits until the server has the request, so that Stop arrives in the middle of the upload.
    ASSERT_TRUE(WaitFor([&] { return !server.Requests().empty(); }));
    const auto start = std::chrono::steady_clock::now();
    up.Stop(false);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    EXPECT_EQ(engine::PlayerPrefs::Store().EventCount(), 1); // not acknowledged: kept
}

} // namespace
