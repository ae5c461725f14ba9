// The SQLite key-value store: typed values, reopening, damaged files and kills mid-write.
#include "engine/store/KeyValueStore.h"

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/platform/Notices.h"
#include "tests/support/engine/FailingDisk.h"

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::PlayerPrefs;

namespace {

// A folder of its own for one test, removed with everything in it. Declare it before any store in
// the same scope: locals are destroyed in reverse order, so the store closes its file before the
// folder goes.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        // A random number and the process id together keep test processes that run at the same
        // time out of each other's folders.
        m_Path = fs::temp_directory_path() / ("tilewise-store-" + std::to_string(rd()) + std::to_string(getpid()));
        fs::create_directories(m_Path);
    }
    ~TempDir() {
        // With an error code remove_all reports a failure instead of throwing. An exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(m_Path, ec);
    }
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

// Reads the raw bytes without newline translation. A file that can't be opened gives an empty
// string.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Goes to SQLite directly, past the store, to make files the store wouldn't write itself. A failed
// ASSERT leaves only this function; the calling test goes on.
void ExecSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

} // namespace

TEST(KeyValueStore, ValuesKeepTheirTypeAndSurviveReopening) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite3";
    // The quote would end a string in SQL, and the last two bytes are one UTF-8 letter. The key
    // must come back byte for byte, with the table still there.
    const std::string oddKey = "it's'); DROP TABLE prefs; --\xc3\xa9";
    // The length is given because a string built from the literal alone would stop at the zero
    // byte and hold just "a".
    const std::string withNul("a\0b", 3);
    {
        // The block closes the store, so the checks after it read from the file and not from
        // anything held in memory.
        auto store = KeyValueStore::Open(file);
        ASSERT_TRUE(store->IsPersistent());
        // The smallest int, written as a subtraction because 2147483648 by itself doesn't fit an
        // int.
        store->SetInt("int", -2147483647 - 1);
        store->SetFloat("float", 0.1f);
        store->SetFloat("inf", std::numeric_limits<float>::infinity());
        store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store->SetString("empty", "");
        store->SetString(oddKey, withNul);
        store->SetInt("replaced", 1);
        store->SetString("replaced", "now a string");
    }
    auto store = KeyValueStore::Open(file);
    ASSERT_TRUE(store->IsPersistent());
    // The defaults here differ from the stored values, so a key that got lost shows up as a wrong
    // value and not as a lucky match.
    EXPECT_EQ(store->GetInt("int", 7), -2147483647 - 1);
    EXPECT_EQ(store->GetFloat("float", 7.0f), 0.1f);
    EXPECT_EQ(store->GetFloat("inf"), std::numeric_limits<float>::infinity());
    // NaN is unequal even to itself, so isnan has to test it. The default of 1 would give a
    // missing key away.
    EXPECT_TRUE(std::isnan(store->GetFloat("nan", 1.0f)));
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("empty", "default"), "");
    EXPECT_EQ(store->GetString(oddKey), withNul);
    EXPECT_EQ(store->GetString("replaced"), "now a string");

    // A key holds one typed value: reading it as another type gives the default.
    EXPECT_EQ(store->GetString("int", "d"), "d");
    EXPECT_EQ(store->GetFloat("int", 2.5f), 2.5f);
    EXPECT_EQ(store->GetInt("float", 9), 9);
    EXPECT_EQ(store->GetInt("replaced", 9), 9);
    EXPECT_EQ(store->GetInt("missing", 9), 9);
    EXPECT_FALSE(store->HasKey("missing"));

    auto entries = store->Entries();
    // Nine calls went in before, but "replaced" was written twice under one key and is listed once
    // with its last type: int, float, inf, nan, empty, the odd key and replaced.
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries.front().Key, "empty"); // ordered by key
    EXPECT_EQ(entries.front().Type(), engine::StoreValueType::String);

    store->DeleteKey("int");
    EXPECT_FALSE(store->HasKey("int"));
    EXPECT_TRUE(store->HasKey("float"));
    store->DeleteAll();
    EXPECT_TRUE(store->Entries().empty());
}

