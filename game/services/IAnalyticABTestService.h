// The A/B test service: draws and keeps each install's group per test, and reports it once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/services/ABTestConfig.h"

class IAnalyticABTestService {
public:
    virtual ~IAnalyticABTestService() = default;

    /// Registers the tests and draws the missing groups. Null `configs` does nothing.
    virtual void SetUpTest(const std::vector<ABTestConfig>* configs, int versionCode,
                           std::function<bool()> funcIsNewInstall) = 0;
    /// Calls `actionLog` with each eligible test's group event, once per install.
    virtual void SetLogAnalytic(std::function<void(const std::string&)> actionLog) = 0;
    /// The test is registered and active.
    virtual bool IsActive(const std::string& keyNameAB) const = 0;
    /// -1 for an unregistered test; ForceValue when forced; else the stored group (or DefaultValue)
    /// modulo the group count, with the stored value's sign.
    virtual int GetValue(const std::string& keyNameAB) const = 0;
    /// The registered test, or null; valid until the next SetUpTest.
    virtual const ABTestConfig* GetConfig(const std::string& keyNameAB) const = 0;
};
