// The prefs maintenance command on a real data directory.
#include "game/persistence/PrefsCommand.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "StoreFixture.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

// Runs whole command lines through the real parser and the prefs command, then checks the exit
// code and the printed text. Run builds a new CLI app each time and collects the outcome in a
// Result, while the values that one command leaves for the next stay in the test's own directory.
// The expected codes separate a missing key or refused write (1), a bad value (2) and a store that
// can't be used (3). Secure entries depend on the key material, which SetUp configures before each
// test.
struct Result {
    int code = -1;
    std::string out, err;
};

class PrefsCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Process id and a random number keep parallel runs apart. The path is only named, not
        // created, since one test checks that reading leaves it absent.
        m_Dir = fs::temp_directory_path() / ("tilewise-prefs-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        ASSERT_TRUE(
            SecurityPlayerPrefs::Configure(storetest::KeySaltPassphrase, storetest::CipherPassphrase, storetest::Salt));
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form doesn't throw, and a directory that was never created is no error.
        fs::remove_all(m_Dir, ec);
    }

    // Parses the line without a program name in front, as the false says. When parsing fails the
    // command never runs: code is the parser's exit code, its message goes to m_Null, and out and
    // err stay empty.
    Result Run(const std::string& commandLine) {
        CLI::App app{"tilewise"};
        auto prefs = KeloPuzzle::AddPrefsCommand(app);
        Result result;
        try {
            app.parse(commandLine, false);
        } catch (const CLI::ParseError& e) {
            result.code = app.exit(e, m_Null, m_Null);
            return result;
        }
        EXPECT_TRUE(prefs->Chosen());
        std::ostringstream out, err;
        result.code = prefs->Run(m_Dir, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    fs::path m_Dir;
    std::ostringstream m_Null;
};

} // namespace

TEST_F(PrefsCommandTest, SetGetListAndDeleteTypedValues) {
    EXPECT_EQ(Run("prefs set --int NumberPlay 12").code, 0);
    EXPECT_EQ(Run("prefs set --float DurationTime 0.1").code, 0);
    EXPECT_EQ(Run("prefs set --string Name \"two words\"").code, 0);
    EXPECT_EQ(Run("prefs set --int Offset -3").code, 0);
    // After "--" the parser stops looking for options, so "--on" is taken as the value.
    EXPECT_EQ(Run("prefs set --string Flag -- --on").code, 0);
    // No type flag is needed because NumberPlay already holds an int; the same form with an
    // unknown key is refused in the next test.
    EXPECT_EQ(Run("prefs set NumberPlay 13").code, 0) << "typed by what the key holds";

    Result get = Run("prefs get NumberPlay");
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, "int\t13\n");
    EXPECT_EQ(Run("prefs get DurationTime").out, "float\t0.1\n");

    Result list = Run("prefs list");
    EXPECT_EQ(list.code, 0);
    // Sorted by key, not by order of writing: NumberPlay was set first and comes fourth.
    EXPECT_EQ(list.out,
              "DurationTime\tfloat\t0.1\nFlag\tstring\t\"--on\"\nName\tstring\t\"two words\"\nNumberPlay\tint\t13\n"
              "Offset\tint\t-3\n");

    EXPECT_EQ(Run("prefs delete Name").code, 0);
    Result gone = Run("prefs get Name");
    EXPECT_EQ(gone.code, 1);
    EXPECT_NE(gone.err.find("no value stored under Name"), std::string::npos);
    EXPECT_EQ(Run("prefs delete Name").code, 1);
}

TEST_F(PrefsCommandTest, BadValuesAndMissingTypesAreRefused) {
    struct Case {
        const char* line;
        int code;
        const char* message;
    };
    // 99999999999 is all digits but beyond a 32-bit int, and inf is a float but not a finite one;
    // both must be refused, not clamped.
    const Case cases[] = {
        {"prefs set Fresh 3", 2, "give its type with --int, --float or --string"},
        {"prefs set --int NumberPlay 3.5", 2, "not an int"},
        {"prefs set --int NumberPlay 99999999999", 2, "not an int"},
        {"prefs set --float DurationTime fast", 2, "not a finite float"},
        {"prefs set --float DurationTime inf", 2, "not a finite float"},
    };
    for (const auto& c : cases) {
        Result r = Run(c.line);
        EXPECT_EQ(r.code, c.code) << c.line;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.line << ": " << r.err;
    }
    EXPECT_NE(Run("prefs set --int --float K 1").code, 0) << "type flags exclude each other";
    EXPECT_NE(Run("prefs get").code, 0) << "KEY is required";
    EXPECT_EQ(Run("prefs list").out, "") << "nothing was written";
}