TEST(KeyValueStore, UnusableFileFallsBackToMemoryWithOneMessage) {
    TempDir dir;
    struct Case {
        const char* name;
        fs::path file;
        std::function<void(const fs::path&)> prepare;
    };
    // A regular file standing where a folder is needed, so that the folders below it can't be
    // created.
    const fs::path blocker = dir.Path() / "a-file";
    std::ofstream(blocker) << "x";
    const std::vector<Case> cases = {
        {"garbage file", dir.Path() / "garbage.sqlite3",
         [](const fs::path& f) {
             std::ofstream out(f, std::ios::binary);
             for (int i = 0; i < 200; ++i) {
                 out << "this is not a database file ";
             }
         }},
        {"folder under a regular file", blocker / "sub" / "prefs.sqlite3", [](const fs::path&) {}},
        {"foreign prefs table", dir.Path() / "foreign.sqlite3",
         [](const fs::path& f) { ExecSql(f, "CREATE TABLE prefs (name TEXT, data BLOB)"); }},
        {"truncated database", dir.Path() / "truncated.sqlite3",
         [](const fs::path& f) {
             // The blob needs several database pages. Cutting the file to 3000 bytes keeps the
             // SQLite header at its start but loses most of what the header describes.
             ExecSql(f, "CREATE TABLE t (x); INSERT INTO t VALUES (randomblob(20000));");
             fs::resize_file(f, 3000);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(c.file);
        // Empty when there is no file, as in the case below a regular file; the comparison at the
        // end is then left out.
        const std::string before = fs::exists(c.file) ? ReadAll(c.file) : "";
        engine::Log::Capture log;
        // Quiet stops the output, but the capture still gets the messages, as the counts below
        // need. The setting is global, so it is switched back right after opening.
        engine::Log::SetQuiet(true);
        auto store = KeyValueStore::Open(c.file);
        engine::Log::SetQuiet(false);
        EXPECT_FALSE(store->IsPersistent());
        EXPECT_EQ(log.Count("cannot use the store file"), 1);
        EXPECT_TRUE(log.Contains("kept in memory"));
        // The fallback has to work as a store: values can be set and read, and Save must not touch
        // the file that was refused.
        store->SetInt("score", 12);
        EXPECT_EQ(store->GetInt("score"), 12);
        store->Save();
        if (!before.empty()) {
            // Compares inside EXPECT_TRUE so that a failure doesn't print two whole binary files.
            EXPECT_TRUE(ReadAll(c.file) == before) << "the damaged file must be left as it was";
        }
    }
}

TEST(KeyValueStore, DamagedRowsReadAsMissingAndAreReportedOnce) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite3";
    // The store lives only for this statement. It creates the prefs table and closes the file
    // before SQL is run on it from outside.
    KeyValueStore::Open(file)->SetInt("good", 3);
    // Four rows that don't fit their type number: text under the integer type, an integer above
    // the int limit of 2147483647, a type the store doesn't know, and a blob under the string
    // type.
    ExecSql(file, "INSERT INTO prefs VALUES ('text-as-int', 0, 'abc'), ('huge-int', 0, 99999999999),"
                  " ('bad-type', 7, 1), ('blob-string', 2, x'00ff')");
    engine::Log::Capture log;
    engine::Log::SetQuiet(true);
    auto store = KeyValueStore::Open(file);
    EXPECT_EQ(store->GetInt("text-as-int", -1), -1);
    // Asked again on purpose: the second read must give the default without a second message.
    EXPECT_EQ(store->GetInt("text-as-int", -1), -1);
    EXPECT_EQ(store->GetString("text-as-int", "d"), "d");
    EXPECT_EQ(store->GetInt("huge-int", -1), -1);
    EXPECT_EQ(store->GetInt("bad-type", -1), -1);
    EXPECT_EQ(store->GetString("blob-string", "d"), "d");
    // Entries meets all four damaged rows again. It leaves them out of the list and must not
    // report them anew.
    auto entries = store->Entries();
    engine::Log::SetQuiet(false);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Key, "good");
    EXPECT_EQ(log.Count("'text-as-int' is damaged"), 1);
    // One message for each damaged key, however often and as whatever type it was read.
    EXPECT_EQ(log.Count("is damaged"), 4);
}

