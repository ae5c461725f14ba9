// System implementations of the application services, with test overrides.
#include "engine/platform/Application.h"

#include <chrono>
#include <cstdlib>

#include "engine/core/Log.h"

namespace engine::Application {
namespace {
// Answers the game's questions about its surroundings (browser, identity, network, UTC and local
// time) from one process-wide Services object. Each hook in it is an optional function: a query
// calls the hook when one is set and otherwise takes the built-in route, so passing an empty
// function to a setter brings the default back. Time flows from UtcNowTicks through ToLocal, which
// adds the zone offset and leaves the date to CivilFromDays.
struct Services {
    std::function<bool(const std::string&)> UrlOpener;
    std::string Identifier = "org.tilewise.game";
    std::string Version = "0.1.0";
    RuntimePlatform Platform = RuntimePlatform::LinuxPlayer;
    std::function<NetworkReachability()> Reachability;
    std::function<int64_t()> UtcClock;
    std::function<int(int64_t)> Offset;
};
// Built on the first call, so a setter that runs during another file's static initialisation still
// finds it constructed.
Services& S() {
    static Services s;
    return s;
}

int SystemOffsetMinutes(int64_t utcTicks) {
    // Ticks are 100 ns long, so 10,000,000 of them make a second.
    std::time_t t = std::time_t((utcTicks - UnixEpochTicks) / 10000000LL);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is seconds east of UTC, with daylight saving included for this instant: 7200 gives
    // 120.
    return int(local.tm_gmtoff / 60);
}

} // namespace

// Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    // Moves day 0 to 0000-03-01. With years starting in March the leap day comes last, and months
    // need no leap test. Day 0 becomes 719468: era 4, year of era 369, day of year 306, mp 10,
    // which gives 1 January 1970.
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t yy = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next civil year.
    y = int(yy + (m <= 2 ? 1 : 0));
}

bool OpenURL(const std::string& url) {
    if (S().UrlOpener) {
        return S().UrlOpener(url);
    }
    Log::Info(Log::Str("open url: ", url));
    return false;
}

// A reference into the shared state: a later SetIdentity changes the text its holder reads.
const std::string& Identifier() {
    return S().Identifier;
}
const std::string& Version() {
    return S().Version;
}
RuntimePlatform Platform() {
    return S().Platform;
}

NetworkReachability InternetReachability() {
    return S().Reachability ? S().Reachability() : NetworkReachability::ReachableViaLocalAreaNetwork;
}

int64_t UtcNowTicks() {
    if (S().UtcClock) {
        return S().UtcClock();
    }
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return UnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}

LocalDateTime ToLocal(int64_t utcTicks) {
    // The offset is asked for the instant being converted, not for now, so a summer date gets
    // summer time in winter too.
    int offset = S().Offset ? S().Offset(utcTicks) : SystemOffsetMinutes(utcTicks);
    int64_t localSeconds = (utcTicks - UnixEpochTicks) / 10000000LL + int64_t(offset) * 60;
    // Rounds down before 1970 as well: -1 second gives day -1 and second 86399, that is 23:59:59
    // of the day before.
    int64_t days = localSeconds >= 0 ? localSeconds / 86400 : (localSeconds - 86399) / 86400;
    int64_t secOfDay = localSeconds - days * 86400;
    LocalDateTime out;
    CivilFromDays(days, out.Year, out.Month, out.Day);
    out.Hour = int(secOfDay / 3600);
    out.Minute = int(secOfDay / 60 % 60);
    out.Second = int(secOfDay % 60);
    out.DayOfWeek = int(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    static const int cumulative[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    bool leap = (out.Year % 4 == 0 && out.Year % 100 != 0) || out.Year % 400 == 0;
    // 1 March of a leap year is 59 + 1 + 1 = 61.
    out.DayOfYear = cumulative[out.Month - 1] + out.Day + (leap && out.Month > 2 ? 1 : 0);
    return out;
}

LocalDateTime LocalNow() {
    return ToLocal(UtcNowTicks());
}

void SetUrlOpener(std::function<bool(const std::string&)> opener) {
    S().UrlOpener = std::move(opener);
}
void SetIdentity(std::string identifier, std::string version, RuntimePlatform platform) {
    S().Identifier = std::move(identifier);
    S().Version = std::move(version);
    S().Platform = platform;
}
void SetReachabilityProbe(std::function<NetworkReachability()> probe) {
    S().Reachability = std::move(probe);
}
void SetUtcClock(std::function<int64_t()> clock) {
    S().UtcClock = std::move(clock);
}
void SetUtcOffsetMinutes(std::function<int(int64_t)> offset) {
    S().Offset = std::move(offset);
}

} // namespace engine::Application
