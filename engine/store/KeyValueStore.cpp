// SQLite-backed key-value store. WAL journal with synchronous=NORMAL: each write is its own
// committed transaction in the WAL, so a killed process loses nothing and never tears a value;
// Save() checkpoints the WAL into the database with fsyncs, which also survives a power cut.
#include "engine/store/KeyValueStore.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <system_error>

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/platform/Notices.h"

namespace engine {

// [SECTION] Prepared statements

class KeyValueStore::Statement {
public:
    // The PERSISTENT flag tells SQLite that the statement will be kept and run many times. A
    // failed prepare leaves m_Stmt null instead of throwing, and Setup finds it through Valid().
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_Stmt, nullptr) != SQLITE_OK) {
            m_Stmt = nullptr;
        }
    }
    // Must run while the connection is still open, which is why Close() drops the statements
    // before the database. Finalizing a null statement does nothing.
    ~Statement() { sqlite3_finalize(m_Stmt); }
    // A copy would finalize the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Valid() const { return m_Stmt != nullptr; }
    /// Ready for a fresh run: previous results and bindings dropped.
    sqlite3_stmt* Begin() {
        sqlite3_reset(m_Stmt);
        sqlite3_clear_bindings(m_Stmt);
        return m_Stmt;
    }
    // Ends the run as soon as its results are read. A SELECT left on a row would keep its read
    // transaction open and hold back checkpoints.
    void End() { sqlite3_reset(m_Stmt); }

private:
    sqlite3_stmt* m_Stmt = nullptr;
};

namespace {

// How long SQLite retries a lock held by another connection before it gives up with SQLITE_BUSY:
// 3000 ms is three seconds. The calling thread waits that long with m_Mutex held.
constexpr int BusyTimeoutMs = 3000;
// Both the message for the log and a marker: Setup puts it in `error`, and Open compares the text
// to tell this refusal from the others, so both must use this constant.
constexpr const char* kReadOnlyFile = "the file is read-only";

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // SQLITE_TRANSIENT: SQLite copies the bytes, the view need not outlive the call.
    sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// The text is fetched before its length, because fetching may convert the value and the length
// must be that of the converted bytes. Using the length keeps embedded zero bytes; a NULL column
// gives an empty string.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int length = sqlite3_column_bytes(stmt, column);
    return bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string();
}

// Runs SQL whose rows, if there are any, are ignored. On failure the message is copied into
// `error` before SQLite's own buffer is freed.
bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return false;
    }
    return true;
}

/// First column of the first row of a one-statement query, as text.
bool QueryText(sqlite3* db, const char* sql, std::string& result, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    int rc = sqlite3_step(stmt);
    // A query without rows also succeeds and leaves `result` as it was, so the caller must start
    // with a value it can tell from an answer.
    bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (rc == SQLITE_ROW) {
        result = ColumnText(stmt, 0);
    } else if (!ok) {
        error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
    return ok;
}

/// Whether the file's folder can be written, asked of the file system SQLite uses.
bool IsWritableFolder(const std::filesystem::path& file) {
    // A bare file name has no parent path, so the current directory is asked instead.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    int writable = 1;
    if (vfs != nullptr && vfs->xAccess != nullptr &&
        vfs->xAccess(vfs, folder.c_str(), SQLITE_ACCESS_READWRITE, &writable) != SQLITE_OK) {
        // When the file system gives no answer the folder counts as writable, so the player isn't
        // told of a permission problem that nobody confirmed.
        writable = 1;
    }
    return writable != 0;
}

/// Tells the player why nothing is saved, from what SQLite and the system said about a failure:
/// a folder or file that can't be written, a full disk, or any other trouble with the file. A
/// file that can't be made or written often says no more than that, so its folder is asked. A
/// busy database (another process writing for longer than the time-out) passes and is only logged.
/// `file` empty: its folder is not asked.
void PostSaveProblem(int sqliteCode, int systemErrno, const std::filesystem::path& file) {
    // Extended codes carry the primary one in their low byte: SQLITE_IOERR_WRITE is 778, and 778 &
    // 0xFF is 10, SQLITE_IOERR. Without the mask the comparisons below would miss every extended
    // code.
    const int primary = sqliteCode & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        return;
    }
    // Tested before the permission cases, so a full disk is named as such even when SQLite itself
    // reports only a general I/O error and the system's errno says more.
    if (primary == SQLITE_FULL || systemErrno == ENOSPC || systemErrno == EDQUOT) {
        Notices::Post(NoticeKeys::DiskFull);
    } else if (primary == SQLITE_READONLY || primary == SQLITE_PERM || systemErrno == EROFS || systemErrno == EACCES ||
               systemErrno == EPERM ||
               ((primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) && !file.empty() && !IsWritableFolder(file))) {
        Notices::Post(NoticeKeys::StoreReadOnly);
    } else {
        Notices::Post(NoticeKeys::StoreUnusable);
    }
}

} // namespace

