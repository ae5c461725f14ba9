// Read-only listings over the store file.
#include "game/services/ServicesCommands.h"

#include <ostream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "engine/platform/Application.h"
#include "engine/store/KeyValueStore.h"
#include "game/persistence/JsonRead.h"
#include "game/services/DesktopNotification.h"

namespace KeloPuzzle {
namespace {

// Prints two store listings as tab-separated records, one per line. The constructor registers the
// subcommands, Chosen tells the caller whether parsing selected one, and Run opens the store,
// prints and closes it, so parsing has to come before both. Free text passes through JSON quoting,
// which escapes tabs and line breaks and so keeps columns and records intact; bytes that aren't
// valid UTF-8 are replaced instead of making the dump throw.
std::string Quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

/// Names print as they are unless they hold anything a terminal would act on.
std::string NameText(const std::string& name) {
    for (unsigned char c : name) {
        // The loop variable is unsigned so that UTF-8 bytes above 0x7f don't turn negative and
        // count as control characters. A quote mark also forces quoting, so a plain name can't be
        // mistaken for a quoted one.
        if (c < 0x20 || c == 0x7f || c == '"') {
            return Quoted(name);
        }
    }
    return name;
}

std::string UtcText(int64_t ms) {
    // Rounds down for negative times too, which keeps `rest` between 0 and 86399999. For ms = -1
    // this gives day -1 and rest 86399999, shown as 23:59:59.999; plain division would give day 0
    // and a negative time.
    const int64_t days = (ms >= 0 ? ms : ms - 86399999) / 86400000;
    int64_t rest = ms - days * 86400000;
    int y = 0, m = 0, d = 0;
    engine::Application::CivilFromDays(days, y, m, d);
    char text[160];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02lld:%02lld:%02lld.%03lldZ", y, m, d,
                  (long long)(rest / 3600000), (long long)(rest / 60000 % 60), (long long)(rest / 1000 % 60),
                  (long long)(rest % 1000));
    return text;
}

std::string LocalText(int64_t ms) {
    // A tick is 100 ns, so one millisecond is 10000 ticks.
    engine::LocalDateTime t = engine::Application::ToLocal(engine::Application::UnixEpochTicks + ms * 10000);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                  t.Second);
    return text;
}

} // namespace

ServicesCommands::ServicesCommands(CLI::App& app) {
    m_Events = app.add_subcommand("events", "List the recorded analytics events, newest last");
    m_Notifications = app.add_subcommand("notifications", "List the scheduled reminders, soonest first");
    // Lets options of the parent app be given after the subcommand's name as well.
    m_Events->fallthrough();
    m_Notifications->fallthrough();
}

bool ServicesCommands::Chosen() const {
    return m_Events->parsed() || m_Notifications->parsed();
}

int ServicesCommands::Run(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
    const std::filesystem::path file = dataDir / engine::PlayerPrefs::FileName;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return 0; // nothing recorded yet, and reading must not create a store
    }
    engine::KeyValueStore& store = engine::PlayerPrefs::OpenFile(file);
    if (!store.IsPersistent()) {
        engine::PlayerPrefs::Close();
        err << "cannot use the store at " << file.string() << "\n";
        return 3;
    }
    // Events win if both subcommands were parsed, and the other branch doesn't check its own flag,
    // so call Run only when Chosen() is true.
    if (m_Events->parsed()) {
        for (const engine::StoredEvent& e : store.Events()) {
            // Parameters that don't parse become a discarded value and are shown as one quoted
            // string, so a damaged record doesn't end the listing. Valid ones are printed again in
            // compact form on a single line.
            nlohmann::json params =
                JsonRead::TryParse<nlohmann::json>(e.Params).value_or(nlohmann::json::value_t::discarded);
            std::string shown = params.is_discarded()
                                    ? Quoted(e.Params)
                                    : params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            out << UtcText(e.TimeMs) << '\t' << NameText(e.Name) << '\t' << shown << '\n';
        }
        // Goes to `err` so that `out` holds nothing but records.
        if (const int64_t dropped = store.DroppedEvents(); dropped > 0) {
            err << dropped << " older events were dropped from the full log; the next upload reports how many\n";
        }
    } else {
        for (const auto& r : ToolsExtend::DesktopNotification::Scheduled()) {
            out << r.id << '\t' << LocalText(r.fireTime) << '\t'
                << ToolsExtend::DesktopNotification::DeliveryName(r.delivery) << '\t' << Quoted(r.title) << '\t'
                << Quoted(r.content) << '\n';
        }
    }
    engine::PlayerPrefs::Close();
    return 0;
}

std::unique_ptr<ServicesCommands> AddServicesCommands(CLI::App& app) {
    return std::make_unique<ServicesCommands>(app);
}

} // namespace KeloPuzzle
