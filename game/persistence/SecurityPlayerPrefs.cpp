// Secure entries: material derived once per process (PBKDF2-HMAC-SHA1, 1000 iterations) from the
// build configuration or from Configure(); damaged or tampered entries read as absent.
#include "game/persistence/SecurityPlayerPrefs.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <unordered_map>

#include "SecureStoreBuildConfig.h" // generated from the build's secure-store configuration
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "game/persistence/detail/SecureCodec.h"
#include "game/persistence/detail/ValueText.h"

// Stores values as encrypted text under hashed names in engine::PlayerPrefs. A write appends an
// MD5 tag to the value, encrypts both with AES-CBC and encodes the result as Base64; a read undoes
// these steps in reverse and gives an empty text when one fails. The typed setters and getters
// convert to and from text around that pair. Key material is derived on first use or by Configure,
// kept in static members under one mutex, and copied out for each operation, while a second mutex
// guards the caches of names and last writes.
std::string SecurityPlayerPrefs::_saltForKey;
std::array<uint8_t, SecurityPlayerPrefs::keySize / 8> SecurityPlayerPrefs::_keys{};
std::array<uint8_t, SecurityPlayerPrefs::blockSize / 8> SecurityPlayerPrefs::_iv{};
// While false, the other three members must not be used as keys: they are still empty or belong to
// a configuration that was dropped.
bool SecurityPlayerPrefs::s_Ready = false;

namespace {

// Part of the stored format: another count derives other keys and entry names, so existing entries
// would no longer be found or decrypted.
constexpr int Iterations = 1000;
constexpr size_t PassphraseLength = 32;
constexpr size_t SaltLength = 8;

// Remembers a failed attempt so that later reads and writes don't repeat the slow derivation and
// its log message; Configure and UseBuildConfiguration clear it.
bool s_DerivationFailed = false;
/// Guards the material and the reported entries: the game's start checks the store's entries on
/// a worker.
std::mutex s_MaterialMutex;

/// Entry names already reported as unreadable: one message per entry, however often it is read.
std::set<std::string>& ReportedEntries() {
    static std::set<std::string> reported;
    return reported;
}

/// Whether an unreadable entry is reported now: once per entry, however often it is read.
bool FirstReportOf(const std::string& entry) {
    std::lock_guard lock(s_MaterialMutex);
    return ReportedEntries().insert(entry).second;
}

bool IsPrintableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

std::string_view AsText(const unsigned char* bytes, size_t length) {
    return {reinterpret_cast<const char*>(bytes), length};
}

/// What this process last wrote under each entry: the value text and the stored text it sealed
/// to. Writing the same value again over the same stored text would change no byte. Forgotten
/// with the material.
struct Written {
    std::string value;
    std::string sealed;
};
/// Entry names by key under the current material, and what was written. Guarded: the game's
/// start reads the store's entries on a worker.
struct EntryCache {
    std::mutex mutex;
    std::unordered_map<std::string, std::string> names;
    std::unordered_map<std::string, Written> written;
    // Called with s_MaterialMutex held, so code that holds this mutex must not ask for the
    // material or report an entry, or two threads could deadlock.
    void Clear() {
        std::lock_guard lock(mutex);
        names.clear();
        written.clear();
    }
};
EntryCache& Entries() {
    static EntryCache cache;
    return cache;
}

} // namespace

// [SECTION] Material

bool SecurityPlayerPrefs::Derive(std::string_view keySaltPassphrase, std::string_view cipherPassphrase,
                                 std::span<const uint8_t> salt) {
    auto saltBytes = SecureCodec::Pbkdf2HmacSha1(keySaltPassphrase, salt, Iterations, blockSize / 8);
    // One derivation yields key and IV together: the first keySize / 8 bytes become the key and
    // the next blockSize / 8 the IV.
    auto cipherBytes = SecureCodec::Pbkdf2HmacSha1(cipherPassphrase, salt, Iterations, (keySize + blockSize) / 8);
    // Members are written only after both derivations succeeded, so a failure leaves the current
    // material whole.
    if (!saltBytes || !cipherBytes) {
        return false;
    }
    _saltForKey = SecureCodec::Base64Encode(*saltBytes);
    std::copy_n(cipherBytes->begin(), _keys.size(), _keys.begin());
    std::copy_n(cipherBytes->begin() + static_cast<std::ptrdiff_t>(_keys.size()), _iv.size(), _iv.begin());
    return true;
}

bool SecurityPlayerPrefs::Configure(std::string_view keySaltPassphrase, std::string_view cipherPassphrase,
                                    std::span<const uint8_t> salt) {
    if (keySaltPassphrase.size() != PassphraseLength || cipherPassphrase.size() != PassphraseLength ||
        !IsPrintableAscii(keySaltPassphrase) || !IsPrintableAscii(cipherPassphrase) || salt.size() != SaltLength) {
        engine::Log::Error("secure prefs: rejected a configuration (pass phrases need 32 printable ASCII "
                           "characters, the salt 8 bytes); keeping the current one");
        return false;
    }
    std::lock_guard lock(s_MaterialMutex);
    if (!Derive(keySaltPassphrase, cipherPassphrase, salt)) {
        engine::Log::Error("secure prefs: deriving the keys failed; keeping the current configuration");
        return false;
    }
    s_Ready = true;
    s_DerivationFailed = false;
    // Names and sealed texts depend on the old salt and keys, so the caches must go with them;
    // clearing the reports lets an entry that fails under the new keys be logged again.
    ReportedEntries().clear();
    Entries().Clear();
    return true;
}