// The switch has no default, so a compiler can warn when a new type is added without a name. The
// "?" is for a number cast to the enum that matches no type.
const char* StoreValueTypeName(StoreValueType type) {
    switch (type) {
    case StoreValueType::Int:
        return "int";
    case StoreValueType::Float:
        return "float";
    case StoreValueType::String:
        return "string";
    }
    return "?";
}

// [SECTION] Opening

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::filesystem::path& file) {
    // Does not return null: when the file can't be used, the same object is set up again over an
    // in-memory database, so callers can go on reading and writing. m_Persistent stays unset in
    // that case, which turns Save() into a no-op.
    std::unique_ptr<KeyValueStore> store(new KeyValueStore());
    store->m_Path = file;
    std::string error;
    std::error_code ec;
    if (file.has_parent_path()) {
        // A folder that already exists is no error; `ec` is set only when the path could not be
        // made.
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    // The starting code stands when the folder could not be made or SQLite gave no handle to ask;
    // otherwise the connection's own codes replace it.
    int code = SQLITE_CANTOPEN, systemErrno = 0;
    if (ec) {
        error = "cannot create its folder: " + ec.message();
        systemErrno = ec.value();
    } else if (store->Setup(file.string(), false, error)) {
        store->m_Persistent = true;
        return store;
    } else if (store->m_Db != nullptr) {
        // Read here because Close() below discards the connection that holds these codes.
        code = sqlite3_extended_errcode(store->m_Db);
        systemErrno = sqlite3_system_errno(store->m_Db);
    }
    // A file SQLite could open only for reading was refused by Setup without an error code. A
    // folder that could not be made is not asked about (its error said why).
    if (error == kReadOnlyFile) {
        code = SQLITE_READONLY;
    }
    PostSaveProblem(code, systemErrno, ec ? std::filesystem::path() : file);
    // Setup leaves its half-open connection behind on failure. It has to be closed before the
    // second Setup overwrites m_Db, or the handle would leak.
    store->Close();
    Log::Error("prefs: cannot use the store file " + file.string() + " (" + error +
               "); values are kept in memory for this run and will not be saved");
    std::string memoryError;
    if (!store->Setup(":memory:", false, memoryError)) {
        Log::Error("prefs: the in-memory store failed too (" + memoryError + ")");
    }
    return store;
}

// m_Path stays empty, so a later write failure doesn't ask about any folder, and without
// m_Persistent Save() does nothing. A failed Setup is logged and the store is still returned.
std::unique_ptr<KeyValueStore> KeyValueStore::OpenInMemory() {
    std::unique_ptr<KeyValueStore> store(new KeyValueStore());
    std::string error;
    if (!store->Setup(":memory:", false, error)) {
        Log::Error("prefs: cannot open an in-memory store (" + error + ")");
    }
    return store;
}

// Returns null when neither way of opening works. `error` then holds the message of the first
// attempt, as that of the immutable one is dropped.
std::unique_ptr<KeyValueStore> KeyValueStore::OpenReadOnly(const std::filesystem::path& file, std::string& error) {
    std::unique_ptr<KeyValueStore> store(new KeyValueStore());
    store->m_Path = file;
    store->m_ReadOnly = true;
    // A WAL store in a folder we can't write can only be read as immutable (its shared-memory
    // index can't be made); a plain read is tried first, as it also sees a running game's writes.
    std::string uri = "file:";
    // The path becomes part of a URI, where '?' starts the parameters, '#' a fragment and '%' an
    // escape, so these three are written as hex: '#' is 0x23, high digit 2 and low digit 3, and
    // "a#b" becomes "a%23b".
    for (char c : std::filesystem::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uri += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    if (!store->Setup(uri + "?mode=ro", true, error)) {
        store->Close();
        std::string immutableError;
        if (!store->Setup(uri + "?immutable=1", true, immutableError)) {
            store->Close();
            return nullptr;
        }
    }
    // The values do come from a file, but m_ReadOnly still keeps Save() from attempting a
    // checkpoint.
    store->m_Persistent = true;
    return store;
}

// Opens the connection, checks the file, creates what is missing and prepares the statements, in
// that order. On failure it leaves m_Db and any statements in place so the caller can still read
// the error codes; the caller must Close() before calling it again.
bool KeyValueStore::Setup(const std::string& target, bool readOnly, std::string& error) {
    const bool inMemory = target == ":memory:";
    // NOMUTEX turns off SQLite's own locking of the connection, so each use of m_Db or a statement
    // after opening has to hold m_Mutex. Only the read-only target is a URI; the other is taken as
    // a plain path.
    int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX
                         : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // SQLite normally hands back a connection even when opening fails, to carry the message, and
    // it still has to be closed. It is null only when memory ran out.
    if (sqlite3_open_v2(target.c_str(), &m_Db, flags, nullptr) != SQLITE_OK) {
        error = m_Db ? sqlite3_errmsg(m_Db) : "out of memory";
        return false;
    }
    sqlite3_extended_result_codes(m_Db, 1);
    sqlite3_busy_timeout(m_Db, BusyTimeoutMs);
    // Asked to open for writing, SQLite quietly falls back to reading when the file can't be
    // written, and reports success. Without this test the trouble would show only at the first
    // write.
    if (!readOnly && sqlite3_db_readonly(m_Db, "main") == 1) {
        error = kReadOnlyFile;
        return false;
    }
    // A damaged or foreign file shows here ("file is not a database", or a failed check).
    std::string check;
    if (!QueryText(m_Db, "PRAGMA quick_check", check, error)) {
        return false;
    }
    // quick_check answers with the single row "ok" for a sound file and otherwise with
    // descriptions of the damage, of which the first goes into the message.
    if (check != "ok") {
        error = "the file is damaged: " + check;
        return false;
    }
    // A table of that name written by something else is not ours to reuse. Checked before
    // anything is changed, so a file we refuse is left exactly as it was.
    // Present: whether the table exists; false with `error` set when it can't be read or has
    // another layout.
    auto knownTable = [&](const char* table, const std::vector<std::string>& layout, bool& present) {
        // The name is pasted into the SQL, so pass only literals, as the calls below do. A missing
        // table gives no rows, and sorting by cid gives the columns in declared order, so the
        // layout must match in both names and order; column types are not compared.
        const std::string sql = std::string("SELECT name FROM pragma_table_info('") + table + "') ORDER BY cid";
        sqlite3_stmt* info = nullptr;
        if (sqlite3_prepare_v2(m_Db, sql.c_str(), -1, &info, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(m_Db);
            return false;
        }
        std::vector<std::string> columns;
        while (sqlite3_step(info) == SQLITE_ROW) {
            columns.push_back(ColumnText(info, 0));
        }
        sqlite3_finalize(info);
        if (!columns.empty() && columns != layout) {
            error = std::string("the file holds ") + (table[0] == 'e' ? "an '" : "a '") + table +
                    "' table of another layout";
            return false;
        }
        present = !columns.empty();
        return true;
    };
    // The checks stop at the first refusal, so `error` describes that table. A table that is
    // merely absent passes with its flag false.
    bool hasTable = false;
    bool hasEvents = false;
    bool hasDropped = false;
    if (!knownTable("prefs", {"key", "type", "value"}, hasTable) ||
        !knownTable("events", {"id", "name", "params", "time"}, hasEvents) ||
        !knownTable("events_dropped", {"id", "count"}, hasDropped)) {
        return false;
    }
    if (readOnly) {
        // Nothing may be created in a file opened for reading, so the prefs table must already
        // exist. A missing events table is accepted and handled where the statements are prepared.
        if (!hasTable) {
            error = "the file holds no stored values";
            return false;
        }
    } else if (!inMemory) {
        std::string mode;
        if (!QueryText(m_Db, "PRAGMA journal_mode=WAL", mode, error)) {
            return false;
        }
        // Without WAL (some file systems) a rollback journal with full syncs is just as safe.
        const char* sync = mode == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL";
        if (!Exec(m_Db, sync, error)) {
            return false;
        }
    }
    if (!readOnly) {
        // `value` has no declared type, so SQLite keeps integers, reals and text as they were
        // bound. ReadRow relies on this when it compares the storage class with the type column.
        if (!Exec(m_Db,
                  "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                  error)) {
            return false;
        }
        // AUTOINCREMENT keeps ids of deleted events from being used again. Ids therefore only
        // grow, and deleting up to an id can't catch an event appended later.
        if (!Exec(m_Db,
                  "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                  "params TEXT NOT NULL, time INTEGER NOT NULL)",
                  error)) {
            return false;
        }
        // One row: how many events the log's cap dropped that no upload has reported yet.
        if (!Exec(m_Db, "CREATE TABLE IF NOT EXISTS events_dropped (id INTEGER PRIMARY KEY, count INTEGER NOT NULL)",
                  error) ||
            !Exec(m_Db, "INSERT OR IGNORE INTO events_dropped (id, count) VALUES (1, 0)", error)) {
            return false;
        }
        // The table exists by now whether it was found or just made; without this a new file would
        // get no m_DroppedGet.
        hasDropped = true;
        // Prove we can write (a read-only folder only shows when the WAL has to be created).
        if (!Exec(m_Db, "BEGIN IMMEDIATE", error) || !Exec(m_Db, "COMMIT", error)) {
            return false;
        }
    }
    // Preparing needs the tables to exist, so this follows their creation. REPLACE swaps the whole
    // row, so writing a key with another type changes its type too.
    m_Put = std::make_unique<Statement>(m_Db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)");
    m_Get = std::make_unique<Statement>(m_Db, "SELECT type, value FROM prefs WHERE key = ?1");
    m_Has = std::make_unique<Statement>(m_Db, "SELECT 1 FROM prefs WHERE key = ?1");
    m_Delete = std::make_unique<Statement>(m_Db, "DELETE FROM prefs WHERE key = ?1");
    m_DeleteAll = std::make_unique<Statement>(m_Db, "DELETE FROM prefs");
    m_List = std::make_unique<Statement>(m_Db, "SELECT key, type, value FROM prefs ORDER BY key");
    // A store opened only to read may predate the event log: it then lists no events.
    if (!readOnly || hasEvents) {
        m_EventAdd = std::make_unique<Statement>(m_Db, "INSERT INTO events (name, params, time) VALUES (?1, ?2, ?3)");
        m_EventList =
            std::make_unique<Statement>(m_Db, "SELECT id, name, params, time FROM events ORDER BY id LIMIT ?1");
        m_EventDelete = std::make_unique<Statement>(m_Db, "DELETE FROM events WHERE id <= ?1");
        m_EventCount = std::make_unique<Statement>(m_Db, "SELECT count(*) FROM events");
    }
    if (!readOnly) {
        // Deletes the oldest rows beyond the cap: with 103 events and a cap of 100 the inner LIMIT
        // is 3, so the three lowest ids go. The max(0, ...) matters because SQLite reads a
        // negative LIMIT as no limit, which would empty a log still below its cap.
        m_EventTrim =
            std::make_unique<Statement>(m_Db, "DELETE FROM events WHERE id IN (SELECT id FROM events ORDER BY id LIMIT "
                                              "max(0, (SELECT count(*) FROM events) - ?1))");
        // One statement serves both directions: a positive argument adds dropped events, a
        // negative one takes off reported ones. The count stops at zero, so 3 with -5 gives 0.
        m_DroppedAdd =
            std::make_unique<Statement>(m_Db, "UPDATE events_dropped SET count = max(0, count + ?1) WHERE id = 1");
    }
    if (hasDropped) {
        m_DroppedGet = std::make_unique<Statement>(m_Db, "SELECT count FROM events_dropped WHERE id = 1");
    }
    for (auto* stmt : {m_Put.get(), m_Get.get(), m_Has.get(), m_Delete.get(), m_DeleteAll.get(), m_List.get(),
                       m_EventAdd.get(), m_EventList.get(), m_EventDelete.get(), m_EventCount.get(), m_EventTrim.get(),
                       m_DroppedGet.get(), m_DroppedAdd.get()}) {
        // Null pointers are statements this kind of store does without, and are passed over; one
        // that exists but isn't valid failed to prepare.
        if (stmt != nullptr && !stmt->Valid()) {
            error = sqlite3_errmsg(m_Db);
            return false;
        }
    }
    return true;
}

// Statements go first, since sqlite3_close_v2 would otherwise keep the connection alive until the
// last of them is finalized. It can be called again or followed by a new Setup, as all pointers
// end up null. It takes no lock, so no other call may be running.
void KeyValueStore::Close() {
    m_Put.reset();
    m_Get.reset();
    m_Has.reset();
    m_Delete.reset();
    m_DeleteAll.reset();
    m_List.reset();
    m_EventAdd.reset();
    m_EventList.reset();
    m_EventDelete.reset();
    m_EventCount.reset();
    m_EventTrim.reset();
    m_DroppedGet.reset();
    m_DroppedAdd.reset();
    if (m_Db) {
        // Closing the last connection checkpoints the WAL into the database file.
        sqlite3_close_v2(m_Db);
        m_Db = nullptr;
    }
}

KeyValueStore::~KeyValueStore() {
    Close();
}

// [SECTION] Writes

void KeyValueStore::ReportWriteFailure(std::string_view what, std::string_view key) {
    // Expects m_Mutex to be held, and must be called before another SQLite call succeeds on this
    // connection, because the message and codes are those of the latest failure.
    ++m_WriteFailures;
    Log::Error(Log::Str("prefs: could not ", what, " '", key, "': ", m_Db ? sqlite3_errmsg(m_Db) : "no store"));
    PostSaveProblem(m_Db ? sqlite3_extended_errcode(m_Db) : SQLITE_CANTOPEN, m_Db ? sqlite3_system_errno(m_Db) : 0,
                    m_Path);
}

// The shared path of the three setters. The row's key is the `key` argument; the one inside
// `entry` is ignored, which is why the setters leave it empty.
void KeyValueStore::Put(std::string_view key, const StoreEntry& entry) {
    std::lock_guard lock(m_Mutex);
    if (!m_Put) {
        ReportWriteFailure("write", key);
        return;
    }
    sqlite3_stmt* stmt = m_Put->Begin();
    BindText(stmt, 1, key);
    // The enum's number is what the file stores, so renumbering StoreValueType would make existing
    // stores read wrongly.
    sqlite3_bind_int(stmt, 2, static_cast<int>(entry.Type()));
    if (const int* i = std::get_if<int>(&entry.Value)) {
        sqlite3_bind_int(stmt, 3, *i);
    } else if (const float* f = std::get_if<float>(&entry.Value)) {
        // SQLite turns NaN into NULL; a float row holding NULL therefore reads back as NaN.
        sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
    } else {
        BindText(stmt, 3, std::get<std::string>(entry.Value));
    }
    // Outside an explicit transaction the step also commits, so SQLITE_DONE means that the value
    // is in the database or its WAL.
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        ReportWriteFailure("write", key);
    }
    m_Put->End();
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    Put(key, StoreEntry{{}, value});
}
void KeyValueStore::SetFloat(std::string_view key, float value) {
    Put(key, StoreEntry{{}, value});
}
void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    Put(key, StoreEntry{{}, std::string(value)});
}

// Deleting a key that isn't there removes no row and still ends in SQLITE_DONE, so it is not
// reported as a failure.
void KeyValueStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(m_Mutex);
    if (!m_Delete) {
        return;
    }
    sqlite3_stmt* stmt = m_Delete->Begin();
    BindText(stmt, 1, key);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        ReportWriteFailure("delete", key);
    }
    m_Delete->End();
}

