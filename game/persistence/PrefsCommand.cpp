// The prefs maintenance command over the platform store and the secure entries.
#include "game/persistence/PrefsCommand.h"

#include <cmath>
#include <ostream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "engine/store/KeyValueStore.h"
#include "game/persistence/SecureStoreCheck.h"
#include "game/persistence/SecurityPlayerPrefs.h"
#include "game/persistence/detail/ValueText.h"

namespace KeloPuzzle {
namespace {

// Lists, prints, sets or deletes values of the store in a data directory from the command line,
// either plain entries or, with --secure, the secure ones kept in the same store. The constructor
// binds the options to members, so parsing must come before Chosen and Run. Run opens the store
// read-only or for writing, installs it as the process-wide one, hands over to one of List, Get,
// Set and Delete, and closes it again. Results go to one stream and complaints to the other, and
// the exit code tells a missing value, bad arguments and an unusable store apart.
enum ExitCode { EXIT_DONE = 0, EXIT_MISSING = 1, EXIT_NOT_WRITTEN = 1, EXIT_BAD_ARGUMENTS = 2, EXIT_NO_STORE = 3 };

/// A text as a JSON string literal: quoted, control characters escaped, never raw bytes that a
/// terminal would act on.
std::string Quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

/// Keys print as they are unless they hold anything but printable characters.
std::string KeyText(const std::string& key) {
    // The bytes must be unsigned: where char is signed, every UTF-8 byte from 0x80 up would be
    // negative, fall below 0x20 and force quoting. A quote in the key also forces the quoted form,
    // so a plain key is never mistaken for a quoted one.
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7f || c == '"') {
            return Quoted(key);
        }
    }
    return key;
}

std::string ValueOf(const engine::StoreEntry& entry) {
    if (const int* i = std::get_if<int>(&entry.Value)) {
        return ValueText::FromInt(*i);
    }
    if (const float* f = std::get_if<float>(&entry.Value)) {
        return ValueText::FromFloat(*f);
    }
    // Int and float are ruled out by now. If the variant held yet another type, std::get would
    // throw here, so a new store type needs its own branch above.
    return Quoted(std::get<std::string>(entry.Value));
}

} // namespace

// The subcommands share m_Secure and m_Key, which works because require_subcommand(1) lets just
// one of them be chosen per run. CLI11 keeps references to these members and writes them while
// parsing, so this object must stay alive and in place until parsing is over.
PrefsCommand::PrefsCommand(CLI::App& app) {
    m_Prefs = app.add_subcommand("prefs", "Inspect or change the stored values of the data directory");
    m_Prefs->require_subcommand(1);

    m_List = m_Prefs->add_subcommand("list", "List every stored value, or with --secure the secure entries");
    m_List->add_flag("--secure", m_Secure, "List the secure entries (hashed names and their value texts)");

    m_Get = m_Prefs->add_subcommand("get", "Print one stored value with its type");
    m_Get->add_flag("--secure", m_Secure, "Read the secure entry of KEY");
    m_Get->add_option("KEY", m_Key, "The key")->required();

    m_Set = m_Prefs->add_subcommand("set", "Store a value (put -- before a VALUE that looks like an option)");
    m_Set->add_flag("--secure", m_Secure, "Write the secure entry of KEY");
    auto* asInt = m_Set->add_flag("--int", m_AsInt, "Store VALUE as an int");
    auto* asFloat = m_Set->add_flag("--float", m_AsFloat, "Store VALUE as a float");
    auto* asString = m_Set->add_flag("--string", m_AsString, "Store VALUE as a string");
    // Excluding works in both directions in CLI11, so these two statements cover all three pairs,
    // and Set sees at most one type flag.
    asInt->excludes(asFloat)->excludes(asString);
    asFloat->excludes(asString);
    m_Set->add_option("KEY", m_Key, "The key")->required();
    m_Set->add_option("VALUE", m_Value, "The value")->required();

    m_Delete = m_Prefs->add_subcommand("delete", "Delete one stored value");
    m_Delete->add_flag("--secure", m_Secure, "Delete the secure entry of KEY");
    m_Delete->add_option("KEY", m_Key, "The key")->required();

    // The app's own options (--data-dir) may also come after the subcommand.
    for (CLI::App* sub : {m_Prefs, m_List, m_Get, m_Set, m_Delete}) {
        sub->fallthrough();
    }
}