// A child process writes as fast as it can and acknowledges each write through a pipe; it is
// killed with SIGKILL right after an acknowledgement. Every acknowledged write must be there,
// whole, and the file must open cleanly.
TEST(KeyValueStore, KillNineLosesNothingAlreadyWritten) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite3";
    constexpr int AckBeforeKill = 300;
    // Length and letter both follow from i, so a value shows which write it came from: i = 300
    // gives 800 times 'o'. The write 50 later to the same key differs in length, so old and new
    // can't be confused.
    auto payload = [](int i) {
        return std::string(static_cast<size_t>(500 + i % 700), static_cast<char>('a' + i % 26));
    };

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        engine::Log::SetQuiet(true);
        // Opened after the fork, in the child only, because an SQLite connection must not be
        // carried across one. The parent opens the file once the child is gone.
        auto store = KeyValueStore::Open(file);
        for (int i = 0;; ++i) {
            store->SetString("blob" + std::to_string(i % 50), payload(i));
            // The counter goes after its blob and the acknowledgement after both. A counter of i
            // therefore proves that blob write i was finished, which the slot check below relies
            // on.
            store->SetInt("counter", i);
            char ack = 1;
            if (write(fds[1], &ack, 1) != 1) {
                // Leaves at once, without unwinding. Returning would run the TempDir destructor in
                // the child and delete the folder the parent is about to check.
                _exit(1);
            }
        }
    }
    // The parent must drop its copy of the write end. Otherwise read would never see the end of
    // the pipe if the child died early, and the loop below would hang.
    close(fds[1]);
    int acked = 0;
    char ack;
    while (acked < AckBeforeKill && read(fds[0], &ack, 1) == 1) {
        ++acked;
    }
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, and its file locks with it, before the file is opened
    // here.
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_EQ(acked, AckBeforeKill) << "the writer died early";
    // Makes sure that the signal ended the writer, not its own _exit after a failed write.
    ASSERT_TRUE(WIFSIGNALED(status));

    auto store = KeyValueStore::Open(file);
    ASSERT_TRUE(store->IsPersistent());
    const int counter = store->GetInt("counter", -1);
    // Writes count from 0, so the 300th acknowledgement belongs to i = 299. The child may have got
    // further before the signal reached it.
    EXPECT_GE(counter, AckBeforeKill - 1);
    // Every blob holds the value of its last write, never a mix: the writes after the counter's
    // may or may not have landed (the kill can come between them), those before must have.
    for (int slot = 0; slot < 50; ++slot) {
        const std::string value = store->GetString("blob" + std::to_string(slot), "missing");
        // The newest write up to the counter that went to this slot. With a counter of 310, slot
        // 11 gives a remainder of 49 and so 261. Adding 50 keeps the remainder from 0 to 49 even
        // if the counter is missing and reads -1.
        int last = counter - ((counter - slot) % 50 + 50) % 50;
        // The later value covers a kill between a blob and its counter: with 310 stored, write 311
        // may already be in slot 11, which is 261 + 50.
        EXPECT_TRUE(value == payload(last) || value == payload(last + 50)) << "slot " << slot;
    }
}

