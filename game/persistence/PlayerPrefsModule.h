// The plain store: values kept as they are in the platform store under the caller's key.
#pragma once

#include <memory>

#include "game/persistence/IDataService.h"
#include "game/persistence/IJsonService.h"

class PlayerPrefsModule : public IDataService {
public:
    /// A null service gets a JsonDotNetModule of its own.
    explicit PlayerPrefsModule(std::shared_ptr<IJsonService> jsonService);

    void SetInt(const std::string& key, int value) override;
    /// Stored as the int 1 or 0.
    void SetBool(const std::string& key, bool value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void SetObjectJson(const std::string& key, const nlohmann::ordered_json& value) override;
    void SetObjectText(const std::string& key, const std::string& text) override;
    int GetInt(const std::string& key, int defaultValue) override;
    /// The int read with default -1: -1 gives `defaultValue`, anything else (value != 0).
    bool GetBool(const std::string& key, bool defaultValue) override;
    float GetFloat(const std::string& key, float defaultValue) override;
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
    std::optional<nlohmann::ordered_json> GetObjectJson(const std::string& key) override;
    void Save() override;
    bool HasKey(const std::string& key) override;

private:
    std::shared_ptr<IJsonService> jsonService;
};