// Empties the prefs table only; logged events and the count of dropped ones stay.
void KeyValueStore::DeleteAll() {
    std::lock_guard lock(m_Mutex);
    if (!m_DeleteAll) {
        return;
    }
    if (sqlite3_step(m_DeleteAll->Begin()) != SQLITE_DONE) {
        ReportWriteFailure("delete", "every key");
    }
    m_DeleteAll->End();
}

void KeyValueStore::Save() {
    std::lock_guard lock(m_Mutex);
    // An in-memory store has no file to bring up to date, and a read-only one must not touch its
    // file.
    if (!m_Db || !m_Persistent || m_ReadOnly) {
        return;
    }
    int logFrames = 0, copied = 0;
    // FULL waits, within the busy time-out, for writers and for readers of older data, then copies
    // the whole WAL and syncs. On a database that isn't in WAL mode it succeeds without doing
    // anything.
    int rc = sqlite3_wal_checkpoint_v2(m_Db, nullptr, SQLITE_CHECKPOINT_FULL, &logFrames, &copied);
    if (rc != SQLITE_OK) {
        Log::Error(Log::Str("prefs: saving to ", m_Path.string(), " failed: ", sqlite3_errmsg(m_Db)));
        PostSaveProblem(sqlite3_extended_errcode(m_Db), sqlite3_system_errno(m_Db), m_Path);
    }
}