TEST(KeyValueStore, EventLogKeepsOrderSurvivesAKillAndDeletesThroughAnId) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite3";
    constexpr int Acked = 200;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        engine::Log::SetQuiet(true);
        auto store = KeyValueStore::Open(file);
        for (int i = 0;; ++i) {
            // Appended piece by piece: g++ 12 at -O3 warns falsely on a literal + std::string.
            std::string name = "e", params = "{\"i\":";
            name += std::to_string(i);
            params += std::to_string(i);
            params += '}';
            store->AppendEvent(name, params, 1000 + i);
            store->SetInt("v", i); // values and events share the database
            char ack = 1;
            if (write(fds[1], &ack, 1) != 1) {
                _exit(1);
            }
        }
    }
    // As in the test above, without this the loop would wait forever on a child that died early.
    close(fds[1]);
    int acked = 0;
    char ack;
    while (acked < Acked && read(fds[0], &ack, 1) == 1) {
        ++acked;
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(fds[0]);
    ASSERT_EQ(acked, Acked);

    auto store = KeyValueStore::Open(file);
    ASSERT_TRUE(store->IsPersistent());
    auto events = store->Events();
    // At least the acknowledged ones: the child may have appended more before the signal arrived.
    ASSERT_GE(events.size(), size_t(Acked));
    // Name, parameters and time must all match the position, so a gap, a repeat or a swap anywhere
    // in the log fails, also past the acknowledged part.
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(events[i].Name.substr(0, 1), "e");
        EXPECT_EQ(events[i].Name.substr(1), n);
        EXPECT_EQ(events[i].Params, std::string("{\"i\":").append(n).append("}"));
        EXPECT_EQ(events[i].TimeMs, int64_t(1000 + i));
        if (i > 0) {
            // Ids only have to rise; they needn't follow each other without gaps.
            EXPECT_GT(events[i].Id, events[i - 1].Id);
        }
    }
    auto firstTen = store->Events(10);
    ASSERT_EQ(firstTen.size(), 10u);
    // The given id is deleted too. The tenth event is e9, so ten events go and e10 becomes the
    // first.
    store->DeleteEventsThrough(firstTen.back().Id);
    EXPECT_EQ(store->EventCount(), int64_t(events.size()) - 10);
    EXPECT_EQ(store->Events(1).front().Name, "e10");
    // Deleting the values leaves the log alone.
    store->DeleteAll();
    EXPECT_EQ(store->EventCount(), int64_t(events.size()) - 10);
}

TEST(KeyValueStore, ACappedLogDropsTheOldestAndCountsThemInTheSameCommit) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite3";
    {
        auto store = KeyValueStore::Open(file);
        for (int i = 0; i < 5; ++i) {
            std::string name = "e"; // piece by piece: g++ 12 at -O3 warns falsely on a literal + string
            name += std::to_string(i);
            // With a cap of 3 the fourth append pushes out e0 and the fifth e1, which leaves e2,
            // e3 and e4 and a dropped count of 2.
            EXPECT_GT(store->AppendEvent(name, "{}", i, 3), 0);
        }
        EXPECT_EQ(store->EventCount(), 3);
        EXPECT_EQ(store->Events().front().Name, "e2");
        EXPECT_EQ(store->DroppedEvents(), 2);
        store->AppendEvent("free", "{}", 9); // no cap: nothing dropped
        EXPECT_EQ(store->EventCount(), 4);
        EXPECT_EQ(store->DroppedEvents(), 2);
        // The cap belongs to the call, not to the log. Four events are kept and this makes five,
        // so a cap of 2 drops e2, e3 and e4 and the count goes from 2 to 5.
        store->AppendEvent("e5", "{}", 10, 2);
        EXPECT_EQ(store->DroppedEvents(), 5);
    }
    // Kept in the file, readable without write access, and forgotten only as far as reported.
    std::string error;
    auto readOnly = KeyValueStore::OpenReadOnly(file, error);
    ASSERT_NE(readOnly, nullptr) << error;
    EXPECT_EQ(readOnly->DroppedEvents(), 5);
    readOnly.reset();
    auto store = KeyValueStore::Open(file);
    store->ForgetDroppedEvents(2);
    EXPECT_EQ(store->DroppedEvents(), 3);
    // Forgetting more than the 3 that are left stops at zero and doesn't go negative.
    store->ForgetDroppedEvents(10);
    EXPECT_EQ(store->DroppedEvents(), 0);
}

TEST(KeyValueStore, AForeignEventsTableIsRefused) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite3";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    // The table has the name the store uses for its log but other columns, so the whole file is
    // turned down, not just the log.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE events (a, b)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    engine::Log::SetQuiet(true);
    auto store = KeyValueStore::Open(file);
    engine::Log::SetQuiet(false);
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_GT(store->AppendEvent("x", "{}", 1), 0); // the memory fallback still takes events
}

