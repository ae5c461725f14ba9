// Checked loading of the services settings.
#include "game/services/ServicesConfig.h"

#include <algorithm>
#include <set>

#include "game/core/Data/JsonFile.h"

ServicesConfig LoadServicesConfig(const std::filesystem::path& path) {
    using KeloPuzzle::JsonFile;
    JsonFile f = JsonFile::Load(path);
    ServicesConfig config;
    config.bundleVersion = f.Int("bundleVersion", 0, 2147483647);
    config.IsNoAds = f.Bool("IsNoAds");
    // The address goes to the system's URL opener: only plain web addresses are accepted.
    config.privacyPolicyUrl = f.String("privacyPolicyUrl", false);
    const std::string& url = config.privacyPolicyUrl;
    bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    bool printable = std::all_of(url.begin(), url.end(), [](char c) { return c > ' ' && c < 127; });
    if (!web || !printable || url.size() > 2000) {
        f.Fail("privacyPolicyUrl", "an https:// or http:// address without spaces or control characters",
               &f.Member("privacyPolicyUrl"));
    }
    const nlohmann::json& tests = f.Member("abTestConfigs");
    if (!tests.is_array()) {
        f.Fail("abTestConfigs", "a list of A/B tests", &tests);
    }
    for (size_t i = 0; i < tests.size(); ++i) {
        const nlohmann::json* t = &tests[i];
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
    return config;
}
