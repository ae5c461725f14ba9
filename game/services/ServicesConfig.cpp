// Checked loading of the services settings.
#include "game/services/ServicesConfig.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "game/core/Data/DataRecords.h"
#include "game/core/Data/JsonFile.h"
#include "game/services/HttpClient.h"

namespace {

using KeloPuzzle::JsonFile;

/// An optional service address: empty, or one the HTTP client accepts.
std::string ServiceUrl(const JsonFile& f, const std::string& field) {
    std::string url = f.String(field, true);
    if (!url.empty()) {
        // CheckServiceUrl returns a description of the problem, or nothing for an accepted
        // address. An empty address skips the check, since it means the service is not used.
        if (auto problem = KeloPuzzle::CheckServiceUrl(url)) {
            f.Fail(field, "empty or " + *problem, &f.Member(field));
        }
    }
    return url;
}

AdNetworkSettings Network(const JsonFile& f, const std::string& field) {
    const nlohmann::json& n = f.Member(field);
    if (!n.is_object()) {
        f.Fail(field, "an object with loadSeconds and fillRate", &n);
    }
    AdNetworkSettings s;
    // Passing `&n` looks the field up inside the network's own object, which is how both networks
    // can use the same field names.
    s.loadSeconds = f.Float("loadSeconds", 0.0f, 60.0f, &n);
    s.fillRate = f.Float("fillRate", 0.0f, 1.0f, &n);
    return s;
}

AdSettings LoadAdSettings(const std::filesystem::path& path) {
    JsonFile f = JsonFile::Load(path);
    AdSettings ads;
    ads.enabled = f.Bool("enabled");
    ads.networkA = Network(f, "networkA");
    ads.networkB = Network(f, "networkB");
    ads.bannerId = f.String("bannerId", false);
    ads.interstitialId = f.String("interstitialId", false);
    ads.rewardedId = f.String("rewardedId", false);
    ads.vistaGameId = f.String("vistaGameId", false);
    ads.interstitialCloseSeconds = f.Float("interstitialCloseSeconds", 0.0f, 60.0f);
    // The lower limit is above zero, unlike that of the close button, so a reward can't be
    // configured to take no time at all.
    ads.rewardedSeconds = f.Float("rewardedSeconds", 0.1f, 120.0f);
    return ads;
}

/// "d/m/yyyy" with a real calendar day, or empty.
bool IsDate(const std::string& text) {
    int d = 0, m = 0, y = 0;
    char tail = 0;
    // The extra %c catches trailing text: "1/2/2024" converts three fields, "1/2/2024x" four and
    // "1/2" only two, so just the first passes. The month range has to be settled here because the
    // month indexes kDays below.
    if (std::sscanf(text.c_str(), "%d/%d/%d%c", &d, &m, &y, &tail) != 3 || y < 1000 || y > 9999 || m < 1 || m > 12) {
        return false;
    }
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The table gives February 29 days, and only other years lower it to 28. So 29/2/2000 passes,
    // while 29/2/1900 and 29/2/2023 don't.
    return d >= 1 && d <= (m == 2 && !leap ? 28 : kDays[m - 1]);
}

// Reads the switch, the id step and then each reminder in file order. A failed check has to leave
// the function by exception, because the code after it uses the value as already valid.
NotificationSettings LoadNotificationSettings(const std::filesystem::path& path) {
    using namespace ToolsExtend;
    JsonFile f = JsonFile::Load(path);
    NotificationSettings n;
    n.enableNotify = f.Bool("enableNotify");
    n.repeatitionID = f.Int("repeatitionID", 1, 1000000);
    const nlohmann::json& items = f.Member("notifyItems");
    if (!items.is_array()) {
        f.Fail("notifyItems", "a list of reminders", &items);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const nlohmann::json* t = &items[i];
        // Names the element in error messages, for instance "notifyItems[2]".
        const std::string at = "notifyItems[" + std::to_string(i) + "]";
        if (!t->is_object()) {
            f.Fail(at, "a reminder object", t);
        }
        NotificationItem item;
        item.id = f.Int("id", 0, 1000000, t);
        item.small_icon = f.String("small_icon", true, t);
        item.big_icon = f.String("big_icon", true, t);
        item.hasSound = f.Bool("hasSound", t);
        item.hasVibrate = f.Bool("hasVibrate", t);
        const std::string type = f.String("notificationType", false, t);
        if (type != "Once" && type != "Repeat") {
            f.Fail(at + ".notificationType", "\"Once\" or \"Repeat\"", &f.Member("notificationType", t));
        }
        // Only two spellings get past the check above, so whatever isn't "Once" is "Repeat".
        item.notificationType = type == "Once" ? NotificationType::Once : NotificationType::Repeat;
        const std::string time = f.String("notificationTimeType", false, t);
        // The index found here is cast straight to NotificationTimeType, so the names must stay in
        // the order of its enumerators: "DelayDateInWeek" becomes value 2. A new kind needs its
        // name here, a higher loop limit and a longer error text.
        static const char* kTimes[] = {"DelayTime", "DelayDate", "DelayDateInWeek", "SpecificDate"};
        int found = -1;
        for (int k = 0; k < 4; ++k) {
            if (time == kTimes[k]) {
                found = k;
            }
        }
        if (found < 0) {
            f.Fail(at + ".notificationTimeType", "DelayTime, DelayDate, DelayDateInWeek or SpecificDate",
                   &f.Member("notificationTimeType", t));
        }
        item.notificationTimeType = NotificationTimeType(found);
        // The upper limit is 365 days in seconds, 31536000, which fits an int.
        item.delayTime = f.Int("delayTime", 0, 365 * 86400, t);
        item.delayDate = f.Int("delayDate", 0, 3650, t);
        item.dateInWeek = f.Int("dateInWeek", 0, 6, t);
        item.exactMinute = f.Int("exactMinute", 0, 59, t);
        item.exactSecond = f.Int("exactSecond", 0, 59, t);
        item.exactDate = f.String("exactDate", true, t);
        // The date is checked only for the kind that uses it; for other kinds the field must exist
        // but may hold other text or be empty.
        if (item.notificationTimeType == NotificationTimeType::SpecificDate && !IsDate(item.exactDate)) {
            f.Fail(at + ".exactDate", "a date day/month/year", &f.Member("exactDate", t));
        }
        item.repeatTimes = f.Int("repeatTimes", 0, 100, t);
        // Ids of the repetitions must stay ints.
        if (int64_t(item.id) + int64_t(n.repeatitionID) * std::max(0, item.repeatTimes - 1) > 2147483647) {
            // The last repetition's id is id + repeatitionID * (repeatTimes - 1): id 5, step 10
            // and 3 times end at 25. Zero and one both add no step, and the sum is done in 64 bits
            // so that it can't overflow before it is compared.
            f.Fail(at + ".id", "an id whose repetitions stay below 2^31");
        }
        n.notifyItems.push_back(item);
    }
    return n;
}

} // namespace