bool PrefsCommand::Chosen() const {
    return m_Prefs->parsed();
}

// Expects a parsed command line with this command chosen. The store stays installed process-wide
// while the subcommand runs, and each path that installs one closes it before returning.
int PrefsCommand::Run(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
    const std::filesystem::path file = dataDir / engine::PlayerPrefs::FileName;
    const bool writes = m_Set->parsed();
    std::error_code ec;
    // Only set may start a new store; list, get and delete stop here when the file is absent. The
    // error_code overload does not throw, and a check that fails counts as no file.
    if (!writes && !std::filesystem::exists(file, ec)) {
        // Reading must not create a store where there is none.
        if (m_List->parsed()) {
            if (m_Secure) {
                // The same closing line that List prints, so a missing store and one without
                // secure entries read alike. An empty listing is a success, not a missing value.
                out << "0 secure entries\n";
            }
            return EXIT_DONE;
        }
        err << "no value stored under " << KeyText(m_Key) << " (there is no store at " << file.string() << ")\n";
        return EXIT_MISSING;
    }
    if (m_List->parsed() || m_Get->parsed()) {
        // Inspecting needs no write access: a store we may read but not write still answers.
        std::string error;
        auto readOnly = engine::KeyValueStore::OpenReadOnly(file, error);
        if (!readOnly) {
            err << "cannot read the store at " << file.string() << " (" << error << ")\n";
            return EXIT_NO_STORE;
        }
        // List and Get reach the store through the process-wide PlayerPrefs, so the read-only
        // store has to be installed there before they run.
        engine::PlayerPrefs::Use(std::move(readOnly));
    } else if (!engine::PlayerPrefs::OpenFile(file).IsPersistent()) {
        engine::PlayerPrefs::Close();
        err << "cannot use the store at " << file.string() << "\n";
        return EXIT_NO_STORE;
    }
    // The store logs a write that fails (a full disk, a locked or read-only file) and goes on; a
    // command that was asked to change it must not then report success.
    const uint64_t failuresBefore = engine::PlayerPrefs::Store().WriteFailures();
    // Delete needs no test of its own: with one required subcommand, it is what remains when the
    // others were not parsed.
    int code = m_List->parsed() ? List(out, err) : m_Get->parsed() ? Get(out, err) : writes ? Set(err) : Delete(err);
    // A counter that moved, say from 0 to 1, turns success into EXIT_NOT_WRITTEN. Other codes are
    // left alone, since the subcommand has already printed its own reason.
    if (code == EXIT_DONE && engine::PlayerPrefs::Store().WriteFailures() != failuresBefore) {
        err << "could not " << (writes ? "write " : "delete ") << (m_Secure ? "the secure value of " : "")
            << KeyText(m_Key) << " in " << file.string() << ": the store is unchanged\n";
        code = EXIT_NOT_WRITTEN;
    }
    engine::PlayerPrefs::Close(); // saves
    return code;
}

int PrefsCommand::List(std::ostream& out, std::ostream& err) {
    // The note goes to the error stream so the listing itself stays one entry a line.
    if (const std::string note = UnreadableSecureEntriesNote(CountUnreadableSecureEntries()); !note.empty()) {
        err << "note: " << note << "\n";
    }
    auto entries = engine::PlayerPrefs::Store().Entries();
    if (!m_Secure) {
        for (const auto& entry : entries) {
            // Key, type and value are separated by tabs. KeyText and Quoted escape tabs and
            // newlines inside the texts, so the columns hold.
            out << KeyText(entry.Key) << '\t' << engine::StoreValueTypeName(entry.Type()) << '\t' << ValueOf(entry)
                << '\n';
        }
        return EXIT_DONE;
    }
    int count = 0;
    for (const auto& entry : entries) {
        if (!LooksLikeSecureEntry(entry)) {
            continue;
        }
        // Entries that cannot be read count too: two readable ones and one unreadable end in "3
        // secure entries".
        ++count;
        // Relies on LooksLikeSecureEntry accepting only string entries, as std::get throws for any
        // other type.
        auto text = SecurityPlayerPrefs::ReadEntry(std::get<std::string>(entry.Value));
        out << entry.Key << '\t' << (text ? "text\t" + Quoted(*text) : std::string("unreadable with this build"))
            << '\n';
    }
    out << count << " secure entries\n";
    return EXIT_DONE;
}