TEST_F(PrefsCommandTest, SecureEntriesShowHashedNames) {
    EXPECT_EQ(Run("prefs set --secure --int HighScore 1200").code, 0);
    // The same name in the plain store, with another value, shows below that neither entry
    // overwrites or deletes the other.
    EXPECT_EQ(Run("prefs set --int HighScore 5").code, 0);
    Result get = Run("prefs get --secure HighScore");
    EXPECT_EQ(get.code, 0);
    // Set with --int, yet listed as text: a secure entry doesn't show the type it was given.
    EXPECT_EQ(get.out, "text\t\"1200\"\n");
    EXPECT_EQ(Run("prefs get HighScore").out, "int\t5\n");

    Result list = Run("prefs list --secure");
    // The hashed name is fixed because the test's key material is fixed. The plain HighScore isn't
    // counted, hence 1.
    EXPECT_EQ(list.out, "d8b8bd7e386977be2e03b48ff24dc868\ttext\t\"1200\"\n1 secure entries\n");

    // Another build's material can't read the entry, and says so.
    const std::array<uint8_t, 8> otherSalt = {9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(SecurityPlayerPrefs::Configure(storetest::KeySaltPassphrase, storetest::CipherPassphrase, otherSalt));
    EXPECT_NE(Run("prefs list --secure").out.find("unreadable with this build"), std::string::npos);
    EXPECT_EQ(Run("prefs get --secure HighScore").code, 1);
    // Puts the first material back so the delete below works on the entry as it was written. If an
    // assertion stops the test earlier, the next SetUp configures it again.
    ASSERT_TRUE(
        SecurityPlayerPrefs::Configure(storetest::KeySaltPassphrase, storetest::CipherPassphrase, storetest::Salt));

    EXPECT_EQ(Run("prefs delete --secure HighScore").code, 0);
    EXPECT_EQ(Run("prefs list --secure").out, "0 secure entries\n");
    EXPECT_EQ(Run("prefs get HighScore").out, "int\t5\n") << "the plain value is another entry";
}

TEST_F(PrefsCommandTest, ReadingCreatesNoStoreAndAnUnusableStoreIsAnError) {
    // With no store, asking for one key fails, while listing succeeds with nothing to show.
    EXPECT_EQ(Run("prefs get HighScore").code, 1);
    EXPECT_EQ(Run("prefs list").code, 0);
    EXPECT_FALSE(fs::exists(m_Dir)) << "reading must not create a store";

    fs::create_directories(m_Dir);
    // 4096 bytes of x lack the SQLite file header, so the file exists but is no database. The
    // temporary stream closes at the end of the statement, before the command opens the file.
    std::ofstream(m_Dir / "prefs.sqlite3") << std::string(4096, 'x');
    // The failure is expected, so its log lines are kept out of the test output.
    engine::Log::SetQuiet(true);
    Result r = Run("prefs set --int HighScore 1");
    engine::Log::SetQuiet(false);
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("cannot use the store"), std::string::npos);
}

TEST_F(PrefsCommandTest, KeysAndStringsWithControlCharactersPrintEscaped) {
    // C++ turns these escapes into a real tab, newline and escape character before parsing. A raw
    // tab in the key would look like a column break in the list, so the key is quoted here
    // although ordinary keys print bare.
    EXPECT_EQ(Run("prefs set --string \"odd\tkey\" \"line\nbreak\x1b[2J\"").code, 0);
    EXPECT_EQ(Run("prefs list").out, "\"odd\\tkey\"\tstring\t\"line\\nbreak\\u001b[2J\"\n");
}

TEST_F(PrefsCommandTest, AWriteTheStoreCannotMakeExitsNonZeroAndChangesNothing) {
    ASSERT_EQ(Run("prefs set --int NumberPlay 12").code, 0);
    ASSERT_EQ(Run("prefs set --secure --int HighScore 90").code, 0);
    // The store refuses every change from now on, as a full disk would: "could not write" was
    // logged, and the command said it was done.
    {
        // The triggers are stored in the database file itself, so they also bind the connections
        // the commands use. Changing NumberPlay from 12 to 13 is expected to fail on the insert
        // trigger, even though the key already exists.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((m_Dir / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
        for (const char* sql :
             {"CREATE TRIGGER no_insert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'full'); END",
              "CREATE TRIGGER no_delete BEFORE DELETE ON prefs BEGIN SELECT RAISE(ABORT, 'full'); END"}) {
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        }
        // Closed before the commands run, so this connection can't hold a lock and cause the
        // failure instead of the triggers.
        sqlite3_close(db);
    }
    engine::Log::Capture log;
    for (const char* command : {"prefs set --int NumberPlay 13", "prefs set --secure --int HighScore 91",
                                "prefs delete NumberPlay", "prefs delete --secure HighScore"}) {
        SCOPED_TRACE(command);
        const Result r = Run(command);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("could not"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("the store is unchanged"), std::string::npos) << r.err;
    }
    // Still 12 and 90, not 13 and 91, and still present after the two refused deletes.
    EXPECT_EQ(Run("prefs get NumberPlay").out, "int\t12\n");
    EXPECT_EQ(Run("prefs get --secure HighScore").out, "text\t\"90\"\n");
}
