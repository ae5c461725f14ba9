// The secure store: the exact entry format, and how damaged or tampered entries read.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "engine/core/Log.h"
#include "game/persistence/JsonDotNetModule.h"
#include "game/persistence/PlayerPrefsModule.h"
#include "game/persistence/SecurePlayerPrefsModule.h"

using engine::PlayerPrefs;

namespace {

// Drives the secure store through its module and its static calls, over the in-memory platform
// store the fixture opens for each test. A value becomes text, gets the MD5 of that text as a tag,
// is encrypted and Base64-encoded, and is stored under a hashed entry key; reading undoes these
// steps and gives the caller's default when one fails. The tests compare both directions with
// fixed entries, then plant damaged ones. The configured material is shared state that decides
// entry names and cipher key alike, so changing it hides what was stored before. Progress is a
// small record whose empty name is written as null.
struct Progress {
    int score = 0;
    std::optional<std::string> name;
    TILEWISE_JSON_RECORD(Progress, score, name)
};

// Entries for the fixture's material, computed with a shell pipeline:
//   salt text  = openssl kdf -keylen 16 -kdfopt digest:SHA1 -kdfopt pass:<key-salt phrase>
//                -kdfopt hexsalt:0102030405060708 -kdfopt iter:1000 PBKDF2 | xxd -r -p | base64
//   key | iv   = the same over the cipher phrase with -keylen 48 (32 + 16 bytes)
//   entry key  = printf '%s' "<key><salt text>" | openssl md5
//   entry      = printf '%s%s' "<text>" "$(printf '%s' "<text>" | openssl md5)"
//                | openssl enc -aes-256-cbc -K <key> -iv <iv> -base64 -A
constexpr const char* HighScoreEntryKey = "d8b8bd7e386977be2e03b48ff24dc868";
// The text "1200" and its 32-digit tag are 36 bytes, padded to 48 for AES, which Base64 turns into
// 64 characters.
constexpr const char* HighScore1200 = "sESSbxuMrJK0srDvIcz+MCTAvuypg8aFOOVn4YwuX1oXID87xMn1AFKTmnXDSFNa";
constexpr const char* NullRecord = "pGXPwqHmhysuKVp0xw5f9JiagUTMJ82MrSjhuiztUkoQkVHjZUxTlAcSHbp+TCbd";

class SecureStore : public storetest::StoreFixture {
protected:
    // Built before SetUp configures the material, so the module must not need that material in its
    // constructor.
    SecurePlayerPrefsModule m_Secure{std::make_shared<JsonDotNetModule>()};
};

} // namespace