int PrefsCommand::Get(std::ostream& out, std::ostream& err) {
    if (m_Secure) {
        // Asked first because GetString answers with its default when there is no value, which
        // would print like a stored one.
        if (!SecurityPlayerPrefs::HasKey(m_Key)) {
            err << "no readable secure value stored under " << KeyText(m_Key) << "\n";
            return EXIT_MISSING;
        }
        out << "text\t" << Quoted(SecurityPlayerPrefs::GetString(m_Key, "")) << '\n';
        return EXIT_DONE;
    }
    auto entry = engine::PlayerPrefs::Store().Get(m_Key);
    if (!entry) {
        err << "no value stored under " << KeyText(m_Key) << "\n";
        return EXIT_MISSING;
    }
    out << engine::StoreValueTypeName(entry->Type()) << '\t' << ValueOf(*entry) << '\n';
    return EXIT_DONE;
}

// The type comes from the flag if given, else from the existing entry, else the call is refused;
// with --secure and no flag it is string. So setting 0.5 on a key that holds a float keeps it a
// float, while a new key needs a flag.
int PrefsCommand::Set(std::ostream& err) {
    engine::StoreValueType type = engine::StoreValueType::String;
    if (m_AsInt) {
        type = engine::StoreValueType::Int;
    } else if (m_AsFloat) {
        type = engine::StoreValueType::Float;
    } else if (!m_AsString && !m_Secure) {
        auto existing = engine::PlayerPrefs::Store().Get(m_Key);
        if (!existing) {
            err << KeyText(m_Key) << " holds no value yet: give its type with --int, --float or --string\n";
            return EXIT_BAD_ARGUMENTS;
        }
        type = existing->Type();
    }
    if (type == engine::StoreValueType::Int) {
        auto value = ValueText::ToInt(m_Value);
        if (!value) {
            err << "not an int: " << Quoted(m_Value) << "\n";
            return EXIT_BAD_ARGUMENTS;
        }
        m_Secure ? SecurityPlayerPrefs::SetInt(m_Key, *value) : engine::PlayerPrefs::SetInt(m_Key, *value);
    } else if (type == engine::StoreValueType::Float) {
        auto value = ValueText::ToFloat(m_Value);
        // The isfinite test also refuses an infinity or NaN that the conversion may let through.
        if (!value || !std::isfinite(*value)) {
            err << "not a finite float: " << Quoted(m_Value) << "\n";
            return EXIT_BAD_ARGUMENTS;
        }
        m_Secure ? SecurityPlayerPrefs::SetFloat(m_Key, *value) : engine::PlayerPrefs::SetFloat(m_Key, *value);
    } else {
        m_Secure ? SecurityPlayerPrefs::SetString(m_Key, m_Value) : engine::PlayerPrefs::SetString(m_Key, m_Value);
    }
    // Means only that the arguments were good and the write was attempted; Run finds a failed
    // write through the failure counter.
    return EXIT_DONE;
}

int PrefsCommand::Delete(std::ostream& err) {
    // The lookup and the deletion both use the name the entry is stored under, while messages show
    // the key as typed. The entry's text is not decoded here, as it is for a listing.
    const std::string entry = m_Secure ? SecurityPlayerPrefs::EntryKey(m_Key) : m_Key;
    if (!engine::PlayerPrefs::HasKey(entry)) {
        err << "no " << (m_Secure ? "secure " : "") << "value stored under " << KeyText(m_Key) << "\n";
        return EXIT_MISSING;
    }
    engine::PlayerPrefs::DeleteKey(entry);
    return EXIT_DONE;
}

// Returned by pointer so that the members bound to the options keep their address; the caller must
// hold it until Run is done.
std::unique_ptr<PrefsCommand> AddPrefsCommand(CLI::App& app) {
    return std::make_unique<PrefsCommand>(app);
}

} // namespace KeloPuzzle
