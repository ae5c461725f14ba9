// Numbers as stored value text: always the "C" form (no locale), floats in the shortest text
// that reads back to the same float. Parsing takes the whole text or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ValueText {

std::string FromInt(int64_t value);
/// Shortest round-trip form: 0.1f gives "0.1", 1e10f gives "1e+10", infinities "inf"/"-inf".
std::string FromFloat(float value);

std::optional<int> ToInt(std::string_view text);
std::optional<int64_t> ToLong(std::string_view text);
/// Accepts what FromFloat writes and the usual exponent forms ("1E-05"); none when out of range.
std::optional<float> ToFloat(std::string_view text);

} // namespace ValueText
