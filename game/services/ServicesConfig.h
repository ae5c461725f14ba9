// The services settings: the version code handed to the A/B tests and the list of tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/services/ABTestConfig.h"

struct ServicesConfig {
    int bundleVersion = 1;
    std::vector<ABTestConfig> abTestConfigs;
    bool IsNoAds = false; ///< not read
    /// The privacy-policy page the loading screen links to (an https or http address).
    std::string privacyPolicyUrl;
};

/// Reads and checks services.json; throws KeloPuzzle::DataError naming the file and the field.
ServicesConfig LoadServicesConfig(const std::filesystem::path& file);