// Derives nothing itself: with both flags down, the next CurrentMaterial call derives from the
// build's values.
void SecurityPlayerPrefs::UseBuildConfiguration() {
    std::lock_guard lock(s_MaterialMutex);
    s_Ready = false;
    s_DerivationFailed = false;
    ReportedEntries().clear();
    Entries().Clear();
}

bool SecurityPlayerPrefs::StartCryptoWithoutSystemConfig() {
    if (!SecureCodec::StartWithoutSystemConfig()) {
        engine::Log::Error("secure prefs: the crypto library did not start");
        return false;
    }
    return true;
}

// Returns a copy made under the lock, so a caller can work on after the material changes. When
// ready is false the copied keys may be stale, which is why Encrypt and Decrypt test the flag
// first.
SecurityPlayerPrefs::Material SecurityPlayerPrefs::CurrentMaterial() {
    std::lock_guard lock(s_MaterialMutex);
    if (!s_Ready && !s_DerivationFailed) {
        namespace config = SecureStoreBuildConfig;
        s_Ready = Derive(AsText(config::KeySaltPassphrase, sizeof config::KeySaltPassphrase),
                         AsText(config::CipherPassphrase, sizeof config::CipherPassphrase), config::Salt);
        if (!s_Ready) {
            s_DerivationFailed = true;
            engine::Log::Error("secure prefs: deriving the keys failed; secure values are neither read nor written");
        }
    }
    return {s_Ready, _saltForKey, _keys, _iv};
}

// [SECTION] Primitives

std::string SecurityPlayerPrefs::MakeHash(std::string_view text) {
    return SecureCodec::Md5Hex(text);
}

std::vector<uint8_t> SecurityPlayerPrefs::Encrypt(std::span<const uint8_t> data) {
    return Encrypt(CurrentMaterial(), data);
}

std::optional<std::vector<uint8_t>> SecurityPlayerPrefs::Decrypt(std::span<const uint8_t> data) {
    return Decrypt(CurrentMaterial(), data);
}

std::string SecurityPlayerPrefs::Encrypt(std::string_view input) {
    return SecureCodec::Base64Encode(Encrypt(SecureCodec::Bytes(input)));
}

std::optional<std::string> SecurityPlayerPrefs::Decrypt(std::string_view input) {
    return DecryptText(CurrentMaterial(), input);
}

// Missing material and a failed encryption both give an empty result, which stays empty through
// Base64; SetSecurityValue relies on that to refuse the write.
std::vector<uint8_t> SecurityPlayerPrefs::Encrypt(const Material& material, std::span<const uint8_t> data) {
    if (!material.ready) {
        return {};
    }
    return SecureCodec::AesCbcEncrypt(data, material.keys, material.iv).value_or(std::vector<uint8_t>{});
}

std::optional<std::vector<uint8_t>> SecurityPlayerPrefs::Decrypt(const Material& material,
                                                                 std::span<const uint8_t> data) {
    if (!material.ready) {
        return std::nullopt;
    }
    return SecureCodec::AesCbcDecrypt(data, material.keys, material.iv);
}

std::optional<std::string> SecurityPlayerPrefs::DecryptText(const Material& material, std::string_view input) {
    auto cipher = SecureCodec::Base64Decode(input);
    if (!cipher) {
        return std::nullopt;
    }
    auto plain = Decrypt(material, *cipher);
    if (!plain) {
        return std::nullopt;
    }
    return SecureCodec::Text(*plain);
}

// [SECTION] Entries

std::string SecurityPlayerPrefs::EntryKey(std::string_view key) {
    return EntryKey(CurrentMaterial(), key);
}

std::string SecurityPlayerPrefs::EntryKey(const Material& material, std::string_view key) {
    EntryCache& cache = Entries();
    std::lock_guard lock(cache.mutex);
    // operator[] inserts an empty name for a new key, so empty means not hashed yet. The salt is
    // added after the key before hashing, so the same key gets another name under another salt.
    std::string& name = cache.names[std::string(key)];
    if (name.empty()) {
        std::string salted(key);
        salted += material.saltForKey;
        name = MakeHash(salted);
    }
    return name;
}

std::optional<std::string> SecurityPlayerPrefs::Unseal(const Material& material, std::string_view stored,
                                                       EntryProblem& problem) {
    auto text = DecryptText(material, stored);
    if (!text) {
        problem = EntryProblem::NotDecodable;
        return std::nullopt;
    }
    // This check keeps the subtraction below from wrapping around. An MD5 tag in hex has 32
    // characters, so the value 1200 is sealed as 36 characters and splits at 4; an empty value is
    // the tag alone and splits at 0.
    if (text->size() < static_cast<size_t>(_hashLen)) {
        problem = EntryProblem::TooShort;
        return std::nullopt;
    }
    const size_t split = text->size() - static_cast<size_t>(_hashLen);
    std::string value = text->substr(0, split);
    if (MakeHash(value) != std::string_view(*text).substr(split)) {
        problem = EntryProblem::TagMismatch;
        return std::nullopt;
    }
    problem = EntryProblem::None;
    return value;
}

