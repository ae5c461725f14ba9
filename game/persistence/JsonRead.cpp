// Strict JSON reading over nlohmann's parser: its callback sees every key and every opening
// bracket before the value is built, which is where a repeated key or too deep a nesting stops the
// parse; the same callback keeps the path that messages name.
#include "game/persistence/JsonRead.h"

#include <algorithm>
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

} // namespace

template <class Json> Json Parse(std::string_view text) {
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        throw Error("a NUL byte at byte " + std::to_string(nul) + " (JSON text holds none)");
    }
    std::vector<Frame> frames;
    auto callback = [&frames](int depth, nlohmann::detail::parse_event_t event, Json& parsed) {
        using Event = nlohmann::detail::parse_event_t;
        switch (event) {
        case Event::object_start:
        case Event::array_start:
            if (!frames.empty() && frames.back().isArray) {
                ++frames.back().count;
            }
            if (depth >= kMaxDepth) {
                throw Error(At(frames, false) + "nested deeper than " + std::to_string(kMaxDepth) + " levels");
            }
            frames.push_back(Frame{event == Event::array_start, 0, {}, {}});
            break;
        case Event::key:
            if (!frames.empty()) {
                Frame& f = frames.back();
                f.key = parsed.template get<std::string>();
                if (!f.keys.insert(f.key).second) {
                    throw Error(At(frames, true) + "the key \"" + Cut(f.key, 40) + "\" is given twice in one object");
                }
                if (f.keys.size() > kMaxMembers) {
                    throw Error(At(frames, true) + "an object of more than " + std::to_string(kMaxMembers) +
                                " members");
                }
            }
            break;
        case Event::value:
            if (!frames.empty() && frames.back().isArray) {
                ++frames.back().count;
            }
            break;
        case Event::object_end:
        case Event::array_end:
            if (!frames.empty()) {
                frames.pop_back();
            }
            break;
        }
        return true;
    };
    try {
        return Json::parse(text, callback);
    } catch (const Error&) {
        throw;
    } catch (const typename Json::out_of_range& e) {
        // A number beyond a double: nlohmann says which, the frames say where.
        throw Error(At(frames, true) + Reason(e.what()));
    } catch (const typename Json::exception& e) {
        throw Error(Reason(e.what()));
    }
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
template std::optional<nlohmann::json> TryParse<nlohmann::json>(std::string_view, std::string*);
template std::optional<nlohmann::ordered_json> TryParse<nlohmann::ordered_json>(std::string_view, std::string*);
template std::string Excerpt<nlohmann::json>(const nlohmann::json&, size_t);
template std::string Excerpt<nlohmann::ordered_json>(const nlohmann::ordered_json&, size_t);
template std::optional<int64_t> WholeNumber<nlohmann::json>(const nlohmann::json&);
template std::optional<int64_t> WholeNumber<nlohmann::ordered_json>(const nlohmann::ordered_json&);

} // namespace KeloPuzzle::JsonRead
