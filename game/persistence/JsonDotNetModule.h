// The JSON service over nlohmann-json: compact output, strict parsing.
#pragma once

#include "game/persistence/IJsonService.h"

class JsonDotNetModule : public IJsonService {
public:
    std::string Serialize(const nlohmann::ordered_json& value) const override;
    std::optional<nlohmann::ordered_json> Parse(std::string_view json) const override;
};