// [SECTION] Reads

std::optional<StoreEntry> KeyValueStore::ReadRow(sqlite3_stmt* stmt, int first, std::string_view key) {
    // Columns first, first + 1: type, value. The file is outside input: anything unexpected
    // reads as missing.
    const int valueColumn = first + 1;
    sqlite3_int64 type = sqlite3_column_int64(stmt, first);
    // The storage class is asked before the value is read, since the reading functions convert
    // silently: text read as a number would give some number instead of an error.
    int storage = sqlite3_column_type(stmt, valueColumn);
    const char* problem = nullptr;
    StoreEntry entry{std::string(key), 0};
    if (sqlite3_column_type(stmt, first) != SQLITE_INTEGER) {
        problem = "no value type";
    } else if (type == static_cast<int>(StoreValueType::Int)) {
        sqlite3_int64 v = sqlite3_column_int64(stmt, valueColumn);
        // An INTEGER column holds 64 bits. With a 32-bit int, a stored 3000000000 is refused here
        // rather than cut down to a different value.
        if (storage != SQLITE_INTEGER || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            problem = "not an int";
        } else {
            entry.Value = static_cast<int>(v);
        }
    } else if (type == static_cast<int>(StoreValueType::Float)) {
        if (storage == SQLITE_NULL) {
            entry.Value = std::numeric_limits<float>::quiet_NaN();
        } else if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) {
            // Each float fits a double exactly, so a value written by Put comes back unchanged.
            // Integer storage is accepted as well and converted.
            entry.Value = static_cast<float>(sqlite3_column_double(stmt, valueColumn));
        } else {
            problem = "not a float";
        }
    } else if (type == static_cast<int>(StoreValueType::String)) {
        if (storage != SQLITE_TEXT) {
            problem = "not a string";
        } else {
            entry.Value = ColumnText(stmt, valueColumn);
        }
    } else {
        problem = "an unknown value type";
    }
    if (problem) {
        // insert() reports true only the first time, so a damaged key that is read over and over
        // is logged once. The set changes here, so callers must hold m_Mutex.
        if (m_ReportedKeys.insert(std::string(key)).second) {
            Log::Error(Log::Str("prefs: the value stored under '", key, "' is damaged (", problem,
                                "); reading it as missing"));
        }
        return std::nullopt;
    }
    return entry;
}