TEST_F(SecureStore, EntriesMatchTheReferenceFormat) {
    // The write step is a function so that int, float and record setters fit in one table.
    struct Case {
        const char* key;
        std::function<void()> write;
        const char* entryKey;
        const char* entry;
    };
    const Case cases[] = {
        {"HighScore", [&] { m_Secure.SetInt("HighScore", 1200); }, HighScoreEntryKey, HighScore1200},
        {"DurationTime", [&] { m_Secure.SetFloat("DurationTime", 0.1f); }, "adb4f4298d95bda84aca3d05f613708f",
         "H2ABvP3211REuDaqQ+QvpnIkQr+qvD03qOo5PFiBZFVqSq5ejdtY0qZcBR8yy296"},
        {"SaveGame",
         [&] {
             // The empty name still appears in the JSON: {"score":7,"name":null} is 23 characters,
             // with the tag 55, padded to 64 bytes, hence 88 Base64 characters.
             m_Secure.SetObject("SaveGame", Progress{7, std::nullopt});
         },
         "1769e3dfac5ce4a1e12310223e9fa3c5",
         "r2rTaL6k8GUNGBXgONB/ZKT/p0Bx7ks3YixVlWZ1M2pzgeW/MLlZsdO3vmclcEeUaxBNPUq4ZM3ZKiujvlR37Q=="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        c.write();
        EXPECT_EQ(SecurityPlayerPrefs::EntryKey(c.key), c.entryKey);
        EXPECT_EQ(PlayerPrefs::GetString(c.entryKey, "missing"), c.entry);
        EXPECT_FALSE(PlayerPrefs::HasKey(c.key)) << "the caller's key must never be a platform key";
    }
    // Read only after all three writes, so this also shows that the entries do not disturb one
    // another.
    EXPECT_EQ(m_Secure.GetInt("HighScore", 0), 1200);
    EXPECT_EQ(m_Secure.GetFloat("DurationTime", 0.0f), 0.1f);
    auto progress = m_Secure.GetObject<Progress>("SaveGame");
    ASSERT_TRUE(progress.has_value());
    EXPECT_EQ(progress->score, 7);
    EXPECT_FALSE(progress->name.has_value());
}

TEST_F(SecureStore, ReferenceEntryWrittenByHandReadsBack) {
    // Goes past the secure module, so the read path is tested without help from its own write
    // path.
    PlayerPrefs::SetString(HighScoreEntryKey, HighScore1200);
    EXPECT_EQ(m_Secure.GetInt("HighScore", -1), 1200);
    // An int is stored as its decimal digits, which is why it also reads as a string.
    EXPECT_EQ(m_Secure.GetString("HighScore", ""), "1200");
    EXPECT_TRUE(m_Secure.HasKey("HighScore"));
}

TEST_F(SecureStore, DamagedEntriesReadAsAbsentAndAreReportedOncePerKey) {
    // Each is stored under HighScore's entry name; all but the last were made with the openssl
    // command line and the fixture's key and IV.
    struct Case {
        const char* what;
        const char* stored;
    };
    // Each entry stops the reading at a different step. The one that is not whole blocks has 48
    // Base64 characters, which decode to 36 bytes: two AES blocks and 4 bytes over.
    const Case cases[] = {
        {"tag of another text (1201 + tag of 1200)",
         "Qug9pwlmjjo0wzLLXEqS0OF09605DwpxgcKhoXjvStJKoXbOUjndmAVaXVnaO6AX"},
        {"shorter than a tag ('abc')", "ADTw9RkkPcncxhLblhLEwg=="},
        {"not Base64", "sESSbxuMrJK0srDvIcz+MCTAvuypg8aFOOVn4YwuX1oXID87xMn1AFKTmnXDSF!a"},
        {"not whole blocks", "sESSbxuMrJK0srDvIcz+MCTAvuypg8aFOOVn4YwuX1oXID87"},
        {"written under other pass phrases", "e5UtKA/Qwjub01rno9z29xhHXVPjJb3iX6+6EJ1lJtk="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerPrefs::SetString(HighScoreEntryKey, c.stored);
        // The material stays the same, so HighScoreEntryKey still names the entry. Without this
        // call the second case would find the key already reported and log nothing.
        ASSERT_TRUE(SecurityPlayerPrefs::Configure(storetest::KeySaltPassphrase, storetest::CipherPassphrase,
                                                   storetest::Salt)); // forgets what was reported
        engine::Log::Capture log;
        EXPECT_EQ(m_Secure.GetInt("HighScore", 42), 42);
        EXPECT_EQ(m_Secure.GetString("HighScore", "d"), "d");
        EXPECT_FALSE(m_Secure.HasKey("HighScore"));
        // Three reads of the same damaged entry, through three different methods, add up to one
        // message.
        EXPECT_EQ(log.Count("'HighScore'"), 1);
        EXPECT_FALSE(log.Contains(c.stored));
    }
}

TEST_F(SecureStore, ValueTextThatIsNotANumberGivesTheDefault) {
    // "twelve" with its own, valid tag.
    PlayerPrefs::SetString(HighScoreEntryKey, "wwMIGnk49Rih+56ARWzIpsuGQCu1ba3pk9afZ8twyxiYxWSmBy4pJdAok9WaTKlN");
    // Presence depends on the text and its tag only; whether the text is a number matters first in
    // the typed getters, which each fall back to their own default.
    EXPECT_TRUE(m_Secure.HasKey("HighScore"));
    EXPECT_EQ(m_Secure.GetInt("HighScore", 5), 5);
    EXPECT_EQ(m_Secure.GetFloat("HighScore", 2.5f), 2.5f);
    EXPECT_EQ(SecurityPlayerPrefs::GetLong("HighScore", 9), 9);
    EXPECT_EQ(m_Secure.GetString("HighScore", ""), "twelve");
}

TEST_F(SecureStore, ARecordOfTooManyMembersIsRefusedNotReadForMinutes) {
    // The ordered record looks each key up member by member: 60,000 members kept the game's start
    // busy for minutes. One more than the limit is refused as unreadable; the limit itself reads.
    auto record = [](size_t members) {
        std::string text = R"({"score":7,"name":null)";
        // Starts at 2 because score and name are already members: record(1000) adds k2 to k999,
        // which is 998 more.
        for (size_t i = 2; i < members; ++i) {
            text += ",\"k" + std::to_string(i) + "\":0";
        }
        return text + "}";
    };
    // Stored as plain text, so the record reaches the store whatever its size and the limit is met
    // on reading.
    m_Secure.SetString("SaveGame", record(1000));
    EXPECT_EQ(m_Secure.GetObject<Progress>("SaveGame", Progress{}).score, 7);
    m_Secure.SetString("SaveGame", record(1001));
    engine::Log::Capture log;
    EXPECT_FALSE(m_Secure.GetObjectJson("SaveGame").has_value());
    // The default's 3 comes back, not the 7 in the stored text: a refused record is not read in
    // part.
    EXPECT_EQ(m_Secure.GetObject<Progress>("SaveGame", Progress{3, "d"}).score, 3);
    EXPECT_TRUE(log.Contains("an object of more than 1000 members")) << log.Text();
}

TEST_F(SecureStore, NullRecordIsStoredAsEncryptedNull) {
    m_Secure.SetObject("SaveGame", nullptr);
    EXPECT_EQ(PlayerPrefs::GetString(SecurityPlayerPrefs::EntryKey("SaveGame")), NullRecord);
    EXPECT_TRUE(m_Secure.HasKey("SaveGame"));
    // The entry exists, as the line before shows, but a null holds no record, so the default is
    // returned. An empty optional is stored the same way as nullptr.
    EXPECT_EQ(m_Secure.GetObject<Progress>("SaveGame", Progress{3, "d"}).score, 3);
    m_Secure.SetObject("SaveGame", std::optional<Progress>());
    EXPECT_EQ(PlayerPrefs::GetString(SecurityPlayerPrefs::EntryKey("SaveGame")), NullRecord);
    EXPECT_FALSE(m_Secure.GetObject<Progress>("Missing").has_value());
}

TEST_F(SecureStore, BoolsAndLongsUseTheirValueTexts) {
    m_Secure.SetBool("Tutorial", true);
    EXPECT_EQ(m_Secure.GetString("Tutorial", ""), "1");
    EXPECT_TRUE(m_Secure.GetBool("Tutorial", false));
    // Writes ints under the bool's key to show how other numbers read: 0 is false, and any nonzero
    // value tried here, -1 included, is true.
    m_Secure.SetInt("Tutorial", 0);
    EXPECT_FALSE(m_Secure.GetBool("Tutorial", true));
    m_Secure.SetInt("Tutorial", -1);
    EXPECT_TRUE(m_Secure.GetBool("Tutorial", true));
    EXPECT_FALSE(m_Secure.GetBool("Never", false));
    SecurityPlayerPrefs::SetLong("Ticks", 638000000000000000LL);
    EXPECT_EQ(SecurityPlayerPrefs::GetLong("Ticks", 0), 638000000000000000LL);
    // A number too large for an int gives the default instead of a cut-off value, though GetLong
    // reads the same entry whole.
    EXPECT_EQ(m_Secure.GetInt("Ticks", 7), 7) << "out of int range";
    m_Secure.SetString("Empty", "");
    EXPECT_FALSE(m_Secure.HasKey("Empty")) << "an empty value text counts as absent";
}

TEST_F(SecureStore, PlainAndSecureKeysNameDifferentEntriesAndDeleteAllClearsBoth) {
    PlayerPrefsModule plain{nullptr};
    plain.SetInt("HighScore", 5);
    m_Secure.SetInt("HighScore", 1200);
    EXPECT_EQ(plain.GetInt("HighScore", 0), 5);
    EXPECT_EQ(m_Secure.GetInt("HighScore", 0), 1200);
    // The secure entry is stored under a hash, so the same caller's key makes two entries.
    EXPECT_EQ(PlayerPrefs::Store().Entries().size(), 2u);

    SecurityPlayerPrefs::DeleteKey("HighScore");
    EXPECT_FALSE(m_Secure.HasKey("HighScore"));
    EXPECT_TRUE(plain.HasKey("HighScore"));
    // Puts the secure entry back so that DeleteAll has both kinds to clear.
    m_Secure.SetInt("HighScore", 1200);
    plain.SetString("Other", "x");
    SecurityPlayerPrefs::DeleteAll();
    EXPECT_TRUE(PlayerPrefs::Store().Entries().empty());
}

// A value written again over the text it sealed to writes nothing; whatever made the store lose
// that text (a hand edit, a delete, another store, other material) has it written again.
TEST_F(SecureStore, AValueWrittenAgainIsWrittenOnlyWhereTheStoreNoLongerHoldsIt) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("tilewise-secure-again-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                       "-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".sqlite3");
    // A file is needed here because a second store is opened over the same data; the value must be
    // written before that.
    PlayerPrefs::OpenFile(file);
    m_Secure.SetInt("HighScore", 1200);
    std::string error;
    // A read-only store turns an attempted write into a counted failure, so the counter tells a
    // skipped write from a tried one.
    auto readOnly = engine::KeyValueStore::OpenReadOnly(file, error);
    ASSERT_TRUE(readOnly) << error;
    {
        engine::Log::Capture log;
        // The store is handed over here; the returned reference is what the counter is read from.
        // The first write below is skipped even though this is a new store object, because it
        // holds the same text.
        engine::KeyValueStore& store = PlayerPrefs::Use(std::move(readOnly));
        m_Secure.SetInt("HighScore", 1200);
        EXPECT_EQ(store.WriteFailures(), 0u) << "the same value again is not written";
        m_Secure.SetInt("HighScore", 1300);
        EXPECT_EQ(store.WriteFailures(), 1u) << "a new value is";
    }
    // Lets go of the file before it is removed, since some platforms refuse to delete an open
    // file. The cases below then start from an empty store.
    PlayerPrefs::OpenInMemory();
    std::filesystem::remove(file);

    const std::array<uint8_t, 8> otherSalt = {8, 7, 6, 5, 4, 3, 2, 1};
    struct Case {
        const char* Name;
        std::function<void()> Lose;
    };
    const std::vector<Case> cases = {
        {"edited by hand", [] { PlayerPrefs::SetString(HighScoreEntryKey, NullRecord); }},
        {"deleted", [] { SecurityPlayerPrefs::DeleteKey("HighScore"); }},
        {"every entry deleted", [] { SecurityPlayerPrefs::DeleteAll(); }},
        {"another store", [] { PlayerPrefs::OpenInMemory(); }},
        {"other material, then this again",
         [&] {
             // A failed ASSERT_TRUE returns from this lambda only, not from the test.
             ASSERT_TRUE(
                 SecurityPlayerPrefs::Configure(storetest::KeySaltPassphrase, storetest::CipherPassphrase, otherSalt));
             // Under the other salt this goes to a different entry. After the switch back the
             // first entry is deleted, so nothing remembered from either configuration may hold
             // back the next write.
             m_Secure.SetInt("HighScore", 1200);
             ASSERT_TRUE(SecurityPlayerPrefs::Configure(storetest::KeySaltPassphrase, storetest::CipherPassphrase,
                                                        storetest::Salt));
             PlayerPrefs::DeleteKey(HighScoreEntryKey);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        m_Secure.SetInt("HighScore", 1200);
        c.Lose();
        m_Secure.SetInt("HighScore", 1200);
        // Key and IV are fixed by the material, so the same value seals to the same text and can
        // be compared with the constant.
        EXPECT_EQ(PlayerPrefs::GetString(HighScoreEntryKey), HighScore1200);
        EXPECT_EQ(m_Secure.GetInt("HighScore", 0), 1200);
    }
}

TEST_F(SecureStore, ConfigurationIsCheckedAndOtherMaterialCannotReadEntries) {
    m_Secure.SetInt("HighScore", 1200);
    const std::array<uint8_t, 8> otherSalt = {8, 7, 6, 5, 4, 3, 2, 1};
    engine::Log::Capture log;
    EXPECT_FALSE(SecurityPlayerPrefs::Configure("too short", storetest::CipherPassphrase, storetest::Salt));
    // Has the same 32 characters in length as the valid phrase, so only the tab at its end can be
    // the reason for refusal.
    EXPECT_FALSE(SecurityPlayerPrefs::Configure(storetest::KeySaltPassphrase, "CipherPassphrase+For+Tests+0000\t",
                                                storetest::Salt));
    EXPECT_FALSE(SecurityPlayerPrefs::Configure(storetest::KeySaltPassphrase, storetest::CipherPassphrase,
                                                std::span<const uint8_t>(otherSalt).first(7)));
    EXPECT_EQ(log.Count("rejected a configuration"), 3);
    EXPECT_FALSE(log.Contains(storetest::CipherPassphrase));
    EXPECT_EQ(m_Secure.GetInt("HighScore", 0), 1200) << "a rejected configuration changes nothing";

    ASSERT_TRUE(SecurityPlayerPrefs::Configure(storetest::KeySaltPassphrase, storetest::CipherPassphrase, otherSalt));
    EXPECT_NE(SecurityPlayerPrefs::EntryKey("HighScore"), HighScoreEntryKey);
    // The entry name has changed with the salt, so the old entry is not even looked up and the
    // default comes back.
    EXPECT_EQ(m_Secure.GetInt("HighScore", 0), 0);
}

TEST_F(SecureStore, BuildConfigurationIsUsableAndDiffersFromTheTestMaterial) {
    SecurityPlayerPrefs::UseBuildConfiguration();
    EXPECT_NE(SecurityPlayerPrefs::EntryKey("HighScore"), HighScoreEntryKey);
    m_Secure.SetInt("HighScore", 77);
    EXPECT_EQ(m_Secure.GetInt("HighScore", 0), 77);
    const std::string sealed = PlayerPrefs::GetString(SecurityPlayerPrefs::EntryKey("HighScore"));
    EXPECT_EQ(sealed.size(), 64u) << "36 bytes of text and tag make three AES blocks";
}
