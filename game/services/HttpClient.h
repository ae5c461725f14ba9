// One HTTP request over libcurl, blocking, with a time-out: what the remote settings and the
// analytics upload send from their worker threads. Only https addresses go out, plain http only
// to loopback addresses (tests and local tools).
#pragma once

#include <atomic>
#include <optional>
#include <string>

namespace KeloPuzzle {

struct HttpResponse {
    /// The HTTP status, or 0 when no answer came (time-out, refused, bad certificate...).
    long Status = 0;
    std::string Body;
    /// The Retry-After header's value, empty without one.
    std::string RetryAfter;
    /// What went wrong when Status is 0.
    std::string Error;

    bool Is2xx() const { return Status >= 200 && Status < 300; }
};

/// Why `url` may not be used for a service address, or none when it may: an https address, or an
/// http one whose host is a loopback address (127.0.0.0/8, ::1, localhost). Schemes and host names
/// are compared case-blind.
std::optional<std::string> CheckServiceUrl(const std::string& url);

/// GET (null `postBody`) or POST `postBody` as application/json. Certificates are verified, plain
/// http never goes through a proxy, redirects are not followed, answers larger than `maxBody`
/// bytes fail; the request gives up as soon as `*cancel` turns true. Never throws.
HttpResponse HttpRequest(const std::string& url, const std::string* postBody, double timeoutSeconds,
                         size_t maxBody = 1 << 20, const std::atomic<bool>* cancel = nullptr);

} // namespace KeloPuzzle