// An empty result stands for a missing key, a damaged row and a failed read alike; the last two
// are logged. The row is copied out before End() drops it.
std::optional<StoreEntry> KeyValueStore::Get(std::string_view key) {
    std::lock_guard lock(m_Mutex);
    if (!m_Get) {
        return std::nullopt;
    }
    sqlite3_stmt* stmt = m_Get->Begin();
    BindText(stmt, 1, key);
    std::optional<StoreEntry> result;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        result = ReadRow(stmt, 0, key);
    } else if (rc != SQLITE_DONE) {
        Log::Error(Log::Str("prefs: could not read '", key, "': ", sqlite3_errmsg(m_Db)));
    }
    m_Get->End();
    return result;
}

// Types are not converted: a key stored as the float 2.0 and read with a default of 7 gives 7.
// GetFloat and GetString follow the same rule.
int KeyValueStore::GetInt(std::string_view key, int defaultValue) {
    auto entry = Get(key);
    const int* value = entry ? std::get_if<int>(&entry->Value) : nullptr;
    return value ? *value : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) {
    auto entry = Get(key);
    const float* value = entry ? std::get_if<float>(&entry->Value) : nullptr;
    return value ? *value : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) {
    auto entry = Get(key);
    std::string* value = entry ? std::get_if<std::string>(&entry->Value) : nullptr;
    // The entry is a local copy, so its string can be moved out instead of copied again.
    return value ? std::move(*value) : std::string(defaultValue);
}

