// Reading one data file with checks: every field is looked up by name and type, and a problem
// stops with one message naming the file, the field and what was expected.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace KeloPuzzle {

/// A data file that can't be used. what() is the whole message for the player or packager.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonFile {
public:
    /// Reads and parses the file; a missing file or bad JSON throws DataError.
    static JsonFile Load(const std::filesystem::path& path);
    /// For text already in memory (tests); `name` is used in messages.
    static JsonFile Parse(const std::string& text, const std::string& name);

    const std::string& Name() const { return m_Name; }
    const nlohmann::json& Root() const { return m_Root; }

    /// The member `field` of `node` (the root by default); missing throws.
    const nlohmann::json& Member(const std::string& field, const nlohmann::json* node = nullptr) const;
    int Int(const std::string& field, int min, int max, const nlohmann::json* node = nullptr) const;
    float Float(const std::string& field, float min, float max, const nlohmann::json* node = nullptr) const;
    bool Bool(const std::string& field, const nlohmann::json* node = nullptr) const;
    std::string String(const std::string& field, bool allowEmpty, const nlohmann::json* node = nullptr) const;
    std::vector<int> IntArray(const std::string& field, const nlohmann::json* node = nullptr) const;
    /// A non-empty, strictly ascending list of integers.
    std::vector<int> AscendingInts(const std::string& field) const;

    [[noreturn]] void Fail(const std::string& field, const std::string& expected, const nlohmann::json* got) const;
    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const;

private:
    std::string m_Name;
    nlohmann::json m_Root;
};

} // namespace KeloPuzzle
