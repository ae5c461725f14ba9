// Typed, checked reads from a parsed data file.
#include "game/core/Data/JsonFile.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "game/persistence/JsonRead.h"

namespace KeloPuzzle {

namespace {
// Describes a rejected value for an error message as its JSON type name followed by an excerpt. A
// null pointer stands for a field that isn't there, so a message about a missing field ends in
// "got nothing".
std::string Shown(const nlohmann::json* value) {
    if (!value) {
        return "nothing";
    }
    return std::string(value->type_name()) + " " + JsonRead::Excerpt(*value, 57);
}
} // namespace

JsonFile JsonFile::Load(const std::filesystem::path& path) {
    // Binary mode hands the bytes to the parser unchanged, without newline translation on Windows.
    std::ifstream in(path, std::ios::binary);
    std::string name = path.filename().string();
    if (!in) {
        throw DataError(path.string() + ": cannot read the file (missing or not readable)");
    }
    std::ostringstream text;
    text << in.rdbuf();
    JsonFile file = Parse(text.str(), name);
    return file;
}

JsonFile JsonFile::Parse(const std::string& text, const std::string& name) {
    JsonFile file;
    file.m_Name = name;
    try {
        file.m_Root = JsonRead::Parse<nlohmann::json>(text);
    } catch (const JsonRead::Error& e) {
        throw DataError(name + ": not valid JSON (" + e.what() + ")");
    }
    // A bare number or a list is valid JSON too, so it gets past the parser. Refusing it here
    // gives a message about the file's shape instead of a complaint about the first field looked
    // up.
    if (!file.m_Root.is_object()) {
        throw DataError(name + ": expected a JSON object at the top, got " + Shown(&file.m_Root));
    }
    return file;
}

void JsonFile::Fail(const std::string& field, const std::string& expected, const nlohmann::json* got) const {
    throw DataError(m_Name + ": field \"" + field + "\": expected " + expected + ", got " + Shown(got));
}

void JsonFile::Fail(const std::string& field, const std::string& problem) const {
    throw DataError(m_Name + ": field \"" + field + "\": " + problem);
}

// The reference points into m_Root or into the caller's node, so it must not outlive this
// JsonFile. The message names the field alone, not the nested node it was looked up in.
const nlohmann::json& JsonFile::Member(const std::string& field, const nlohmann::json* node) const {
    const nlohmann::json& n = node ? *node : m_Root;
    if (!n.is_object() || !n.contains(field)) {
        Fail(field, "the field to be present", nullptr);
    }
    return n.at(field);
}

int JsonFile::Int(const std::string& field, int min, int max, const nlohmann::json* node) const {
    const nlohmann::json& v = Member(field, node);
    std::string expected = "an integer from " + std::to_string(min) + " to " + std::to_string(max);
    const std::optional<int64_t> n = JsonRead::WholeNumber(v);
    // Both bounds are inclusive and are compared in 64 bits, before narrowing. Narrowed first,
    // 4294967297 would typically wrap to 1 and pass a check for 1 to 4.
    if (!n || *n < min || *n > max) {
        Fail(field, expected, &v);
    }
    return int(*n);
}

float JsonFile::Float(const std::string& field, float min, float max, const nlohmann::json* node) const {
    const nlohmann::json& v = Member(field, node);
    std::ostringstream expected;
    expected << "a number from " << min << " to " << max;
    if (!v.is_number()) {
        Fail(field, expected.str(), &v);
    }
    double d = v.get<double>();
    // NaN makes both comparisons false, so only isfinite refuses it. The range is tested on the
    // double: with a maximum of 540, the value 540.00001 is refused although it would round to 540
    // as a float.
    if (!std::isfinite(d) || d < double(min) || d > double(max)) {
        Fail(field, expected.str(), &v);
    }
    return float(d);
}

bool JsonFile::Bool(const std::string& field, const nlohmann::json* node) const {
    const nlohmann::json& v = Member(field, node);
    if (!v.is_boolean()) {
        Fail(field, "true or false", &v);
    }
    return v.get<bool>();
}

std::string JsonFile::String(const std::string& field, bool allowEmpty, const nlohmann::json* node) const {
    const nlohmann::json& v = Member(field, node);
    // The type test comes first because get<std::string>() on another type throws the JSON
    // library's own exception, not DataError.
    if (!v.is_string() || (!allowEmpty && v.get<std::string>().empty())) {
        Fail(field, allowEmpty ? "a string" : "a non-empty string", &v);
    }
    return v.get<std::string>();
}

std::vector<int> JsonFile::IntArray(const std::string& field, const nlohmann::json* node) const {
    const nlohmann::json& v = Member(field, node);
    if (!v.is_array()) {
        Fail(field, "a list of integers", &v);
    }
    std::vector<int> out;
    for (const auto& e : v) {
        const std::optional<int64_t> n = JsonRead::WholeNumber(e);
        // The lowest accepted value is -2147483647, one above the smallest int. One bad element
        // rejects the whole list, and an empty list is returned as it is.
        if (!n || *n < -2147483647LL || *n > 2147483647LL) {
            Fail(field, "a list of integers", &v);
        }
        out.push_back(int(*n));
    }
    return out;
}

std::vector<int> JsonFile::AscendingInts(const std::string& field) const {
    std::vector<int> values = IntArray(field);
    if (values.empty()) {
        Fail(field, "a non-empty list of ascending score thresholds", &Member(field));
    }
    for (size_t i = 1; i < values.size(); ++i) {
        // Equal neighbours fail as well: 10, 20, 20 stops at index 2, because 20 does not exceed
        // 20. A single value passes, as there is nothing to compare it with.
        if (values[i] <= values[i - 1]) {
            Fail(field, "thresholds in ascending order, but " + std::to_string(values[i]) + " at index " +
                            std::to_string(i) + " does not exceed " + std::to_string(values[i - 1]));
        }
    }
    return values;
}

} // namespace KeloPuzzle
