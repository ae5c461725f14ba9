// The storage interface the game keeps everything through: typed values and JSON records by key.
// Records go through the template SetObject/GetObject on top of the JSON core.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/persistence/JsonValue.h"

class IDataService {
public:
    virtual ~IDataService() = default;

    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetBool(const std::string& key, bool value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    /// Stores the record's JSON text (the JSON text for null for a null record).
    virtual void SetObjectJson(const std::string& key, const nlohmann::ordered_json& value) = 0;
    /// Stores a record's compact JSON text, as SetObjectJson stores the record's JSON.
    virtual void SetObjectText(const std::string& key, const std::string& text) = 0;
    virtual int GetInt(const std::string& key, int defaultValue) = 0;
    virtual bool GetBool(const std::string& key, bool defaultValue) = 0;
    virtual float GetFloat(const std::string& key, float defaultValue) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
    /// The stored record as JSON; none when the caller's default applies (nothing stored, null,
    /// or text that is not JSON).
    virtual std::optional<nlohmann::ordered_json> GetObjectJson(const std::string& key) = 0;
    virtual void Save() = 0;
    virtual bool HasKey(const std::string& key) = 0;

    /// A record, an optional or pointer to one (null when empty), or nullptr. A record that writes
    /// its own compact JSON text (AppendJsonText, found by argument-dependent lookup) is stored
    /// as that text, with the same bytes and without building its JSON first.
    template <class T> void SetObject(const std::string& key, const T& value) {
        if constexpr (requires(std::string & out) { AppendJsonText(out, value); }) {
            std::string text;
            AppendJsonText(text, value);
            SetObjectText(key, text);
        } else {
            SetObjectJson(key, JsonValue::From(value));
        }
    }
    /// The stored record, or `defaultValue` when there is none or it doesn't read as a T.
    template <class T> T GetObject(const std::string& key, T defaultValue) {
        return GetObject<T>(key, std::optional<T>()).value_or(std::move(defaultValue));
    }
    /// The stored record, or `defaultValue` (by default none).
    template <class T>
    std::optional<T> GetObject(const std::string& key, std::optional<T> defaultValue = std::nullopt) {
        auto json = GetObjectJson(key);
        std::optional<T> value = json ? JsonValue::To<T>(*json, "the record under '" + key + "'") : std::nullopt;
        return value ? std::move(value) : std::move(defaultValue);
    }
};
