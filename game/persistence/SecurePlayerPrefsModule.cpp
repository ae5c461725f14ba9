// Each operation goes through the static SecurityPlayerPrefs.
#include "game/persistence/SecurePlayerPrefsModule.h"

#include "engine/core/Log.h"
#include "game/persistence/JsonDotNetModule.h"
#include "game/persistence/JsonRead.h"
#include "game/persistence/SecurityPlayerPrefs.h"

// Adapts the IDataService interface to the static SecurityPlayerPrefs, so values written here
// share one store and one set of keys with direct callers of that class. Plain values pass
// straight through, bools travel as ints, and records travel as JSON text in secure strings. The
// JSON service serves only the two JSON record methods.
SecurePlayerPrefsModule::SecurePlayerPrefsModule(std::shared_ptr<IJsonService> service)
    : jsonService(service ? std::move(service) : std::make_shared<JsonDotNetModule>()) {}

void SecurePlayerPrefsModule::SetInt(const std::string& key, int value) {
    SecurityPlayerPrefs::SetInt(key, value);
}
void SecurePlayerPrefsModule::SetBool(const std::string& key, bool value) {
    // Only 1 or 0 is written, which leaves -1 free for GetBool to mean that nothing usable is
    // stored.
    SecurityPlayerPrefs::SetInt(key, value ? 1 : 0);
}
void SecurePlayerPrefsModule::SetFloat(const std::string& key, float value) {
    SecurityPlayerPrefs::SetFloat(key, value);
}
void SecurePlayerPrefsModule::SetString(const std::string& key, const std::string& value) {
    SecurityPlayerPrefs::SetString(key, value);
}

void SecurePlayerPrefsModule::SetObjectJson(const std::string& key, const nlohmann::ordered_json& value) {
    SecurityPlayerPrefs::SetString(key, jsonService->Serialize(value));
}

// The text goes in unparsed, so it must already be valid JSON, or GetObjectJson will log an error
// and return nothing for this key.
void SecurePlayerPrefsModule::SetObjectText(const std::string& key, const std::string& text) {
    SecurityPlayerPrefs::SetString(key, text);
}

int SecurePlayerPrefsModule::GetInt(const std::string& key, int defaultValue) {
    return SecurityPlayerPrefs::GetInt(key, defaultValue);
}

bool SecurePlayerPrefsModule::GetBool(const std::string& key, bool defaultValue) {
    // A stored 0 passes the -1 test and gives false even when the default is true; an absent or
    // damaged entry reads as -1 and gives the default.
    int value = GetInt(key, -1);
    return value == -1 ? defaultValue : value != 0;
}

float SecurePlayerPrefsModule::GetFloat(const std::string& key, float defaultValue) {
    return SecurityPlayerPrefs::GetFloat(key, defaultValue);
}

std::string SecurePlayerPrefsModule::GetString(const std::string& key, const std::string& defaultValue) {
    return SecurityPlayerPrefs::GetString(key, defaultValue);
}

std::optional<nlohmann::ordered_json> SecurePlayerPrefsModule::GetObjectJson(const std::string& key) {
    // Nothing stored gives an empty text, which reads as null: the caller's default.
    const std::string text = GetString(key, "");
    if (text.empty()) {
        return std::nullopt;
    }
    auto value = jsonService->Parse(text);
    if (!value) {
        // The service says only that it is not; the strict reading says why.
        std::string why = "unreadable";
        KeloPuzzle::JsonRead::TryParse<nlohmann::ordered_json>(text, &why);
        engine::Log::Error("secure prefs: the record under '" + key + "' is not valid JSON (" + why +
                           "); using the default");
        return std::nullopt;
    }
    // Stored null text parses well but counts as no record, like a missing one.
    if (value->is_null()) {
        return std::nullopt;
    }
    return value;
}

void SecurePlayerPrefsModule::Save() {
    SecurityPlayerPrefs::Save();
}
bool SecurePlayerPrefsModule::HasKey(const std::string& key) {
    return SecurityPlayerPrefs::HasKey(key);
}
