// The notice board: once per key and run, oldest first, dismissed for good, safe from any thread.
#include "engine/platform/Notices.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace Notices = engine::Notices;

// Posts, reads and dismisses keys through free functions over one shared board, first in sequence
// and then from eight threads at once. Because both tests use the same board, each begins with
// Reset to drop anything posted earlier and ends with Reset to leave nothing behind.
TEST(Notices, EachKeyIsPendingOnceOldestFirstUntilDismissed) {
    Notices::Reset();
    EXPECT_FALSE(Notices::Pending());
    EXPECT_TRUE(Notices::Post("DiskFull"));
    EXPECT_TRUE(Notices::Post("NoFont"));
    EXPECT_FALSE(Notices::Post("DiskFull")) << "the same problem again is not a new notice";
    EXPECT_FALSE(Notices::Post(""));
    EXPECT_EQ(Notices::Pending(), "DiskFull");

    Notices::Dismiss("DiskFull");
    EXPECT_EQ(Notices::Pending(), "NoFont");
    EXPECT_FALSE(Notices::Post("DiskFull")) << "a dismissed notice stays dismissed for the run";
    EXPECT_TRUE(Notices::WasPosted("DiskFull"));
    Notices::Dismiss("NoFont");
    EXPECT_FALSE(Notices::Pending());
    EXPECT_FALSE(Notices::WasPosted("StoreReadOnly"));

    // A new run shows its problems again.
    Notices::Reset();
    EXPECT_FALSE(Notices::WasPosted("DiskFull"));
    EXPECT_TRUE(Notices::Post("DiskFull"));
    Notices::Reset();
}

TEST(Notices, PostsFromManyThreadsKeepOneOfEachKey) {
    Notices::Reset();
    std::vector<std::jthread> threads;
    std::atomic<int> accepted{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&accepted] {
            for (int i = 0; i < 200; ++i) {
                // i % 5 yields Key0 to Key4, so each key is posted 320 times across the threads
                // and must be accepted just once.
                accepted += Notices::Post("Key" + std::to_string(i % 5)) ? 1 : 0;
            }
        });
    }
    // Destroying a jthread joins it, so all 1600 posts have finished before the counter is read.
    threads.clear();
    EXPECT_EQ(accepted.load(), 5);
    int pending = 0;
    while (auto key = Notices::Pending()) {
        // Without this the loop would not end, since a key stays pending until it is dismissed.
        Notices::Dismiss(*key);
        ++pending;
    }
    EXPECT_EQ(pending, 5);
    Notices::Reset();
}
