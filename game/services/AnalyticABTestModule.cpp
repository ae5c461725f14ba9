// Weighted group draws, kept stable across launches and redrawn only on a newer version code.
#include "game/services/AnalyticABTestModule.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Random.h"

namespace {

// Assigns each install a group per A/B test and keeps it in the plain store, so later launches
// read the same group back. SetUpTest has to run first: it registers the configs, draws a group
// where none is stored and notes whether the install is new. The lookups and SetLogAnalytic then
// work from the registered list, and the reporting pass marks a test in the store so that its
// event goes out once.
int GroupCount(const ABTestConfig& config) {
    return static_cast<int>(config.ListEventsAB.size());
}

} // namespace

AnalyticABTestModule::AnalyticABTestModule(IDataService* data) : m_Data(data) {}

// Adds up the weights and returns the first index whose running total reaches a random point in
// that sum. With weights 1, 0, 3 the sum is 4; a point of 2.5 is past the first total of 1, the
// zero is skipped, and the total of 4 picks index 2.
int AnalyticABTestModule::DrawIndex(const std::vector<int>& ratios, int groups) {
    if (ratios.empty()) {
        return engine::Random::Range(0, groups);
    }
    float sum = 0.0f;
    for (int weight : ratios) {
        sum += static_cast<float>(weight);
    }
    const float r = engine::Random::Range(0.0f, sum);
    float total = 0.0f;
    for (size_t i = 0; i < ratios.size(); ++i) {
        // Without this skip a point of exactly 0 would pick a leading zero weight, since 0 >= 0
        // holds.
        if (ratios[i] < 1) {
            continue;
        }
        total += static_cast<float>(ratios[i]);
        if (total >= r) {
            return static_cast<int>(i);
        }
    }
    return engine::Random::Range(0, groups);
}

void AnalyticABTestModule::SetUpTest(const std::vector<ABTestConfig>* configs, int versionCode,
                                     std::function<bool()> funcIsNewInstall) {
    if (!configs) {
        return;
    }
    m_IsNewInstall = funcIsNewInstall ? funcIsNewInstall() : false;
    for (const ABTestConfig& config : *configs) {
        // A known name is overwritten in place, which keeps the registration order that
        // SetLogAnalytic walks.
        auto slot = std::find_if(m_Configs.begin(), m_Configs.end(),
                                 [&](const ABTestConfig& c) { return c.KeyName == config.KeyName; });
        if (slot != m_Configs.end()) {
            *slot = config;
        } else {
            m_Configs.push_back(config);
        }
        const int groups = GroupCount(config);
        // The config is already registered here, so a test skipped for the draw can still be
        // looked up. The group check also keeps the modulo below from dividing by zero.
        if (!config.IsActive || groups < 1 || (config.IsOnlyNewInstall && !m_IsNewInstall) || !m_Data) {
            continue;
        }
        const std::string versionKey = "Ver" + config.KeyName;
        // A group drawn at version 12 is stale at version 15 but stays at version 12.
        const bool stale =
            config.IsOverride && m_Data->HasKey(versionKey) && m_Data->GetInt(versionKey, 0) < versionCode;
        if (!stale && m_Data->HasKey(config.KeyName)) {
            continue;
        }
        const int index = DrawIndex(config.ListRandomRatio, groups);
        // The weight list may be longer than the group list, so the index is wrapped: index 4 with
        // 3 groups gives group 1.
        const int group = config.IsForceValue ? config.ForceValue : index % groups;
        m_Data->SetInt(config.KeyName, group);
        m_Data->SetInt(versionKey, versionCode);
        engine::Log::Info("AB Test: " + config.KeyName);
        engine::Log::Info("AB Value: " + std::to_string(group));
    }
}

int AnalyticABTestModule::StoredGroup(const ABTestConfig& config) const {
    const int groups = GroupCount(config);
    if (groups < 1) {
        return -1;
    }
    const int stored = m_Data ? m_Data->GetInt(config.KeyName, config.DefaultValue) : config.DefaultValue;
    return stored % groups; // the remainder keeps the stored value's sign
}

void AnalyticABTestModule::SetLogAnalytic(std::function<void(const std::string&)> actionLog) {
    if (!actionLog || !m_Data) {
        return;
    }
    for (const ABTestConfig& config : m_Configs) {
        if (!config.IsActive) {
            continue;
        }
        if (config.IsOnlyNewInstall && !m_IsNewInstall) {
            return;
        }
        const std::string logKey = "Log" + config.KeyName;
        if (m_Data->GetBool(logKey, false)) {
            continue;
        }
        const int group = StoredGroup(config);
        if (group < 0) {
            // A stored group from outside that names no event: leave it unreported, don't index.
            engine::Log::Error("AB Test: " + config.KeyName + " has no event for its group; not reported");
            continue;
        }
        // Marked before the callback runs, so later calls and launches skip this test.
        m_Data->SetBool(logKey, true);
        actionLog(config.ListEventsAB[static_cast<size_t>(group)]);
    }
}

bool AnalyticABTestModule::IsActive(const std::string& keyNameAB) const {
    const ABTestConfig* config = GetConfig(keyNameAB);
    return config && config->IsActive;
}

int AnalyticABTestModule::GetValue(const std::string& keyNameAB) const {
    const ABTestConfig* config = GetConfig(keyNameAB);
    if (!config) {
        return -1;
    }
    if (config->IsForceValue) {
        return config->ForceValue;
    }
    return StoredGroup(*config);
}

// The pointer refers into m_Configs, so a later SetUpTest that adds a test can invalidate it.
const ABTestConfig* AnalyticABTestModule::GetConfig(const std::string& keyNameAB) const {
    auto it =
        std::find_if(m_Configs.begin(), m_Configs.end(), [&](const ABTestConfig& c) { return c.KeyName == keyNameAB; });
    return it != m_Configs.end() ? &*it : nullptr;
}