// Asks only whether a row exists, without looking at its value, so it can be true for a damaged
// row that Get reads as missing.
bool KeyValueStore::HasKey(std::string_view key) {
    std::lock_guard lock(m_Mutex);
    if (!m_Has) {
        return false;
    }
    sqlite3_stmt* stmt = m_Has->Begin();
    BindText(stmt, 1, key);
    bool found = sqlite3_step(stmt) == SQLITE_ROW;
    m_Has->End();
    return found;
}

std::vector<StoreEntry> KeyValueStore::Entries() {
    std::lock_guard lock(m_Mutex);
    std::vector<StoreEntry> entries;
    if (!m_List) {
        return entries;
    }
    sqlite3_stmt* stmt = m_List->Begin();
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Column 0 is the key, so type and value start at column 1 here, where Get has them at 0.
        // Damaged rows are left out of the list.
        if (auto entry = ReadRow(stmt, 1, ColumnText(stmt, 0))) {
            entries.push_back(std::move(*entry));
        }
    }
    m_List->End();
    return entries;
}

// [SECTION] Event log

int64_t KeyValueStore::AppendEvent(std::string_view name, std::string_view params, int64_t timeMs, size_t maxEvents) {
    // Returns the new event's id, or 0 when nothing was stored; AUTOINCREMENT starts at 1, so 0
    // can't be a real id here.
    std::lock_guard lock(m_Mutex);
    if (!m_EventAdd) {
        ReportWriteFailure("append the event", name);
        return 0;
    }
    // A cap of 0 means no limit. Without one the insert is a single statement that commits by
    // itself and needs no explicit transaction.
    const bool capped = maxEvents > 0 && m_EventTrim && m_DroppedAdd;
    std::string error;
    // The append, the drop of the oldest and their count commit together or not at all.
    if (capped && !Exec(m_Db, "BEGIN IMMEDIATE", error)) {
        ReportWriteFailure("append the event", name);
        return 0;
    }
    sqlite3_stmt* stmt = m_EventAdd->Begin();
    BindText(stmt, 1, name);
    BindText(stmt, 2, params);
    sqlite3_bind_int64(stmt, 3, timeMs);
    int64_t id = 0;
    if (sqlite3_step(stmt) == SQLITE_DONE) {
        id = sqlite3_last_insert_rowid(m_Db);
    }
    m_EventAdd->End();
    if (capped && id != 0) {
        sqlite3_stmt* trim = m_EventTrim->Begin();
        sqlite3_bind_int64(trim, 1, static_cast<sqlite3_int64>(std::min<size_t>(maxEvents, INT64_MAX)));
        const bool trimmed = sqlite3_step(trim) == SQLITE_DONE;
        // sqlite3_changes speaks of the latest finished write, so it must be read before the
        // counter's UPDATE runs.
        const int64_t dropped = trimmed ? sqlite3_changes(m_Db) : 0;
        m_EventTrim->End();
        bool counted = true;
        if (trimmed && dropped > 0) {
            sqlite3_stmt* add = m_DroppedAdd->Begin();
            sqlite3_bind_int64(add, 1, dropped);
            counted = sqlite3_step(add) == SQLITE_DONE;
            m_DroppedAdd->End();
        }
        // Any failed step clears the id, which sends the code below into the rollback, so an event
        // is not reported as stored when its transaction didn't commit.
        if (!trimmed || !counted || !Exec(m_Db, "COMMIT", error)) {
            id = 0;
        }
    }
    if (id == 0) {
        // Reported before the rollback, which would replace SQLite's error message.
        ReportWriteFailure("append the event", name);
        if (capped) {
            // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
            // SQLite may also have rolled back by itself; the error this call then gives is
            // ignored.
            Exec(m_Db, "ROLLBACK", error);
        }
    }
    return id;
}

