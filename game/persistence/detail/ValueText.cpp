// Locale-free number text through std::to_chars / std::from_chars.
#include "game/persistence/detail/ValueText.h"

#include <charconv>

namespace ValueText {
namespace {

// Turns numbers into text and back, with one template behind the three parsers. A parse succeeds
// only if from_chars stops exactly at the end, so "12x", "+5" and empty text give none, as does a
// number outside the range of T.
template <class T> std::optional<T> Parse(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::string FromInt(int64_t value) {
    // The longest int64_t text, the minimum value, has 20 characters. No terminator is written, so
    // the string ends at result.ptr.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FromFloat(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<int> ToInt(std::string_view text) {
    return Parse<int>(text);
}
std::optional<int64_t> ToLong(std::string_view text) {
    return Parse<int64_t>(text);
}
std::optional<float> ToFloat(std::string_view text) {
    return Parse<float>(text);
}

} // namespace ValueText
