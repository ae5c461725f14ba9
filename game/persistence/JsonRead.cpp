// Strict JSON reading over nlohmann's parser: the value is built by a SAX handler of its own,
// which sees every key and every opening bracket as it comes, so a repeated key or too deep a
// nesting stops the parse there and the path that messages name is at hand. (nlohmann's callback
// parser looks through a whole object or array for discarded values at every close: quadratic
// in a long list of objects.)
#include "game/persistence/JsonRead.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace KeloPuzzle::JsonRead {

namespace {

/// Messages quote at most this much of nlohmann's own text.
constexpr size_t kMaxMessage = 200;

std::string Cut(std::string text, size_t maxChars) {
    if (text.size() > maxChars) {
        text.resize(maxChars);
        text += "...";
    }
    return text;
}

/// nlohmann's message without its "[json.exception.parse_error.101] " opening.
std::string Reason(const char* what) {
    std::string text = what;
    if (const size_t at = text.find("] "); text.rfind("[json.exception", 0) == 0 && at != std::string::npos) {
        text = text.substr(at + 2);
    }
    return Cut(text, kMaxMessage);
}

/// Where the parse is: one frame per open array or object.
struct Frame {
    bool isArray = false;
    /// The elements of an array begun so far.
    size_t count = 0;
    std::string key;
    std::set<std::string> keys;
};

/// "board[2].row"; the value being read when `pending` (an array's next element, not yet begun).
std::string PathOf(const std::vector<Frame>& frames, bool pending) {
    std::string path;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        if (f.isArray) {
            const bool last = i + 1 == frames.size();
            const size_t index = last && pending ? f.count : (f.count == 0 ? 0 : f.count - 1);
            path += "[" + std::to_string(index) + "]";
        } else if (!f.key.empty() || i + 1 < frames.size() || pending) {
            path += (path.empty() ? "" : ".") + Cut(f.key, 40);
        }
    }
    return path;
}

std::string At(const std::vector<Frame>& frames, bool pending) {
    const std::string path = Cut(PathOf(frames, pending), 100);
    return path.empty() ? "" : "at \"" + path + "\": ";
}

template <class Json> void ExcerptInto(const Json& value, size_t maxChars, int depth, std::string& out) {
    if (out.size() > maxChars) {
        return;
    }
    if (value.is_array() || value.is_object()) {
        const bool isArray = value.is_array();
        if (depth >= 8 && !value.empty()) {
            out += isArray ? "[...]" : "{...}";
            return;
        }
        out += isArray ? '[' : '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end() && out.size() <= maxChars; ++it) {
            out += first ? "" : ",";
            first = false;
            if (!isArray) {
                out += Json(Cut(it.key(), maxChars)).dump(-1, ' ', false, Json::error_handler_t::replace) + ":";
            }
            ExcerptInto(*it, maxChars, depth + 1, out);
        }
        out += isArray ? ']' : '}';
    } else if (value.is_string()) {
        out += Json(Cut(value.template get_ref<const typename Json::string_t&>(), maxChars))
                   .dump(-1, ' ', false, Json::error_handler_t::replace);
    } else {
        out += value.dump();
    }
}

