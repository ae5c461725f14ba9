// The encrypted entries of the platform store. Entry key: MD5 hex of (key + _saltForKey). Entry
// value: Base64 of AES-256-CBC (PKCS7) over (value text + MD5 hex of the value text).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class SecurityPlayerPrefs {
public:
    SecurityPlayerPrefs() = delete;

    /// Derives the material from explicit pass phrases and salt instead of the build
    /// configuration (tests, tools). Pass phrases: 32 printable ASCII characters; salt: 8 bytes.
    /// False (logged, material unchanged) for anything else. Entries written under other
    /// material read as absent.
    static bool Configure(std::string_view keySaltPassphrase, std::string_view cipherPassphrase,
                          std::span<const uint8_t> salt);
    /// Back to the build configuration, derived again on next use.
    static void UseBuildConfiguration();
    /// For a process that opens no TLS connection (the scenario runner): the crypto library
    /// starts without reading the system's OpenSSL configuration. Call before the first secure
    /// value is read or written; later it changes nothing. False (logged) when the library
    /// did not start.
    static bool StartCryptoWithoutSystemConfig();

    /// MD5 of the UTF-8 bytes, as 32 lower-case hexadecimal digits.
    static std::string MakeHash(std::string_view text);
    /// AES-256-CBC/PKCS7 under _keys and _iv; a fresh cipher context for each call.
    static std::vector<uint8_t> Encrypt(std::span<const uint8_t> data);
    /// None when the data does not decrypt.
    static std::optional<std::vector<uint8_t>> Decrypt(std::span<const uint8_t> data);
    /// Base64 of Encrypt(UTF-8 bytes of input).
    static std::string Encrypt(std::string_view input);
    /// None when the input is not Base64 or does not decrypt.
    static std::optional<std::string> Decrypt(std::string_view input);

    static void SetInt(const std::string& key, int value);
    static void SetLong(const std::string& key, int64_t value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    /// The value text read as a number; `defaultValue` when absent or not a number.
    static int GetInt(const std::string& key, int defaultValue);
    static int64_t GetLong(const std::string& key, int64_t defaultValue);
    static float GetFloat(const std::string& key, float defaultValue);
    /// The value text, or `defaultValue` when it is empty (absent, damaged or tampered).
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    /// True exactly when the entry holds a non-empty value text that passes its integrity check.
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    /// Deletes every entry of the platform store, plain ones included.
    static void DeleteAll();
    static void Save();

    /// The platform entry name a caller's key is stored under.
    static std::string EntryKey(std::string_view key);
    /// The value text held by a raw platform entry value; none when it isn't a valid entry under
    /// the current material.
    static std::optional<std::string> ReadEntry(std::string_view stored);

    static constexpr int keySize = 256;
    static constexpr int blockSize = 128;
    static constexpr int _hashLen = 32;

private:
    enum class EntryProblem { None, NotDecodable, TooShort, TagMismatch };
    /// The material as one reader sees it: copied under the lock, since the start checks the
    /// store's entries on a worker while the store may be configured.
    struct Material {
        bool ready = false;
        std::string saltForKey;
        std::array<uint8_t, keySize / 8> keys{};
        std::array<uint8_t, blockSize / 8> iv{};
    };

    static void SetSecurityValue(const std::string& key, const std::string& value);
    static std::string GetSecurityValue(const std::string& key);
    static std::optional<std::string> Unseal(const Material& material, std::string_view stored, EntryProblem& problem);
    static std::vector<uint8_t> Encrypt(const Material& material, std::span<const uint8_t> data);
    static std::optional<std::vector<uint8_t>> Decrypt(const Material& material, std::span<const uint8_t> data);
    static std::optional<std::string> DecryptText(const Material& material, std::string_view input);
    static std::string EntryKey(const Material& material, std::string_view key);
    /// Derives the build configuration's material when none is there yet (once), then copies it.
    static Material CurrentMaterial();
    static bool Derive(std::string_view keySaltPassphrase, std::string_view cipherPassphrase,
                       std::span<const uint8_t> salt);

    static std::string _saltForKey;
    static std::array<uint8_t, keySize / 8> _keys;
    static std::array<uint8_t, blockSize / 8> _iv;
    static bool s_Ready;
};
