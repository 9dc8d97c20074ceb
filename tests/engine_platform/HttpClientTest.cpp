// The HTTP client against a small HTTP server on the loopback interface; callbacks arrive on the
// thread that runs the director's frames.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

#include "core/Director.h"
#include "platform/HttpClient.h"

namespace {

// Answers GET requests from a table of paths; one request per connection.
class TinyServer {
public:
    struct Reply {
        int code;
        // Pasted in just before the blank line that ends the headers, so each header given here
        // must bring its own "\r\n".
        std::string extraHeaders;
        std::string body;
    };
    // The port is left at 0, so the system picks a free one and getsockname reads it back for
    // url(). The thread starts last, when the socket is listening and the port is known.
    explicit TinyServer(std::map<std::string, Reply> routes) : m_routes(std::move(routes)) {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, (sockaddr*)&a, sizeof a);
        listen(m_fd, 16);
        socklen_t len = sizeof a;
        getsockname(m_fd, (sockaddr*)&a, &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { loop(); });
    }
    // The thread is joined before the socket is closed, so loop() never polls a closed descriptor.
    // It notices the stop flag within about 50 ms when idle.
    ~TinyServer() {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // Returns a copy made under the lock, because the server thread may be storing the next
    // request.
    std::string lastRequest() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }

private:
    void loop() {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            // The short timeout exists so that m_stop is looked at again even when nobody
            // connects.
            if (poll(&p, 1, 50) <= 0) continue;
            int c = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            serve(c);
            close(c);
        }
    }
    void serve(int c) {
        std::string req;
        char buf[4096];
        // A request can arrive in pieces, so reading goes on until the blank line after the
        // headers. If the client closes before that, no answer is sent.
        while (req.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            req.append(buf, (size_t)n);
        }
        {
            // Stored before the answer goes out, so a caller that has received its reply finds its
            // own request in lastRequest(). The lock is released before the sending starts.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_last = req;
        }
        // The path lies between the first two spaces: in "GET /hello HTTP/1.1" they are at 3 and
        // 10, which gives the 6 characters from 4 on.
        size_t sp1 = req.find(' '), sp2 = req.find(' ', sp1 + 1);
        std::string path = req.substr(sp1 + 1, sp2 - sp1 - 1);
        auto it = m_routes.find(path);
        Reply r = it != m_routes.end() ? it->second : Reply{404, "", "not here"};
        std::string out = "HTTP/1.1 " + std::to_string(r.code) + " X\r\nContent-Length: " +
                          std::to_string(r.body.size()) + "\r\nConnection: close\r\n" + r.extraHeaders + "\r\n" + r.body;
        size_t off = 0;
        while (off < out.size()) {
            // send may take only part of the data, hence the offset. MSG_NOSIGNAL turns a
            // connection the client has dropped into an error return instead of a signal that
            // would end the test process.
            ssize_t n = send(c, out.data() + off, out.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += (size_t)n;
        }
    }
    std::map<std::string, Reply> m_routes;
    int m_fd = -1;
    int m_port = 0;
    // Written by the destructor's thread and read by the server thread, hence atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_last;
};

struct Result {
    bool arrived = false;
    std::thread::id thread;
    ze::HttpResponse resp;
};

