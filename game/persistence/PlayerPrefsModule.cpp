// Plain values straight into the process-wide platform store.
#include "game/persistence/PlayerPrefsModule.h"

#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "game/persistence/JsonDotNetModule.h"
#include "game/persistence/JsonRead.h"

using engine::PlayerPrefs;

// Passes plain values straight to the process-wide platform store, and keeps objects there as JSON
// text that the injected service writes and parses. An instance holds nothing but that service, so
// two instances see the same values under the same key. Objects and strings share one kind of
// entry: what SetObjectJson writes, GetString returns as text.
PlayerPrefsModule::PlayerPrefsModule(std::shared_ptr<IJsonService> service)
    : jsonService(service ? std::move(service) : std::make_shared<JsonDotNetModule>()) {}

void PlayerPrefsModule::SetInt(const std::string& key, int value) {
    PlayerPrefs::SetInt(key, value);
}
void PlayerPrefsModule::SetBool(const std::string& key, bool value) {
    PlayerPrefs::SetInt(key, value ? 1 : 0);
}
void PlayerPrefsModule::SetFloat(const std::string& key, float value) {
    PlayerPrefs::SetFloat(key, value);
}
void PlayerPrefsModule::SetString(const std::string& key, const std::string& value) {
    PlayerPrefs::SetString(key, value);
}

void PlayerPrefsModule::SetObjectJson(const std::string& key, const nlohmann::ordered_json& value) {
    PlayerPrefs::SetString(key, jsonService->Serialize(value));
}

// The text is stored unparsed, so malformed JSON is accepted here and shows up only when
// GetObjectJson reads the key.
void PlayerPrefsModule::SetObjectText(const std::string& key, const std::string& text) {
    PlayerPrefs::SetString(key, text);
}

int PlayerPrefsModule::GetInt(const std::string& key, int defaultValue) {
    return PlayerPrefs::GetInt(key, defaultValue);
}

bool PlayerPrefsModule::GetBool(const std::string& key, bool defaultValue) {
    // SetBool writes only 1 or 0, which leaves -1 free to mean no value. An int 5 under the key
    // reads as true.
    int value = PlayerPrefs::GetInt(key, -1);
    return value == -1 ? defaultValue : value != 0;
}

float PlayerPrefsModule::GetFloat(const std::string& key, float defaultValue) {
    return PlayerPrefs::GetFloat(key, defaultValue);
}

std::string PlayerPrefsModule::GetString(const std::string& key, const std::string& defaultValue) {
    return PlayerPrefs::GetString(key, defaultValue);
}

std::optional<nlohmann::ordered_json> PlayerPrefsModule::GetObjectJson(const std::string& key) {
    const std::string text = PlayerPrefs::GetString(key, "");
    if (text.empty()) {
        return std::nullopt;
    }
    auto value = jsonService->Parse(text);
    if (!value) {
        // The service says only that it is not; the strict reading says why.
        std::string why = "unreadable";
        // Parses the text a second time, on the failure path only, because Parse gives no reason.
        // The log names the key and the reason, not the whole record.
        KeloPuzzle::JsonRead::TryParse<nlohmann::ordered_json>(text, &why);
        engine::Log::Error("prefs: the record under '" + key + "' is not valid JSON (" + why + "); using the default");
        return std::nullopt;
    }
    // A stored JSON null counts as no record and is not logged, unlike malformed text.
    if (value->is_null()) {
        return std::nullopt;
    }
    return value;
}

void PlayerPrefsModule::Save() {
    PlayerPrefs::Save();
}
bool PlayerPrefsModule::HasKey(const std::string& key) {
    return PlayerPrefs::HasKey(key);
}
