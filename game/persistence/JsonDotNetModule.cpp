// Compact JSON text; invalid UTF-8 in strings is replaced rather than thrown on.
#include "game/persistence/JsonDotNetModule.h"

#include <charconv>

#include "engine/core/Log.h"
#include "game/persistence/JsonRead.h"

std::string JsonDotNetModule::Serialize(const nlohmann::ordered_json& value) const {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<nlohmann::ordered_json> JsonDotNetModule::Parse(std::string_view json) const {
    if (json.empty()) {
        return std::nullopt;
    }
    // The strict reading: a stored text is as untrusted as a file (the secure store's key is public).
    return KeloPuzzle::JsonRead::TryParse<nlohmann::ordered_json>(json);
}

namespace JsonValue::detail {

double ShortestDouble(float value) {
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, value);
    double result = static_cast<double>(value);
    std::from_chars(text, written.ptr, result);
    return result;
}

void ReportMismatch(std::string_view where, const char* reason) {
    engine::Log::Error(engine::Log::Str("json: ", where, " was not read (", reason, "); using the default"));
}

} // namespace JsonValue::detail
