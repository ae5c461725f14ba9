// The persistent key-value store: typed int, float and string values by key in one SQLite file,
// with an in-memory fallback when the file can't be used.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The type a key's value was written with. Reading it as another type gives the caller's default.
enum class StoreValueType { Int = 0, Float = 1, String = 2 };

/// One stored value, as the store holds it.
struct StoreEntry {
    std::string Key;
    std::variant<int, float, std::string> Value;

    StoreValueType Type() const { return static_cast<StoreValueType>(Value.index()); }
};

/// One entry of the event log kept next to the values: a name, its parameters as a JSON object
/// text, and when it happened (milliseconds since 1970-01-01 UTC). Ids rise in append order.
struct StoredEvent {
    int64_t Id = 0;
    std::string Name;
    std::string Params;
    int64_t TimeMs = 0;
};

/// Name of a value type as the maintenance tools print it: "int", "float", "string".
const char* StoreValueTypeName(StoreValueType type);

class KeyValueStore {
public:
    /// Opens (or creates, with its folders) the store file. When the file or its folder can't be
    /// used, or the file is damaged, one error is logged and the store keeps its values in memory
    /// for this run; the file itself is left untouched. Never fails.
    static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& file);
    /// A store that lives only as long as the process.
    static std::unique_ptr<KeyValueStore> OpenInMemory();
    /// Opens an existing store file for reading only (inspection needs no write access; nothing
    /// is created or changed). Null, with `error` set, when the file can't be read as a store.
    static std::unique_ptr<KeyValueStore> OpenReadOnly(const std::filesystem::path& file, std::string& error);

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Every write is committed before it returns: a killed process loses nothing already written.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    /// The stored value, or `defaultValue` when the key is missing or holds another type.
    int GetInt(std::string_view key, int defaultValue = 0);
    float GetFloat(std::string_view key, float defaultValue = 0.0f);
    std::string GetString(std::string_view key, std::string_view defaultValue = {});
    /// The key's value with its type; none when missing (or unreadable).
    std::optional<StoreEntry> Get(std::string_view key);

    bool HasKey(std::string_view key);
    void DeleteKey(std::string_view key);
    void DeleteAll();
    /// Makes everything written so far durable on disk (survives a power cut, not only a kill).
    void Save();

    /// Every readable entry, ordered by key.
    std::vector<StoreEntry> Entries();

    // The event log: an append-only list in the same database, committed per append like values.
    // Safe to use from another thread than the one writing values.
    /// Appends one event; returns its id (0 when it could not be written, which is logged). With
    /// `maxEvents` above 0 the log keeps at most that many: the oldest go first, and how many went
    /// is added to DroppedEvents(), all in the one commit.
    int64_t AppendEvent(std::string_view name, std::string_view params, int64_t timeMs, size_t maxEvents = 0);
    /// Events dropped from the log by its cap and not yet reported (kept across runs).
    int64_t DroppedEvents();
    /// `reported` of the dropped events were told to the collector: they are no longer counted.
    void ForgetDroppedEvents(int64_t reported);
    /// The oldest `limit` events (every event when `limit` is 0), oldest first.
    std::vector<StoredEvent> Events(size_t limit = 0);
    /// Deletes every event whose id is at most `lastId`.
    void DeleteEventsThrough(int64_t lastId);
    int64_t EventCount();

    /// False when the store fell back to memory (or was opened in memory).
    bool IsPersistent() const { return m_Persistent; }
    /// True for a store opened with OpenReadOnly: writes fail (and are logged).
    bool IsReadOnly() const { return m_ReadOnly; }
    /// The file this store was asked to use (empty for an in-memory store).
    const std::filesystem::path& Path() const { return m_Path; }
    /// How many writes (sets and deletes) failed since the store was opened; each is also logged.
    /// A caller that must know whether its write landed compares this before and after.
    uint64_t WriteFailures() const { return m_WriteFailures.load(); }

private:
    class Statement;

    KeyValueStore() = default;
    bool Setup(const std::string& target, bool readOnly, std::string& error);
    void Close();
    void Put(std::string_view key, const StoreEntry& entry);
    std::optional<StoreEntry> ReadRow(sqlite3_stmt* stmt, int first, std::string_view key);
    void ReportWriteFailure(std::string_view what, std::string_view key);

    std::mutex m_Mutex;
    sqlite3* m_Db = nullptr;
    std::unique_ptr<Statement> m_Put, m_Get, m_Has, m_Delete, m_DeleteAll, m_List;
    std::unique_ptr<Statement> m_EventAdd, m_EventList, m_EventDelete, m_EventCount;
    std::unique_ptr<Statement> m_EventTrim, m_DroppedGet, m_DroppedAdd;
    std::filesystem::path m_Path;
    bool m_Persistent = false;
    bool m_ReadOnly = false;
    std::set<std::string, std::less<>> m_ReportedKeys;
    std::atomic<uint64_t> m_WriteFailures{0};
};

/// The process-wide store the game uses. app/main (or a test) opens it; until then, first use
/// opens an in-memory store and says so once in the log.
class PlayerPrefs {
public:
    /// Name of the store file inside a data directory.
    static constexpr const char* FileName = "prefs.sqlite3";

    /// Opens `<dataDir>/prefs.sqlite3` as the default store (the previous one is saved and closed).
    static KeyValueStore& OpenDataDir(const std::filesystem::path& dataDir);
    static KeyValueStore& OpenFile(const std::filesystem::path& file);
    static KeyValueStore& OpenInMemory();
    /// Installs an already opened store (e.g. one from KeyValueStore::OpenReadOnly).
    static KeyValueStore& Use(std::unique_ptr<KeyValueStore> store);
    /// Saves and closes the default store; the next use opens an in-memory one.
    static void Close();
    static KeyValueStore& Store();

    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static int GetInt(std::string_view key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return Store().GetString(key, defaultValue);
    }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static void Save() { Store().Save(); }
};

/// `$XDG_DATA_HOME/tilewise`, else `$HOME/.local/share/tilewise`, else `./tilewise-data`.
std::filesystem::path DefaultDataDirectory();

} // namespace engine
