// libcurl requests: one easy handle per request, no signals (safe on worker threads); a request that
// can be cancelled runs on its own multi handle.
#include "game/services/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>

#include <curl/curl.h>
#endif

namespace KeloPuzzle {
#ifdef __EMSCRIPTEN__
/// The browser build's request: the browser's fetch (web/src/BrowserFetch.cpp).
HttpResponse BrowserFetch(const std::string& url, const std::string* postBody, double timeoutSeconds, size_t maxBody,
                          const std::atomic<bool>* cancel);
/// The scheme (without its colon) and host of `url` as the browser parses it; false when it can't.
bool BrowserUrlParts(const std::string& url, std::string& scheme, std::string& host);
#endif
namespace {

#ifndef __EMSCRIPTEN__
// libcurl (and TLS, Kerberos, LDAP, SSH and the rest it brings) is loaded with the first request
// or address check: a game without a service address never loads it.
struct CurlLibrary {
    // True only when every function below was found; otherwise some of the pointers may be null
    // and must not be called.
    bool Loaded = false;
    // The first failure met, which CheckServiceUrl puts into its refusal text.
    std::string Error;
    // The types are taken from curl's own declarations, so calls are checked against them although
    // the functions are looked up at run time.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

// Loads the library on the first call and returns the same table afterwards. Initialisation of a
// local static is thread-safe, so workers arriving together wait for one load. A failed load is
// kept too: it is not tried again in this process.
const CurlLibrary& Lib() {
    static const CurlLibrary library = [] {
        CurlLibrary lib;
        // Stays loaded for the rest of the process.
        void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            // dlerror may return null, hence the fixed text as a fallback.
            const char* why = dlerror();
            lib.Error = why ? why : "libcurl.so.4 cannot be loaded";
            return lib;
        }
        // Looks up one function, stores it in the slot with the slot's own pointer type, and
        // records the name only for the first one missing.
        auto Symbol = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
            if (slot == nullptr && lib.Error.empty()) {
                lib.Error = std::string("libcurl.so.4 has no ") + name;
            }
            return slot != nullptr;
        };
        bool ok = true;
        // The lookup stands left of && so that it runs even after an earlier failure; the other
        // way round, the first missing name would skip the remaining slots.
        ok = Symbol(lib.global_init, "curl_global_init") && ok;
        ok = Symbol(lib.easy_init, "curl_easy_init") && ok;
        ok = Symbol(lib.easy_cleanup, "curl_easy_cleanup") && ok;
        ok = Symbol(lib.easy_setopt, "curl_easy_setopt") && ok;
        ok = Symbol(lib.easy_perform, "curl_easy_perform") && ok;
        ok = Symbol(lib.easy_getinfo, "curl_easy_getinfo") && ok;
        ok = Symbol(lib.easy_strerror, "curl_easy_strerror") && ok;
        ok = Symbol(lib.multi_init, "curl_multi_init") && ok;
        ok = Symbol(lib.multi_cleanup, "curl_multi_cleanup") && ok;
        ok = Symbol(lib.multi_add_handle, "curl_multi_add_handle") && ok;
        ok = Symbol(lib.multi_remove_handle, "curl_multi_remove_handle") && ok;
        ok = Symbol(lib.multi_perform, "curl_multi_perform") && ok;
        ok = Symbol(lib.multi_poll, "curl_multi_poll") && ok;
        ok = Symbol(lib.multi_info_read, "curl_multi_info_read") && ok;
        ok = Symbol(lib.url_cleanup, "curl_url_cleanup") && ok;
        ok = Symbol(lib.url_set, "curl_url_set") && ok;
        ok = Symbol(lib.url_get, "curl_url_get") && ok;
        ok = Symbol(lib.url, "curl_url") && ok;
        ok = Symbol(lib.free, "curl_free") && ok;
        ok = Symbol(lib.slist_append, "curl_slist_append") && ok;
        ok = Symbol(lib.slist_free_all, "curl_slist_free_all") && ok;
        lib.Loaded = ok;
        return lib;
    }();
    return library;
}
#endif

#ifndef __EMSCRIPTEN__
// Runs curl's global set-up once, before the first handle is made; other threads wait in call_once
// until it is done. The library must be loaded, as global_init is null otherwise, so
// CheckServiceUrl tests Loaded before calling this.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { Lib().global_init(CURL_GLOBAL_DEFAULT); });
}

// What OnBody needs for one transfer. Body points into the caller's response, and TooLarge lets
// HttpRequest tell an oversized answer from other failed transfers.
struct Received {
    std::string* Body;
    size_t Max;
    bool TooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Received*>(user);
    size_t n = size * count;
    // Checked before appending, so the body never grows beyond Max. With Max 100 and 90 bytes
    // held, a block of 10 is accepted and a block of 11 ends the transfer.
    if (r->Body->size() + n > r->Max) {
        r->TooLarge = true;
        return 0; // aborts the transfer
    }
    r->Body->append(data, n);
    return n;
}

