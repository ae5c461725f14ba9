// The one way JSON text from outside the process is read: a scenario, every data file, the saved
// game, the stores' records and what servers answer. Stricter than nlohmann's parse: no NUL byte,
// no key twice in one object, no nesting deeper than kMaxDepth, no object of more than kMaxMembers
// members, no number beyond a double; every refusal is one message that names where in the text it
// is. Also a bounded excerpt of a value for messages, and whole numbers read without wrapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace KeloPuzzle::JsonRead {

/// Deeper nesting is refused: no file of the game comes near it, and a message or a copy of the
/// value never has to walk further.
inline constexpr int kMaxDepth = 64;
/// An object of more members is refused: no file or record of the game comes near it, and an
/// ordered object looks a key up member by member, so reading one of n members takes n * n steps
/// (a stored record of 60,000 members kept the game from starting for minutes).
inline constexpr size_t kMaxMembers = 1000;

/// JSON text that is refused. what() says why and, when it can, where: `at "board[2].row": ...`.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The value of `text`. Throws Error for text that is not JSON, holds a NUL byte, repeats a key
/// in one object, nests deeper than kMaxDepth, has an object of more than kMaxMembers members or
/// holds a number beyond a double.
template <class Json> Json Parse(std::string_view text);

/// The same, handing each element of the array `streamedKey` of the top-level object to
/// `onElement` (the element and its index) as soon as it is read, instead of keeping it: that array
/// is left empty in the value returned. A long list is then never held whole. The text is checked
/// to its end all the same: a refusal anywhere throws, after the elements before it were handed on.
template <class Json>
Json Parse(std::string_view text, std::string_view streamedKey, const std::function<void(Json&, size_t)>& onElement);

/// The same without throwing: none, with the reason in `why` when given.
template <class Json> std::optional<Json> TryParse(std::string_view text, std::string* why = nullptr);

/// A value as a message quotes it: its compact JSON text, cut to at most `maxChars` characters
/// (then "..."), written without walking deeper than a few levels or further than the cut.
template <class Json> std::string Excerpt(const Json& value, size_t maxChars = 60);

/// The value as a whole number, or none when it is not one or lies beyond int64.
template <class Json> std::optional<int64_t> WholeNumber(const Json& value);

extern template nlohmann::json Parse<nlohmann::json>(std::string_view);
extern template nlohmann::ordered_json Parse<nlohmann::ordered_json>(std::string_view);
extern template nlohmann::json Parse<nlohmann::json>(std::string_view, std::string_view,
                                                     const std::function<void(nlohmann::json&, size_t)>&);
extern template std::optional<nlohmann::json> TryParse<nlohmann::json>(std::string_view, std::string*);
extern template std::optional<nlohmann::ordered_json> TryParse<nlohmann::ordered_json>(std::string_view, std::string*);
extern template std::string Excerpt<nlohmann::json>(const nlohmann::json&, size_t);
extern template std::string Excerpt<nlohmann::ordered_json>(const nlohmann::ordered_json&, size_t);
extern template std::optional<int64_t> WholeNumber<nlohmann::json>(const nlohmann::json&);
extern template std::optional<int64_t> WholeNumber<nlohmann::ordered_json>(const nlohmann::ordered_json&);

} // namespace KeloPuzzle::JsonRead
