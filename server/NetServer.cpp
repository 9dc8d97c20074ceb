// zolt-server's network side: epoll loops over one listening socket.
#include "NetServer.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "ListenSocket.h"
#include "Metrics.h"
#include "RateLimiter.h"
#include "Refusals.h"
#include "ServerLog.h"
#include "VEZClient.h"

namespace {

int64_t NowUs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

char s_listenTag;
char s_stopTag;
char s_wakeTag;

}  // namespace

struct CNetServer::Conn {
    Conn* prev;
    Conn* next;
    int fd;
    int64_t startUs;
    int64_t deadlineUs;
    char peer[24];
    uint32_t addr;  // source address, host order
    bool writing;
    bool pending;  // handed to the service, reply not yet back (the fd is out of the epoll set)
    bool orphan;   // closed while pending: freed when the reply comes
    bool inSet;    // in the loop's epoll set
    int need;  // bytes wanted in `in` (4 for the length, then 4 + payload)
    int have;
    int cmd;
    int code;
    unsigned char in[4 + NET_MAX_REQUEST_LEN];
    std::vector<unsigned char> out;
    size_t sent;
};

// One loop thread's state that the service's completions reach from other threads.
struct CNetServer::LoopCtx {
    int ep;
    int wakeFd;
    std::thread::id thread;
    int pending;  // connections waiting for a reply; loop thread only
    // A reply given during HandleAsync itself, on the loop thread, skips the queue.
    Conn* inlineConn;
    bool inlineDone;
    SReply inlineReply;
    std::mutex lock;
    std::vector<std::pair<Conn*, SReply>> answered;
};

