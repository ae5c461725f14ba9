// Blocking accept loop with a poll time-out, so the destructor can stop it.
#include "tests/support/game/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace KeloPuzzle::testing {

// Serves HTTP to tests from one background thread, which starts once the socket is listening and
// its port is known. Serve accepts connections and Answer reads, records and replies to them one
// at a time, so a delayed reply holds up the next client. The handler and the request list are
// shared with the test's thread under m_Mutex. The handler runs with that mutex held, so it must
// not call Requests or SetHandler.
LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_Handler(std::move(handler)) {
    m_Listen = socket(AF_INET, SOCK_STREAM, 0);
    if (m_Listen < 0) {
        throw std::runtime_error("no socket");
    }
    int one = 1;
    setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, so servers in parallel tests don't clash;
    // getsockname below reads which it was.
    addr.sin_port = 0;
    if (bind(m_Listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_Listen, 16) != 0) {
        close(m_Listen);
        throw std::runtime_error("cannot listen on loopback");
    }
    socklen_t len = sizeof addr;
    getsockname(m_Listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_Port = ntohs(addr.sin_port);
    m_Thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    m_Stop = true;
    // The thread polls m_Listen, so the socket is closed after the join and not before.
    m_Thread.join();
    close(m_Listen);
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const {
    std::lock_guard guard(m_Mutex);
    return m_Requests;
}

void LoopbackHttpServer::SetHandler(Handler handler) {
    std::lock_guard guard(m_Mutex);
    m_Handler = std::move(handler);
}

void LoopbackHttpServer::Serve() {
    while (!m_Stop) {
        pollfd p{m_Listen, POLLIN, 0};
        // Waits at most 20 ms, so m_Stop is noticed soon even when no client connects.
        if (poll(&p, 1, 20) <= 0) {
            continue;
        }
        int client = accept(m_Listen, nullptr, nullptr);
        if (client >= 0) {
            Answer(client);
            close(client);
        }
    }
}

void LoopbackHttpServer::Answer(int client) {
    std::string data;
    char buf[4096];
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline && !m_Stop) {
        pollfd p{client, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) {
            continue;
        }
        ssize_t n = recv(client, buf, sizeof buf, 0);
        if (n <= 0) {
            return;
        }
        data.append(buf, size_t(n));
        // Searches the whole of the data again after each read, since the blank line may arrive
        // split over two.
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::string head = data.substr(0, headerEnd);
            for (size_t at = 0; (at = head.find("\r\n", at)) != std::string::npos;) {
                at += 2;
                // For the last header no line end is found, and the oversized count makes substr
                // run to the end.
                std::string line = head.substr(at, head.find("\r\n", at) - at);
                std::string lower;
                for (char c : line.substr(0, 15)) {
                    lower += char(std::tolower(static_cast<unsigned char>(c)));
                }
                if (lower == "content-length:") {
                    contentLength = std::stoul(line.substr(15));
                }
            }
        }
        // The 4 is the blank line's own bytes: headers ending at 60 with a body of 5 need 69
        // bytes.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) {
            break;
        }
    }
    // Without complete headers the client gets no reply. A body cut short by the deadline goes on
    // with the bytes that came.
    if (headerEnd == std::string::npos) {
        return;
    }
    Request req;
    std::string first = data.substr(0, data.find("\r\n"));
    req.Method = first.substr(0, first.find(' '));
    // From "GET /a?x=1 HTTP/1.1" this takes "GET" and "/a?x=1"; the query stays in the path.
    size_t p1 = first.find(' ') + 1;
    req.Path = first.substr(p1, first.find(' ', p1) - p1);
    req.Body = data.substr(headerEnd + 4, contentLength);
    Reply reply;
    {
        std::lock_guard guard(m_Mutex);
        // Recorded before the delay, so a test can see a request whose reply is still held back.
        m_Requests.push_back(req);
        reply = m_Handler ? m_Handler(req) : Reply{};
    }
    // Sleeps in short steps outside the lock, so the destructor needn't wait out a long delay and
    // Requests stays usable.
    for (int waited = 0; waited < reply.DelayMs && !m_Stop; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.Status) +
                      " X\r\nContent-Length: " + std::to_string(reply.Body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [k, v] : reply.Headers) {
        out += k + ": " + v + "\r\n";
    }
    out += "\r\n" + reply.Body;
    // A client that gave up may have closed its end; without MSG_NOSIGNAL the write could raise
    // SIGPIPE and end the test program.
    send(client, out.data(), out.size(), MSG_NOSIGNAL);
}

} // namespace KeloPuzzle::testing
