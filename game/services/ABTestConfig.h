// One A/B test as configured outside the code: its groups, their weights and how it is drawn.
#pragma once

#include <string>
#include <vector>

#include "game/persistence/JsonValue.h"

struct ABTestConfig {
    std::string KeyName;                   ///< the test's name; also its storage key
    bool IsActive = false;                 ///< the test is running
    bool IsOnlyNewInstall = false;         ///< only installs whose first launch is this one take part
    bool IsOverride = false;               ///< a new version code redraws the group
    std::vector<std::string> ListEventsAB; ///< one analytics event per group; its size is the group count
    std::vector<int> ListRandomRatio;      ///< relative weight of each group
    int DefaultValue = 0;                  ///< group assumed when nothing is stored
    bool IsForceValue = false;             ///< every install gets ForceValue
    int ForceValue = 0;                    ///< the forced group

    // Members missing from a settings file keep the defaults above.
    TILEWISE_JSON_RECORD_WITH_DEFAULT(ABTestConfig, KeyName, IsActive, IsOnlyNewInstall, IsOverride, ListEventsAB,
                                      ListRandomRatio, DefaultValue, IsForceValue, ForceValue)
};