// Sends a request and runs frames on this thread until its callback has run.
Result fetch(const std::string& url, size_t maxBody = 16 * 1024 * 1024) {
    Result r;
    ze::HttpRequest req;
    req.url = url;
    req.tag = "t:" + url;
    // The callback captures nothing and writes its result through this pointer, so r has to stay
    // alive until it has run.
    req.userData = &r;
    req.timeoutSeconds = 10;
    req.maxBodyBytes = maxBody;
    req.callback = [](const ze::HttpResponse& resp) {
        auto* out = static_cast<Result*>(resp.userData);
        out->arrived = true;
        out->thread = std::this_thread::get_id();
        out->resp = resp;
    };
    ze::HttpClient::getInstance()->send(req);
    ze::HttpClient::getInstance()->waitAll();
    // The callback is delivered while the director runs its frames, so frames are run until it
    // arrives. The limit of 600, with 5 ms pauses, makes a lost callback a failed check after some
    // seconds instead of a hang.
    for (int i = 0; i < 600 && !r.arrived; ++i) {
        ze::Director::getInstance()->mainLoop(1.0 / 60);
        if (!r.arrived) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return r;
}

bool hasHeader(const ze::HttpResponse& r, const std::string& line) {
    for (const auto& h : r.headers)
        if (h == line) return true;
    return false;
}

TEST(HttpClient, AnswerArrivesOnTheEngineThread) {
    TinyServer server({{"/hello", {200, "X-Zolt: yes\r\n", "hello world"}},
                       {"/created", {201, "", ""}},
                       {"/fail", {500, "", "oops"}}});
    Result r = fetch(server.url("/hello"));
    ASSERT_TRUE(r.arrived);
    EXPECT_EQ(r.thread, std::this_thread::get_id());
    EXPECT_EQ(r.resp.tag, "t:" + server.url("/hello"));
    EXPECT_EQ(r.resp.userData, &r);
    EXPECT_EQ(r.resp.responseCode, 200);
    EXPECT_TRUE(r.resp.succeed);
    EXPECT_EQ(std::string(r.resp.body.begin(), r.resp.body.end()), "hello world");
    EXPECT_TRUE(hasHeader(r.resp, "X-Zolt: yes"));
    EXPECT_TRUE(hasHeader(r.resp, "Content-Length: 11"));
    EXPECT_EQ(r.resp.error, "");
    // rfind with position 0 can only match at the start, so this is a test for the prefix.
    EXPECT_EQ(server.lastRequest().rfind("GET /hello HTTP/1.1\r\n", 0), 0u);

    struct Case {
        const char* path;
        long code;
        bool succeed;
        const char* body;
    } cases[] = {{"/created", 201, true, ""}, {"/fail", 500, false, "oops"}, {"/nothing", 404, false, "not here"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Result x = fetch(server.url(c.path));
        ASSERT_TRUE(x.arrived);
        EXPECT_EQ(x.resp.responseCode, c.code);
        EXPECT_EQ(x.resp.succeed, c.succeed);
        EXPECT_EQ(std::string(x.resp.body.begin(), x.resp.body.end()), c.body);
    }
}

TEST(HttpClient, FailuresComeBackAsErrorTexts) {
    // Only http and https: other schemes are refused before any transfer.
    for (const char* url : {"ftp://127.0.0.1/file", "file:///etc/hostname", "gopher://x", "not a url"}) {
        SCOPED_TRACE(url);
        Result r = fetch(url);
        ASSERT_TRUE(r.arrived);
        EXPECT_EQ(r.thread, std::this_thread::get_id());
        EXPECT_FALSE(r.resp.succeed);
        // No HTTP answer was received, so there is no status code to report.
        EXPECT_EQ(r.resp.responseCode, 0);
        EXPECT_NE(r.resp.error.find("protocol"), std::string::npos) << r.resp.error;
    }

    // A port nobody listens on: bound here and never listening, so that no other test running at
    // the same time can be given it while the request is made.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 again lets the system choose. The descriptor stays open until the request is over,
    // which keeps the port reserved.
    ASSERT_EQ(bind(fd, (sockaddr*)&a, sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(fd, (sockaddr*)&a, &len);
    Result r = fetch("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/");
    close(fd);
    ASSERT_TRUE(r.arrived);
    EXPECT_FALSE(r.resp.succeed);
    EXPECT_EQ(r.resp.responseCode, 0);
    EXPECT_FALSE(r.resp.error.empty());
    // Leaves out the first letter so that both "Connect" and "connect" match.
    EXPECT_NE(r.resp.error.find("onnect"), std::string::npos) << r.resp.error;
}

TEST(HttpClient, BodyOverTheLimitFails) {
    TinyServer server({{"/big", {200, "", std::string(100000, 'b')}}, {"/fits", {200, "", std::string(1000, 'f')}}});
    // 100000 bytes against a limit of 50000: the body must come back empty, not cut off at the
    // limit.
    Result big = fetch(server.url("/big"), 50000);
    ASSERT_TRUE(big.arrived);
    EXPECT_FALSE(big.resp.succeed);
    EXPECT_TRUE(big.resp.body.empty());
    EXPECT_NE(big.resp.error.find("larger"), std::string::npos) << big.resp.error;

    // Exactly at the limit, 1000 bytes of 1000, is still allowed.
    Result fits = fetch(server.url("/fits"), 1000);
    ASSERT_TRUE(fits.arrived);
    EXPECT_TRUE(fits.resp.succeed);
    EXPECT_EQ(fits.resp.body.size(), 1000u);
}

TEST(HttpClient, ManyAtOnceAllComeBack) {
    TinyServer server({{"/n", {200, "", "n"}}});
    // A plain int is enough because the callbacks run on this thread, inside mainLoop.
    int arrived = 0;
    for (int i = 0; i < 20; ++i) {
        ze::HttpRequest req;
        req.url = server.url("/n");
        // Counts successes only, so a request that comes back with an error also fails the final
        // check.
        req.callback = [&arrived](const ze::HttpResponse& r) { arrived += r.succeed ? 1 : 0; };
        ze::HttpClient::getInstance()->send(req);
    }
    ze::HttpClient::getInstance()->waitAll();
    for (int i = 0; i < 600 && arrived < 20; ++i) ze::Director::getInstance()->mainLoop(1.0 / 60);
    EXPECT_EQ(arrived, 20);
}

}  // namespace
