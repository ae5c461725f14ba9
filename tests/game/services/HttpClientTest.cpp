// The one HTTP request the services make: which addresses it takes, and that plain http, which
// goes to loopback only, never leaves through a proxy the environment names.
#include "game/services/HttpClient.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/game/LoopbackHttpServer.h"

namespace {

using KeloPuzzle::CheckServiceUrl;
using KeloPuzzle::HttpRequest;
using KeloPuzzle::testing::LoopbackHttpServer;

/// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_Name(name) {
        if (const char* old = std::getenv(name)) {
            m_Old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_Old) {
            ::setenv(m_Name, m_Old->c_str(), 1);
        } else {
            ::unsetenv(m_Name);
        }
    }

private:
    const char* m_Name;
    std::optional<std::string> m_Old;
};

TEST(HttpClient, SchemesAndHostNamesAreCaseBlind) {
    struct Case {
        const char* url;
        bool accepted;
    };
    for (const Case& c : {Case{"HTTP://LOCALHOST/x", true}, Case{"http://LocalHost:8080/x", true},
                          Case{"HTTPS://Example.org/x", true}, Case{"HTTP://EXAMPLE.ORG/x", false},
                          Case{"Http://127.0.0.1.Example.org/x", false}, Case{"FTP://127.0.0.1/x", false}}) {
        EXPECT_EQ(!CheckServiceUrl(c.url).has_value(), c.accepted) << c.url;
    }
}

TEST(HttpClient, PlainHttpToLoopbackNeverGoesThroughAProxy) {
    auto ok = [](const LoopbackHttpServer::Request&) {
        LoopbackHttpServer::Reply r;
        r.Body = "{}";
        return r;
    };
    LoopbackHttpServer collector(ok);
    LoopbackHttpServer proxy(ok);
    const std::string batch = R"({"events":[]})";
    for (const char* variable : {"http_proxy", "all_proxy"}) {
        SCOPED_TRACE(variable);
        ScopedEnv env(variable, proxy.Url());
        const KeloPuzzle::HttpResponse response = HttpRequest(collector.Url("/batch"), &batch, 5.0);
        EXPECT_EQ(response.Status, 200) << response.Error;
    }
    EXPECT_EQ(collector.Requests().size(), 2u);
    EXPECT_TRUE(proxy.Requests().empty()) << "the batch went to the proxy: " << proxy.Requests().at(0).Path;
}

} // namespace
