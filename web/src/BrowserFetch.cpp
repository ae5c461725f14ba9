// The services' requests in the browser: the browser's fetch, made synchronously from the worker
// thread that asks (the remote settings and the analytics upload run on their own threads).
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <emscripten.h>
#include <emscripten/fetch.h>
#include <emscripten/threading.h>
#include <string>
#include <vector>

#include "game/services/HttpClient.h"

namespace KeloPuzzle {

// Makes one blocking request with Emscripten's fetch and turns the outcome into an HttpResponse:
// either Error is set, or Status, Body and perhaps RetryAfter are. The calling worker waits inside
// the call, and the cancel flag is read once, before the request starts. The second function
// splits a URL by asking the browser's own parser through inline JavaScript.
HttpResponse BrowserFetch(const std::string& url, const std::string* postBody, double timeoutSeconds, size_t maxBody,
                          const std::atomic<bool>* cancel) {
    HttpResponse response;
    if (emscripten_is_main_runtime_thread()) {
        // A waiting request would stop the page: only workers may wait for one.
        response.Error = "a request from the page's own thread";
        return response;
    }
    if (cancel != nullptr && cancel->load()) {
        response.Error = "cancelled";
        return response;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, postBody ? "POST" : "GET");
    // SYNCHRONOUS makes the call return with the request finished, so the header array and the
    // caller's body need to live no longer than this function. REPLACE passes over a copy stored
    // in IndexedDB.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS | EMSCRIPTEN_FETCH_REPLACE;
    // Clamped to between 1 ms and 10 minutes: 2.5 seconds gives 2500, and zero or less gives 1.
    attr.timeoutMSecs = unsigned(std::clamp(timeoutSeconds * 1000.0, 1.0, 600000.0));
    const char* headers[] = {"Content-Type", "application/json", nullptr};
    if (postBody) {
        attr.requestHeaders = headers;
        attr.requestData = postBody->data();
        attr.requestDataSize = postBody->size();
    }
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (!fetch) {
        response.Error = "the browser refused the request";
        return response;
    }
    // Status 0 means no HTTP answer came. A 404 or 503 is an answer, and goes back with its status
    // and body.
    if (fetch->status == 0) {
        response.Error = "no answer (offline, refused, or not allowed by the server)";
    } else if (fetch->numBytes > maxBody) {
        response.Error = "the answer is larger than " + std::to_string(maxBody) + " bytes";
    } else {
        response.Status = long(fetch->status);
        response.Body.assign(fetch->data, size_t(fetch->numBytes));
        const size_t length = emscripten_fetch_get_response_headers_length(fetch);
        // One byte more than the length leaves room for the closing zero.
        std::vector<char> text(length + 1, '\0');
        emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
        std::string all(text.data());
        // Header names may come in any case, so the search uses a lowered copy. Lowering keeps the
        // offsets, so the value is cut from the untouched text.
        std::string lower = all;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (size_t at = lower.find("retry-after:"); at != std::string::npos) {
            // 12 is the length of "retry-after:". From "Retry-After: 120" the rest is " 120",
            // trimmed to "120".
            size_t from = at + 12, to = all.find_first_of("\r\n", from);
            std::string value = all.substr(from, to == std::string::npos ? std::string::npos : to - from);
            // For a value of nothing but spaces both searches find nothing, and the two erases
            // leave an empty string.
            value.erase(0, value.find_first_not_of(' '));
            value.erase(value.find_last_not_of(' ') + 1);
            response.RetryAfter = value.substr(0, 64);
        }
    }
    emscripten_fetch_close(fetch);
    return response;
}

} // namespace KeloPuzzle

namespace KeloPuzzle {

bool BrowserUrlParts(const std::string& url, std::string& scheme, std::string& host) {
    // The browser's URL parser, on whichever thread asks (workers have one too).
    char* parts = reinterpret_cast<char*>(EM_ASM_INT(
        {
            try {
                const u = new URL(UTF8ToString($0));
                return allocateUTF8(u.protocol.replace(/ : $ /, "") + "\n" + u.hostname);
            } catch (e) {
                // The URL constructor throws on text it can't parse; 0 then arrives as a null
                // pointer and the function returns false, with scheme and host unchanged.
                return 0;
            }
        },
        url.c_str()));
    // (wasm32: a pointer is an int)
    if (!parts) {
        return false;
    }
    // Copied first, because allocateUTF8 took the memory from the C heap and it must be freed
    // here.
    const std::string text(parts);
    std::free(parts);
    // The line break put between the two parts in the script marks where the host starts.
    const size_t split = text.find('\n');
    scheme = text.substr(0, split);
    host = split == std::string::npos ? std::string() : text.substr(split + 1);
    return true;
}

} // namespace KeloPuzzle