// Picks Retry-After out of the header lines, which curl delivers one whole line at a time, line
// ending included and without a terminating zero. "Retry-After: 120" followed by CR LF stores
// "120". If the header comes twice, the later value replaces the earlier one.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    size_t n = size * count;
    std::string line(data, n);
    constexpr const char* kName = "retry-after:";
    // 12 is the length of "retry-after:", so a shorter line simply fails the comparison.
    std::string lower = line.substr(0, std::min<size_t>(line.size(), 12));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == kName) {
        std::string value = line.substr(12);
        auto notSpace = [](unsigned char c) { return !std::isspace(c); };
        value.erase(value.begin(), std::find_if(value.begin(), value.end(), notSpace));
        value.erase(std::find_if(value.rbegin(), value.rend(), notSpace).base(), value.end());
        *static_cast<std::string*>(user) = value.substr(0, 64);
    }
    // Any other count would make curl abort the transfer, so uninteresting headers must report n
    // as well.
    return n;
}

// A non-zero result makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel != nullptr && cancel->load() ? 1 : 0;
}

/// Runs the request; with `cancel`, on a multi handle that looks at it every 50 ms, so that giving
/// up (at quit) never waits for the network, not even for curl's once-a-second progress call.
CURLcode Perform(CURL* c, const std::atomic<bool>* cancel) {
    if (cancel == nullptr) {
        return Lib().easy_perform(c);
    }
    // Cleaned up when this function returns, while the easy handle stays with the caller, which
    // releases it later.
    std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(Lib().multi_init(), Lib().multi_cleanup);
    if (!multi || Lib().multi_add_handle(multi.get(), c) != CURLM_OK) {
        return CURLE_OUT_OF_MEMORY;
    }
    // The result when the loop ends without a completion message, either through cancel or through
    // a failing multi call.
    CURLcode rc = CURLE_ABORTED_BY_CALLBACK;
    for (int running = 1; running > 0;) {
        if (cancel->load() || Lib().multi_perform(multi.get(), &running) != CURLM_OK) {
            break;
        }
        if (running == 0) {
            // A multi handle reports a transfer's own result only through its message queue, so it
            // has to be read here once nothing is running.
            for (int left = 0; CURLMsg* msg = Lib().multi_info_read(multi.get(), &left);) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) {
                    rc = msg->data.result;
                }
            }
            break;
        }
        // Returns earlier when the socket has activity; 50 ms is only the longest wait before
        // cancel is looked at again.
        if (Lib().multi_poll(multi.get(), nullptr, 0, 50, nullptr) != CURLM_OK) {
            break;
        }
    }
    // The easy handle must leave the multi handle before either of them is cleaned up, on the
    // cancelled path as well.
    Lib().multi_remove_handle(multi.get(), c);
    return rc;
}

#endif

std::string Lower(std::string text) {
    // tolower is undefined for negative values, so each character goes through unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Expects a lower-case host. An IPv6 address is accepted with or without its brackets, since URL
// parsers may keep them.
bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1" || host == "[::1]") {
        return true;
    }
    // 127.0.0.0/8 in dotted decimal
    if (host.rfind("127.", 0) != 0) {
        return false;
    }
    int parts = 0;
    size_t i = 0;
    while (i <= host.size()) {
        size_t dot = host.find('.', i);
        std::string part = host.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
        // The three-digit limit comes before stoi, which therefore cannot overflow.
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), ::isdigit) ||
            std::stoi(part) > 255) {
            return false;
        }
        ++parts;
        if (dot == std::string::npos) {
            break;
        }
        i = dot + 1;
    }
    return parts == 4;
}

} // namespace

// Each returned text completes the phrase "expected ...", as HttpRequest uses it.
std::optional<std::string> CheckServiceUrl(const std::string& url) {
    // Bytes above 127 are refused whether char is signed or not: as negative values they fall
    // under the first comparison, otherwise under the second.
    if (url.size() > 2000 || std::any_of(url.begin(), url.end(), [](char c) { return c <= ' ' || c >= 127; })) {
        return "an address without spaces or control characters, at most 2000 characters";
    }
#ifdef __EMSCRIPTEN__
    std::string s, h;
    if (!BrowserUrlParts(url, s, h)) {
        return "a valid https:// address";
    }
    s = Lower(s);
    h = Lower(h);
#else
    // Must come before GlobalInit and the URL calls, whose pointers may be null without the
    // library.
    if (!Lib().Loaded) {
        return "an address this machine can reach (" + Lib().Error + ")";
    }
    GlobalInit();
    std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(Lib().url(), Lib().url_cleanup);
    // With no flags set, curl neither guesses nor adds a scheme, so "example.com" alone is
    // refused.
    if (!parsed || Lib().url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return "a valid https:// address";
    }
    char* scheme = nullptr;
    char* host = nullptr;
    Lib().url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0);
    Lib().url_get(parsed.get(), CURLUPART_HOST, &host, 0);
    // Schemes and host names are case-blind: HTTP://LOCALHOST is http://localhost.
    std::string s = Lower(scheme ? scheme : "");
    std::string h = Lower(host ? host : "");
    // curl hands over both strings to the caller, so they are released once copied; freeing null
    // does nothing.
    Lib().free(scheme);
    Lib().free(host);
