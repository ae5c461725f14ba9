// The JSON service: records to compact JSON text and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/persistence/JsonValue.h"

class IJsonService {
public:
    virtual ~IJsonService() = default;

    /// Compact JSON text of a value (the JSON text for null for a null value).
    virtual std::string Serialize(const nlohmann::ordered_json& value) const = 0;
    /// The parsed value; none when the text is empty or not JSON. Never logs: callers know the
    /// context (the key) to report.
    virtual std::optional<nlohmann::ordered_json> Parse(std::string_view json) const = 0;

    /// Every member under its own name, in declaration order, nulls included.
    template <class T> std::string ToJson(const T& obj) const { return Serialize(JsonValue::From(obj)); }
    /// A new T from JSON text; none for an empty text or the JSON text for null, and none
    /// (logged) for text that is not JSON or does not fit T.
    template <class T> std::optional<T> FromJson(std::string_view json) const {
        if (json.empty()) {
            return std::nullopt;
        }
        auto value = Parse(json);
        if (!value) {
            JsonValue::detail::ReportMismatch("JSON text", "not valid JSON");
            return std::nullopt;
        }
        return JsonValue::To<T>(*value);
    }
};
