// The secure store: every value encrypted with an integrity tag through SecurityPlayerPrefs.
#pragma once

#include <memory>

#include "game/persistence/IDataService.h"
#include "game/persistence/IJsonService.h"

class SecurePlayerPrefsModule : public IDataService {
public:
    /// A null service gets a JsonDotNetModule of its own.
    explicit SecurePlayerPrefsModule(std::shared_ptr<IJsonService> jsonService);

    void SetInt(const std::string& key, int value) override;
    void SetBool(const std::string& key, bool value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    /// The record's JSON text as a secure string (a null record stores the text for null).
    void SetObjectJson(const std::string& key, const nlohmann::ordered_json& value) override;
    void SetObjectText(const std::string& key, const std::string& text) override;
    int GetInt(const std::string& key, int defaultValue) override;
    /// GetInt with default -1: -1 gives `defaultValue`, anything else (value != 0).
    bool GetBool(const std::string& key, bool defaultValue) override;
    float GetFloat(const std::string& key, float defaultValue) override;
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
    std::optional<nlohmann::ordered_json> GetObjectJson(const std::string& key) override;
    void Save() override;
    bool HasKey(const std::string& key) override;

private:
    std::shared_ptr<IJsonService> jsonService;
};