/// Builds the value as nlohmann's own parser does, and refuses on the way what Parse refuses: the
/// frames mirror the open arrays and objects, counting the elements begun and the keys seen.
/// The elements of the top-level object's array `streamedKey` (when given) go to `onElement` as
/// each is complete, and are not kept.
template <class Json> class StrictBuilder {
public:
    using Int = typename Json::number_integer_t;
    using Unsigned = typename Json::number_unsigned_t;
    using Float = typename Json::number_float_t;
    using String = typename Json::string_t;
    using Binary = typename Json::binary_t;

    StrictBuilder(Json& root, std::string_view streamedKey, const std::function<void(Json&, size_t)>* onElement)
        : m_Root(root), m_StreamedKey(streamedKey), m_OnElement(onElement) {}

    bool null() { return Value(Json(nullptr)); }
    bool boolean(bool b) { return Value(Json(b)); }
    bool number_integer(Int n) { return Value(Json(n)); }
    bool number_unsigned(Unsigned n) { return Value(Json(n)); }
    bool number_float(Float n, const String&) { return Value(Json(n)); }
    bool string(String& text) { return Value(Json(std::move(text))); }
    bool binary(Binary& bytes) { return Value(Json(std::move(bytes))); }

    bool start_object(std::size_t) { return Open(false, Json::value_t::object); }
    bool start_array(std::size_t) { return Open(true, Json::value_t::array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(String& key) {
        Frame& f = m_Frames.back();
        f.key = key;
        if (!f.keys.insert(f.key).second) {
            throw Error(At(m_Frames, true) + "the key \"" + Cut(f.key, 40) + "\" is given twice in one object");
        }
        if (f.keys.size() > kMaxMembers) {
            throw Error(At(m_Frames, true) + "an object of more than " + std::to_string(kMaxMembers) + " members");
        }
        m_Slot = &m_Open.back()->operator[](std::move(key));
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        if (dynamic_cast<const nlohmann::detail::out_of_range*>(&e) != nullptr) {
            // A number beyond a double: nlohmann says which, the frames say where.
            throw Error(At(m_Frames, true) + Reason(e.what()));
        }
        throw Error(Reason(e.what()));
    }

private:
    /// Where a new value goes: the root, the end of the open array, or the slot of the last key.
    Json* Place(Json&& value) {
        if (m_Open.empty()) {
            m_Root = std::move(value);
            return &m_Root;
        }
        Json& parent = *m_Open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *m_Slot = std::move(value);
        return m_Slot;
    }

    bool Value(Json&& value) {
        if (!m_Frames.empty() && m_Frames.back().isArray) {
            ++m_Frames.back().count;
        }
        Place(std::move(value));
        Done();
        return true;
    }

    bool Open(bool isArray, typename Json::value_t type) {
        if (!m_Frames.empty() && m_Frames.back().isArray) {
            ++m_Frames.back().count;
        }
        if (m_Frames.size() >= size_t(kMaxDepth)) {
            throw Error(At(m_Frames, false) + "nested deeper than " + std::to_string(kMaxDepth) + " levels");
        }
        Json* placed = Place(Json(type));
        m_Frames.push_back(Frame{isArray, 0, {}, {}});
        m_Open.push_back(placed);
        return true;
    }

    bool Close() {
        m_Frames.pop_back();
        m_Open.pop_back();
        Done();
        return true;
    }

    /// A value is complete: an element of the streamed array goes to its reader.
    void Done() {
        if (m_OnElement == nullptr || m_Frames.size() != 2 || !m_Frames[1].isArray || m_Frames[0].isArray ||
            m_Frames[0].key != m_StreamedKey) {
            return;
        }
        Json& list = *m_Open.back();
        (*m_OnElement)(list.back(), m_Frames[1].count - 1);
        list.erase(list.size() - 1);
    }

    Json& m_Root;
    std::string_view m_StreamedKey;
    const std::function<void(Json&, size_t)>* m_OnElement;
    std::vector<Frame> m_Frames;
    std::vector<Json*> m_Open;
    Json* m_Slot = nullptr;
};

template <class Json>
Json ParseStrict(std::string_view text, std::string_view streamedKey,
                 const std::function<void(Json&, size_t)>* onElement) {
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        throw Error("a NUL byte at byte " + std::to_string(nul) + " (JSON text holds none)");
    }
    Json root;
    StrictBuilder<Json> builder(root, streamedKey, onElement);
    try {
        Json::sax_parse(text, &builder);
    } catch (const Error&) {
        throw;
    } catch (const typename Json::exception& e) {
        throw Error(Reason(e.what()));
    }
    return root;
}

} // namespace

template <class Json> Json Parse(std::string_view text) {
    return ParseStrict<Json>(text, {}, nullptr);
}

template <class Json>
Json Parse(std::string_view text, std::string_view streamedKey, const std::function<void(Json&, size_t)>& onElement) {
    return ParseStrict<Json>(text, streamedKey, &onElement);
}

template <class Json> std::optional<Json> TryParse(std::string_view text, std::string* why) {
    try {
        return std::optional<Json>(std::in_place, Parse<Json>(text));
    } catch (const Error& e) {
        if (why != nullptr) {
            *why = e.what();
        }
        return std::nullopt;
    }
}

template <class Json> std::string Excerpt(const Json& value, size_t maxChars) {
    std::string out;
    ExcerptInto(value, maxChars, 0, out);
    return Cut(std::move(out), maxChars);
}

template <class Json> std::optional<int64_t> WholeNumber(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto n = value.template get<uint64_t>();
        return n <= uint64_t(INT64_MAX) ? std::optional<int64_t>(int64_t(n)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        return value.template get<int64_t>();
    }
    return std::nullopt;
}

template nlohmann::json Parse<nlohmann::json>(std::string_view);
template nlohmann::ordered_json Parse<nlohmann::ordered_json>(std::string_view);
template nlohmann::json Parse<nlohmann::json>(std::string_view, std::string_view,
                                              const std::function<void(nlohmann::json&, size_t)>&);
template std::optional<nlohmann::json> TryParse<nlohmann::json>(std::string_view, std::string*);
template std::optional<nlohmann::ordered_json> TryParse<nlohmann::ordered_json>(std::string_view, std::string*);
template std::string Excerpt<nlohmann::json>(const nlohmann::json&, size_t);
template std::string Excerpt<nlohmann::ordered_json>(const nlohmann::ordered_json&, size_t);
template std::optional<int64_t> WholeNumber<nlohmann::json>(const nlohmann::json&);
template std::optional<int64_t> WholeNumber<nlohmann::ordered_json>(const nlohmann::ordered_json&);

} // namespace KeloPuzzle::JsonRead