// Takes stored text rather than a key and logs nothing about a bad entry. An entry sealing an
// empty value gives an empty string, not nullopt, so it counts as readable.
std::optional<std::string> SecurityPlayerPrefs::ReadEntry(std::string_view stored) {
    EntryProblem problem;
    return Unseal(CurrentMaterial(), stored, problem);
}

// One copy of the material serves the whole write or read, so a configuration made meanwhile
// does not split it between two keys.
void SecurityPlayerPrefs::SetSecurityValue(const std::string& key, const std::string& value) {
    const Material material = CurrentMaterial();
    const std::string entry = EntryKey(material, key);
    EntryCache& cache = Entries();
    {
        // The same value over the text it sealed to, still stored: nothing to write.
        std::lock_guard lock(cache.mutex);
        auto it = cache.written.find(entry);
        // The store is compared too because DeleteKey and DeleteAll leave this cache alone: after
        // a delete, GetString gives an empty text, which never equals a sealed one, and the value
        // is written again.
        if (it != cache.written.end() && it->second.value == value &&
            engine::PlayerPrefs::GetString(entry, "") == it->second.sealed) {
            return;
        }
    }
    std::string plain;
    plain.reserve(value.size() + size_t(_hashLen));
    plain += value;
    plain += MakeHash(value);
    std::string sealed = SecureCodec::Base64Encode(Encrypt(material, SecureCodec::Bytes(plain)));
    if (sealed.empty()) {
        engine::Log::Error("secure prefs: could not encrypt the value for '" + key + "'; it was not stored");
        return;
    }
    engine::PlayerPrefs::SetString(entry, sealed);
    // Recorded only after the store was given the text, under a fresh lock, so the encryption
    // above runs without holding up other threads.
    std::lock_guard lock(cache.mutex);
    Written& written = cache.written[entry];
    written.value = value;
    written.sealed = std::move(sealed);
}

std::string SecurityPlayerPrefs::GetSecurityValue(const std::string& key) {
    const Material material = CurrentMaterial();
    const std::string entry = EntryKey(material, key);
    const std::string stored = engine::PlayerPrefs::GetString(entry, "");
    // Without material this returns silently, as CurrentMaterial has logged the failure, and the
    // entry isn't marked as reported.
    if (stored.empty() || !material.ready) {
        return {};
    }
    EntryProblem problem;
    auto value = Unseal(material, stored, problem);
    if (!value) {
        if (FirstReportOf(entry)) {
            const char* reason = problem == EntryProblem::NotDecodable ? "is not valid Base64 or does not decrypt"
                                 : problem == EntryProblem::TooShort   ? "is too short to hold its check"
                                                                       : "fails its integrity check";
            engine::Log::Error("secure prefs: the entry for '" + key + "' " + reason + "; reading it as absent");
        }
        return {};
    }
    return *value;
}

void SecurityPlayerPrefs::SetInt(const std::string& key, int value) {
    SetSecurityValue(key, ValueText::FromInt(value));
}
void SecurityPlayerPrefs::SetLong(const std::string& key, int64_t value) {
    SetSecurityValue(key, ValueText::FromInt(value));
}
void SecurityPlayerPrefs::SetFloat(const std::string& key, float value) {
    SetSecurityValue(key, ValueText::FromFloat(value));
}
void SecurityPlayerPrefs::SetString(const std::string& key, const std::string& value) {
    SetSecurityValue(key, value);
}

int SecurityPlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    // The entry carries no type, so a value saved by another setter is parsed as an int here, and
    // the default is used when ToInt gives nothing.
    return ValueText::ToInt(GetSecurityValue(key)).value_or(defaultValue);
}

int64_t SecurityPlayerPrefs::GetLong(const std::string& key, int64_t defaultValue) {
    return ValueText::ToLong(GetSecurityValue(key)).value_or(defaultValue);
}

float SecurityPlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return ValueText::ToFloat(GetSecurityValue(key)).value_or(defaultValue);
}

std::string SecurityPlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    std::string value = GetSecurityValue(key);
    return value.empty() ? defaultValue : value;
}

// Reads and verifies the entry rather than looking for its name, so a damaged one or a stored
// empty string counts as missing.
bool SecurityPlayerPrefs::HasKey(const std::string& key) {
    return !GetSecurityValue(key).empty();
}

void SecurityPlayerPrefs::DeleteKey(const std::string& key) {
    engine::PlayerPrefs::DeleteKey(EntryKey(key));
}

// Applies no filter for secure entries, so it isn't limited to what this class wrote.
void SecurityPlayerPrefs::DeleteAll() {
    engine::PlayerPrefs::DeleteAll();
}

void SecurityPlayerPrefs::Save() {
    engine::PlayerPrefs::Save();
}