int64_t KeyValueStore::DroppedEvents() {
    std::lock_guard lock(m_Mutex);
    if (!m_DroppedGet) {
        return 0;
    }
    sqlite3_stmt* stmt = m_DroppedGet->Begin();
    int64_t count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    m_DroppedGet->End();
    // The file could hold a negative number, which callers never get to see.
    return std::max<int64_t>(count, 0);
}

void KeyValueStore::ForgetDroppedEvents(int64_t reported) {
    std::lock_guard lock(m_Mutex);
    if (!m_DroppedAdd || reported <= 0) {
        return;
    }
    sqlite3_stmt* stmt = m_DroppedAdd->Begin();
    // Takes off only what was reported instead of resetting to zero: if 5 were reported and 2 more
    // were dropped since, the count goes from 7 to 2 and those 2 remain for the next report.
    sqlite3_bind_int64(stmt, 1, -reported);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        ReportWriteFailure("update", "dropped events");
    }
    m_DroppedAdd->End();
}

std::vector<StoredEvent> KeyValueStore::Events(size_t limit) {
    std::lock_guard lock(m_Mutex);
    std::vector<StoredEvent> events;
    if (!m_EventList) {
        return events;
    }
    sqlite3_stmt* stmt = m_EventList->Begin();
    // A limit of 0 asks for all events, which SQLite expresses as a negative LIMIT. Rows skipped
    // below still count towards the limit, so fewer events than asked for may come back.
    sqlite3_bind_int64(stmt, 1, limit == 0 ? -1 : static_cast<sqlite3_int64>(limit));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Rows written by something else than AppendEvent are skipped, not trusted.
        if (sqlite3_column_type(stmt, 0) != SQLITE_INTEGER || sqlite3_column_type(stmt, 1) != SQLITE_TEXT ||
            sqlite3_column_type(stmt, 2) != SQLITE_TEXT || sqlite3_column_type(stmt, 3) != SQLITE_INTEGER) {
            continue;
        }
        events.push_back(
            {sqlite3_column_int64(stmt, 0), ColumnText(stmt, 1), ColumnText(stmt, 2), sqlite3_column_int64(stmt, 3)});
    }
    m_EventList->End();
    return events;
}

