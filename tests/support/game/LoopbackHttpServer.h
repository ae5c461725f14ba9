// A tiny HTTP/1.1 server on a loopback port for service tests: each request is recorded and
// answered by the test's handler (status, headers, body, and an optional delay before answering).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace KeloPuzzle::testing {

class LoopbackHttpServer {
public:
    struct Request {
        std::string Method;
        std::string Path;
        std::string Body;
    };
    struct Reply {
        int Status = 200;
        std::string Body;
        std::vector<std::pair<std::string, std::string>> Headers;
        int DelayMs = 0;
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    /// "http://127.0.0.1:PORT" followed by `path`.
    std::string Url(const std::string& path = "/") const;
    std::vector<Request> Requests() const;
    void SetHandler(Handler handler);

private:
    void Serve();
    void Answer(int client);

    int m_Listen = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    mutable std::mutex m_Mutex;
    Handler m_Handler;
    std::vector<Request> m_Requests;
    std::thread m_Thread;
};

} // namespace KeloPuzzle::testing
