// Records to and from nlohmann::ordered_json. A record lists its members, in declaration order,
// with TILEWISE_JSON_RECORD; a null record (null pointer, empty optional, nullptr) is JSON null.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

// [SECTION] Record macros
// nlohmann's own NLOHMANN_DEFINE_TYPE_* macros of 3.11.2 only serve nlohmann::json, not the
// ordered_json that keeps member order; these do the same for any nlohmann JSON type.
// _WITH_DEFAULT: a member missing from the text keeps the record's default instead of failing.

// Floats are written as the double with the float's shortest decimal text (0.1f gives 0.1, not
// 0.10000000149011612). Floats inside containers are written as plain doubles.
#define TILEWISE_JSON_TO(v1) nlohmann_json_j[#v1] = ::JsonValue::detail::Member(nlohmann_json_t.v1);

#define TILEWISE_JSON_ENABLE_IF_JSON(T)                                                                                \
    template <class T, std::enable_if_t<nlohmann::detail::is_basic_json<T>::value, int> = 0>

#define TILEWISE_JSON_RECORD(Type, ...)                                                                                \
    TILEWISE_JSON_ENABLE_IF_JSON(BasicJsonType)                                                                        \
    friend void to_json(BasicJsonType& nlohmann_json_j, const Type& nlohmann_json_t){NLOHMANN_JSON_EXPAND(             \
        NLOHMANN_JSON_PASTE(TILEWISE_JSON_TO, __VA_ARGS__))} TILEWISE_JSON_ENABLE_IF_JSON(BasicJsonType) friend void   \
    from_json(const BasicJsonType& nlohmann_json_j, Type& nlohmann_json_t) {                                           \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM, __VA_ARGS__))                                     \
    }

#define TILEWISE_JSON_RECORD_WITH_DEFAULT(Type, ...)                                                                   \
    TILEWISE_JSON_ENABLE_IF_JSON(BasicJsonType)                                                                        \
    friend void to_json(BasicJsonType& nlohmann_json_j, const Type& nlohmann_json_t){NLOHMANN_JSON_EXPAND(             \
        NLOHMANN_JSON_PASTE(TILEWISE_JSON_TO, __VA_ARGS__))} TILEWISE_JSON_ENABLE_IF_JSON(BasicJsonType) friend void   \
    from_json(const BasicJsonType& nlohmann_json_j, Type& nlohmann_json_t) {                                           \
        Type nlohmann_json_default_obj;                                                                                \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM_WITH_DEFAULT, __VA_ARGS__))                        \
    }

/// The same for a type that can't take friends: use at namespace scope, next to the type.
#define TILEWISE_JSON_RECORD_NON_INTRUSIVE(Type, ...)                                                                  \
    TILEWISE_JSON_ENABLE_IF_JSON(BasicJsonType)                                                                        \
    inline void to_json(BasicJsonType& nlohmann_json_j, const Type& nlohmann_json_t){NLOHMANN_JSON_EXPAND(             \
        NLOHMANN_JSON_PASTE(TILEWISE_JSON_TO, __VA_ARGS__))} TILEWISE_JSON_ENABLE_IF_JSON(BasicJsonType) inline void   \
    from_json(const BasicJsonType& nlohmann_json_j, Type& nlohmann_json_t) {                                           \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM, __VA_ARGS__))                                     \
    }

// std::optional members are null when empty. Newer nlohmann releases bring their own.
#if NLOHMANN_JSON_VERSION_MAJOR == 3 &&                                                                                \
    (NLOHMANN_JSON_VERSION_MINOR < 11 || (NLOHMANN_JSON_VERSION_MINOR == 11 && NLOHMANN_JSON_VERSION_PATCH < 3))
namespace nlohmann {
template <class T> struct adl_serializer<std::optional<T>> {
    template <class BasicJsonType> static void to_json(BasicJsonType& json, const std::optional<T>& value) {
        if (value) {
            json = *value;
        } else {
            json = nullptr;
        }
    }
    template <class BasicJsonType> static void from_json(const BasicJsonType& json, std::optional<T>& value) {
        if (json.is_null()) {
            value.reset();
        } else {
            value = json.template get<T>();
        }
    }
};
} // namespace nlohmann
#endif

namespace JsonValue {

/// Thrown by a record's own from_json when the value does not fit; what() names the member and
/// why, never the value, and is logged as it stands.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsSmartPointer : std::false_type {};
template <class T, class D> struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};
template <class T> struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
template <class T>
constexpr bool IsCharPointer = std::is_pointer_v<T>&& std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>;

/// Logs that a JSON value did not fit the record it was read as (never the value itself).
void ReportMismatch(std::string_view where, const char* reason);

/// The double whose shortest text is the float's shortest text.
double ShortestDouble(float value);

template <class T> decltype(auto) Member(const T& value) {
    if constexpr (std::is_same_v<T, float>) {
        return ShortestDouble(value);
    } else {
        return (value);
    }
}
} // namespace detail

/// The JSON form of a value; null for a null record.
template <class T> nlohmann::ordered_json From(const T& value) {
    if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return nullptr;
    } else if constexpr (detail::IsOptional<T>::value) {
        return value ? From(*value) : nlohmann::ordered_json(nullptr);
    } else if constexpr ((std::is_pointer_v<T> && !detail::IsCharPointer<T>) || detail::IsSmartPointer<T>::value) {
        return value ? From(*value) : nlohmann::ordered_json(nullptr);
    } else {
        return nlohmann::ordered_json(detail::Member(value));
    }
}

/// The value read as T; none for null, and none (logged, naming `where`) when it doesn't fit T.
template <class T> std::optional<T> To(const nlohmann::ordered_json& json, std::string_view where = "JSON text") {
    if (json.is_null()) {
        return std::nullopt;
    }
    try {
        return json.get<T>();
    } catch (const nlohmann::ordered_json::exception& e) {
        // nlohmann's conversion messages name types and member names, never values.
        detail::ReportMismatch(where, e.what());
        return std::nullopt;
    } catch (const RecordError& e) {
        detail::ReportMismatch(where, e.what());
        return std::nullopt;
    } catch (const std::exception&) {
        // A record's own from_json may say anything about the value: keep it out of the log.
        detail::ReportMismatch(where, "rejected by the record");
        return std::nullopt;
    }
}

} // namespace JsonValue