// Removes every event up to and including lastId, so pass the id of the last event that was really
// handled.
void KeyValueStore::DeleteEventsThrough(int64_t lastId) {
    std::lock_guard lock(m_Mutex);
    if (!m_EventDelete) {
        return;
    }
    sqlite3_stmt* stmt = m_EventDelete->Begin();
    sqlite3_bind_int64(stmt, 1, lastId);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        ReportWriteFailure("delete", "sent events");
    }
    m_EventDelete->End();
}

// Counts rows as they are, including those that Events() would skip.
int64_t KeyValueStore::EventCount() {
    std::lock_guard lock(m_Mutex);
    if (!m_EventCount) {
        return 0;
    }
    sqlite3_stmt* stmt = m_EventCount->Begin();
    int64_t count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    m_EventCount->End();
    return count;
}

// [SECTION] The process-wide store

namespace {

// A function-local static is made on first use, so the store is available even to code that runs
// during static initialisation.
std::unique_ptr<KeyValueStore>& DefaultStore() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}

// Saves the old store, then destroys it by the assignment, so references handed out earlier end
// here. `store` must not be null, as it is dereferenced on return.
KeyValueStore& Install(std::unique_ptr<KeyValueStore> store) {
    auto& slot = DefaultStore();
    if (slot) {
        slot->Save();
    }
    slot = std::move(store);
    return *slot;
}

} // namespace

KeyValueStore& PlayerPrefs::OpenDataDir(const std::filesystem::path& dataDir) {
    return Install(KeyValueStore::Open(dataDir / FileName));
}

KeyValueStore& PlayerPrefs::OpenFile(const std::filesystem::path& file) {
    return Install(KeyValueStore::Open(file));
}

KeyValueStore& PlayerPrefs::Use(std::unique_ptr<KeyValueStore> store) {
    return Install(std::move(store));
}

KeyValueStore& PlayerPrefs::OpenInMemory() {
    return Install(KeyValueStore::OpenInMemory());
}

// A later Store() call starts an empty in-memory store, so values set after this point don't reach
// the file.
void PlayerPrefs::Close() {
    auto& slot = DefaultStore();
    if (slot) {
        slot->Save();
        slot.reset();
    }
}

// Always has a store to return: used before anything was opened, it installs an in-memory one,
// which a later Open replaces without carrying its values over.
KeyValueStore& PlayerPrefs::Store() {
    auto& slot = DefaultStore();
    if (!slot) {
        Log::Info("prefs: no store was opened; values are kept in memory for this run");
        slot = KeyValueStore::OpenInMemory();
    }
    return *slot;
}

std::filesystem::path DefaultDataDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules say that a relative path is to be ignored, and an empty variable counts as
    // unset; both fall through to HOME.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / "tilewise";
    }
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "tilewise";
    }
    // With neither variable usable the folder is relative, so it depends on the directory the
    // process runs in.
    return std::filesystem::path("tilewise-data");
}

} // namespace engine
