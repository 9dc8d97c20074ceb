// The operator's HTTP endpoint of zolt-server. Requests are small and few, so one thread serves
// them one after another, each with a short deadline, and a slow scraper cannot hold it long.
#include "MetricsServer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ListenSocket.h"
#include "Metrics.h"
#include "ServerLog.h"

namespace {

// Answers one HTTP request per connection on a background thread. Listen must succeed before
// Start, which launches Run; Run sleeps until the listener or the stop descriptor is readable and
// passes each accepted socket to Serve. Serve reads the request head, picks a reply by path and
// sends it through SendAll, with one deadline covering both reading and writing. Stop wakes the
// thread through the eventfd and joins it.
const int kDeadlineMs = 2000;
const size_t kMaxHead = 8192;

void SendAll(int fd, const std::string& data, int64_t deadlineUs)
{
    size_t at = 0;
    while (at < data.size()) {
        // MSG_NOSIGNAL turns a peer's hang-up into an error return instead of a SIGPIPE that would
        // end the process.
        ssize_t w = send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            at += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return;
        // Rounded down to whole milliseconds, so with 900 us left this is 0 and the rest of the
        // reply is given up.
        int64_t left = (deadlineUs - SL_NowUs()) / 1000;
        pollfd p{fd, POLLOUT, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            return;
    }
}

std::string Response(int status, const char* reason, const char* type, const std::string& body)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

CMetricsServer::CMetricsServer(std::function<bool()> healthy)
    : m_healthy(std::move(healthy)), m_listenFd(-1), m_stopFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_port(0)
{
}

CMetricsServer::~CMetricsServer()
{
    // The thread polls both descriptors, so it has to be joined before they are closed; destroying
    // a joinable std::thread would also terminate the process.
    Stop();
    if (m_listenFd >= 0)
        close(m_listenFd);
    if (m_stopFd >= 0)
        close(m_stopFd);
}

bool CMetricsServer::Listen(const std::string& addrPort, std::string* error)
{
    size_t colon = addrPort.rfind(':');
    if (colon == std::string::npos || colon + 1 >= addrPort.size()) {
        *error = "not ADDR:PORT: " + addrPort;
        return false;
    }
    char* end = nullptr;
    long port = strtol(addrPort.c_str() + colon + 1, &end, 10);
    if (*end) {
        *error = "not ADDR:PORT: " + addrPort;
        return false;
    }
    m_listenFd = SRV_ListenTcp(addrPort.substr(0, colon), static_cast<int>(port), 64, &m_port, error);
    return m_listenFd >= 0;
}

void CMetricsServer::Start()
{
    if (m_listenFd >= 0 && !m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
}

void CMetricsServer::Stop()
{
    if (!m_thread.joinable())
        return;
    uint64_t one = 1;
    // Run never reads the counter back, so the descriptor stays readable and the stop is noticed
    // even if the thread is busy in Serve right now.
    ssize_t w = write(m_stopFd, &one, sizeof(one));
    (void)w;
    m_thread.join();
}

void CMetricsServer::Run()
{
    for (;;) {
        pollfd p[2] = {{m_listenFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        // An interrupted poll leaves both revents at 0, so the loop simply comes round again.
        if (poll(p, 2, -1) < 0 && errno != EINTR)
            return;
        if (p[1].revents)
            return;
        if (!(p[0].revents & POLLIN))
            continue;
        // Non-blocking, because the recv in Serve must return at once for its poll to enforce the
        // deadline.
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        Serve(fd);
        close(fd);
    }
}

void CMetricsServer::Serve(int fd)
{
    int64_t deadline = SL_NowUs() + kDeadlineMs * 1000LL;
    std::string head;
    char buf[2048];
    while (head.find("\r\n\r\n") == std::string::npos && head.find("\n\n") == std::string::npos) {
        // Tested before each read, so an unfinished head can grow to at most 8192 + 2048 bytes.
        if (head.size() > kMaxHead)
            return SendAll(fd, Response(431, "Request Header Fields Too Large", "text/plain", "too large\n"), deadline);
        ssize_t r = recv(fd, buf, sizeof(buf), 0);
        if (r > 0) {
            head.append(buf, static_cast<size_t>(r));
            continue;
        }
        if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return;
        int64_t left = (deadline - SL_NowUs()) / 1000;
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            return;
    }
    size_t lineEnd = head.find_first_of("\r\n");
    std::string line = head.substr(0, lineEnd);
    size_t sp1 = line.find(' ');
    // Both spaces are required. In "GET /metrics HTTP/1.1" they sit at 3 and 12, which makes the
    // target the 8 characters from 4; a line without a version gets 400.
    size_t sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
    if (sp2 == std::string::npos)
        return SendAll(fd, Response(400, "Bad Request", "text/plain", "bad request\n"), deadline);
    std::string method = line.substr(0, sp1);
    std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t query = target.find('?');
    if (query != std::string::npos)
        target.resize(query);
    if (method != "GET" && method != "HEAD")
        return SendAll(fd, Response(405, "Method Not Allowed", "text/plain", "GET only\n"), deadline);
    std::string reply;
    if (target == "/metrics") {
        reply = Response(200, "OK", "text/plain; version=0.0.4; charset=utf-8", CServerMetrics::Get().Render());
    } else if (target == "/healthz") {
        // Without a callback the answer is "ok"; calling an empty std::function would throw.
        bool ok = !m_healthy || m_healthy();
        reply = ok ? Response(200, "OK", "text/plain", "ok\n")
                   : Response(503, "Service Unavailable", "text/plain", "store unusable\n");
    } else {
        reply = Response(404, "Not Found", "text/plain", "not found\n");
    }
    // Keeps the headers and their blank line, so Content-Length still gives the size a GET would
    // have returned.
    if (method == "HEAD")
        reply.resize(reply.find("\r\n\r\n") + 4);
    SendAll(fd, reply, deadline);
}