TEST(PlayerPrefs, DefaultStoreIsInMemoryUntilADataDirIsOpened) {
    TempDir dir;
    // The preferences are shared by the whole process, so a store left open by an earlier test is
    // closed first.
    PlayerPrefs::Close();
    {
        engine::Log::Capture log;
        PlayerPrefs::SetInt("k", 1);
        EXPECT_EQ(log.Count("no store was opened"), 1);
        EXPECT_FALSE(PlayerPrefs::Store().IsPersistent());
    }
    PlayerPrefs::OpenDataDir(dir.Path());
    EXPECT_TRUE(PlayerPrefs::Store().IsPersistent());
    // What was set while no store was open stays behind in memory and isn't copied into the file.
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    PlayerPrefs::SetFloat("f", 1.5f);
    PlayerPrefs::Save();
    // Closes the shared store before the same file is opened on its own, to show that the value
    // reached the disk.
    PlayerPrefs::Close();
    EXPECT_EQ(KeyValueStore::Open(dir.Path() / PlayerPrefs::FileName)->GetFloat("f"), 1.5f);
}

TEST(KeyValueStore, AStoreThatCantSaveTellsThePlayerWhyOnce) {
    using engine::testing::DiskFault;
    using engine::testing::ScopedDiskFault;
    namespace Keys = engine::NoticeKeys;
    struct Case {
        const char* name;
        DiskFault fault;
        bool existing;   ///< the store file was made before the fault
        bool whenOpened; ///< the fault is there when the store opens (else from the first write on)
        std::string_view notice;
    };
    const Case cases[] = {
        {"new store in a read-only folder", DiskFault::ReadOnly, false, true, Keys::StoreReadOnly},
        {"saved store in a read-only folder", DiskFault::ReadOnly, true, true, Keys::StoreReadOnly},
        {"folder made read-only while playing", DiskFault::ReadOnly, true, false, Keys::StoreReadOnly},
        {"disk full while playing", DiskFault::Full, true, false, Keys::DiskFull},
        {"disk full before the first save", DiskFault::Full, false, true, Keys::DiskFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.Path() / "prefs.sqlite3";
        if (c.existing) {
            // Saved and closed before any fault begins. The failing writes later use other keys,
            // best0 to best4, so this value must come through unchanged.
            KeyValueStore::Open(file)->SetInt("best", 40);
        }
        engine::Notices::Reset();
        engine::Log::Capture log;
        engine::Log::SetQuiet(true);
        {
            // Held by pointer because the fault starts at one of two moments. Declared before the
            // store, it outlasts it, so closing the store meets the fault too; the end of the
            // block lifts it before the file is opened again.
            std::unique_ptr<ScopedDiskFault> fault;
            if (c.whenOpened) {
                fault = std::make_unique<ScopedDiskFault>(c.fault);
            }
            auto store = KeyValueStore::Open(file);
            if (!c.whenOpened) {
                EXPECT_TRUE(store->IsPersistent());
                EXPECT_FALSE(engine::Notices::Pending()) << "a store that works says nothing";
                fault = std::make_unique<ScopedDiskFault>(c.fault);
            }
            // Five writes and a Save all run into the fault, to show that repeated failures still
            // make one notice.
            for (int i = 0; i < 5; ++i) {
                store->SetInt("best" + std::to_string(i), 50 + i);
            }
            store->Save();
        }
        engine::Log::SetQuiet(false);
        EXPECT_EQ(engine::Notices::Pending(), std::string(c.notice)) << log.Text();
        // Once the expected notice is dismissed nothing may be left, which shows that the later
        // failures didn't queue a second one.
        engine::Notices::Dismiss(c.notice);
        EXPECT_FALSE(engine::Notices::Pending()) << "one notice for all the failed writes";
        if (c.existing) {
            EXPECT_EQ(KeyValueStore::Open(file)->GetInt("best", 0), 40) << "what was saved before stays";
        }
    }
    // Notices are global, so none may be left over for the tests that follow.
    engine::Notices::Reset();
}

TEST(KeyValueStore, AnUnusableStoreFilePostsItsNotice) {
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite3";
    // 4096 bytes of 'x' have no SQLite header, so the file can't be taken for a database.
    std::ofstream(file, std::ios::binary) << std::string(4096, 'x');
    engine::Notices::Reset();
    engine::Log::SetQuiet(true);
    auto store = KeyValueStore::Open(file);
    engine::Log::SetQuiet(false);
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(engine::Notices::Pending(), std::string(engine::NoticeKeys::StoreUnusable));
    engine::Notices::Reset();
}