// Fills the config from services.json first and then from its two neighbours. The first bad field
// throws, so a caller gets either a fully checked config or none.
ServicesConfig LoadServicesConfig(const std::filesystem::path& path) {
    JsonFile f = JsonFile::Load(path);
    ServicesConfig config;
    config.bundleVersion = f.Int("bundleVersion", 0, 2147483647);
    config.IsNoAds = f.Bool("IsNoAds");
    // The address goes to the system's URL opener: only plain web addresses are accepted.
    config.privacyPolicyUrl = f.String("privacyPolicyUrl", false);
    const std::string& url = config.privacyPolicyUrl;
    bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    // Bytes outside ASCII fail whether char is signed or not: they are negative in one case and
    // above 127 in the other. Such characters must be percent-encoded in the file.
    bool printable = std::all_of(url.begin(), url.end(), [](char c) { return c > ' ' && c < 127; });
    if (!web || !printable || url.size() > 2000) {
        f.Fail("privacyPolicyUrl", "an https:// or http:// address without spaces or control characters",
               &f.Member("privacyPolicyUrl"));
    }
    config.remoteConfigUrl = ServiceUrl(f, "remoteConfigUrl");
    config.analyticsUrl = ServiceUrl(f, "analyticsUrl");
    config.analyticsEnabled = f.Bool("analyticsEnabled");
    config.networkTimeoutSeconds = f.Float("networkTimeoutSeconds", 0.1f, 60.0f);
    config.analyticsBatchSize = f.Int("analyticsBatchSize", 1, 10000);
    config.analyticsMaxEvents = f.Int("analyticsMaxEvents", 10, 1000000);
    const nlohmann::json& tests = f.Member("abTestConfigs");
    if (!tests.is_array()) {
        f.Fail("abTestConfigs", "a list of A/B tests", &tests);
    }
    for (size_t i = 0; i < tests.size(); ++i) {
        const nlohmann::json* t = &tests[i];
        // Ends with a dot so that a field name can be appended, as in
        // "abTestConfigs[2].ListEventsAB"; the message for the element itself is built without it.
        std::string at = "abTestConfigs[" + std::to_string(i) + "].";
        if (!t->is_object()) {
            f.Fail("abTestConfigs[" + std::to_string(i) + "]", "an A/B test object", t);
        }
        ABTestConfig c;
        c.KeyName = f.String("KeyName", false, t);
        c.IsActive = f.Bool("IsActive", t);
        c.IsOnlyNewInstall = f.Bool("IsOnlyNewInstall", t);
        c.IsOverride = f.Bool("IsOverride", t);
        const nlohmann::json& events = f.Member("ListEventsAB", t);
        // Each entry stands for one group of the test, and CheckHintDelayTest compares this count
        // with the hint's delays, so a test without groups is refused.
        if (!events.is_array() || events.empty()) {
            f.Fail(at + "ListEventsAB", "a non-empty list of event names", &events);
        }
        for (const auto& e : events) {
            if (!e.is_string() || e.get<std::string>().empty()) {
                f.Fail(at + "ListEventsAB", "a non-empty list of event names", &events);
            }
            c.ListEventsAB.push_back(e.get<std::string>());
        }
        c.ListRandomRatio = f.IntArray("ListRandomRatio", t);
        c.DefaultValue = f.Int("DefaultValue", -1000000, 1000000, t);
        c.IsForceValue = f.Bool("IsForceValue", t);
        c.ForceValue = f.Int("ForceValue", -1000000, 1000000, t);
        config.abTestConfigs.push_back(std::move(c));
    }
    // Both files are looked up in the directory of `path`. For a bare file name that directory is
    // empty, which makes them relative to the working directory.
    config.ads = LoadAdSettings(path.parent_path() / "ads.json");
    config.notifications = LoadNotificationSettings(path.parent_path() / "notifications.json");
    return config;
}

void CheckHintDelayTest(const KeloPuzzle::HintData& hint, const ServicesConfig& services) {
    // An empty name means that no experiment is configured, and the delays are then not checked.
    if (hint.HintDelayTest.empty()) {
        return;
    }
    // The last test of a name is the one registered.
    const ABTestConfig* test = nullptr;
    // The loop runs on after a match, so a later duplicate replaces an earlier one. The pointer
    // refers into `services` and needs no copy.
    for (const ABTestConfig& t : services.abTestConfigs) {
        if (t.KeyName == hint.HintDelayTest) {
            test = &t;
        }
    }
    // A test with three groups needs exactly three delays; two or four throw. A name that matches
    // no test passes.
    if (test != nullptr && test->ListEventsAB.size() != hint.HintDelayByGroup.size()) {
        throw KeloPuzzle::DataError("hint.json: field \"HintDelayByGroup\": expected one delay for each of the " +
                                    std::to_string(test->ListEventsAB.size()) + " groups of the A/B test \"" +
                                    test->KeyName + "\" in services.json, got " +
                                    std::to_string(hint.HintDelayByGroup.size()));
    }
}