CNetServer::CNetServer(IRequestHandler& service, uint32_t key, int timeoutMs, int maxConns, bool logRequests,
                       const char* logTag)
    : m_service(service), m_logTag(logTag ? logTag : ""), m_key(key), m_timeoutMs(timeoutMs),
      m_maxConns(maxConns), m_logRequests(logRequests), m_listenFd(-1), m_stopFd(-1), m_port(0), m_open(0),
      m_maxPerAddr(0), m_requestMetrics(false)
{
    m_stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CNetServer::~CNetServer()
{
    if (m_listenFd >= 0)
        close(m_listenFd);
    if (m_stopFd >= 0)
        close(m_stopFd);
}

bool CNetServer::Listen(const std::string& addr, int port, std::string* error)
{
    m_listenFd = SRV_ListenTcp(addr, port, 1024, &m_port, error);
    if (m_listenFd < 0)
        return false;
    // Accepted connections inherit it: a reply written in pieces goes out without waiting.
    int one = 1;
    setsockopt(m_listenFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // A connection is handed over only once its first bytes are in, so that taking it and
    // reading its request is one wake-up, and taking it never races the client's first write
    // into the new socket. One that says nothing is held by the kernel (no descriptor, no
    // place under the caps) and handed over after a second all the same, to meet the deadline.
    setsockopt(m_listenFd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &one, sizeof(one));
    return true;
}

void CNetServer::Stop()
{
    uint64_t one = 1;
    ssize_t w = write(m_stopFd, &one, sizeof(one));
    (void)w;
}

void CNetServer::Run(int threads)
{
    if (threads < 1)
        threads = 1;
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i)
        pool.emplace_back([this] { Loop(); });
    Loop();
    for (std::thread& t : pool)
        t.join();
}

void CNetServer::Accept(LoopCtx* ctx, Conn* list)
{
    // One admitted connection per wake-up. The listener is level-triggered, so whichever loop
    // comes back to epoll_wait first (this one or another) takes the next: accepting until the
    // queue is empty cost a failing accept per wake-up, each on the listening socket's lock that
    // every loop contends for, and left one loop serving a burst while others slept.
    // Connections closed at a cap cost next to nothing and do not count, so that a flood of
    // them is drained at once instead of standing in the queue before honest clients.
    for (int seen = 0; seen < 4096; ++seen) {
        sockaddr_in sa;
        socklen_t len = sizeof(sa);
        int fd = accept4(m_listenFd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        char peer[24];
        char ip[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &sa.sin_addr, ip, sizeof(ip));
        snprintf(peer, sizeof(peer), "%s:%u", ip, static_cast<unsigned>(ntohs(sa.sin_port)));
        uint32_t addr = ntohl(sa.sin_addr.s_addr);
        // Closed at once; a flood of these is logged as one line per burst and source.
        if (m_open.load() >= m_maxConns) {
            close(fd);
            CServerMetrics::Get().CountRefusal(REFUSAL_GLOBAL_CAP);
            CRefusalLog::Get().Note("global_cap", ip);
            continue;
        }
        if (!TakeAddressSlot(addr)) {
            close(fd);
            CServerMetrics::Get().CountRefusal(REFUSAL_ADDR_CAP);
            CRefusalLog::Get().Note("addr_cap", ip);
            continue;
        }
        ++m_open;
        CServerMetrics::Get().ConnectionOpened();
        Conn* c = new Conn();
        c->fd = fd;
        c->startUs = NowUs();
        c->deadlineUs = c->startUs + static_cast<int64_t>(m_timeoutMs) * 1000;
        memcpy(c->peer, peer, sizeof(peer));
        c->addr = addr;
        c->writing = false;
        c->pending = false;
        c->orphan = false;
        c->inSet = false;
        c->need = 4;
        c->have = 0;
        c->cmd = -1;
        c->code = -1;
        c->sent = 0;
        // Deadlines are accept time plus one fixed timeout, so the list stays in deadline order.
        c->prev = list->prev;
        c->next = list;
        list->prev->next = c;
        list->prev = c;
        // The connection comes with its first bytes, usually the whole request: read and
        // answered here, the exchange never enters the epoll set.
        if (!OnReadable(ctx, c)) {
            Finish(c, Outcome(c));
            return;
        }
        if (c->pending)
            return;
        epoll_event ev;
        ev.events = c->writing ? EPOLLOUT : EPOLLIN | EPOLLRDHUP;
        ev.data.ptr = c;
        epoll_ctl(ctx->ep, EPOLL_CTL_ADD, fd, &ev);
        c->inSet = true;
        return;
    }
}

bool CNetServer::TakeAddressSlot(uint32_t addr)
{
    if (m_maxPerAddr <= 0)
        return true;
    std::lock_guard<std::mutex> g(m_addrLock);
    int& n = m_perAddr[addr];
    if (n >= m_maxPerAddr)
        return false;
    ++n;
    return true;
}

void CNetServer::ReleaseAddressSlot(uint32_t addr)
{
    if (m_maxPerAddr <= 0)
        return;
    std::lock_guard<std::mutex> g(m_addrLock);
    auto it = m_perAddr.find(addr);
    if (it != m_perAddr.end() && --it->second <= 0)
        m_perAddr.erase(it);
}

void CNetServer::Finish(Conn* c, const char* outcome)
{
    close(c->fd);  // which also takes it out of the epoll set (the descriptor is never shared)
    c->prev->next = c->next;
    c->next->prev = c->prev;
    --m_open;
    CServerMetrics::Get().ConnectionClosed();
    ReleaseAddressSlot(c->addr);
    long long us = static_cast<long long>(NowUs() - c->startUs);
    if (outcome && c->code == -2)
        CServerMetrics::Get().CountRefusal(REFUSAL_BAD_FRAME);
    if (m_logRequests) {
        if (outcome)
            SL_Log(LOG_INFO, "%sdrop cmd=%d peer=%s reason=%s us=%lld", m_logTag, c->cmd, c->peer, outcome, us);
        else if (m_requestMetrics && c->code == SRV_CODE_RATE_LIMITED)
            CRefusalLog::Get().Note("rate_limited", RL_AddrText(c->addr));  // one line per burst, not per request
        else
            SL_Log(LOG_INFO, "%srequest cmd=%d code=%d us=%lld peer=%s", m_logTag, c->cmd, c->code, us, c->peer);
    }
    if (c->pending)
        c->orphan = true;
    else
        delete c;
}

const char* CNetServer::Outcome(const Conn* c)
{
    if (!c->writing)
        return c->code == -2 ? "bad-length" : "closed-early";
    if (c->sent < c->out.size())
        return "write-failed";
    return nullptr;
}

bool CNetServer::OnReadable(LoopCtx* ctx, Conn* c)
{
    for (;;) {
        // Until the length is known, as much as the buffer holds: a request usually comes in
        // one piece, read by one call. Bytes past the frame are never looked at.
        size_t room = (c->need == 4 ? sizeof(c->in) : static_cast<size_t>(c->need)) - static_cast<size_t>(c->have);
        ssize_t r = recv(c->fd, c->in + c->have, room, 0);
        if (r < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (r == 0)
            return false;
        c->have += static_cast<int>(r);
        if (c->have < c->need)
            continue;
        if (c->need == 4) {
            int32_t len = RP_GetI32(c->in);
            // Refused before the request is looked at: too short to hold a header, or larger
            // than any request this listener serves.
            if (len < m_service.MinRequestLen() || len > m_service.MaxRequestLen() || len > NET_MAX_REQUEST_LEN) {
                c->code = -2;
                return false;
            }
            c->need = 4 + len;
            if (c->have < c->need)
                continue;
        }
        int len = c->need - 4;
        unsigned char* msg = c->in + 4;
        SPEncrypt2_0_DecodeKey(msg, len, m_key);
        c->cmd = len >= 12 ? RP_GetI32(msg + 4) : -1;  // for the log line of a reply that never comes
        ctx->inlineConn = c;
        ctx->inlineDone = false;
        m_service.HandleAsync(msg, len, c->addr, [ctx, c](SReply r) {
            if (std::this_thread::get_id() == ctx->thread && ctx->inlineConn == c) {
                ctx->inlineReply = std::move(r);
                ctx->inlineDone = true;
                return;
            }
            // The wake-up is written under the lock: once the loop has taken this reply
            // nothing here touches the loop's state again.
            std::lock_guard<std::mutex> g(ctx->lock);
            ctx->answered.emplace_back(c, std::move(r));
            uint64_t one = 1;
            ssize_t w = write(ctx->wakeFd, &one, sizeof(one));
            (void)w;
        });
        ctx->inlineConn = nullptr;
        if (ctx->inlineDone)
            return StartReply(c, std::move(ctx->inlineReply));
        // Out of the epoll set while waiting, so that a peer's hang-up cannot spin the loop.
        if (c->inSet)
            epoll_ctl(ctx->ep, EPOLL_CTL_DEL, c->fd, nullptr);
        c->inSet = false;
        c->pending = true;
        ++ctx->pending;
        return true;
    }
}

bool CNetServer::StartReply(Conn* c, SReply&& r)
{
    c->cmd = r.cmd;
    c->code = r.code;
    std::vector<unsigned char>& reply = r.msg;
    if (reply.empty())
        return false;
    // Counted before the first byte leaves, so that a client that has its reply finds it in
    // the metrics.
    if (m_requestMetrics)
        CServerMetrics::Get().CountRequest(c->cmd, c->code, (NowUs() - c->startUs) / 1e6);
    SPEncrypt2_0_EncryptKey(reply.data(), static_cast<int>(reply.size()), m_key);
    c->out.resize(4 + reply.size());
    RP_PutI32(c->out.data(), static_cast<int32_t>(reply.size()));
    memcpy(c->out.data() + 4, reply.data(), reply.size());
    c->writing = true;
    return OnWritable(c);
}

void CNetServer::OnAnswered(LoopCtx* ctx)
{
    uint64_t n;
    ssize_t r = read(ctx->wakeFd, &n, sizeof(n));
    (void)r;
    std::vector<std::pair<Conn*, SReply>> answered;
    {
        std::lock_guard<std::mutex> g(ctx->lock);
        answered.swap(ctx->answered);
    }
    for (auto& a : answered) {
        Conn* c = a.first;
        --ctx->pending;
        c->pending = false;
        if (c->orphan) {
            delete c;
            continue;
        }
        if (StartReply(c, std::move(a.second))) {
            epoll_event ev;
            ev.events = EPOLLOUT;
            ev.data.ptr = c;
            epoll_ctl(ctx->ep, EPOLL_CTL_ADD, c->fd, &ev);
            c->inSet = true;
        } else {
            Finish(c, Outcome(c));
        }
    }
}

bool CNetServer::OnWritable(Conn* c)
{
    while (c->sent < c->out.size()) {
        ssize_t r = send(c->fd, c->out.data() + c->sent, c->out.size() - c->sent, MSG_NOSIGNAL);
        if (r < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return true;
            return false;
        }
        c->sent += static_cast<size_t>(r);
    }
    return false;  // all written: the exchange is over
}

void CNetServer::Loop()
{
    int ep = epoll_create1(EPOLL_CLOEXEC);
    LoopCtx ctx;
    ctx.ep = ep;
    ctx.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ctx.thread = std::this_thread::get_id();
    ctx.pending = 0;
    ctx.inlineConn = nullptr;
    ctx.inlineDone = false;
    epoll_event ev;
    ev.events = EPOLLIN | EPOLLEXCLUSIVE;
    ev.data.ptr = &s_listenTag;
    epoll_ctl(ep, EPOLL_CTL_ADD, m_listenFd, &ev);
    ev.events = EPOLLIN;
    ev.data.ptr = &s_stopTag;
    epoll_ctl(ep, EPOLL_CTL_ADD, m_stopFd, &ev);
    ev.data.ptr = &s_wakeTag;
    epoll_ctl(ep, EPOLL_CTL_ADD, ctx.wakeFd, &ev);

    Conn list;  // sentinel of this thread's connections, oldest first
    list.prev = list.next = &list;
    bool running = true;
    epoll_event events[64];
    // After a stop the loop still waits for the replies it was promised.
    while (running || ctx.pending > 0) {
        int timeout = -1;
        if (list.next != &list) {
            int64_t left = list.next->deadlineUs - NowUs();
            timeout = left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
        }
        int n = epoll_wait(ep, events, 64, timeout);
        for (int i = 0; i < n; ++i) {
            void* tag = events[i].data.ptr;
            if (tag == &s_stopTag) {
                if (running) {
                    running = false;
                    epoll_ctl(ep, EPOLL_CTL_DEL, m_stopFd, nullptr);
                    epoll_ctl(ep, EPOLL_CTL_DEL, m_listenFd, nullptr);
                }
                continue;
            }
            if (tag == &s_wakeTag) {
                OnAnswered(&ctx);
                continue;
            }
            if (tag == &s_listenTag) {
                Accept(&ctx, &list);
                continue;
            }
            Conn* c = static_cast<Conn*>(tag);
            if (c->pending)
                continue;  // an event read before the fd left the set
            bool keep;
            if (c->writing)
                keep = OnWritable(c);
            else
                keep = OnReadable(&ctx, c);
            if (keep && c->writing && !(events[i].events & EPOLLOUT)) {
                epoll_event mod;
                mod.events = EPOLLOUT;
                mod.data.ptr = c;
                epoll_ctl(ep, EPOLL_CTL_MOD, c->fd, &mod);
            }
            if (!keep)
                Finish(c, Outcome(c));
        }
        int64_t now = NowUs();
        while (list.next != &list && list.next->deadlineUs <= now)
            Finish(list.next, "timeout");
        // Closed after the batch, whose later events may still name these connections.
        while (!running && list.next != &list)
            Finish(list.next, "shutdown");
    }
    while (list.next != &list)
        Finish(list.next, "shutdown");
    close(ep);
    {
        std::lock_guard<std::mutex> g(ctx.lock);  // the last completion has left its lock
    }
    close(ctx.wakeFd);
}
