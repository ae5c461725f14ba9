// A/B tests over the plain store: per test the group (under KeyName), the version code of its
// draw ("Ver" + KeyName) and whether it was reported ("Log" + KeyName).
#pragma once

#include <vector>

#include "game/persistence/IDataService.h"
#include "game/services/IAnalyticABTestService.h"

class AnalyticABTestModule : public IAnalyticABTestService {
public:
    /// `data` is the plain store, not owned; it must outlive the module (null: nothing is stored).
    explicit AnalyticABTestModule(IDataService* data);

    void SetUpTest(const std::vector<ABTestConfig>* configs, int versionCode,
                   std::function<bool()> funcIsNewInstall) override;
    /// Walks the tests in registration order; stops at the first active new-install-only test
    /// when this install is not new.
    void SetLogAnalytic(std::function<void(const std::string&)> actionLog) override;
    bool IsActive(const std::string& keyNameAB) const override;
    /// Also -1 for a registered test without groups.
    int GetValue(const std::string& keyNameAB) const override;
    const ABTestConfig* GetConfig(const std::string& keyNameAB) const override;

    /// Index drawn from the weights: zero and negative weights count in the sum but are never
    /// picked; without weights, or without a positive one, uniform over `groups`.
    static int DrawIndex(const std::vector<int>& ratios, int groups);

private:
    /// The stored group (or DefaultValue) modulo the group count; -1 without groups.
    int StoredGroup(const ABTestConfig& config) const;

    IDataService* m_Data;
    /// The registered tests in the order they were first registered; a later test of the same
    /// name takes the earlier one's place.
    std::vector<ABTestConfig> m_Configs;
    bool m_IsNewInstall = false;
};