#endif
    if (h.empty()) {
        return "an address with a host";
    }
    if (s == "https") {
        return std::nullopt;
    }
    if (s == "http") {
        if (IsLoopbackHost(h)) {
            return std::nullopt;
        }
        return "an https:// address (plain http:// only for loopback addresses)";
    }
    return "an https:// address";
}

HttpResponse HttpRequest(const std::string& url, const std::string* postBody, double timeoutSeconds, size_t maxBody,
                         const std::atomic<bool>* cancel) {
    HttpResponse response;
    // Besides vetting the address, this check makes sure that libcurl is loaded before the calls
    // below. Status stays 0 on refusal.
    if (auto problem = CheckServiceUrl(url)) {
        response.Error = "refused address: expected " + *problem;
        return response;
    }
#ifdef __EMSCRIPTEN__
    return BrowserFetch(url, postBody, timeoutSeconds, maxBody, cancel);
#else
    GlobalInit();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(Lib().easy_init(), Lib().easy_cleanup);
    if (!curl) {
        response.Error = "cannot create a request";
        return response;
    }
    CURL* c = curl.get();
    char errorText[CURL_ERROR_SIZE] = {};
    Received received{&response.Body, maxBody};
    // curl takes 0 as "no limit of your own", so at least 1 ms is passed: 2.5 seconds becomes
    // 2500, and 0.0004 seconds becomes 1 instead of 0.
    const long timeoutMs = std::max(1L, long(timeoutSeconds * 1000.0));
    Lib().easy_setopt(c, CURLOPT_URL, url.c_str());
    Lib().easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http");
    // A redirect could lead to an address that CheckServiceUrl has not seen; its 3xx status is
    // returned to the caller instead. The L suffixes matter, because easy_setopt is variadic and
    // reads a long here.
    Lib().easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Otherwise curl may use signals to time out name lookups, which does not work with several
    // threads.
    Lib().easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    Lib().easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // VERIFYPEER checks the certificate's chain; the value 2 here also requires it to match the
    // host's name.
    Lib().easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    Lib().easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    Lib().easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    Lib().easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    Lib().easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    Lib().easy_setopt(c, CURLOPT_WRITEDATA, &received);
    Lib().easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    Lib().easy_setopt(c, CURLOPT_HEADERDATA, &response.RetryAfter);
    Lib().easy_setopt(c, CURLOPT_USERAGENT, "tilewise");
    // Plain http goes to loopback only (CheckServiceUrl): never through a proxy that http_proxy or
    // all_proxy may name, which would carry the text off this machine. https may use one: it only
    // relays the encrypted stream.
    if (Lower(url.substr(0, 5)) == "http:") {
        Lib().easy_setopt(c, CURLOPT_NOPROXY, "*");
    }
    if (cancel != nullptr) {
        // curl calls the progress function only when NOPROGRESS is off.
        Lib().easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        Lib().easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
        // The option takes a non-const pointer, but OnProgress only reads the flag.
        Lib().easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    }
    // Owns the header list, which curl does not copy, until the transfer is over.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, Lib().slist_free_all);
    if (postBody) {
        headers.reset(Lib().slist_append(nullptr, "Content-Type: application/json"));
        Lib().easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        // curl keeps this pointer without copying the text, so postBody must stay unchanged until
        // Perform returns.
        Lib().easy_setopt(c, CURLOPT_POSTFIELDS, postBody->data());
        // The explicit size sends the body whole even if it contains zero bytes.
        Lib().easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postBody->size()));
    }
    CURLcode rc = Perform(c, cancel);
    // Failure leaves Status at 0 and drops any partial body. An oversized answer gets its own
    // message, as curl would only report a write error; otherwise curl's detailed text is
    // preferred to the general one for the code.
    if (rc != CURLE_OK) {
        response.Error = received.TooLarge ? "the answer is larger than " + std::to_string(maxBody) + " bytes"
                                           : std::string(errorText[0] ? errorText : Lib().easy_strerror(rc));
        response.Body.clear();
        return response;
    }
    // A 404 or 503 also ends up here, because curl counts any complete answer as success; callers
    // have to look at the status.
    Lib().easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.Status);
    return response;
#endif
}

} // namespace KeloPuzzle
