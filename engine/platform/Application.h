// Application services: URLs, identity, platform, reachability and the clocks (injectable for tests).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace engine {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer, Headless };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// Local calendar date and time.
struct LocalDateTime {
    int Year = 1970, Month = 1, Day = 1;
    int Hour = 0, Minute = 0, Second = 0;
    int DayOfWeek = 4; ///< 0 = Sunday
    int DayOfYear = 1; ///< 1..366
};

namespace Application {

/// Opens the address in the system's browser (or handler); false when nothing could open it.
bool OpenURL(const std::string& url);
const std::string& Identifier();
const std::string& Version();
RuntimePlatform Platform();
NetworkReachability InternetReachability();

/// UTC now in 100-nanosecond ticks since 0001-01-01 (the usual "ticks" clock).
int64_t UtcNowTicks();
LocalDateTime LocalNow();
/// Converts ticks to a local date and time (the same zone rules as LocalNow).
LocalDateTime ToLocal(int64_t utcTicks);

/// The proleptic Gregorian date of a day counted from 1970-01-01 (negative before it).
void CivilFromDays(int64_t days, int& year, int& month, int& day);

/// Ticks between 0001-01-01 and 1970-01-01.
constexpr int64_t UnixEpochTicks = 621355968000000000LL;

// Injection points: the backend sets the real URL opener; tests replace clocks and reachability.
void SetUrlOpener(std::function<bool(const std::string&)> opener);
void SetIdentity(std::string identifier, std::string version, RuntimePlatform platform);
void SetReachabilityProbe(std::function<NetworkReachability()> probe);
/// Replace the UTC clock (ticks) for tests; nullptr restores the system clock.
void SetUtcClock(std::function<int64_t()> clock);
/// Replace the local time zone offset in minutes for tests; nullptr restores the system zone.
void SetUtcOffsetMinutes(std::function<int(int64_t utcTicks)> offset);

} // namespace Application
} // namespace engine
